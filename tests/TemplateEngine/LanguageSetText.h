// The display names of a set of script languages, so that a failed comparison shows them.
#pragma once

#include <string>

#include "TemplateEngine/ScriptLanguages.h"

namespace VxlTest {

inline std::string LanguageNames(const Orlevant::ScriptLanguageSet& languages) {
    std::string text;
    for (const OperationType& language : languages) {
        text += (text.empty() ? "" : ", ") + language.GetDisplayName().str();
        if (language.IsUserDefined()) {
            text += " #" + std::to_string(language.key);
        }
    }
    return text;
}

}  // namespace VxlTest

// TemplateKinds: names and kinds of template usages and the legacy template-type letters.
#pragma once

#include <optional>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "_COMMON/OperationType.h"
#include "_COMMON/ScriptKinds.h"

namespace Orlevant {

// The name of a usage; "Unknown" for a usage that has no name. Never fails.
CString GetTemplateUsageName(TemplateUsage usage);

// Every named usage whose kind equals the low 16 bits of kind, in usage order;
// empty for a kind without usages. Never fails.
std::vector<TemplateUsage> GetTemplateUsagesOfKind(int kind);

// The usage kind of a repository object type: object templates for the table,
// view and script types, connection defaults for connections, none otherwise.
// Never fails.
int GetTemplateUsageKind(int objectType);

// MakeTemplateUsage with the code character taken from the low 8 bits of code.
// Never fails: a pair without a name gives the no-usage value.
TemplateUsage MakeTemplateUsageFromChar(int code, int kind);

// The name of a legacy template-type letter (low 8 bits of letter); "None" for any
// other character. Never fails.
CString GetTemplateTypeName(int letter);

// The script language and the legacy letter a stored template type stands for.
struct TemplateTypeInfo {
    OperationType scriptLanguage = OperationType::None();
    std::optional<char> letter;
};

// Decodes a template's stored type: a legacy letter ('B', 'F', 'P', 'U', 'V', 'W'),
// else a valid script language built from the code, key and name. No type
// (std::nullopt), '0' and unknown codes give None without a letter, which the
// caller must refuse. keyIsNull makes the key 0. Never fails.
TemplateTypeInfo ParseTemplateType(std::optional<char> type, int languageKey, bool keyIsNull,
                                   const CString& languageName);

}  // namespace Orlevant

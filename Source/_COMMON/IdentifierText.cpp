// The name an identifier stands for: quotes removed, doubled closers undone, plain names folded as the type folds them.
#include "_COMMON/IdentifierText.h"

#include <string>
#include <string_view>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierPath.h"
#include "IdentifierQuotes.h"

namespace {

CString WithoutTrailingBlanks(CString text) {
    text.TrimRight();
    return text;
}

// The inner text of a single enclosed part with its doubled closers undone, or
// nothing when the text is not one such part. Which pairs the type reads is the
// identifier rule's to say: a pair it does not read makes no identifier at all.
bool EnclosedName(const CString& text, int dbType, CString& name) {
    const std::string_view view(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    if (view.size() < 3 || !IsIdentifierPath(text, dbType)) {
        return false;
    }
    const char closer = NameCloserOf(view.front(), dbType);
    if (closer == '\0' || view.back() != closer) {
        return false;
    }
    std::string inner;
    for (std::size_t i = 1; i + 1 < view.size(); ++i) {
        if (view[i] == closer) {
            // An undoubled closer ends the first part: the text is a path.
            if (i + 2 >= view.size() || view[i + 1] != closer) {
                return false;
            }
            ++i;
        }
        inner += view[i];
    }
    name = CString(std::string_view(inner));
    return true;
}

}  // namespace

CString IdentifierText(const CString& identifier, int dbType) {
    const CString text = WithoutTrailingBlanks(identifier);
    CString name;
    return EnclosedName(text, dbType, name) ? name : text;
}

bool IsDelimitedIdentifier(const CString& identifier, int dbType) {
    CString name;
    return EnclosedName(WithoutTrailingBlanks(identifier), dbType, name);
}

CString FoldedAsUnquoted(const CString& identifier, int dbType) {
    CString text = WithoutTrailingBlanks(identifier);
    if (dbType != DbGreenplum && dbType != DbParAccel) {
        return text;
    }
    std::string folded(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return CString(std::string_view(folded));
}

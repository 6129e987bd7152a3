// The name an identifier stands for: quotes removed, doubled closers undone, plain names folded as the type folds them.
#include "_COMMON/IdentifierText.h"

#include <algorithm>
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

namespace {

// The quote that opens a name the statements of the type read as written.
char NameOpenerOf(int dbType) {
    switch (dbType) {
    case DbSqlServer:
    case DbPdw: return '[';
    case DbHive: return '`';
    default: return '"';
    }
}

bool ReadsBackAsItself(const CString& name, int dbType) {
    const std::string_view text(name.GetString(), static_cast<std::size_t>(name.GetLength()));
    if (text.empty() || (text.front() >= '0' && text.front() <= '9') || NameCloserOf(text.front(), dbType) != '\0' ||
        text.find('.') != std::string_view::npos || !IsIdentifierPath(name, dbType)) {
        return false;
    }
    // A plain name stands for its letters folded as the parser folds them.
    switch (dbType) {
    case DbGreenplum:
    case DbParAccel: return FoldedAsUnquoted(name, dbType) == name;
    case DbOracle:
    case DbDb2: return std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    default: return true;
    }
}

}  // namespace

CString CatalogNameAsIdentifier(const CString& name, int dbType) {
    if (name.IsEmpty() || ReadsBackAsItself(name, dbType)) {
        return name;
    }
    const char opener = NameOpenerOf(dbType);
    const char closer = NameCloserOf(opener, dbType);
    std::string quoted(1, opener);
    for (const char c : std::string_view(name.GetString(), static_cast<std::size_t>(name.GetLength()))) {
        quoted += c;
        if (c == closer) {
            quoted += closer;
        }
    }
    quoted += closer;
    return CString(std::string_view(quoted));
}

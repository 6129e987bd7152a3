// The name an identifier stands for: quotes removed, doubled closers undone, plain names folded as the type folds them.
#include "_COMMON/IdentifierText.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierPath.h"
#include "_COMMON/IdentifierRules.h"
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

namespace {

// The text with its ASCII letters of one case turned into the other; every other byte as it is.
CString AsciiLettersFolded(const CString& text, char first, char last, char target) {
    std::string folded(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    for (char& c : folded) {
        if (c >= first && c <= last) {
            c = static_cast<char>(c - first + target);
        }
    }
    return CString(std::string_view(folded));
}

}  // namespace

CString FoldedAsUnquoted(const CString& identifier, int dbType) {
    CString text = WithoutTrailingBlanks(identifier);
    if (dbType != DbGreenplum && dbType != DbParAccel) {
        return text;
    }
    return AsciiLettersFolded(text, 'A', 'Z', 'a');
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

// The parts of a comma-separated list of identifiers, each without its surrounding
// blanks; a comma inside a quoted part belongs to that part.
std::vector<CString> IdentifierListParts(const CString& list, int dbType) {
    std::vector<CString> parts;
    const std::string_view text(list.GetString(), static_cast<std::size_t>(list.GetLength()));
    std::string part;
    char closer = '\0';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (closer != '\0') {
            if (c == closer && i + 1 < text.size() && text[i + 1] == closer) {
                part += c;
                ++i;  // a doubled closer belongs to the name
            } else if (c == closer) {
                closer = '\0';
            }
        } else if (c == ',') {
            parts.push_back(CString(std::string_view(part)).Trim());
            part.clear();
            continue;
        } else {
            closer = NameCloserOf(c, dbType);
        }
        part += c;
    }
    parts.push_back(CString(std::string_view(part)).Trim());
    return parts;
}

}  // namespace

CString CatalogNameAsIdentifier(const CString& name, int dbType) {
    if (name.IsEmpty()) {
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

CString CatalogAnswerAsName(const CString& name, int dbType) {
    // Bare only where the parser reads it back as the catalog spells it: one plain
    // part, no word of the type, unchanged by the type's folding.
    const bool readsBackBare = !name.IsEmpty() && name.Find('.') < 0 && IsIdentifierPath(name, dbType) &&
                               !IsDelimitedIdentifier(name, dbType) && CatalogNameOf(name, dbType) == name &&
                               !IsReservedWord(name.str(), dbType);
    return readsBackBare ? name : CatalogNameAsIdentifier(name, dbType);
}

bool CatalogPadsNames(int dbType) { return dbType == DbTeradata || dbType == DbSqlServer || dbType == DbPdw; }

bool CatalogKeepsLetterCase(int dbType) {
    switch (dbType) {
    case DbGreenplum:
    case DbParAccel:
    case DbOracle:
    case DbDb2:
    case DbNetezza: return true;
    default: return false;
    }
}

CString CatalogNameOf(const CString& identifier, int dbType) {
    const CString text = WithoutTrailingBlanks(identifier);
    CString name;
    if (EnclosedName(text, dbType, name)) {
        return name;
    }
    switch (dbType) {
    case DbOracle:
    case DbDb2:
    case DbNetezza: return AsciiLettersFolded(text, 'a', 'z', 'A');
    default: return FoldedAsUnquoted(text, dbType);
    }
}

bool SameCatalogName(const CString& first, const CString& second, int dbType) {
    const CString firstName = CatalogNameOf(first, dbType);
    const CString secondName = CatalogNameOf(second, dbType);
    return CatalogKeepsLetterCase(dbType) ? firstName == secondName : firstName.CompareNoCase(secondName) == 0;
}

bool SameCatalogNameList(const CString& first, const CString& second, int dbType) {
    const std::vector<CString> firstParts = IdentifierListParts(first, dbType);
    const std::vector<CString> secondParts = IdentifierListParts(second, dbType);
    return std::equal(firstParts.begin(), firstParts.end(), secondParts.begin(), secondParts.end(),
                      [dbType](const CString& a, const CString& b) { return SameCatalogName(a, b, dbType); });
}

// Names as the target databases' statements read them: plain or quoted identifiers joined by points.
#include "_COMMON/IdentifierPath.h"

#include <cstring>
#include <string>
#include <string_view>

#include "IdentifierQuotes.h"
#include "_COMMON/DatabaseTypes.h"

namespace {

// Pairs of opening and closing quote, one after the other. Hive reads a double-quoted
// text as a string with backslash escapes, so only its back quotes delimit a name; a
// type we do not know gets the standard's double quotes only.
std::string_view NameQuotePairsOf(int dbType) {
    switch (dbType) {
    case DbSqlServer:
    case DbPdw: return "\"\"[]";
    case DbHive: return "``";
    default: return "\"\"";
    }
}

}  // namespace

char NameCloserOf(char opener, int dbType) {
    const std::string_view pairs = NameQuotePairsOf(dbType);
    for (std::size_t p = 0; p + 1 < pairs.size(); p += 2) {
        if (pairs[p] == opener) {
            return pairs[p + 1];
        }
    }
    return '\0';
}

namespace {

// Characters besides letters, digits, "_" and "$" that the type takes in a plain name
// (temporary tables and names of the older catalogs); none where they could begin a
// comment on a type we do not know.
const char* ExtraPlainCharactersOf(int dbType) {
    switch (dbType) {
    case DbSqlServer:
    case DbPdw: return "#@";
    case DbDb2:
    case DbOracle:
    case DbTeradata: return "#";
    default: return "";
    }
}

}  // namespace

bool IsPlainNameCharacter(unsigned char c, int dbType) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
        c >= 0x80) {
        return true;
    }
    return c != '\0' && std::strchr(ExtraPlainCharactersOf(dbType), c) != nullptr;
}

std::size_t IdentifierPartLength(std::string_view text, std::size_t begin, int dbType) {
    if (const char close = NameCloserOf(text[begin], dbType)) {
        for (std::size_t i = begin + 1; i < text.size(); ++i) {
            if (text[i] != close) {
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == close) {
                ++i;  // a doubled closing quote belongs to the name
                continue;
            }
            return i + 1 - begin > 2 ? i + 1 - begin : 0;
        }
        return 0;
    }
    // "$" cannot begin a plain name: PostgreSQL would read a parameter or a dollar-quoted string.
    if (text[begin] == '$') {
        return 0;
    }
    std::size_t i = begin;
    while (i < text.size() && IsPlainNameCharacter(static_cast<unsigned char>(text[i]), dbType)) {
        ++i;
    }
    return i - begin;
}

std::optional<std::vector<CString>> IdentifierPathParts(const CString& name, int dbType) {
    const std::string_view text(name.GetString(), static_cast<std::size_t>(name.GetLength()));
    std::vector<CString> parts;
    for (std::size_t at = 0, part = 0;; ++at, ++part) {
        if (at < text.size() && text[at] != '.') {
            const std::size_t length = IdentifierPartLength(text, at, dbType);
            if (length == 0) {
                return std::nullopt;
            }
            parts.emplace_back(std::string(text.substr(at, length)));
            at += length;
        } else if (part == 0 || at == text.size()) {
            return std::nullopt;  // only a middle part may be empty: "db..table"
        }
        if (at == text.size()) {
            return parts;
        }
        if (text[at] != '.') {
            return std::nullopt;
        }
    }
}

bool IsIdentifierPath(const CString& name, int dbType) { return IdentifierPathParts(name, dbType).has_value(); }

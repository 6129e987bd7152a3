// StatementNameWriter: the one way a name becomes text of a target statement, quoted by its type, held to its server's limit.
#include "_COMMON/StatementNameWriter.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "CommonBaseLib/Utf8Conversion.h"
#include "IdentifierQuotes.h"
#include "UnicodeIdentifier.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierPath.h"
#include "_COMMON/IdentifierText.h"

namespace {

// Where the part that begins at begin ends: after an identifier part of the type
// followed by a point or the end (so that a quoted part keeps its points), else at
// the next point or the end.
std::size_t WrittenPartEnd(std::string_view text, std::size_t begin, int dbType) {
    const std::size_t length = begin < text.size() ? IdentifierPartLength(text, begin, dbType) : 0;
    if (length > 0 && (begin + length == text.size() || text[begin + length] == '.')) {
        return begin + length;
    }
    const std::size_t point = text.find('.', begin);
    return point == std::string_view::npos ? text.size() : point;
}

// Whether each character of a plain part past ASCII is one that the documentation of
// dbType lets a regular identifier hold. SQL Server and PDW (letters and decimal numbers
// of Unicode), Oracle (alphanumeric characters of the database character set), DB2,
// Teradata (letters, marks, digits and connector punctuation of Unicode) and Netezza
// hold letters and digits only: a space of Unicode (U+3000, U+00A0, U+2003) or a symbol
// would end the name, or be refused, where the PostgreSQL family reads every character
// past ASCII as a letter. Unicode's identifier classes (UAX #31) stand for those words.
bool HoldsOnlyIdentifierCharacters(const CString& part, int dbType) {
    switch (dbType) {
    case DbSqlServer:
    case DbPdw:
    case DbOracle:
    case DbDb2:
    case DbTeradata:
    case DbNetezza: break;
    default: return true;
    }
    const std::optional<std::wstring> wide = Orlevant::TryUtf8ToUtf16(std::string(part.GetString()));
    if (!wide) {
        return false;
    }
    for (std::size_t at = 0; at < wide->size(); ++at) {
        const auto c = static_cast<char32_t>((*wide)[at]);
        if (c >= 0x80 && !(at == 0 ? IsIdentifierStart(c) : IsIdentifierContinue(c))) {
            return false;
        }
    }
    return true;
}

// One part as the statement writes it: as written when it is one identifier of the
// type whose characters its documentation takes in a plain name.
CString PartText(const CString& part, int dbType) {
    if (part.IsEmpty()) {
        return part;
    }
    const std::optional<std::vector<CString>> parts = IdentifierPathParts(part, dbType);
    const bool oneIdentifier = parts && parts->size() == 1 && (*parts)[0] == part &&
                               (IdentifierText(part, dbType) != part || HoldsOnlyIdentifierCharacters(part, dbType));
    return oneIdentifier ? part : CatalogNameAsIdentifier(part, dbType);
}

CString NotAnIdentifier(int dbType) { return "not an identifier of " + DatabaseTypeName(dbType); }

}  // namespace

std::optional<CString> StatementNameText(const std::vector<CString>& parts, const NameRules& rules, NameKind kind,
                                         CString& why) {
    const int dbType = rules.dbType;
    why.Empty();
    if (parts.empty() || parts.front().IsEmpty() || parts.back().IsEmpty()) {
        why = NotAnIdentifier(dbType);
        return std::nullopt;
    }
    CString text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const CString& part = parts[i];
        // No literal and no driver carries a NUL: every one takes it for the statement's end.
        if (part.str().find('\0') != std::string::npos) {
            why = NotAnIdentifier(dbType);
            return std::nullopt;
        }
        const CString written = PartText(part, dbType);
        if (!written.IsEmpty()) {
            const CString itself = IdentifierText(written, dbType);
            const NameKind partKind = i + 1 == parts.size() ? kind : NameKind::Any;
            if (const CString tooLong = WhyTooLongFor(rules, itself, partKind); !tooLong.IsEmpty()) {
                why = "more than a name of " + DatabaseTypeName(dbType) + " can be (" + itself + " is " + tooLong +
                      ")";
                return std::nullopt;
            }
        }
        text += i == 0 ? written : "." + written;
    }
    return text;
}

std::vector<CString> StatementNameParts(const CString& name, int dbType) {
    const std::string_view text(name.GetString(), static_cast<std::size_t>(name.GetLength()));
    std::vector<CString> parts;
    for (std::size_t at = 0;;) {
        const std::size_t end = WrittenPartEnd(text, at, dbType);
        parts.emplace_back(text.substr(at, end - at));
        if (end >= text.size()) {
            return parts;
        }
        at = end + 1;
    }
}

std::optional<CString> WrittenStatementName(const CString& name, const NameRules& rules, NameKind kind, CString& why) {
    // Every part of a CString ends at a NUL: it is looked for in the whole name.
    if (name.str().find('\0') != std::string::npos) {
        why = NotAnIdentifier(rules.dbType);
        return std::nullopt;
    }
    return StatementNameText(StatementNameParts(name, rules.dbType), rules, kind, why);
}

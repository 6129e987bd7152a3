// Judging a name written into a statement: one name of the type, each part within its server's limit.
#include "TargetAccess/StatementNameDoor.h"

#include <optional>
#include <string>
#include <vector>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierPath.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/StatementNameWriter.h"

namespace Orlevant::TargetAccess {

CString WhyNotStatementName(const CString& name, const NameRules& rules, NameKind kind) {
    CString text = name;
    text.TrimRight();
    const std::optional<std::vector<CString>> parts =
        text.str().find('\0') == std::string::npos ? IdentifierPathParts(text, rules.dbType) : std::nullopt;
    if (!parts) {
        return "not an identifier of " + DatabaseTypeName(rules.dbType);
    }
    // Judged as it would be written: the parts are identifiers already, which the writer keeps.
    CString why;
    StatementNameText(*parts, rules, kind, why);
    return why;
}

CString WhyNotOneStatementName(const CString& name, const NameRules& rules, NameKind kind) {
    if (const CString why = WhyNotStatementName(name, rules, kind); !why.IsEmpty()) {
        return why;
    }
    CString text = name;
    const std::optional<std::vector<CString>> parts = IdentifierPathParts(text.TrimRight(), rules.dbType);
    if (parts->size() != 1) {
        return "not one identifier of " + DatabaseTypeName(rules.dbType);
    }
    return CString();
}

namespace {

// The type's documented rules, names of any length for a type that has none.
NameRules RulesOfType(int dbType) {
    NameRules rules;
    rules.dbType = dbType;
    if (HasDocumentedNameRules(dbType)) {
        rules = DocumentedNameRules(dbType);
    }
    return rules;
}

}  // namespace

std::optional<CString> WrittenPathOfType(const std::vector<CString>& parts, int dbType, NameKind kind, CString& why) {
    return StatementNameText(parts, RulesOfType(dbType), kind, why);
}

std::optional<CString> WrittenNameOfType(const CString& name, int dbType, NameKind kind, CString& why) {
    CString bare = name;
    bare.TrimRight();
    const std::optional<CString> written = WrittenStatementName(bare, RulesOfType(dbType), kind, why);
    return written ? std::optional<CString>(*written + name.Mid(bare.GetLength())) : std::nullopt;
}

std::optional<CString> WrittenNameListOfType(const CString& list, int dbType, NameKind kind, CString& why) {
    if (CString(list).Trim().IsEmpty()) {
        return list;
    }
    CString text;
    for (int start = 0;;) {
        const int comma = list.Find(',', start);
        const CString item = comma < 0 ? list.Mid(start) : list.Mid(start, comma - start);
        CString name = item;
        name.TrimLeft();
        const std::optional<CString> written = WrittenNameOfType(name, dbType, kind, why);
        if (!written) {
            return std::nullopt;
        }
        text += item.Left(item.GetLength() - name.GetLength()) + *written;
        if (comma < 0) {
            return text;
        }
        text += ",";
        start = comma + 1;
    }
}

std::optional<CString> WrittenStorageLocation(const CString& location, int dbType, CString& why) {
    const StorageLocationParts parts = SplitStorageLocation(location, dbType);
    if (parts.column.IsEmpty()) {
        return WrittenNameOfType(location, dbType, NameKind::Any, why);
    }
    const std::optional<CString> scheme = WrittenNameOfType(parts.location, dbType, NameKind::Any, why);
    const std::optional<CString> column =
        scheme ? WrittenNameOfType(parts.column, dbType, NameKind::Column, why) : std::nullopt;
    if (!column) {
        return std::nullopt;
    }
    // Each part takes its place in the location as written: between them stand only
    // blanks and the parenthesis, so the column is the first of its text past the scheme.
    const int schemeEnd = parts.location.GetLength();
    const int columnAt = location.Find(parts.column, schemeEnd);
    return *scheme + location.Mid(schemeEnd, columnAt - schemeEnd) + *column +
           location.Mid(columnAt + parts.column.GetLength());
}

StorageLocationParts SplitStorageLocation(const CString& location, int dbType) {
    CString text = location;
    text.TrimRight();
    if (dbType != DbSqlServer || text.Right(1) != ")" || IsIdentifierPath(text, dbType)) {
        return {location, CString()};
    }
    // The scheme's name may hold a "(" inside its brackets: the first parting into two names is the one.
    for (int open = text.Find('('); open > 0; open = text.Find('(', open + 1)) {
        CString scheme = text.Left(open);
        CString column = text.Mid(open + 1, text.GetLength() - open - 2);
        scheme.TrimRight();
        column.Trim();
        if (IsIdentifierPath(scheme, dbType) && IsIdentifierPath(column, dbType)) {
            return {scheme, column};
        }
    }
    return {location, CString()};
}

CString NameLiteral(const CString& name, int dbType) {
    const std::optional<CString> literal = SqlTextLiteralOf(name, dbType);
    return literal ? *literal : CString();
}

CString TeradataTextLiteral(const CString& text) { return NameLiteral(text, DbTeradata); }

}  // namespace Orlevant::TargetAccess

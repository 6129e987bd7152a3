// Judging a name written into a statement: one name of the type, each part within its server's limit.
#include "TargetAccess/StatementNameDoor.h"

#include <optional>
#include <string>
#include <vector>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierPath.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/SqlLiterals.h"

namespace Orlevant::TargetAccess {

CString WhyNotStatementName(const CString& name, const NameRules& rules, NameKind kind) {
    CString text = name;
    text.TrimRight();
    // No literal and no driver carries a NUL: every one takes it for the statement's end.
    if (text.str().find('\0') != std::string::npos) {
        return "not an identifier of " + DatabaseTypeName(rules.dbType);
    }
    const std::optional<std::vector<CString>> parts = IdentifierPathParts(text, rules.dbType);
    if (!parts) {
        return "not an identifier of " + DatabaseTypeName(rules.dbType);
    }
    for (const CString& part : *parts) {
        const CString itself = IdentifierText(part, rules.dbType);
        if (const CString why = WhyTooLongFor(rules, itself, kind); !why.IsEmpty()) {
            return "more than a name of " + DatabaseTypeName(rules.dbType) + " can be (" + itself + " is " + why + ")";
        }
    }
    return CString();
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

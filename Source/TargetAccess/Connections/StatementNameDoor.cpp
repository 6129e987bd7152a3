// Judging a name written into a statement: one name of the type, each part within its server's limit.
#include "TargetAccess/StatementNameDoor.h"

#include <optional>
#include <string>
#include <utility>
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

std::optional<DoorName> NameDoor::Path(const std::vector<CString>& parts, NameKind kind, CString& why) const {
    why.Empty();
    std::optional<CString> written = StatementNameText(parts, rules_, kind, why);
    return written ? std::optional<DoorName>(DoorName(std::move(*written))) : std::nullopt;
}

std::optional<DoorName> NameDoor::Name(const CString& name, NameKind kind, CString& why) const {
    why.Empty();
    // The tabular tool takes its names on a command line, never in a statement of ours.
    if (DbType() == DbTabular) {
        return DoorName(name);
    }
    CString bare = name;
    bare.TrimRight();
    const std::optional<CString> written = WrittenStatementName(bare, rules_, kind, why);
    return written ? std::optional<DoorName>(DoorName(*written + name.Mid(bare.GetLength()))) : std::nullopt;
}

std::optional<DoorName> NameDoor::NameList(const CString& list, NameKind kind, CString& why) const {
    if (CString(list).Trim().IsEmpty()) {
        return DoorName(list);
    }
    CString text;
    for (int start = 0;;) {
        const int comma = list.Find(',', start);
        const CString item = comma < 0 ? list.Mid(start) : list.Mid(start, comma - start);
        CString name = item;
        name.TrimLeft();
        const std::optional<DoorName> written = Name(name, kind, why);
        if (!written) {
            return std::nullopt;
        }
        text += item.Left(item.GetLength() - name.GetLength()) + written->Text();
        if (comma < 0) {
            return DoorName(text);
        }
        text += ",";
        start = comma + 1;
    }
}

std::optional<DoorName> NameDoor::StorageLocation(const CString& location, CString& why) const {
    const StorageLocationParts parts = SplitStorageLocation(location, DbType());
    if (parts.column.IsEmpty()) {
        return Name(location, NameKind::Any, why);
    }
    const std::optional<DoorName> scheme = Name(parts.location, NameKind::Any, why);
    const std::optional<DoorName> column = scheme ? Name(parts.column, NameKind::Column, why) : std::nullopt;
    if (!column) {
        return std::nullopt;
    }
    // Each part takes its place in the location as written: between them stand only
    // blanks and the parenthesis, so the column is the first of its text past the scheme.
    const int schemeEnd = parts.location.GetLength();
    const int columnAt = location.Find(parts.column, schemeEnd);
    return DoorName(scheme->Text() + location.Mid(schemeEnd, columnAt - schemeEnd) + column->Text() +
                    location.Mid(columnAt + parts.column.GetLength()));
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

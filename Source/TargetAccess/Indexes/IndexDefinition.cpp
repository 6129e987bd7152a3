// What an index is on its target: its forms of name, the primary-key rule, the drop and follow-up statements.
#include "IndexDefinition.h"

#include "TargetAccess/StatementNameDoor.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/StatementNameWriter.h"

namespace Orlevant::TargetAccess {

bool IsPrimaryIndex(const IndexDefinition& index) {
    return index.indexType.Left(1) == "P";
}

bool IsHashIndex(const IndexDefinition& index) {
    return index.indexType.Left(1) == "H";
}

bool IsPrimaryKeyConstraint(const IndexDefinition& index, int dbType) {
    if (!index.unique || index.keyType.CompareNoCase("A") != 0) {
        return false;
    }
    return dbType == DbSqlServer || dbType == DbDb2 || (dbType == DbOracle && !index.partitioned);
}

std::vector<CString> QualifiedIndexName(const structVxlObject& table, const CString& indexName) {
    CString name = indexName;
    name.TrimRight();
    CString sqlName = table.sqlName;
    sqlName.TrimRight();
    if (sqlName.IsEmpty()) {
        return {name};
    }
    std::vector<CString> parts = StatementNameParts(sqlName, table.effectiveDbType);
    parts.back() = name;
    return parts;
}

std::optional<std::vector<CString>> IndexFollowUpTexts(const structVxlObject& table, const IndexDefinition& index,
                                                       const NameDoor& door, CString& why) {
    std::vector<CString> texts;
    const int dbType = table.effectiveDbType;
    if (dbType == DbOracle && IsPrimaryKeyConstraint(index, dbType)) {
        const std::optional<DoorName> name = door.Path(QualifiedIndexName(table, index.name), NameKind::Any, why);
        if (!name) {
            return std::nullopt;
        }
        CString text = "ALTER INDEX " + *name + " NOLOGGING";
        if (index.parallel == 1) {
            text += " PARALLEL";
        } else if (index.parallel >= 2) {
            text.AppendFormat(" PARALLEL %d", index.parallel);
        }
        texts.push_back(text);
    } else if (dbType == DbGreenplum && index.clustered) {
        const std::optional<DoorName> tableName = door.Name(table.sqlName, NameKind::Table, why);
        const std::optional<DoorName> indexName = tableName ? door.Name(index.name, NameKind::Any, why) : std::nullopt;
        if (!indexName) {
            return std::nullopt;
        }
        texts.push_back("ALTER TABLE " + *tableName + " CLUSTER ON " + *indexName);
    }
    return texts;
}

std::optional<CString> BuildDropIndexText(const structVxlObject& table, const IndexDefinition& index,
                                          const NameDoor& door, CString& why) {
    const int dbType = table.effectiveDbType;
    if (IsPrimaryKeyConstraint(index, dbType)) {
        const std::optional<DoorName> tableName = door.Name(table.sqlName, NameKind::Table, why);
        const std::optional<DoorName> constraint = tableName ? door.Name(index.name, NameKind::Any, why) : std::nullopt;
        if (!constraint) {
            return std::nullopt;
        }
        return "ALTER TABLE " + *tableName + " DROP CONSTRAINT " + *constraint + " ";
    }
    // The index as each type's DROP INDEX names it, in parts: SQL Server's table.index
    // (the table by its schema), Teradata's and PDW's index ON its table, a custom
    // type's schema.index, elsewhere the index qualified as its table is.
    std::vector<CString> indexParts = QualifiedIndexName(table, index.name);
    std::optional<CString> onTable = CString();
    std::optional<DoorName> onTableName;
    switch (dbType) {
    case DbSqlServer:
        indexParts = StatementNameParts(CString(table.schemaQualifiedName).TrimRight(), dbType);
        indexParts.push_back(index.name);
        break;
    case DbTeradata:
        if (IsHashIndex(index)) {
            break;
        }
        [[fallthrough]];
    case DbPdw:
        indexParts = {index.name};
        onTableName = door.Name(table.sqlName, NameKind::Table, why);
        onTable = onTableName ? std::optional<CString>(onTableName->Text()) : std::nullopt;
        break;
    case DbCustom:
        indexParts = table.schema.IsEmpty() ? std::vector<CString>{index.name}
                                            : std::vector<CString>{table.schema, index.name};
        break;
    default: break;
    }
    const std::optional<DoorName> indexName = onTable ? door.Path(indexParts, NameKind::Any, why) : std::nullopt;
    if (!indexName) {
        return std::nullopt;
    }
    const CString kind = dbType == DbTeradata && IsHashIndex(index) ? "HASH INDEX " : "INDEX ";
    return "DROP " + kind + *indexName + " " + (onTable->IsEmpty() ? CString() : "ON " + *onTable + " ");
}

}  // namespace Orlevant::TargetAccess

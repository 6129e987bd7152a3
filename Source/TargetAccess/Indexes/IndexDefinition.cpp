// What an index is on its target: its forms of name, the primary-key rule, the drop and follow-up statements.
#include "IndexDefinition.h"

#include "TargetAccess/StatementNameDoor.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"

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

CString QualifiedIndexName(const structVxlObject& table, const CString& indexName) {
    CString qualified = table.sqlName;
    int at = -1;
    for (int found = table.name.IsEmpty() ? -1 : qualified.Find(table.name); found >= 0;
         found = qualified.Find(table.name, found + 1)) {
        at = found;
    }
    if (at < 0) {
        return indexName;
    }
    // Only the table's own name is replaced: a schema of the same name stays.
    return qualified.Left(at) + indexName + qualified.Mid(at + table.name.GetLength());
}

std::optional<std::vector<CString>> IndexFollowUpTexts(const structVxlObject& table, const IndexDefinition& index,
                                                       CString& why) {
    std::vector<CString> texts;
    const int dbType = table.effectiveDbType;
    if (dbType == DbOracle && IsPrimaryKeyConstraint(index, dbType)) {
        const std::optional<CString> name =
            WrittenNameOfType(QualifiedIndexName(table, index.name), dbType, NameKind::Any, why);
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
        const std::optional<CString> tableName = WrittenNameOfType(table.sqlName, dbType, NameKind::Table, why);
        const std::optional<CString> indexName =
            tableName ? WrittenNameOfType(index.name, dbType, NameKind::Any, why) : std::nullopt;
        if (!indexName) {
            return std::nullopt;
        }
        texts.push_back("ALTER TABLE " + *tableName + " CLUSTER ON " + *indexName);
    }
    return texts;
}

std::optional<CString> BuildDropIndexText(const structVxlObject& table, const IndexDefinition& index, CString& why) {
    const int dbType = table.effectiveDbType;
    CString text;
    if (IsPrimaryKeyConstraint(index, dbType)) {
        const std::optional<CString> tableName = WrittenNameOfType(table.sqlName, dbType, NameKind::Table, why);
        const std::optional<CString> constraint =
            tableName ? WrittenNameOfType(index.name, dbType, NameKind::Any, why) : std::nullopt;
        if (!constraint) {
            return std::nullopt;
        }
        return "ALTER TABLE " + *tableName + " DROP CONSTRAINT " + *constraint + " ";
    }
    text = "DROP ";
    switch (dbType) {
    case DbSqlServer:
        text.AppendFormat("INDEX %s.%s ", table.schemaQualifiedName.GetString(), index.name.GetString());
        break;
    case DbTeradata:
        if (IsHashIndex(index)) {
            text.AppendFormat("HASH INDEX %s ", QualifiedIndexName(table, index.name).GetString());
            break;
        }
        [[fallthrough]];
    case DbPdw: text.AppendFormat("INDEX %s ON %s ", index.name.GetString(), table.sqlName.GetString()); break;
    case DbCustom: text.AppendFormat("INDEX %s.%s ", table.schema.GetString(), index.name.GetString()); break;
    default: text.AppendFormat("INDEX %s ", QualifiedIndexName(table, index.name).GetString()); break;
    }
    return text;
}

}  // namespace Orlevant::TargetAccess

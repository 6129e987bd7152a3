// Column-rename propagation: every repository reference to a renamed column follows the new name.
#include <sqlext.h>

#include <optional>

#include "WrittenTexts.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/VxlColumnRename.h"
#include "RowLock.h"
#include "TransactionalWrite.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "_COMMON/MetaGlobals.h"

namespace {

const char* const kPropagationFailure = "An update statement failed during propagation";

// One statement reports, keeps the statement for the steps that follow, and lets
// an UPDATE that changes no row count as done.
MetaCheck PropagationCheck() {
    MetaCheck check;
    check.appendDriverText = true;
    check.releaseOnError = false;
    check.ignoreNative100 = true;
    return check;
}

void AddFailure(structVxlRenamePropagation& work, const char* table, const char* column, const CString& message) {
    work.failures.push_back({table, column, message});
}

}  // namespace

std::vector<structVxlColumnRename> CVxlMetaCom::PropagateColumnRename(const CString& tablePrefix, int objectKey,
                                                                      const CString& tableName, int columnKey,
                                                                      const CString& oldColumnName,
                                                                      const CString& newColumnName) {
    structVxlRenamePropagation work;
    work.columnKey = columnKey;
    work.objectKey = objectKey;
    work.tablePrefix = tablePrefix;
    work.tableName = tableName;
    work.oldColumnName = oldColumnName;
    work.newColumnName = newColumnName;
    // Every reference is rewritten to the new name: one cut by a NUL or by a column's
    // width would leave each pointing at a column that does not exist.
    // The name goes to the column's own row and to the joins of either side, each
    // refused by the rule of the field it goes to.
    for (const StoredTextField* field : {&StoredText::ColumnName, &StoredText::RelationshipParentColumn,
                                         &StoredText::RelationshipChildColumn}) {
        if (ReportRefusal(*this, StoredTextRefusal(*field, newColumnName, "The new column name"))) {
            AddFailure(work, "", "", lastError);
            return work.failures;
        }
    }
    // All references follow the new name or none does: a rename stopped half-way
    // would leave some pointing at a column that no longer exists. The first
    // failure ends the propagation, as what ran before it is undone.
    const bool renamed = RunInTransaction(*this, kPropagationFailure, [&](MetaStatement& statement) {
        work.statement = &statement;
        // A relationship created meanwhile locks the object's row too: it waits, and
        // then finds the column under its new name, or it went first and is renamed.
        bool found = false;
        if (!LockRow(statement, "vx_obj_object", "oo_obj_key", objectKey, found, kPropagationFailure)) {
            AddFailure(work, "vx_obj_object ", "oo_obj_key", lastError);
            return false;
        }
        return RenameJoinColumn(work) && RenameOlapDimensionColumn(work) && RenameOlapAttributeColumn(work) &&
               RenameOlapMeasureGroupColumn(work) && RenameOlapMeasureColumn(work) && RenameIndexColumn(work);
    });
    if (!renamed && work.failures.empty()) {
        // No statement, no transaction or no commit: nothing was renamed, and an
        // empty list would tell the caller that all went well.
        AddFailure(work, "", "", lastError);
    }
    return work.failures;
}

bool CVxlMetaCom::ReportPropagationFailure(structVxlRenamePropagation& work, const CString& sql,
                                           const std::vector<CString>& parameters) {
    MetaStatement& statement = *work.statement;
    for (size_t i = 0; i < parameters.size(); ++i) {
        statement.BindText(static_cast<int>(i) + 1, parameters[i]);
    }
    SQLRETURN rc = statement.ExecuteUnchecked(sql);
    if (rc == SQL_NO_DATA) {
        rc = SQL_SUCCESS;
    }
    const bool failed = statement.Failed(rc, kPropagationFailure, PropagationCheck());
    statement.Reset();
    return !failed;
}

bool CVxlMetaCom::RenameJoinColumn(structVxlRenamePropagation& work) {
    for (const char* side : {"parent", "child"}) {
        CString sql;
        sql.Format("UPDATE %svx_table_joins\nSET tj_%s_column = ?\nWHERE tj_%s_obj_key = %d\nAND tj_%s_col_key = %d%s",
                   work.tablePrefix.GetString(), side, side, work.objectKey, side, work.columnKey,
                   MetaTerminator.GetString());
        if (!ReportPropagationFailure(work, sql, {work.newColumnName})) {
            CString column;
            column.Format("tj_%s_column", side);
            AddFailure(work, "vx_table_joins ", column, lastError);
            return false;
        }
    }
    return true;
}

bool CVxlMetaCom::RenameOlapDimensionColumn(structVxlRenamePropagation& work) {
    const CString sql = "UPDATE " + work.tablePrefix + "vx_olap_dim\nSET od_source_column = ?\n" +
                        "WHERE UPPER(od_source_table) = UPPER(?)\nAND UPPER(od_source_column) = UPPER(?)" +
                        MetaTerminator;
    if (!ReportPropagationFailure(work, sql, {work.newColumnName, work.tableName, work.oldColumnName})) {
        AddFailure(work, "vx_olap_dim ", "od_source_column", lastError);
        return false;
    }
    return true;
}

bool CVxlMetaCom::RenameOlapAttributeColumn(structVxlRenamePropagation& work) {
    const CString sql = "UPDATE " + work.tablePrefix + "vx_olap_dim_att_src\nSET odas_column = ?\n" +
                        "WHERE UPPER(odas_table) = UPPER(?)\nAND UPPER(odas_column) = UPPER(?)" + MetaTerminator;
    if (!ReportPropagationFailure(work, sql, {work.newColumnName, work.tableName, work.oldColumnName})) {
        AddFailure(work, "vx_olap_dim_att_src ", "odas_column", lastError);
        return false;
    }
    return true;
}

std::optional<std::vector<int>> CVxlMetaCom::PropagateOlapMeasureGroup(structVxlRenamePropagation& work) {
    MetaStatement& statement = *work.statement;
    const CString sql = "SELECT om_mgp_key\nFROM " + work.tablePrefix + "vx_olap_mgp\n" +
                        "WHERE UPPER(om_source_table) = UPPER(?)" + MetaTerminator;
    statement.BindText(1, work.tableName);
    IntColumn key;
    statement.Bind(1, key);
    std::vector<int> keys;
    const bool read = ReadRows(statement, sql, kPropagationFailure, kPropagationFailure, [&] {
        if (!key.IsNull()) {
            keys.push_back(key.Value());
        }
    }, PropagationCheck());
    statement.Reset();
    if (!read) {
        // Without the keys the measure-group dimensions keep the old name: say so.
        AddFailure(work, "vx_olap_mgp_dim ", "omd_mgp_column", lastError);
        return std::nullopt;
    }
    return keys;
}

bool CVxlMetaCom::RenameOlapMeasureGroupColumn(structVxlRenamePropagation& work) {
    const std::optional<std::vector<int>> keys = PropagateOlapMeasureGroup(work);
    if (!keys) {
        return false;
    }
    for (const int key : *keys) {
        CString sql;
        sql.Format("UPDATE %svx_olap_mgp_dim\nSET omd_mgp_column = ?\nWHERE omd_mgp_key = %d\n"
                   "AND UPPER(omd_mgp_column) = UPPER(?)%s",
                   work.tablePrefix.GetString(), key, MetaTerminator.GetString());
        if (!ReportPropagationFailure(work, sql, {work.newColumnName, work.oldColumnName})) {
            CString message;
            message.Format("Key(%d) - %s", key, lastError.GetString());
            AddFailure(work, "vx_olap_mgp_dim ", "omd_mgp_column", message);
            return false;
        }
    }
    return true;
}

bool CVxlMetaCom::RenameOlapMeasureColumn(structVxlRenamePropagation& work) {
    const CString sql = "UPDATE " + work.tablePrefix + "vx_olap_mgp_mea\nSET omm_source_column = ?\n" +
                        "WHERE UPPER(omm_source_column) = UPPER(?)\nAND omm_mgp_key IN (\n\tSELECT om_mgp_key\n" +
                        "\tFROM " + work.tablePrefix + "vx_olap_mgp\n\tWHERE UPPER(om_source_table) = UPPER(?)\n)" +
                        MetaTerminator;
    if (!ReportPropagationFailure(work, sql, {work.newColumnName, work.oldColumnName, work.tableName})) {
        AddFailure(work, "vx_olap_mgp_mea ", "omm_source_column", lastError);
        return false;
    }
    return true;
}

bool CVxlMetaCom::RenameIndexColumn(structVxlRenamePropagation& work) {
    CString sql;
    sql.Format("UPDATE %svx_index_col\nSET ic_column = ?\nWHERE UPPER(ic_column) = UPPER(?)\nAND ic_obj_key = %d\n"
               "AND ic_index_key IN (\n\tSELECT ih_index_key\n\tFROM %svx_index_header\n\tWHERE ih_obj_key = %d\n)%s",
               work.tablePrefix.GetString(), work.objectKey, work.tablePrefix.GetString(), work.objectKey,
               MetaTerminator.GetString());
    if (!ReportPropagationFailure(work, sql, {work.newColumnName, work.oldColumnName})) {
        AddFailure(work, "vx_index_col ", "ic_column", lastError);
        return false;
    }
    return true;
}

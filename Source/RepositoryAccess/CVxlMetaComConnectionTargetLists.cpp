// Lists of connections with their targets, and the targets of one connection with their use counts.
#include <vector>

#include "MetaChecks.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "TargetRowColumns.h"
#include "RepositoryAccess/VxlConnectionTargetEntry.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/ConnectionTypes.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlConnection.h"

namespace {

// The nine columns that ReadConnectionTargetList reads, in their order.
const char* const kPairColumns =
    "SELECT dc_obj_key, dc_type, COALESCE(dt_target_key, 0) TargetKey, COALESCE(dc_db_type_ind, 0) DatabaseType, "
    "dc_name, COALESCE(dt_name, '<NoTarget>') TargetName, dc_attributes, dt_database, dt_schema ";

// Closes the statement, since the terminator is part of it; any further condition has to be added
// before this piece.
CString PairQueryOrder() { return "ORDER BY dc_name, dt_name" + MetaTerminator; }

}  // namespace

// The LEFT JOIN keeps a connection that has no target as one row, with target key 0 and the name
// <NoTarget>; a connection with three targets gives three rows.
bool CVxlMetaCom::GetConnectionTargetList(std::vector<structVxlConnectionTargetEntry>& list) {
    const CString sql = kPairColumns + ("FROM " + MetaSchema + "vx_dbc_connect LEFT JOIN " + MetaSchema +
                                        "vx_dbc_target ON dt_connect_key = dc_obj_key ") +
                        PairQueryOrder();
    return ReadConnectionTargetList(list, sql);
}

// Uses the same columns and reader as GetConnectionTargetList but leaves connection types out.
// Without outerJoin, a connection that has no target is missing from the list as well.
bool CVxlMetaCom::GetDatabaseConnectionTargetList(std::vector<structVxlConnectionTargetEntry>& list,
                                                  bool includeTabular, bool outerJoin) {
    CString sql = kPairColumns + ("FROM " + MetaSchema + "vx_dbc_connect ");
    if (outerJoin) {
        sql += "LEFT ";
    }
    sql += "JOIN " + MetaSchema + "vx_dbc_target ON dt_connect_key = dc_obj_key  WHERE dc_type NOT IN (";
    // Host and analysis-server connections hold no database tables.
    const int excluded[] = {ConnUnix, ConnWindows, ConnAnalysisServer2000, ConnHadoop, ConnAnalysisServer2005};
    for (const int type : excluded) {
        // The comma is left out before the first code only, which gives a list of the form 'a',
        // 'b', 'c'.
        sql.AppendFormat("%s'%s'", type == excluded[0] ? "" : ", ", ConnectionTypeCode(type).GetString());
    }
    sql += ") ";
    if (includeTabular) {
        // Brings back the tabular connections of a type that the NOT IN list has just excluded.
        // The OR stands beside that single condition; a further AND condition would need
        // parentheses around both.
        sql.AppendFormat("OR (dc_type = '%s' AND dc_db_type_ind = %d) ",
                         ConnectionTypeCode(ConnAnalysisServer2005).GetString(), static_cast<int>(DbTabular));
    }
    return ReadConnectionTargetList(list, sql + PairQueryOrder());
}

// Binds by position, so sql must begin with kPairColumns, and a change to those columns must be
// repeated in the Bind calls. The list is cleared only once the query has run: a failure before
// that leaves the caller's entries, while a failed fetch leaves the rows read so far.
bool CVxlMetaCom::ReadConnectionTargetList(std::vector<structVxlConnectionTargetEntry>& list, const CString& sql) {
    const char* const message = "Unable to select connections/targets";
    MetaStatement statement(*this);
    if (!statement.Acquired() || !statement.Execute(sql, message, FullMetaCheck)) {
        return false;
    }
    IntColumn connectKey, targetKey, dbType;
    TextColumn connectType(ColumnWidth::Indicator + 1), connectName(ColumnWidth::Name + 1),
        targetName(ColumnWidth::Name + 1), attributes(ColumnWidth::LongText + 1),
        database(ColumnWidth::DatabaseName + 1), schema(ColumnWidth::DatabaseName + 1);
    statement.Bind(1, connectKey);
    statement.Bind(2, connectType);
    statement.Bind(3, targetKey);
    statement.Bind(4, dbType);
    statement.Bind(5, connectName);
    statement.Bind(6, targetName);
    statement.Bind(7, attributes);
    statement.Bind(8, database);
    statement.Bind(9, schema);
    list.clear();
    for (FetchResult fetched; (fetched = statement.Fetch(message, FullMetaCheck)) != FetchResult::End;) {
        if (fetched == FetchResult::Failed) {
            return false;
        }
        structVxlConnectionTargetEntry& entry = list.emplace_back();
        entry.connectKey = connectKey.Value();
        entry.connectType = ConnectionTypeFromCode(connectType.Value());
        entry.dbType = dbType.Value();
        entry.targetKey = targetKey.Value();
        // A connection without a database type reads as 0 through the COALESCE and does not count
        // as another type than the repository's.
        entry.otherDbType = entry.dbType >= 1 && entry.dbType != MetaDatabaseType;
        entry.isDataWarehouse = attributes.Value().Find("DataWarehouse;") >= 0;
        entry.connectName = connectName.Value();
        entry.targetName = targetName.Value();
        // A connection "Sales" without a target shows as "Sales:<NoTarget>".
        entry.displayName = entry.connectName + ":" + entry.targetName;
        entry.database = database.Value();
        entry.schema = schema.Value();
    }
    return true;
}

// Fills two parallel lists: useCounts[i] is the number of objects that use targets[i]. Both are
// cleared once the query has run and grow together, one entry for each row.
bool CVxlMetaCom::GetConnectionTargets(int connectKey, std::vector<structVxlTarget>& targets,
                                       std::vector<int>& useCounts) {
    const char* const message = "Unable to select the targets for the connection";
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    // The row's columns come first in the order TargetRowColumns binds them.
    CString sql;
    // COUNT(oo_target_key) skips the null that the inner LEFT JOIN gives an unused target, so its
    // count is 0, where COUNT(*) would give 1. Grouping in a subquery keeps the other target
    // columns out of the GROUP BY.
    sql.Format("SELECT dt_name, dt_connect_key, dt_database, dt_schema, dt_work_url, dt_work_dir, "
               "dt_tgt_attributes, dt_target_key, COALESCE(TargetUsageQuery.NumTimesUsed, 0) UseCount "
               "FROM %svx_dbc_target LEFT JOIN ( SELECT dt_target_key TargetId, COUNT(oo_target_key) NumTimesUsed "
               "FROM %svx_dbc_target LEFT JOIN %svx_obj_object ON dt_target_key = oo_target_key "
               "GROUP BY dt_target_key ) TargetUsageQuery ON TargetUsageQuery.TargetId = dt_target_key "
               "WHERE dt_connect_key = %d%s",
               MetaSchema.GetString(), MetaSchema.GetString(), MetaSchema.GetString(), connectKey,
               MetaTerminator.GetString());
    if (!statement.Execute(sql, message, FullMetaCheck)) {
        return false;
    }
    TargetRowColumns row;
    IntColumn targetKey, useCount;
    row.BindTo(statement);
    // Positions 8 and 9 follow the seven that TargetRowColumns binds; a column added to that set
    // would shift both.
    statement.Bind(8, targetKey);
    statement.Bind(9, useCount);
    targets.clear();
    useCounts.clear();
    for (FetchResult fetched; (fetched = statement.Fetch(message, FullMetaCheck)) != FetchResult::End;) {
        if (fetched == FetchResult::Failed) {
            return false;
        }
        // Checked before the row is copied. One refused row empties both lists, so the caller does
        // not take the targets before it for the full set, whereas a failed fetch above returns
        // with the earlier rows still in place.
        if (ReportRefusal(*this, row.Refusal(targetKey.Value()))) {
            targets.clear();
            useCounts.clear();
            return false;
        }
        structVxlTarget& target = targets.emplace_back();
        target.targetKey = targetKey.Value();
        row.CopyInto(target);
        ParseTargetAttributes(target.attributes);
        useCounts.push_back(useCount.Value());
    }
    return true;
}

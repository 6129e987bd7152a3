// Lists of connections with their targets, and the targets of one connection with their use counts.
#include <vector>

#include "MetaChecks.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "TargetRowColumns.h"
#include "RepositoryAccess/VxlConnectionTargetEntry.h"
#include "_COMMON/ConnectionTypes.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlConnection.h"

namespace {

// The nine columns that ReadConnectionTargetList reads, in their order.
const char* const kPairColumns =
    "SELECT dc_obj_key, dc_type, COALESCE(dt_target_key, 0) TargetKey, COALESCE(dc_db_type_ind, 0) DatabaseType, "
    "dc_name, COALESCE(dt_name, '<NoTarget>') TargetName, dc_attributes, dt_database, dt_schema ";

// Sorting uses dt_name itself and not the '<NoTarget>' replacement, so where a connection without
// a target falls among NULLs is up to the database. The terminator is included, so this must be
// the last piece of the statement.
CString PairQueryOrder() { return "ORDER BY dc_name, dt_name" + MetaTerminator; }

}  // namespace

// The LEFT JOIN gives one row for each target of a connection, and one row for a connection
// without targets. Three targets make three entries. No targets make one entry with target key 0
// and the name "<NoTarget>".
bool CVxlMetaCom::GetConnectionTargetList(std::vector<structVxlConnectionTargetEntry>& list) {
    // The parentheses make the right-hand side a CString before it is joined to kPairColumns.
    // Without them two plain character pointers would be added, which does not compile.
    const CString sql = kPairColumns + ("FROM " + MetaSchema + "vx_dbc_connect LEFT JOIN " + MetaSchema +
                                        "vx_dbc_target ON dt_connect_key = dc_obj_key ") +
                        PairQueryOrder();
    return ReadConnectionTargetList(list, sql);
}

// With outerJoin, connections that have no target are listed too; without it they drop out. The
// type filter applies in both cases.
bool CVxlMetaCom::GetDatabaseConnectionTargetList(std::vector<structVxlConnectionTargetEntry>& list,
                                                  bool includeTabular, bool outerJoin) {
    CString sql = kPairColumns + ("FROM " + MetaSchema + "vx_dbc_connect ");
    if (outerJoin) {
        sql += "LEFT ";
    }
    sql += "JOIN " + MetaSchema + "vx_dbc_target ON dt_connect_key = dc_obj_key  WHERE dc_type NOT IN (";
    // Host and analysis-server connections hold no database tables.
    const int excluded[] = {ConnUnix, ConnWindows, ConnAnalysisServer2000, ConnHadoop, ConnAnalysisServer2005};
    // The comma is left out before the first type, which is recognised by its value, so the first
    // value must not occur again later in the array.
    for (const int type : excluded) {
        sql.AppendFormat("%s'%s'", type == excluded[0] ? "" : ", ", ConnectionTypeCode(type).GetString());
    }
    sql += ") ";
    // The exclusion above drops all connections of this analysis-server type, and the OR brings
    // back the tabular ones. It stands at the top level of the WHERE clause, so a further AND
    // condition would need parentheses around the whole filter to apply to both sides.
    if (includeTabular) {
        sql.AppendFormat("OR (dc_type = '%s' AND dc_db_type_ind = %d) ",
                         ConnectionTypeCode(ConnAnalysisServer2005).GetString(), static_cast<int>(DbTabular));
    }
    return ReadConnectionTargetList(list, sql + PairQueryOrder());
}

// Runs the given query and turns each row into a list entry. The columns are bound by position, so
// the SQL must select them in the order of kPairColumns.
bool CVxlMetaCom::ReadConnectionTargetList(std::vector<structVxlConnectionTargetEntry>& list, const CString& sql) {
    const char* const message = "Unable to select connections/targets";
    MetaStatement statement(*this);
    if (!statement.Acquired() || !statement.Execute(sql, message, FullMetaCheck)) {
        return false;
    }
    IntColumn connectKey, targetKey, dbType;
    // A connection's name cut at its width would be shown as another's, its
    // attributes cut before "DataWarehouse;" would take it for none.
    StoredTextColumn connectType(StoredText::ConnectionType), connectName(StoredText::ConnectionName),
        attributes(StoredText::ConnectionAttributes);
    StoredTextColumn targetName(StoredText::TargetName), database(StoredText::TargetDatabase),
        schema(StoredText::TargetSchema);
    statement.Bind(1, connectKey);
    connectType.BindTo(statement, 2);
    statement.Bind(3, targetKey);
    statement.Bind(4, dbType);
    connectName.BindTo(statement, 5);
    targetName.BindTo(statement, 6);
    attributes.BindTo(statement, 7);
    database.BindTo(statement, 8);
    schema.BindTo(statement, 9);
    // Cleared after the query has run, so a failure up to this point leaves the caller's list as
    // it was. If a fetch fails later, the rows read so far stay in the list, while a refused text
    // empties it.
    list.clear();
    for (FetchResult fetched; (fetched = statement.Fetch(message, FullMetaCheck)) != FetchResult::End;) {
        if (fetched == FetchResult::Failed) {
            return false;
        }
        structVxlConnectionTargetEntry entry;
        CString owner, connection, typeCode, attributeText;
        // These endings tell the reader of a refusal which row is meant, for example "Name of
        // connection 12" as against "Name of target 7".
        owner.Format(" of target %d", targetKey.Value());
        connection.Format(" of connection %d", connectKey.Value());
        // The texts go straight into the entry, apart from the type code and the attributes, which
        // are needed just to derive other members.
        if (ReportRefusal(*this, ReadStoredTexts({{connectType, typeCode, "Type" + connection},
                                                  {connectName, entry.connectName, "Name" + connection},
                                                  {attributes, attributeText, "Attributes" + connection},
                                                  {targetName, entry.targetName, "Name" + owner},
                                                  {database, entry.database, "Database" + owner},
                                                  {schema, entry.schema, "Schema" + owner}}))) {
            list.clear();
            return false;
        }
        entry.connectKey = connectKey.Value();
        entry.connectType = ConnectionTypeFromCode(typeCode);
        entry.dbType = dbType.Value();
        entry.targetKey = targetKey.Value();
        // The query turns a missing database type into 0, and such a connection does not count as
        // being of another type. The flag is set for a type of 1 or more that differs from the
        // repository's.
        entry.otherDbType = entry.dbType >= 1 && entry.dbType != MetaDatabaseType;
        // The semicolon is part of the search so that a longer word beginning with DataWarehouse
        // is not taken for the flag.
        entry.isDataWarehouse = attributeText.Find("DataWarehouse;") >= 0;
        // A connection "Sales" without a target is shown as "Sales:<NoTarget>".
        entry.displayName = entry.connectName + ":" + entry.targetName;
        list.push_back(entry);
    }
    return true;
}

// Fills two lists in step: useCounts[i] is the number of objects that refer to targets[i]. A
// connection without targets gives two empty lists and true.
bool CVxlMetaCom::GetConnectionTargets(int connectKey, std::vector<structVxlTarget>& targets,
                                       std::vector<int>& useCounts) {
    const char* const message = "Unable to select the targets for the connection";
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    // The row's columns come first in the order TargetRowColumns binds them.
    CString sql;
    // The inner query counts oo_target_key and not rows, because the LEFT JOIN gives an unused
    // target one row with a NULL key. COUNT(*) would report 1 for it, while this count reports 0.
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
    // The shared row object binds the leading columns, so the two bound below must keep positions
    // 8 and 9. A column added to the shared set moves them, and the SELECT has to change with it.
    row.BindTo(statement);
    statement.Bind(8, targetKey);
    statement.Bind(9, useCount);
    targets.clear();
    useCounts.clear();
    for (FetchResult fetched; (fetched = statement.Fetch(message, FullMetaCheck)) != FetchResult::End;) {
        if (fetched == FetchResult::Failed) {
            return false;
        }
        structVxlTarget target;
        target.targetKey = targetKey.Value();
        // A refused text empties both lists together, so that the caller never gets counts without
        // their targets.
        if (ReportRefusal(*this, row.ReadInto(target, targetKey.Value()))) {
            targets.clear();
            useCounts.clear();
            return false;
        }
        // This has to follow ReadInto, which supplies the attributes of the row, and precede the
        // copy into the list, so that the stored target carries the parsed values.
        ParseTargetAttributes(target.attributes);
        targets.push_back(target);
        // Added right after its target, which keeps the indexes equal even when a later fetch
        // fails and the pairs read so far remain.
        useCounts.push_back(useCount.Value());
    }
    return true;
}

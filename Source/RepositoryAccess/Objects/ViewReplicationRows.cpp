// The replicas of a view on further targets, databases or schemas, as vx_view_repl lists them.
#include "RepositoryAccess/ViewReplicationRows.h"

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// "The <what> of view replica <key>", how a refusal names a text of a replica's row.
CString ReplicaTextWhat(const char* what, int replicaKey) {
    CString text;
    text.Format("The %s of view replica %d", what, replicaKey);
    return text;
}

}  // namespace

// Works in two passes over the same rows: a check of the stored values, then the actual read into
// a local list. The caller's vector is touched only after both have succeeded, which is what keeps
// it unchanged on failure.
bool ReadViewReplicationRows(CVxlMetaCom& meta, int sourceKey, std::vector<structVxlViewReplication>& rows) {
    const char* const prefix = MetaSchema.GetString();
    // Held apart from the column list because the check and the SELECT both use it and must see
    // the same rows. The left joins keep a replica that has no target, or whose target has no
    // connection; an inner join would drop it silently. Name and key break ties between equal
    // vr_order values, so the order is repeatable.
    CString source;
    source.Format("FROM %svx_view_repl LEFT JOIN %svx_dbc_target "
                  "ON dt_target_key = vr_target_key LEFT JOIN %svx_dbc_connect ON dc_obj_key = dt_connect_key  "
                  "WHERE vr_obj_key = %d ORDER BY vr_order, vr_view_name, vr_repl_key %s",
                  prefix, prefix, prefix, sourceKey, MetaTerminator.GetString());
    // The order of these columns fixes the bind positions 1 to 15 below. A column put in the
    // middle shifts every later position, so it is best added together with its bind.
    const CString sql = "SELECT vr_repl_key, vr_view_name, vr_target_key, vr_database, vr_schema, vr_description"
                        ", vr_active, vr_order, vr_view_where, vr_type_ind, vr_attributes, vr_lock_mode, dc_obj_key "
                        ", dt_database, dt_schema " + source;
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    // A text its driver would cut at a NUL, or a key it would read as another
    // number, is refused before the rows are read.
    std::vector<StoredColumn> checked;
    // dc_obj_key comes from the second join, so it is checked through the joined source like the
    // replica's own columns.
    for (const char* key : {"vr_repl_key", "vr_target_key", "dc_obj_key"}) {
        checked.push_back({key, StoredForm::WholeNumber});
    }
    for (const char* text : {"vr_view_name", "vr_database", "vr_schema", "vr_description", "vr_active",
                             "vr_view_where", "vr_type_ind", "vr_attributes", "vr_lock_mode", "dt_database",
                             "dt_schema"}) {
        checked.push_back({text, StoredForm::Text});
    }
    StoredValueCheck stored(std::move(checked), source);
    if (!RefuseStoredValueFaults(statement, stored, "Attempt to fetch Views has failed!\n")) {
        return false;
    }
    // These columns are bound by reference and refilled for each fetched row, so they have to stay
    // alive until the read loop is done.
    IntColumn key, targetKey, order, connectKey;
    // Each text goes into the replica's statements: cut, it names another view,
    // database or schema, or creates the view otherwise.
    StoredTextColumn viewName(StoredText::ViewReplicaName), database(StoredText::ViewReplicaDatabase);
    StoredTextColumn schema(StoredText::ViewReplicaSchema), description(StoredText::ViewReplicaDescription);
    StoredTextColumn active(StoredText::ViewReplicaActive), viewWhere(StoredText::ViewReplicaWhere);
    StoredTextColumn typeInd(StoredText::ViewReplicaTypeIndicator), attributes(StoredText::ViewReplicaAttributes);
    StoredTextColumn lockMode(StoredText::ViewReplicaLockMode);
    StoredTextColumn targetDatabase(StoredText::TargetDatabase), targetSchema(StoredText::TargetSchema);
    statement.Bind(1, key);
    viewName.BindTo(statement, 2);
    statement.Bind(3, targetKey);
    database.BindTo(statement, 4);
    schema.BindTo(statement, 5);
    description.BindTo(statement, 6);
    active.BindTo(statement, 7);
    statement.Bind(8, order);
    viewWhere.BindTo(statement, 9);
    typeInd.BindTo(statement, 10);
    attributes.BindTo(statement, 11);
    lockMode.BindTo(statement, 12);
    statement.Bind(13, connectKey);
    targetDatabase.BindTo(statement, 14);
    targetSchema.BindTo(statement, 15);
    std::vector<structVxlViewReplication> read;
    CString refusal;
    const bool fetched = ReadRows(
        statement, sql, "Attempt to find Views has failed!\n", "Attempt to fetch Views has failed!\n", [&] {
            // After a refusal the remaining rows are passed over, so the first refused text is the
            // one reported.
            if (!refusal.IsEmpty()) {
                return;
            }
            structVxlViewReplication row;
            row.replKey = key.IsNull() ? -1 : key.Value();
            row.targetKey = targetKey.Value();
            CString localDatabase, localSchema, readTargetDatabase, readTargetSchema, activeFlag;
            const int replica = row.replKey;
            // The result is empty when all eleven texts were read whole; otherwise it is the
            // refusal, and the half-filled row is dropped.
            refusal = ReadStoredTexts(
                {{viewName, row.viewName, ReplicaTextWhat("view name", replica)},
                 {database, localDatabase, ReplicaTextWhat("database", replica)},
                 {schema, localSchema, ReplicaTextWhat("schema", replica)},
                 {description, row.description, ReplicaTextWhat("description", replica)},
                 {active, activeFlag, ReplicaTextWhat("active flag", replica)},
                 {viewWhere, row.viewWhere, ReplicaTextWhat("where clause", replica)},
                 {typeInd, row.typeInd, ReplicaTextWhat("type indicator", replica)},
                 {attributes, row.attributes, ReplicaTextWhat("attribute text", replica)},
                 {lockMode, row.lockMode, ReplicaTextWhat("lock mode", replica)},
                 {targetDatabase, readTargetDatabase, ReplicaTextWhat("target database", replica)},
                 {targetSchema, readTargetSchema, ReplicaTextWhat("target schema", replica)}});
            if (!refusal.IsEmpty()) {
                return;
            }
            // A target key above 0 makes the target's database and schema win, even over values
            // stored with the replica: key 7 with vr_database "A" and dt_database "B" gives "B",
            // while key 0 gives "A".
            row.database = row.targetKey > 0 ? readTargetDatabase : localDatabase;
            row.schema = row.targetKey > 0 ? readTargetSchema : localSchema;
            // Anything but exactly "N" counts as active, including an empty flag and a lower-case
            // "n".
            row.active = activeFlag == "N" ? 0 : 1;
            row.order = order.Value();
            row.connectKey = connectKey.Value();
            read.push_back(row);
        });
    // Some replicas without the others would pass for all of them.
    if (!fetched || ReportRefusal(meta, refusal)) {
        return false;
    }
    rows.insert(rows.end(), read.begin(), read.end());
    return true;
}

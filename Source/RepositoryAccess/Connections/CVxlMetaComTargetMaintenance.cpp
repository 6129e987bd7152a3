// Targets created with the key the database gave them, and deleted with their objects detached.
#include "GeneratedKey.h"
#include "MetaChecks.h"
#include "TargetRowColumns.h"
#include "TransactionalWrite.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlConnection.h"

// Adds and removes rows of the target table, each inside one transaction. Creation checks the
// texts first, so a refused target never opens a transaction; it then inserts the row with bound
// texts and hands the generated key out once the transaction has succeeded. Deletion goes by key
// alone and clears the references held by objects before it removes the row.
bool CVxlMetaCom::CreateTarget(const structVxlTarget& target, int& targetKey) {
    if (ReportRefusal(*this, UnwritableTargetRefusal(target))) {
        return false;
    }
    const char* const insertMessage = "Unable to insert a new target";
    int newKey = 0;
    const bool created = RunInTransaction(*this, insertMessage, [&](MetaStatement& statement) {
        const GeneratedKeySource key{"dt_target_key", "vx_dbc_target_seq"};
        // Both pieces land directly before dt_name and the first question mark with no separator,
        // so whatever they hold must bring its own trailing comma.
        CString columns, values;
        AppendGeneratedKeyColumn(key, columns, values);
        CString sql;
        sql.Format("INSERT INTO %svx_dbc_target (%sdt_name, dt_connect_key, dt_database, dt_schema, dt_work_url, "
                   "dt_work_dir, dt_tgt_attributes) VALUES (%s?, %d, ?, ?, ?, ?, ?)",
                   MetaSchema.GetString(), columns.GetString(), values.GetString(), target.connection.connectKey);
        // Numbers follow the question marks: name is 1, database 2, attributes 6. The connection
        // key is formatted in as a number and takes none, and the key column must not add a
        // question mark before the name.
        int parameter = 1;
        for (const CString* text : {&target.name, &target.database, &target.schema, &target.workUrl,
                                    &target.workDir, &target.attributes.text}) {
            statement.BindText(parameter++, *text);
        }
        const NewRowIdentity row{"vx_dbc_target", "dt_connect_key", target.connection.connectKey, "dt_name",
                                 target.name};
        return InsertWithGeneratedKey(statement, sql, key, row, insertMessage, "Unable to select new target's key",
                                      newKey);
    });
    // On failure the caller's targetKey keeps the value it came with.
    if (created) {
        targetKey = newKey;
    }
    return created;
}

bool CVxlMetaCom::DeleteTarget(int targetKey) {
    CString detach, remove;
    // Runs before the delete, so that no object is left pointing at a key without a row; 0 means
    // no target.
    detach.Format("UPDATE %svx_obj_object SET oo_target_key = 0 WHERE oo_target_key = %d%s", MetaSchema.GetString(),
                  targetKey, MetaTerminator.GetString());
    remove.Format("DELETE FROM %svx_dbc_target WHERE dt_target_key = %d%s", MetaSchema.GetString(), targetKey,
                  MetaTerminator.GetString());
    const char* const deleteMessage = "Unable to delete an existing target";
    return RunStatementsInTransaction(
        *this, {{detach, "Unable to remove references to an existing target"}, {remove, deleteMessage}},
        FullMetaCheck, deleteMessage);
}

// Moving procedures and objects to another target.
#include "MetaChecks.h"
#include "TransactionalWrite.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SqlDialectMacros.h"

namespace {

// The connection of the target; 0 for target 0 and for a target without a row.
bool ReadTargetConnectKey(CVxlMetaCom& meta, int targetKey, int& connectKey) {
    // Set before any return, because the row callback does not run for a target without a row and
    // the caller would otherwise keep an old value.
    connectKey = 0;
    if (targetKey <= 0) {
        return true;
    }
    CString sql;
    // The doubled percent signs survive Format as single ones, giving %VXCOALESCE%, which the
    // macro translation then turns into the function of the repository's database. Translating
    // before formatting would not find the macro in that form.
    sql.Format("SELECT %%VXCOALESCE%%(dt_connect_key,0) FROM %svx_dbc_target WHERE dt_target_key = %d%s",
               MetaSchema.GetString(), targetKey, MetaTerminator.GetString());
    sql = TranslateSqlDialectMacros(sql, RepositoryDatabaseType);
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn key;
    statement.Bind(1, key);
    const char* const message = "Attempt to find Target Connection key has failed!\n";
    return ReadRows(statement, sql, message, message, [&] { connectKey = key.Value(); });
}

// The commit of every move of a procedure or an object.
constexpr const char* kStoreMessage = "Attempt to store the new target has failed!\n";

}  // namespace

// Keeps two tables in step: the object row gets the target, and the procedure header gets that
// target's connection. Moving procedure 12 to target 7 on connection 3 writes oo_target_key 7 and
// ph_connect_key 3.
bool CVxlMetaCom::UpdateProcedureTarget(int procedureKey, int targetKey) {
    // Target 0 is accepted and detaches the procedure, writing 0 to both columns; a procedure key
    // of 0 names no object and is refused.
    if (procedureKey <= 0 || targetKey < 0) {
        return false;
    }
    // Read before anything is written, so a failed read leaves the procedure as it was.
    int connectKey = 0;
    if (!ReadTargetConnectKey(*this, targetKey, connectKey)) {
        return false;
    }
    CString objectUpdate;
    objectUpdate.Format("UPDATE %svx_obj_object SET oo_target_key = %d WHERE oo_obj_key = %d%s",
                        MetaSchema.GetString(), targetKey, procedureKey, MetaTerminator.GetString());
    CString headerUpdate;
    headerUpdate.Format("UPDATE %svx_pro_header SET ph_connect_key = %d WHERE ph_obj_key = %d%s",
                        MetaSchema.GetString(), connectKey, procedureKey, MetaTerminator.GetString());
    // One transaction holds both updates, so a failure of the second does not leave the object on
    // the new target with the old connection in its header.
    return RunStatementsInTransaction(
        *this,
        {{objectUpdate, "Attempt to update Procedure Target key has failed!\n"},
         {headerUpdate, "Attempt to update Procedure Connection key in procedure header has failed!\n"}},
        MetaCheck{}, kStoreMessage);
}

// Takes both keys from object and writes the target key as given, without looking the target up.
// Unlike a procedure move, it touches no connection key.
bool CVxlMetaCom::UpdateObjectTarget(const structVxlObject& object) {
    CString objectUpdate;
    objectUpdate.Format("UPDATE %svx_obj_object SET oo_target_key = %d WHERE oo_obj_key = %d %s",
                        MetaSchema.GetString(), object.targetKey, object.objKey, MetaTerminator.GetString());
    CString objectMessage;
    objectMessage.Format("Attempt to update target for object '%s' has failed!", object.name.GetString());
    // Other object types have no indexes to carry along, so the single update is the whole move.
    if (!IsPhysicalTableObjectType(object.objType)) {
        return RunStatementsInTransaction(*this, {{objectUpdate, objectMessage}}, FullMetaCheck, kStoreMessage);
    }
    // A physical table's indexes live on its target.
    CString indexUpdate;
    // Indexes are objects with rows of their own, found through the header table. For table 40
    // with index headers 41 and 42, this moves objects 41 and 42; a table without indexes matches
    // nothing. The schema prefix is passed twice, once for each table in the statement.
    indexUpdate.Format("UPDATE %svx_obj_object SET oo_target_key = %d WHERE oo_obj_key IN (SELECT ih_index_key "
                       "FROM %svx_index_header WHERE ih_obj_key = %d) %s",
                       MetaSchema.GetString(), object.targetKey, MetaSchema.GetString(), object.objKey,
                       MetaTerminator.GetString());
    CString indexMessage;
    indexMessage.Format("Attempt to update target for indexes of object '%s' has failed!",
                        object.name.GetString());
    return RunStatementsInTransaction(*this, {{objectUpdate, objectMessage}, {indexUpdate, indexMessage}}, FullMetaCheck,
                                      kStoreMessage);
}

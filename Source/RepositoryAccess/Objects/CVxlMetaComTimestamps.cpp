// Timestamps: when an object was last created or changed in its target database.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SqlDialectMacros.h"
#include "_COMMON/SqlPlaceholders.h"

namespace {

using Orlevant::ObjectType;

// The update of the object's own timestamp column(s), its macros translated.
CString TimestampSql(const structVxlObject& object) {
    CString sql;
    // The index branch returns early, so its statement skips the placeholder step at the end that
    // the other branches share.
    if (IsObjectType(object.objType, ObjectType::Index)) {
        // Format turns the doubled percent signs into %VXNOW%, which leaves the macro in the text
        // for translation. MetaSchema is joined to the table name with nothing between them, so a
        // non-empty value must bring its own separator.
        sql.Format("UPDATE %svx_index_header SET ih_rebuilt = %%VXNOW%% WHERE  ih_index_key = %d %s",
                   MetaSchema.GetString(), object.objKey, MetaTerminator.GetString());
        return TranslateSqlDialectMacros(sql, MetaDatabaseType);
    }
    if (IsObjectType(object.objType, ObjectType::Cube)) {
        sql.Format("UPDATE %svx_cube_tab SET ct_updated = %%VXNOW%% WHERE  ct_obj_key = %d %s",
                   MetaSchema.GetString(), object.objKey, MetaTerminator.GetString());
    } else if (IsObjectType(object.objType, ObjectType::OlapCube)) {
        sql.Format("UPDATE %svx_olap_cube SET oc_modified_dt = %%VXNOW%% WHERE  oc_obj_key = %d %s",
                   MetaSchema.GetString(), object.objKey, MetaTerminator.GetString());
    } else {
        // Any other type has its created and modified columns set together, and here the table
        // name is written without the MetaSchema prefix.
        sql.Format("UPDATE vx_ZAAA_tab SET    vx_ZA_dbcreated_dt = %%VXNOW%%, vx_ZA_dbmodified_dt = %%VXNOW%% "
                   "WHERE  vx_ZA_obj_key = %d %s",
                   object.objKey, MetaTerminator.GetString());
    }
    return ReplaceMetaTablePlaceholders(sql, object.objType, "TABLE");
}

}  // namespace

bool CVxlMetaCom::UpdateMetaTimestamps(structVxlObject object) {
    const CString sql = TimestampSql(object);
    MetaStatement statement(*this);
    // Without a statement the update is not attempted, and the caller gets false without the
    // failure message that Execute is given below.
    if (!statement.Acquired()) {
        return false;
    }
    return statement.Execute(sql, "Attempt to update Meta Timestamps has failed!\n");
}

// The qualified names of an object record as its target database writes them.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "QualifiedNamePart.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/VxlConnection.h"

void CVxlMetaCom::BuildObjectQualifiedNames(structVxlObject& object, structVxlTargetAttributes attributes) {
    object.qualifiedName.Empty();
    object.schemaQualifiedName.Empty();
    // Teradata without a target uses the plain database name for both results: database "DW  " and
    // name "SALES" give "DW.SALES".
    if (object.effectiveDbType == DbTeradata && object.targetKey <= 0) {
        if (!object.database.IsEmpty()) {
            CString database = object.database;
            database.TrimRight();
            object.qualifiedName = object.schemaQualifiedName = database + ".";
        }
    } else {
        if (!object.database.IsEmpty()) {
            object.qualifiedName = QualifiedNamePart(object.database, attributes);
            // The extra dot stands for the empty schema between database and name. The name is
            // appended below without a separator, so each part has to bring its own.
            if (object.schema.IsEmpty() && object.effectiveDbType != DbTeradata && object.effectiveDbType != DbHive &&
                object.effectiveDbType != DbTabular) {
                object.qualifiedName += ".";
            }
        }
        if (!object.schema.IsEmpty()) {
            const CString schema = QualifiedNamePart(object.schema, attributes);
            object.qualifiedName += schema;
            // In this branch the database goes into qualifiedName only.
            object.schemaQualifiedName += schema;
        }
    }
    object.qualifiedName += object.name;
    object.schemaQualifiedName += object.name;
    // Oracle names carry no database, so the one built above is dropped.
    if (object.dbType == DbOracle) {
        object.qualifiedName = object.schemaQualifiedName;
    }
    const bool view = IsViewObjectType(object.objType);
    // Here schema and name are joined as stored, without the target's attributes: schema "DW" and
    // name "V_SALES" give "DW.V_SALES".
    if (object.dbType == DbOracle || ((object.dbType == DbSqlServer || object.dbType == DbDb2) && view)) {
        object.sqlName = object.schema.IsEmpty() ? object.name : object.schema + "." + object.name;
    } else {
        object.sqlName = object.qualifiedName;
    }
}

bool CVxlMetaCom::IsSingleCharacter(const CString& text, char character) {
    // The length is tested first, so an empty text is false and GetAt is not reached.
    return text.GetLength() == 1 && text.GetAt(0) == character;
}

// Small questions about one object: its name, schema, qualified names, colour, update key and column sources.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/SqlColumnTemplate.h"
#include "_COMMON/SqlPlaceholders.h"
#include "_COMMON/VxlConnection.h"

namespace {

// The join kind of a column that takes its rows through another object's pre-join source.
constexpr int JoinThroughPreJoinSource = 3;

}  // namespace

bool CVxlMetaCom::GetObjectNameByKey(int objectKey, CString& name) {
    // Stopping here keeps lastError as it was; GetObject would set it, having neither key nor name
    // to look up.
    if (objectKey < 1) {
        return false;
    }
    structVxlObject object;
    object.objKey = objectKey;
    ObjectLookupResult result = ObjectLookupResult::Error;
    // GetObject returns the same result object it was given, so the comparison sees the final
    // status.
    if (GetObject(result, object, structVxlObjectLookup{}) != ObjectLookupResult::Found) {
        return false;
    }
    name = object.name;
    return !name.IsEmpty();
}

int CVxlMetaCom::GetTargetColor(CString attributes) {
    structVxlTargetAttributes parsed;
    parsed.text = attributes;
    ParseTargetAttributes(parsed);
    return parsed.color;
}

CString CVxlMetaCom::GetObjectSchema(const structVxlObject& object) {
    // For Teradata and Hive the database takes the place of the schema.
    const bool byDatabase = object.effectiveDbType == DbTeradata || object.effectiveDbType == DbHive;
    CString schema = byDatabase ? object.database : object.schema;
    // Only an empty value is looked up, through the object's own connection.
    if (schema.IsEmpty()) {
        GetCurrentSchema(schema, object.effectiveDbType, object.connectKey);
    }
    return schema;
}

void CVxlMetaCom::ResetObjectQualifiedNames(structVxlObject& object) {
    // Set before the names are built, because BuildObjectQualifiedNames tests both type fields.
    // The names then follow default attributes, not those of the target.
    object.dbType = object.effectiveDbType;
    BuildObjectQualifiedNames(object, structVxlTargetAttributes{});
}

bool CVxlMetaCom::ObjectTypeHasUpdateKey(int objectType) {
    CString column = ReplaceMetaTablePlaceholders("vx_ZA_update_key", objectType, "TABLE");
    // A mapping to the constant "0" means that the table of this type has no update key column to
    // read.
    return ::MapColumnTemplate(column, MetaDatabaseType, "TABLE") != "0";
}

CString CVxlMetaCom::GetColumnSourceTable(const structVxlColumn& column) {
    // All three conditions are needed: an empty srcTable is returned as it is, even when a
    // pre-join source is set.
    if (!column.srcTable.IsEmpty() && column.joinKind == JoinThroughPreJoinSource && !column.preJoinSource.IsEmpty()) {
        return column.preJoinSource;
    }
    return column.srcTable;
}

std::set<CString> CVxlMetaCom::GetColumnSourceTables(const structVxlColumnList& columns) {
    std::set<CString> tables;
    // The list counts from 1, so its last entry is columns[count] and element 0 is not read.
    for (int i = 1; i <= columns.count; ++i) {
        const CString table = GetColumnSourceTable(columns.columns[i]);
        // Columns without a source table add nothing, and the set merges columns that share one.
        if (!table.IsEmpty()) {
            tables.insert(table);
        }
    }
    return tables;
}

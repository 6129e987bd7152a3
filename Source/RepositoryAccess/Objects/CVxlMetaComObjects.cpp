// Reading one repository object, by key, by name or by source-mapping key.
#include <optional>
#include <utility>

#include "ObjectTypeRow.h"
#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/DisplayNames.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SqlDialectMacros.h"
#include "_COMMON/VxlConnection.h"

namespace {

using Orlevant::ObjectType;

void ResetObject(structVxlObject& object) {
    object.loaded = false;
    object.existsInTarget = -1;
    object.objType = object.connectKey = object.targetKey = object.dbType = 0;
    object.effectiveDbType = MetaDatabaseType;
    object.terminator = MetaTerminator;
    // A record used for an earlier lookup must not lend this one its display name,
    // view flag, temporary database or documentation.
    object.isView = false;
    for (CString* text : {&object.typeName, &object.shortName, &object.displayName, &object.description,
                          &object.database, &object.tempDatabase, &object.schema, &object.owner, &object.tablespace,
                          &object.tablespace2, &object.qualifiedName, &object.sqlName, &object.schemaQualifiedName,
                          &object.sequenceName, &object.qualifiedSequenceName, &object.artificialKeyColumn,
                          &object.artificialKeyDataType, &object.typeInd, &object.parentName,
                          &object.parentTypeInd}) {
        text->Empty();
    }
    for (CString& doc : object.doc) {
        doc.Empty();
    }
    object.usesSequence = object.historyFlag = object.rangedFlag = false;
    object.getKey = object.buildKey = object.updateKey = object.scriptKey = object.extraKey = 0;
    object.parentKey = object.parentType = -1;
}

// Turns the owning object's record into its source mapping on every way out of
// the lookup once the mapping's row has been read.
class SourceMappingOverlay {
public:
    SourceMappingOverlay(structVxlObject& object, int key, CString tableName, CString shortName,
                         CString description, int buildKey, int updateKey)
        : object_(object), key_(key), tableName_(std::move(tableName)), shortName_(std::move(shortName)),
          description_(std::move(description)), buildKey_(buildKey), updateKey_(updateKey) {}
    SourceMappingOverlay(const SourceMappingOverlay&) = delete;
    SourceMappingOverlay& operator=(const SourceMappingOverlay&) = delete;

    // Runs while a lookup unwinds, so a failure (only an allocation can fail)
    // is swallowed rather than ending the process.
    ~SourceMappingOverlay() {
        try {
            Overlay();
        } catch (...) {
        }
    }

private:
    void Overlay() {
        const int sourceMapping = static_cast<int>(ObjectType::SourceMapping);
        CString noIndicator;
        object_.parentKey = object_.objKey;
        object_.objKey = key_;
        object_.parentType = object_.objType;
        object_.objType = sourceMapping;
        object_.typeName = TableSubTypeName(sourceMapping, noIndicator, 0);
        object_.parentName = object_.name;
        object_.name = tableName_;
        object_.shortName = shortName_;
        object_.description = description_;
        object_.buildKey = buildKey_;
        object_.updateKey = updateKey_;
        object_.parentTypeInd = object_.typeInd;
        object_.typeInd = TableSubTypeName(sourceMapping, noIndicator, 0);
    }

    structVxlObject& object_;
    int key_;
    CString tableName_;
    CString shortName_;
    CString description_;
    int buildKey_;
    int updateKey_;
};

// The database part of the object-row query.
CString DatabaseColumn(bool resolveDatabase) {
    if (!resolveDatabase) {
        return ", dt_database";
    }
    const bool sqlServer = MetaDatabaseType == DbSqlServer;
    return CString(", CASE WHEN dt_target_key IS NOT NULL THEN ") +
           (sqlServer ? "CASE WHEN COALESCE(dt_database,'') = '' AND dc_attributes LIKE '%DataWarehouse;%' "
                        "THEN db_name() ELSE dt_database END"
                      : "dt_database") +
           " ELSE " + (sqlServer ? "db_name()" : "''") + " END";
}

// A database or schema part of a procedure's name, quoted as the target encapsulates;
// a part in quotes already (a catalog's answer that needs them) stays as it is.
CString Encapsulated(const CString& part, const structVxlTargetAttributes& attributes, int dbType) {
    return attributes.encapsulation == "\"\"" && !IsDelimitedIdentifier(part, dbType) ? "\"" + part + "\"" : part;
}

// Why the options cannot look anything up; nullptr when they can.
const char* LookupRefusal(const structVxlObject& object, const structVxlObjectLookup& lookup) {
    if (lookup.lookupType == 0 && object.objKey < 1 && object.name.IsEmpty()) {
        return "No Object Key or Name Provided for GetObject";
    }
    if (lookup.lookupType == 1 && object.objKey < 1) {
        return "No Source Mapping Key for GetObject";
    }
    if (lookup.lookupType != 0 && lookup.lookupType != 1) {
        return "Invalid Object Lookup Type for GetObject";
    }
    return nullptr;
}

// A lookup that found nothing: the text goes to lastError and, unless quiet, the trace.
ObjectLookupResult::Status NotFound(CVxlMetaCom& meta, const CString& text, bool quiet) {
    meta.lastError = text;
    if (!quiet) {
        meta.TraceMessage(meta.lastError);
    }
    return ObjectLookupResult::NotFound;
}

// The source mapping's row; when found, the overlay holds it and the record is set
// to look up the object the mapping belongs to.
ObjectLookupResult::Status ReadSourceMapping(CVxlMetaCom& meta, structVxlObject& object, bool quiet,
                                             std::optional<SourceMappingOverlay>& overlay) {
    CString source;
    source.Format("FROM %svx_source_mapping_tab WHERE smt_source_mapping_key = %d%s", MetaSchema.GetString(),
                  object.objKey, MetaTerminator.GetString());
    const CString sql = "SELECT smt_parent_obj_key, smt_table_name, smt_short_name, smt_description, smt_build_key, "
                        "smt_update_key " + source;
    MetaStatement statement(meta);
    // The mapping's names become the record's, which the run's tokens use; its
    // parent key names the object read for it.
    StoredValueCheck storedValues({{"smt_table_name", StoredForm::Text},
                                   {"smt_short_name", StoredForm::Text},
                                   {"smt_parent_obj_key", StoredForm::WholeNumber}},
                                  source);
    if (!statement.Acquired() ||
        !RefuseStoredValueFaults(statement, storedValues, "Attempt to find source mapping has failed!\n")) {
        return ObjectLookupResult::Error;
    }
    IntColumn parentKey, buildKey, updateKey;
    TextColumn tableName(ColumnWidth::Name + 1), shortName(ColumnWidth::Name + 1);
    // The description becomes the object's, which its comments on the target carry.
    StoredTextColumn description(StoredText::SourceMappingDescription);
    statement.Bind(1, parentKey);
    statement.Bind(2, tableName);
    statement.Bind(3, shortName);
    description.BindTo(statement, 4);
    statement.Bind(5, buildKey);
    statement.Bind(6, updateKey);
    int rows = 0;
    if (!ReadRows(statement, sql, "Attempt to find source mapping has failed!\n",
                  "Attempt to read source mapping has failed!\n", [&rows] { ++rows; })) {
        return ObjectLookupResult::Error;
    }
    if (rows == 0) {
        CString text;
        text.Format("Referenced source mapping (key - %d) could not be found.", object.objKey);
        return NotFound(meta, text, quiet);
    }
    CString owner;
    owner.Format("source mapping %d", object.objKey);
    CString descriptionRead;
    CString refusal = UnusableTextRefusal({{tableName, "Table name"}, {shortName, "Short name"}}, owner);
    if (refusal.IsEmpty()) {
        refusal = description.Read(descriptionRead, "Description of " + owner);
    }
    if (!refusal.IsEmpty()) {
        meta.lastError = refusal;
        meta.TraceMessage(meta.lastError);
        return ObjectLookupResult::Error;
    }
    overlay.emplace(object, object.objKey, tableName.Value(), shortName.Value(), descriptionRead, buildKey.Value(),
                    updateKey.Value());
    object.objKey = parentKey.Value();
    object.name.Empty();
    return ObjectLookupResult::Found;
}

// Where the object row comes from: the object with its target and the target's
// connection, by key or by the upper-cased name, which goes into values.
CString ObjectRowSource(structVxlObject& object, std::vector<CString>& values) {
    CString source = "FROM " + MetaSchema + "vx_obj_object LEFT JOIN " + MetaSchema +
                     "vx_dbc_target ON dt_target_key = oo_target_key LEFT JOIN " + MetaSchema +
                     "vx_dbc_connect ON dc_obj_key = dt_connect_key ";
    CString where;
    if (object.objKey > 0) {
        where.Format("WHERE oo_obj_key = %d ", object.objKey);
    } else {
        // The name is a bound value: compared, never read as part of the statement.
        object.name.MakeUpper();
        where = "WHERE UPPER(oo_name) = ? ";
        values.push_back(object.name);
    }
    return source + where + MetaTerminator;
}

CString ObjectRowSql(const CString& source, const structVxlObjectLookup& lookup) {
    const CString sql = "SELECT oo_obj_key, oo_name, oo_type_key, %VXCOALESCE%(dt_target_key,0)  , dc_obj_key, "
                        "dc_db_type_ind" +
                        DatabaseColumn(lookup.resolveDatabase) + ", dt_schema, dc_database_id, dt_tgt_attributes  ";
    return TranslateSqlDialectMacros(sql + source, RepositoryDatabaseType);
}

// The texts of the object row: the object's name and what its tokens put in
// place of $DATABASE$, $SCHEMA$, $OBJECT$ and $OWNER$; and the numbers that decide
// which tokens those are: the object's type and its target's database type.
StoredValueCheck ObjectRowValueCheck(const CString& source, const std::vector<CString>& values) {
    return StoredValueCheck({{"oo_name", StoredForm::Text},
                             {"dt_database", StoredForm::Text},
                             {"dt_schema", StoredForm::Text},
                             {"dc_database_id", StoredForm::Text},
                             {"dt_tgt_attributes", StoredForm::Text},
                             {"oo_type_key", StoredForm::WholeNumber},
                             {"dc_db_type_ind", StoredForm::WholeNumber}},
                            source, values);
}

// The bound columns of the object row.
struct ObjectRowColumns {
    IntColumn objKey, objType, targetKey, connectKey, dbType;
    TextColumn name{ColumnWidth::Name + 1};
    StoredTextColumn database{StoredText::TargetDatabase}, schema{StoredText::TargetSchema};
    TextColumn connectionDatabase{ColumnWidth::DatabaseName + 1};
    StoredTextColumn targetAttributes{StoredText::TargetAttributes};

    void BindTo(MetaStatement& statement) {
        statement.Bind(1, objKey);
        statement.Bind(2, name);
        statement.Bind(3, objType);
        statement.Bind(4, targetKey);
        statement.Bind(5, connectKey);
        statement.Bind(6, dbType);
        database.BindTo(statement, 7);
        schema.BindTo(statement, 8);
        statement.Bind(9, connectionDatabase);
        targetAttributes.BindTo(statement, 10);
    }
};

// The texts of a fetched object row that the record and its tokens use.
struct ObjectRowTexts {
    CString database, schema, targetAttributes;
};

// Why the texts of the fetched row cannot be used, in the order of its columns;
// empty, with texts set, when all can.
CString ReadObjectRowTexts(const ObjectRowColumns& row, ObjectRowTexts& texts) {
    CString owner;
    owner.Format("object %d", row.objKey.Value());
    CString refusal = UnusableTextRefusal({{row.name, "Name"}}, owner);
    if (refusal.IsEmpty()) {
        refusal = row.database.Read(texts.database, "Target database of " + owner);
    }
    if (refusal.IsEmpty()) {
        refusal = row.schema.Read(texts.schema, "Target schema of " + owner);
    }
    if (refusal.IsEmpty()) {
        refusal = UnusableTextRefusal({{row.connectionDatabase, "Connection database"}}, owner);
    }
    if (refusal.IsEmpty()) {
        refusal = row.targetAttributes.Read(texts.targetAttributes, "Target attributes of " + owner);
    }
    return refusal;
}

// One fetched object row into the record and the target's parsed attributes; the
// refusal of its texts, which leaves both as they were.
CString StoreObjectRow(CVxlMetaCom& meta, const ObjectRowColumns& row, structVxlObject& object,
                       structVxlTargetAttributes& attributes) {
    ObjectRowTexts texts;
    const CString refusal = ReadObjectRowTexts(row, texts);
    if (!refusal.IsEmpty()) {
        return refusal;
    }
    const int type = row.dbType.Value() == DbLocal ? MetaDatabaseType : row.dbType.Value();
    object.name = row.name.Value();
    object.objKey = row.objKey.Value();
    object.objType = row.objType.Value();
    object.typeName = GetObjectTypeName(object.objType);
    if (IsViewObjectType(object.objType)) {
        object.isView = true;
    }
    object.connectKey = row.connectKey.Value();
    object.targetKey = row.targetKey.Value();
    object.dbType = type;
    if (type != DbLocal) {
        object.effectiveDbType = type;
    }
    object.terminator = type == DbOracle || type == DbHive ? "" : ";";
    object.database = texts.database;
    object.schema = type == DbHive ? CString() : texts.schema;
    attributes.text = texts.targetAttributes;
    meta.ParseTargetAttributes(attributes);
    object.owner = attributes.owner;
    object.tempDatabase = attributes.tempDatabase;
    if (object.database.IsEmpty() && type != DbTeradata) {
        object.database = row.connectionDatabase.Value();
    }
    return CString();
}

// The object's row with its target; the last of several rows wins.
ObjectLookupResult::Status ReadObjectRow(CVxlMetaCom& meta, structVxlObject& object,
                                         const structVxlObjectLookup& lookup,
                                         structVxlTargetAttributes& attributes) {
    std::vector<CString> values;
    const CString source = ObjectRowSource(object, values);
    MetaStatement statement(meta);
    StoredValueCheck storedValues = ObjectRowValueCheck(source, values);
    if (!statement.Acquired() ||
        !RefuseStoredValueFaults(statement, storedValues, "Attempt to find object target info has failed!\n")) {
        return ObjectLookupResult::Error;
    }
    statement.BindTexts(values);
    const CString sql = ObjectRowSql(source, lookup);
    ObjectRowColumns row;
    row.BindTo(statement);
    int rows = 0;
    // The refusal of the last row, whose texts the record and its tokens use.
    CString refusal;
    if (!ReadRows(statement, sql, "Attempt to find object target info has failed!\n",
                  "Attempt to read object info has failed!\n", [&] {
                      ++rows;
                      refusal = StoreObjectRow(meta, row, object, attributes);
                  })) {
        return ObjectLookupResult::Error;
    }
    if (rows > 0) {
        if (refusal.IsEmpty()) {
            return ObjectLookupResult::Found;
        }
        meta.lastError = refusal;
        meta.TraceMessage(meta.lastError);
        return ObjectLookupResult::Error;
    }
    CString text;
    if (object.objKey > 0) {
        text.Format("Referenced object (key - %d) could not be found.", object.objKey);
    } else {
        text.Format("Referenced object (%s) could not be found.", object.name.GetString());
    }
    return NotFound(meta, text, lookup.quiet);
}

// Indexes and procedures are named as they are; a procedure on SQL Server,
// Greenplum or PDW is qualified by its schema (and on Greenplum its database).
void NameProcedureOrIndex(structVxlObject& object, const structVxlTargetAttributes& attributes) {
    if (IsObjectType(object.objType, ObjectType::Index)) {
        object.qualifiedName = object.sqlName = object.schemaQualifiedName = object.name;
        return;
    }
    if (!IsObjectType(object.objType, ObjectType::Procedure)) {
        return;
    }
    object.qualifiedName = object.sqlName = object.schemaQualifiedName = object.name;
    if (object.effectiveDbType != DbSqlServer && object.effectiveDbType != DbGreenplum &&
        object.effectiveDbType != DbPdw) {
        return;
    }
    object.qualifiedName.Empty();
    object.schemaQualifiedName.Empty();
    if (object.effectiveDbType == DbGreenplum && !object.database.IsEmpty()) {
        object.qualifiedName = Encapsulated(object.database, attributes, object.effectiveDbType);
        object.qualifiedName.TrimRight();
        object.qualifiedName += ".";
        if (object.schema.IsEmpty()) {
            object.qualifiedName += ".";
        }
    }
    if (!object.schema.IsEmpty()) {
        CString schema = Encapsulated(object.schema, attributes, object.effectiveDbType);
        schema.TrimRight();
        object.qualifiedName += schema + ".";
        object.schemaQualifiedName += schema + ".";
    }
    object.qualifiedName += object.name;
    object.schemaQualifiedName += object.name;
    object.sqlName = object.qualifiedName;
}

// The database and schema that an object without them takes from its database type.
void ApplyDatabaseDefaults(CVxlMetaCom& meta, structVxlObject& object) {
    if (object.targetKey < 1) {
        if (object.dbType != DbTeradata) {
            meta.GetCurrentSchema(object.schema, object.dbType, -1);
        } else {
            object.tempDatabase = IsObjectType(object.objType, ObjectType::Export) ? object.tablespace : object.tablespace2;
            object.database = object.tablespace;
            object.schema.Empty();
        }
    }
    if (object.dbType == DbTeradata && object.database.IsEmpty()) {
        // Without a target connection the database simply stays empty.
        meta.GetTeradataDefaultDatabase(object);
    }
    if (object.schema.IsEmpty() && (object.dbType == DbSqlServer || object.dbType == DbOracle)) {
        meta.GetCurrentSchema(object.schema, object.dbType, -1);
    }
    if (object.schema.IsEmpty() && object.dbType == DbGreenplum) {
        meta.GetCurrentSchema(object.schema, DbGreenplum, object.connectKey);
    }
}

}  // namespace

ObjectLookupResult CVxlMetaCom::LookupObjectBasic(structVxlObject& object, bool quiet) {
    ObjectLookupResult result;
    const structVxlObjectLookup lookup{IsObjectType(object.objType, ObjectType::SourceMapping) ? 1 : 0, quiet, true, false};
    return GetObject(result, object, lookup);
}

ObjectLookupResult CVxlMetaCom::LookupObject(structVxlObject& object, bool quiet, bool basicOnly) {
    ObjectLookupResult result;
    const structVxlObjectLookup lookup{IsObjectType(object.objType, ObjectType::SourceMapping) ? 1 : 0, quiet, basicOnly, false};
    return GetObject(result, object, lookup);
}

ObjectLookupResult& CVxlMetaCom::GetObject(ObjectLookupResult& result, structVxlObject& object,
                                           const structVxlObjectLookup& lookup) {
    ResetObject(object);
    if (const char* refusal = LookupRefusal(object, lookup)) {
        lastError = refusal;
        result = ObjectLookupResult::Error;
        return result;
    }
    // Declared before the reads so that it overlays the record on every way out.
    std::optional<SourceMappingOverlay> overlay;
    if (lookup.lookupType == 1) {
        result = ReadSourceMapping(*this, object, lookup.quiet, overlay);
        if (result != ObjectLookupResult::Found) {
            return result;
        }
    }
    structVxlTargetAttributes attributes;
    result = ReadObjectRow(*this, object, lookup, attributes);
    if (result != ObjectLookupResult::Found || lookup.basicOnly) {
        return result;
    }
    if (object.tempDatabase.IsEmpty()) {
        object.tempDatabase = object.database;
    }
    NameProcedureOrIndex(object, attributes);
    if (!HasObjectTypeRow(object.objType)) {
        object.loaded = true;
        return result;
    }
    result = ObjectLookupResult::Error;
    if (!ReadObjectTypeRow(*this, object)) {
        return result;
    }
    ApplyDatabaseDefaults(*this, object);
    if (HasArtificialKeyColumn(object.objType) && !ReadArtificialKey(*this, object)) {
        return result;
    }
    BuildObjectQualifiedNames(object, attributes);
    object.loaded = true;
    result = ObjectLookupResult::Found;
    return result;
}

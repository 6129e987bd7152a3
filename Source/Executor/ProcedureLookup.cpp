// Procedure lookup by object type and action, and two lookups by name.
#include "Executor/ProcedureLookup.h"

#include <sqlext.h>

#include <string_view>
#include <utility>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "CommonNonMfcLib/Utf8Text.h"
#include "Executor/ExecutorRunState.h"
#include "Executor/RepositoryQuery.h"
#include "Executor/RunLog.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ProcedureTypes.h"
#include "_COMMON/SqlPlaceholders.h"

namespace {

using Orlevant::ObjectType;

// Capacities of a name record, in characters.
constexpr size_t kMaxObjectNameLength = 79;
// The procedure type is one letter.
constexpr int kProcedureTypeLength = 1;

// The types whose own table holds the procedure keys under the type's column prefix.
bool HasKeyColumns(int type) {
    switch (static_cast<ObjectType>(type)) {
        case ObjectType::KpiFactTable: case ObjectType::FactTable: case ObjectType::Dimension:
        case ObjectType::StageTable: case ObjectType::Aggregate: case ObjectType::DimensionView:
        case ObjectType::View: case ObjectType::JoinIndex: case ObjectType::Retro: case ObjectType::RetroCopy:
        case ObjectType::DataStore: case ObjectType::Edw3Nf: case ObjectType::Hub: case ObjectType::Satellite:
        case ObjectType::Link: case ObjectType::Custom1: case ObjectType::Custom2: case ObjectType::SourceMapping:
            return true;
        default:
            return false;
    }
}

// Points text of the key query at one fixed table and its key column.
CString ForTable(CString text, const char* keyColumn, const char* table, const char* objectKeyColumn) {
    text.Replace(RunState.updateMode ? "vx_ZA_update_key" : "vx_ZA_build_key", keyColumn);
    text.Replace("vx_ZAAA_tab", RunState.schema + table);
    text.Replace("vx_ZA_obj_key", objectKeyColumn);
    return text;
}

// Text of the key query with its placeholders resolved for the run's action and
// object type; empty when the object has no procedure for the action.
CString ResolvedKeyQueryText(const CString& text) {
    const int type = RunState.objectType;
    if (RunState.updateMode && type == static_cast<int>(ObjectType::Procedure)) {
        return ForTable(text, "ph_obj_key", "vx_pro_header", "ph_obj_key");
    }
    if (HasKeyColumns(type)) {
        return ReplaceMetaTablePlaceholders(text, type, "TABLE");
    }
    if (RunState.customMode && type == static_cast<int>(ObjectType::LoadTable)) {
        return ForTable(text, "lt_procedure_key", "vx_load_tab", "lt_obj_key");
    }
    if (RunState.customMode && type == static_cast<int>(ObjectType::Export)) {
        return ForTable(text, "et_procedure_key", "vx_export_tab", "et_obj_key");
    }
    return CString();
}

// The column that holds the procedure key of the run's object and action, and the
// rest of its query ("FROM ..."); false (with the reason logged) when the object
// has no such procedure.
bool ProcedureKeyQuery(CString& keyColumn, CString& source) {
    if (!RunState.updateMode && !RunState.customMode) {
        LogFormat(LogLevel::Error, "No valid procedure type for object with a key of %s could be found",
                  RunState.objectKeyText.GetString());
        return false;
    }
    keyColumn = ResolvedKeyQueryText(RunState.updateMode ? "vx_ZA_update_key" : "vx_ZA_build_key");
    source = ResolvedKeyQueryText("FROM vx_ZAAA_tab WHERE vx_ZA_obj_key = " + RunState.objectKeyText + MetaTerminator);
    if (source.IsEmpty()) {
        LogFormat(LogLevel::Error, "No update procedures for object with a key of %s could be found",
                  RunState.objectKeyText.GetString());
        return false;
    }
    return true;
}

// The rest of the query ("FROM ...") for the connection of the object's target.
CString TargetConnectionSource() {
    CString source;
    if (RunState.objectType == static_cast<int>(ObjectType::SourceMapping)) {
        source.Format("FROM %svx_source_mapping_tab LEFT JOIN %svx_obj_object ON "
                      "smt_parent_obj_key = oo_obj_key LEFT JOIN %svx_dbc_target ON oo_target_key = dt_target_key "
                      "WHERE smt_source_mapping_key = %d%s",
                      RunState.schema.GetString(), RunState.schema.GetString(), RunState.schema.GetString(),
                      RunState.objectKey, MetaTerminator.GetString());
    } else {
        source.Format("FROM %svx_obj_object LEFT JOIN %svx_dbc_target ON "
                      "oo_target_key = dt_target_key WHERE oo_obj_key = %d%s",
                      RunState.schema.GetString(), RunState.schema.GetString(), RunState.objectKey,
                      MetaTerminator.GetString());
    }
    return source;
}

// A key that a repository column holds in another form than a whole number would
// be read as the number it starts with, and name another procedure or connection.
bool RefuseKeyNotWhole(RepositoryQuery& query, const char* keyColumn, const CString& source,
                       const char* failureFormat) {
    StoredValueCheck check({{keyColumn, StoredForm::WholeNumber}}, source);
    return query.RefuseStoredValueFaults(check, failureFormat);
}

// The keys that lead to the object's target connection. A source mapping's parent
// key that is no whole number would join no target, and the run would go to the
// data warehouse's own connection.
bool RefuseTargetKeysNotWhole(RepositoryQuery& query, const CString& source) {
    std::vector<StoredColumn> keys = {{"dt_connect_key", StoredForm::WholeNumber}};
    if (RunState.objectType == static_cast<int>(ObjectType::SourceMapping)) {
        keys.push_back({"smt_parent_obj_key", StoredForm::WholeNumber});
    }
    StoredValueCheck check(std::move(keys), source);
    return query.RefuseStoredValueFaults(check, "Object lookup error. %s. %s");
}

// The procedure's header as stored: its connection key a whole number, its type and
// name (the name the report shows) without a NUL the driver would cut them at.
bool RefuseHeaderValueFaults(RepositoryQuery& query, const CString& source) {
    StoredValueCheck check({{"ph_connect_key", StoredForm::WholeNumber},
                            {"ph_type", StoredForm::Text},
                            {"ph_name", StoredForm::Text}},
                           source);
    return query.RefuseStoredValueFaults(check, "Object lookup error. %s. %s");
}

}  // namespace

bool LookupProcedure() {
    RepositoryQuery query(RunState.repositoryConnection1);
    CString keyColumn, keySource;
    if (!ProcedureKeyQuery(keyColumn, keySource) ||
        !RefuseKeyNotWhole(query, keyColumn, keySource, "Procedure key lookup error. %s. %s")) {
        return false;
    }
    IntColumn procedureKey;
    if (!query.Execute("SELECT " + keyColumn + " " + keySource, "Procedure key lookup error. %s. %s")) {
        return false;
    }
    query.Bind(1, procedureKey);
    CString notFound;
    notFound.Format("No procedure for object with a key of %s could be found", RunState.objectKeyText.GetString());
    if (!query.FetchOne(notFound, "Object procedure fetch error. %s. %s")) {
        return false;
    }
    RunState.procedureKey = procedureKey.Value();
    query.Reset();

    CString headerSource;
    headerSource.Format("FROM %svx_pro_header WHERE ph_obj_key = %d%s", RunState.schema.GetString(),
                        RunState.procedureKey, MetaTerminator.GetString());
    IntColumn connectionKey;
    TextColumn type(kProcedureTypeLength + 1);
    TextColumn name(RunCapacity::ProcedureName + 1);
    if (!RefuseHeaderValueFaults(query, headerSource) ||
        !query.Execute("SELECT ph_connect_key, ph_type, ph_name " + headerSource, "Object lookup error. %s. %s")) {
        return false;
    }
    query.Bind(1, connectionKey);
    query.Bind(2, type);
    query.Bind(3, name);
    notFound.Format("No procedure with a key of %d could be found", RunState.procedureKey);
    if (!query.FetchOne(notFound, "Object fetch error. %s. %s")) {
        return false;
    }
    // A type cut to its first letter could pass for a block; a name cut names
    // another procedure in the report.
    CString owner;
    owner.Format("procedure %d", RunState.procedureKey);
    const CString refusal = UnusableTextRefusal({{type, "Type"}, {name, "Name"}}, owner);
    if (!refusal.IsEmpty()) {
        LogMessage(refusal, LogLevel::Error);
        return false;
    }
    RunState.connectionKey = connectionKey.Value();
    RunState.procedureType = type.Value().IsEmpty() ? '\0' : type.Value().GetAt(0);
    RunState.procedureName = name.Value();
    query.Reset();

    if (RunState.objectType != static_cast<int>(ObjectType::Procedure)) {
        const CString targetSource = TargetConnectionSource();
        if (!RefuseTargetKeysNotWhole(query, targetSource) ||
            !query.Execute("SELECT dt_connect_key " + targetSource, "Object lookup error. %s. %s")) {
            return false;
        }
        query.Bind(1, connectionKey);
        notFound.Format("No object with a key of %s could be found", RunState.objectKeyText.GetString());
        if (!query.FetchOne(notFound, "Object fetch error. %s. %s")) {
            return false;
        }
        RunState.connectionKey = connectionKey.Value();
        query.Reset();
    }

    if (RunState.procedureType != ProcedureTypeToChar(ProcedureType::Block)) {
        LogMessage("Only code with a type of ODBC SQL is currently supported", LogLevel::Error);
        return false;
    }
    if (RunState.connectionKey == 0) {
        LogMessage("No Connection Set. Defaulting to execute on Data Warehouse.", LogLevel::Error);
    }
    return true;
}

bool LookupObjectByName(ObjectNameRecord& record) {
    RepositoryQuery query(RunState.repositoryConnection2);
    const CString name(std::string_view(record.name.str()).substr(
        0, Orlevant::Utf8PrefixBytes(record.name.str(), kMaxObjectNameLength)));
    // The name is the user's: a value, never statement text.
    const CString sql = "SELECT oo_type_key, oo_obj_key FROM " + RunState.schema +
                        "vx_obj_object WHERE UPPER(oo_name) = UPPER(?)";
    query.BindText(1, name);
    if (!query.Execute(sql, "Object table lookup error. %s. %s")) {
        return false;
    }
    IntColumn type, key;
    query.Bind(1, type);
    query.Bind(2, key);
    // The end of the rows is no error here; a failed fetch is logged once.
    if (query.Fetch("Object table fetch error. %s. %s") != FetchResult::Row) {
        return false;
    }
    record.objectType = type.Value();
    record.objectKey = type.IsNull() ? 0 : key.Value();
    query.Reset();

    CString tableSource;
    tableSource.Format("FROM %svx_load_tab WHERE lt_obj_key = %d", RunState.schema.GetString(), record.objectKey);
    // The SQLite driver would hand a schema or tablespace on cut at a NUL.
    StoredValueCheck storedTexts({{"lt_schema", StoredForm::Text}, {"lt_tablespace", StoredForm::Text}},
                                 tableSource);
    if (!query.RefuseStoredValueFaults(storedTexts, "Object table lookup error. %s. %s") ||
        !query.Execute("SELECT lt_schema, lt_tablespace " + tableSource, "Object table lookup error. %s. %s")) {
        return false;
    }
    // Cut, either would create or find the table in another schema or tablespace.
    TextColumn schema(StoredText::ObjectSchema.width + 1);
    TextColumn tablespace(StoredText::ObjectTablespace.width + 1);
    query.Bind(1, schema);
    query.Bind(2, tablespace);
    if (query.Fetch("Object table fetch error. %s. %s") != FetchResult::Row) {
        return false;
    }
    CString owner;
    owner.Format("load table %d", record.objectKey);
    const CString refusal = UnusableTextRefusal({{schema, "Schema"}, {tablespace, "Tablespace"}}, owner);
    if (!refusal.IsEmpty()) {
        LogMessage(refusal, LogLevel::Error);
        return false;
    }
    record.schema = schema.Value();
    record.tablespace = tablespace.Value();
    return true;
}

void LookupParameter(const char* name, CString& value) {
    value.Empty();
    RepositoryQuery query(RunState.repositoryConnection1);
    // The name comes from a token of the statement text: a value, never statement text.
    const CString source = "FROM " + RunState.schema + "dss_parameter WHERE UPPER(dss_parameter_name) = UPPER(?)";
    // The SQLite driver would hand a value on cut at a NUL.
    StoredValueCheck storedValues({{"dss_parameter_value", StoredForm::Text}}, source, {CString(name)});
    if (!query.RefuseStoredValueFaults(storedValues, "Parameter lookup error %s. %s")) {
        return;
    }
    query.BindText(1, name);
    if (!query.Execute("SELECT dss_parameter_value " + source, "Parameter lookup error %s. %s")) {
        return;
    }
    // Read by its field's rule, in characters: a value the column holds is read
    // whole, and one the field does not take is refused rather than used cut.
    TextColumn read(StoredText::ParameterValue.width + 1);
    query.Bind(1, read);
    while (query.Fetch("Parameter ( dss_parameter ) lookup error %s. %s") == FetchResult::Row) {
        const CString refusal = UnusableTextRefusal(read, "Value of parameter " + CString(name));
        if (!refusal.IsEmpty()) {
            LogMessage(refusal, LogLevel::Error);
            value.Empty();
            return;
        }
        value = read.Value();
    }
}

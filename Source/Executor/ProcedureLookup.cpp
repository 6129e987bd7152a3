// Procedure lookup by object type and action, and two lookups by name.
#include "Executor/ProcedureLookup.h"

#include <sqlext.h>

#include <string_view>

#include "CommonNonMfcLib/Utf8Text.h"
#include "Executor/ExecutorRunState.h"
#include "Executor/OdbcDiagnostics.h"
#include "Executor/RepositoryQuery.h"
#include "Executor/RunLog.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/MetaStatement.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/SqlPlaceholders.h"

namespace {

constexpr int kProcedure = 1;
constexpr int kLoadTable = 8;
constexpr int kExport = 13;
constexpr int kSourceMapping = 69;
// Capacities of a name record, in characters.
constexpr size_t kMaxObjectNameLength = 79;
constexpr int kMaxSchemaNameLength = 64;

bool HasKeyColumns(int type) {
    switch (type) {
        case 2: case 5: case 6: case 7: case 9: case 12: case 18: case 20: case 21: case 22:
        case 26: case 27: case 28: case 29: case 30: case 31: case 32: case kSourceMapping:
            return true;
        default:
            return false;
    }
}

// Points the key query at one fixed table and its key column.
CString ForTable(CString sql, const char* keyColumn, const char* table, const char* objectKeyColumn) {
    sql.Replace(RunState.updateMode ? "vx_ZA_update_key" : "vx_ZA_build_key", keyColumn);
    sql.Replace("vx_ZAAA_tab", RunState.schema + table);
    sql.Replace("vx_ZA_obj_key", objectKeyColumn);
    return sql;
}

// The query for the procedure key of the run's object and action; empty (with the
// reason logged) when the object has no such procedure.
CString ProcedureKeyQuery() {
    if (!RunState.updateMode && !RunState.customMode) {
        LogFormat(2, "No valid procedure type for object with a key of %s could be found",
                  RunState.objectKeyText.GetString());
        return CString();
    }
    const CString sql = CString("SELECT ") + (RunState.updateMode ? "vx_ZA_update_key" : "vx_ZA_build_key") +
                        " FROM vx_ZAAA_tab WHERE vx_ZA_obj_key = " + RunState.objectKeyText + MetaTerminator;
    const int type = RunState.objectType;
    if (RunState.updateMode && type == kProcedure) {
        return ForTable(sql, "ph_obj_key", "vx_pro_header", "ph_obj_key");
    }
    if (HasKeyColumns(type)) {
        return ReplaceMetaTablePlaceholders(sql, type, "TABLE");
    }
    if (RunState.customMode && type == kLoadTable) {
        return ForTable(sql, "lt_procedure_key", "vx_load_tab", "lt_obj_key");
    }
    if (RunState.customMode && type == kExport) {
        return ForTable(sql, "et_procedure_key", "vx_export_tab", "et_obj_key");
    }
    LogFormat(2, "No update procedures for object with a key of %s could be found",
              RunState.objectKeyText.GetString());
    return CString();
}

CString TargetConnectionQuery() {
    CString sql;
    if (RunState.objectType == kSourceMapping) {
        sql.Format("SELECT dt_connect_key FROM %svx_source_mapping_tab LEFT JOIN %svx_obj_object ON "
                   "smt_parent_obj_key = oo_obj_key LEFT JOIN %svx_dbc_target ON oo_target_key = dt_target_key "
                   "WHERE smt_source_mapping_key = %d%s",
                   RunState.schema.GetString(), RunState.schema.GetString(), RunState.schema.GetString(),
                   RunState.objectKey, MetaTerminator.GetString());
    } else {
        sql.Format("SELECT dt_connect_key FROM %svx_obj_object LEFT JOIN %svx_dbc_target ON "
                   "oo_target_key = dt_target_key WHERE oo_obj_key = %d%s",
                   RunState.schema.GetString(), RunState.schema.GetString(), RunState.objectKey,
                   MetaTerminator.GetString());
    }
    return sql;
}

CString Quoted(CString text) {
    text.Replace("'", "''");
    return "'" + text + "'";
}

}  // namespace

bool LookupProcedure() {
    RepositoryQuery query(RunState.repositoryConnection1);
    const CString keyQuery = ProcedureKeyQuery();
    if (keyQuery.IsEmpty()) {
        return false;
    }
    SQLINTEGER procedureKey = 0;
    SQLLEN indicator = 0;
    if (!query.Execute(keyQuery, "Procedure key lookup error. %s. %s")) {
        return false;
    }
    SQLBindCol(query.Handle(), 1, SQL_C_LONG, &procedureKey, sizeof procedureKey, &indicator);
    CString notFound;
    notFound.Format("No procedure for object with a key of %s could be found", RunState.objectKeyText.GetString());
    if (!query.FetchOne(notFound, "Object procedure fetch error. %s. %s")) {
        return false;
    }
    RunState.procedureKey = indicator == SQL_NULL_DATA ? 0 : procedureKey;
    query.Reset();

    CString headerQuery;
    headerQuery.Format("SELECT ph_connect_key, ph_type, ph_name FROM %svx_pro_header WHERE ph_obj_key = %d%s",
                       RunState.schema.GetString(), RunState.procedureKey, MetaTerminator.GetString());
    SQLINTEGER connectionKey = 0;
    SQLLEN connectionIndicator = 0, typeIndicator = 0;
    char type[2] = {};
    TextColumn name(RunCapacity::ProcedureName + 1);
    if (!query.Execute(headerQuery, "Object lookup error. %s. %s")) {
        return false;
    }
    SQLBindCol(query.Handle(), 1, SQL_C_LONG, &connectionKey, sizeof connectionKey, &connectionIndicator);
    SQLBindCol(query.Handle(), 2, SQL_C_CHAR, type, sizeof type, &typeIndicator);
    name.BindTo(query.Handle(), 3);
    notFound.Format("No procedure with a key of %d could be found", RunState.procedureKey);
    if (!query.FetchOne(notFound, "Object fetch error. %s. %s")) {
        return false;
    }
    RunState.connectionKey = connectionIndicator == SQL_NULL_DATA ? 0 : connectionKey;
    RunState.procedureType = typeIndicator == SQL_NULL_DATA ? '\0' : type[0];
    RunState.procedureName = name.Value();
    query.Reset();

    if (RunState.objectType != kProcedure) {
        if (!query.Execute(TargetConnectionQuery(), "Object lookup error. %s. %s")) {
            return false;
        }
        SQLBindCol(query.Handle(), 1, SQL_C_LONG, &connectionKey, sizeof connectionKey, &connectionIndicator);
        notFound.Format("No object with a key of %s could be found", RunState.objectKeyText.GetString());
        if (!query.FetchOne(notFound, "Object fetch error. %s. %s")) {
            return false;
        }
        RunState.connectionKey = connectionIndicator == SQL_NULL_DATA ? 0 : connectionKey;
        query.Reset();
    }

    if (RunState.procedureType != 'B') {
        LogMessage("Only code with a type of ODBC SQL is currently supported", 2);
        return false;
    }
    if (RunState.connectionKey == 0) {
        LogMessage("No Connection Set. Defaulting to execute on Data Warehouse.", 2);
    }
    return true;
}

bool LookupObjectByName(ObjectNameRecord& record) {
    RepositoryQuery query(RunState.repositoryConnection2);
    const CString name(std::string_view(record.name.str()).substr(
        0, Orlevant::Utf8PrefixBytes(record.name.str(), kMaxObjectNameLength)));
    const CString sql = "SELECT oo_type_key, oo_obj_key FROM " + RunState.schema +
                        "vx_obj_object WHERE UPPER(oo_name) = UPPER(" + Quoted(name) + ")";
    if (!query.Execute(sql, "Object table lookup error. %s. %s")) {
        return false;
    }
    SQLINTEGER type = 0, key = 0;
    SQLLEN typeIndicator = 0, keyIndicator = 0;
    SQLBindCol(query.Handle(), 1, SQL_C_LONG, &type, sizeof type, &typeIndicator);
    SQLBindCol(query.Handle(), 2, SQL_C_LONG, &key, sizeof key, &keyIndicator);
    // The end of the rows is no error here; a failed fetch is logged once.
    if (!SQL_SUCCEEDED(query.Fetch("Object table fetch error. %s. %s"))) {
        return false;
    }
    const bool typeKnown = typeIndicator != SQL_NULL_DATA;
    record.objectType = typeKnown ? type : 0;
    record.objectKey = typeKnown && keyIndicator != SQL_NULL_DATA ? key : 0;
    query.Reset();

    CString tableQuery;
    tableQuery.Format("SELECT lt_schema, lt_tablespace FROM %svx_load_tab WHERE lt_obj_key = %d",
                      RunState.schema.GetString(), record.objectKey);
    if (!query.Execute(tableQuery, "Object table lookup error. %s. %s")) {
        return false;
    }
    TextColumn schema(kMaxSchemaNameLength + 1);
    TextColumn tablespace(kMaxSchemaNameLength + 1);
    schema.BindTo(query.Handle(), 1);
    tablespace.BindTo(query.Handle(), 2);
    if (!SQL_SUCCEEDED(query.Fetch("Object table fetch error. %s. %s"))) {
        return false;
    }
    record.schema = schema.Value();
    record.tablespace = tablespace.Value();
    return true;
}

void LookupParameter(const char* name, CString& value) {
    value.Empty();
    RepositoryQuery query(RunState.repositoryConnection1);
    std::vector<char> buffer(4001, '\0');
    SQLLEN indicator = 0;
    SQLBindCol(query.Handle(), 1, SQL_C_CHAR, buffer.data(), static_cast<SQLLEN>(buffer.size()), &indicator);
    const CString sql = "SELECT dss_parameter_value FROM " + RunState.schema +
                        "dss_parameter WHERE UPPER(dss_parameter_name) = UPPER(" + Quoted(name) + ")";
    const SQLRETURN executed = ExecuteSql(query.Handle(), sql);
    if (executed != SQL_SUCCESS && executed != SQL_SUCCESS_WITH_INFO) {
        LogOdbcDiagnostics(3, "Parameter lookup error %s. %s", RunState.repositoryEnvironment,
                           RunState.repositoryConnection1, query.Handle());
        return;
    }
    for (SQLRETURN rc = SQLFetch(query.Handle()); rc != SQL_NO_DATA; rc = SQLFetch(query.Handle())) {
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
            LogOdbcDiagnostics(2, "Parameter ( dss_parameter ) lookup error %s. %s", RunState.repositoryEnvironment,
                               RunState.repositoryConnection1, query.Handle());
            return;
        }
        value = indicator == SQL_NULL_DATA ? "" : buffer.data();
    }
}

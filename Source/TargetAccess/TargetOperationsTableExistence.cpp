// Whether an object's table exists on its target, by type: catalog count, Hive listing, probe or tabular tool.
#include <sqlext.h>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/TargetOperations.h"
#include "TargetAccess/VxlTabLauncher.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

const char kExistsFailed[] = "Attempt to test if table exists has failed!\n";

CString Quoted(const CString& text) { return SqlQuotesDoubled(text); }

// "AND   UPPER(column) = UPPER('<schema>') ", or nothing for an empty schema.
CString OptionalSchemaClause(const char* column, const CString& schema) {
    CString clause;
    if (!schema.IsEmpty()) {
        clause.Format("AND   UPPER(%s) = UPPER('%s') ", column, Quoted(schema).GetString());
    }
    return clause;
}

// The catalog count for the relational types; empty for a type without one. Names
// sit inside literals with their quotes doubled.
CString ExistenceStatement(const structVxlObject& object) {
    const CString name = Quoted(object.name);
    const CString schema = Quoted(object.schema);
    CString sql;
    switch (object.effectiveDbType) {
    case DbSqlServer:
        sql.Format("SELECT COUNT(1) FROM sysobjects WHERE id = object_id(N'%s.%s') ", schema.GetString(),
                   name.GetString());
        break;
    case DbDb2:
        sql.Format("SELECT COUNT(1) FROM syscat.tables WHERE UPPER(tabname) = UPPER('%s') "
                   "AND   UPPER(TabSchema) = UPPER('%s') ",
                   name.GetString(), schema.GetString());
        break;
    case DbTeradata:
        sql.Format("SELECT COUNT(1) FROM DBC.TablesV WHERE UPPER(TableName) = UPPER('%s') "
                   "AND   UPPER(DatabaseName) = UPPER('%s') ",
                   name.GetString(), Quoted(object.database).GetString());
        break;
    case DbOracle:
        sql.Format(object.isView ? "SELECT COUNT(1) FROM all_views WHERE UPPER(view_name) = UPPER('%s') "
                                   "AND   UPPER(owner) = UPPER('%s') "
                                 : "SELECT COUNT(1) FROM all_tables WHERE UPPER(table_name) = UPPER('%s') "
                                   "AND   UPPER(owner) = UPPER('%s') ",
                   name.GetString(), schema.GetString());
        break;
    case DbNetezza:
        sql.Format(object.isView ? "SELECT COUNT(1) FROM _v_view WHERE UPPER(viewname) = UPPER('%s') "
                                 : "SELECT COUNT(1) FROM _v_table WHERE UPPER(tablename) = UPPER('%s') ",
                   name.GetString());
        sql += OptionalSchemaClause("schema", object.schema);
        break;
    case DbGreenplum:
    case DbParAccel:
        sql.Format(object.isView ? "SELECT COUNT(1) FROM INFORMATION_SCHEMA.VIEWS WHERE UPPER(table_name) = UPPER('%s') "
                                 : "SELECT COUNT(1) FROM INFORMATION_SCHEMA.TABLES WHERE UPPER(table_name) = UPPER('%s') ",
                   name.GetString());
        sql += OptionalSchemaClause("table_schema", object.schema);
        break;
    case DbPdw:
        sql.Format("SELECT COUNT(1) FROM sys.objects WHERE object_id = object_id(N'%s') ",
                   Quoted(object.qualifiedName).GetString());
        break;
    default:
        break;
    }
    return sql;
}

}  // namespace

bool TargetOperations::CheckTableExists(structVxlObject& object) {
    ClearDiagnostics();
    if (object.existsInTarget == 0 || object.existsInTarget == 1) {
        return true;
    }
    switch (object.effectiveDbType) {
    case DbTabular: {
        const std::optional<int> answer = RunTabularTool(object, "--check-table-exists", false);
        if (!answer) {
            return false;
        }
        statementLog.Empty();
        object.existsInTarget = *answer == 1 ? 1 : 0;
        return true;
    }
    // These tests name the table as SQL, not inside a literal as the catalog counts do.
    case DbHive: return NamesFitStatements(object) && CheckHiveTableExists(object);
    case DbOther:
    case DbCustom: return NamesFitStatements(object) && CheckTableAnswersSelect(object);
    default: break;
    }
    if (ExistenceStatement(object).IsEmpty()) {
        lastError = "Unsupported DBType for testing of table exist";
        return false;
    }
    return CheckRelationalTableExists(object);
}

bool TargetOperations::CheckRelationalTableExists(structVxlObject& object) {
    const CString sql = ExistenceStatement(object) + object.terminator;
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    if (object.effectiveDbType == DbPdw) {
        UseDatabase(target.Slot(), object.database);
    }
    SQLINTEGER count = 0;
    SQLLEN indicator = 0;
    SQLBindCol(target.Handle(), 1, SQL_C_SLONG, &count, sizeof count, &indicator);
    const SQLRETURN fetched = ExecuteAndFetchOnce(target, sql, kExistsFailed);
    if (fetched == SQL_ERROR) {
        return false;
    }
    if (fetched == SQL_NO_DATA) {
        return true;
    }
    object.existsInTarget = indicator != SQL_NULL_DATA && count != 0 ? 1 : 0;
    return true;
}

bool TargetOperations::CheckHiveTableExists(structVxlObject& object) {
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    CString sql;
    sql.Format("SHOW TABLES IN %s '%s'", repositoryAccess->GetObjectSchema(object).GetString(),
               Quoted(object.name).GetString());
    const SQLRETURN fetched = ExecuteAndFetchOnce(target, sql, kExistsFailed);
    if (fetched == SQL_ERROR) {
        return false;
    }
    object.existsInTarget = fetched == SQL_NO_DATA ? 0 : 1;
    return true;
}

bool TargetOperations::CheckTableAnswersSelect(structVxlObject& object) {
    const TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    CString sql;
    sql.Format("SELECT 1 FROM %s WHERE 1 = 0", object.qualifiedName.GetString());
    sql += object.terminator;
    lastRetCode = ExecuteSql(target.Handle(), sql);
    object.existsInTarget = SQL_SUCCEEDED(lastRetCode) ? 1 : 0;
    return true;
}

SQLRETURN TargetOperations::ExecuteAndFetchOnce(TargetStatement& target, const CString& sql, const CString& message) {
    // A failed execution is reported as itself, not as the fetch's sequence error it would cause.
    lastRetCode = ExecuteSql(target.Handle(), sql);
    if (target.Failed(lastRetCode, sql, message, {.appendDriverText = false})) {
        return SQL_ERROR;
    }
    lastRetCode = SQLFetch(target.Handle());
    if (lastRetCode == SQL_NO_DATA) {
        return SQL_NO_DATA;
    }
    if (target.Failed(lastRetCode, sql, message, {.appendDriverText = false})) {
        return SQL_ERROR;
    }
    // A failed fetch the check passes over (native error 100) found no row.
    return SQL_SUCCEEDED(lastRetCode) ? lastRetCode : SQL_NO_DATA;
}

}  // namespace Orlevant::TargetAccess

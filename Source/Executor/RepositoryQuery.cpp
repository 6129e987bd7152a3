// Queries on the executor's repository connection.
#include "Executor/RepositoryQuery.h"

#include <sqlext.h>

#include "Executor/ExecutorRunState.h"
#include "Executor/OdbcDiagnostics.h"
#include "Executor/RunLog.h"
#include "RepositoryAccess/ExecuteSql.h"

RepositoryQuery::RepositoryQuery(SQLHDBC connection) : connection_(connection) {
    SQLAllocStmt(connection_, &statement_);
}

RepositoryQuery::~RepositoryQuery() {
    if (statement_ != nullptr) {
        SQLFreeStmt(statement_, SQL_DROP);
    }
}

void RepositoryQuery::LogDiagnostics(const char* format) {
    LogOdbcDiagnostics(2, format, RunState.repositoryEnvironment, connection_, statement_);
    LogMessage(sql_, 2);
}

bool RepositoryQuery::Execute(const CString& sql, const char* execFormat) {
    sql_ = sql;
    const SQLRETURN rc = ExecuteSql(statement_, sql);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
        LogDiagnostics(execFormat);
        return false;
    }
    return true;
}

SQLRETURN RepositoryQuery::Fetch(const char* fetchFormat) {
    const SQLRETURN rc = SQLFetch(statement_);
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) {
        LogDiagnostics(fetchFormat);
    }
    return rc;
}

bool RepositoryQuery::FetchOne(const CString& notFoundText, const char* fetchFormat) {
    const SQLRETURN rc = Fetch(fetchFormat);
    if (rc == SQL_NO_DATA) {
        LogMessage(notFoundText, 2);
        LogMessage(sql_, 2);
    }
    return SQL_SUCCEEDED(rc);
}

void RepositoryQuery::Reset() {
    SQLFreeStmt(statement_, SQL_CLOSE);
    SQLFreeStmt(statement_, SQL_UNBIND);
}

// Queries on the executor's repository connection.
#include "Executor/RepositoryQuery.h"

#include <sqlext.h>

#include "Executor/ExecutorRunState.h"
#include "Executor/OdbcDiagnostics.h"
#include "Executor/RunLog.h"
#include "RepositoryAccess/ExecuteSql.h"

RepositoryQuery::RepositoryQuery(SQLHDBC connection) : connection_(connection), statement_(connection) {}

bool RepositoryQuery::Check(SQLRETURN rc, const char* format) {
    if (CheckOdbcResult(rc, LogLevel::Error, {RunState.repositoryEnvironment, connection_, Handle()}, format)) {
        return true;
    }
    LogMessage(sql_, LogLevel::Error);
    return false;
}

bool RepositoryQuery::Execute(const CString& sql, const char* execFormat) {
    sql_ = sql;
    textColumns_.StartResult();
    return Check(ExecuteSql(Handle(), sql), execFormat);
}

FetchResult RepositoryQuery::Fetch(const char* fetchFormat) {
    const SQLRETURN rc = SQLFetch(Handle());
    if (rc == SQL_NO_DATA) {
        return FetchResult::End;
    }
    if (!Check(rc, fetchFormat)) {
        return FetchResult::Failed;
    }
    const CString refusal = textColumns_.RefusalOfRow(Handle());
    if (!refusal.IsEmpty()) {
        LogMessage(refusal, LogLevel::Error);
        return FetchResult::Failed;
    }
    return FetchResult::Row;
}

void RepositoryQuery::Reset() {
    statement_.Reset();
    textColumns_.Clear();
}

bool RepositoryQuery::FetchOne(const CString& notFoundText, const char* fetchFormat) {
    const FetchResult fetched = Fetch(fetchFormat);
    if (fetched == FetchResult::End) {
        LogMessage(notFoundText, LogLevel::Error);
        LogMessage(sql_, LogLevel::Error);
    }
    return fetched == FetchResult::Row;
}

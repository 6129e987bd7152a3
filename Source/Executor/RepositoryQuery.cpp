// Queries on the executor's repository connection.
#include "Executor/RepositoryQuery.h"

#include <sqlext.h>

#include <algorithm>

#include "Executor/ExecutorRunState.h"
#include "Executor/OdbcDiagnostics.h"
#include "Executor/RunLog.h"
#include "RepositoryAccess/ExecuteSql.h"

// Runs SQL on one repository connection and reports each failure together with the statement
// behind it. Execute keeps the SQL text, and later failures in the fetch and in the range check
// log that copy. A row is handed on only after the driver, the text columns and the bound integers
// have accepted it. Reset drops bindings and parameters before the object takes another query.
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
    return RefuseOutOfRange() ? FetchResult::Failed : FetchResult::Row;
}

void RepositoryQuery::Bind(int column, IntColumn& target) {
    textColumns_.Forget(column);
    target.BindTo(Handle(), column);
    // Only the address is kept, so the target must outlive its use by Fetch, until Reset empties
    // the list.
    intColumns_.push_back(&target);
}

bool RepositoryQuery::RefuseOutOfRange() {
    const auto outOfRange = std::find_if(intColumns_.begin(), intColumns_.end(),
                                         [](const IntColumn* column) { return !column->InRange(); });
    if (outOfRange == intColumns_.end()) {
        return false;
    }
    // The SQL goes first, leaving the range refusal as the last message.
    LogMessage(sql_, LogLevel::Error);
    LogMessage((*outOfRange)->RangeRefusal(Handle()), LogLevel::Error);
    return true;
}

void RepositoryQuery::BindText(int parameter, const CString& text) {
    boundTexts_.Bind(Handle(), parameter, text, SQL_VARCHAR);
}

void RepositoryQuery::Reset() {
    statement_.Reset();
    // The driver keeps the addresses of bound parameters, so it must let go of them before
    // boundTexts_ is cleared.
    SQLFreeStmt(Handle(), SQL_RESET_PARAMS);
    boundTexts_.Clear();
    textColumns_.Clear();
    intColumns_.clear();
}

// False covers both no row and a failed fetch; only the missing row is logged here, because Fetch
// has already reported a failure.
bool RepositoryQuery::FetchOne(const CString& notFoundText, const char* fetchFormat) {
    const FetchResult fetched = Fetch(fetchFormat);
    if (fetched == FetchResult::End) {
        LogMessage(notFoundText, LogLevel::Error);
        LogMessage(sql_, LogLevel::Error);
    }
    return fetched == FetchResult::Row;
}

bool RepositoryQuery::RefuseStoredValueFaults(StoredValueCheck& check, const char* failureFormat) {
    if (!RunStoredValueCheck(*this, check, failureFormat)) {
        return false;
    }
    // Row 0 stands for no fault found.
    if (check.FaultRow() == 0) {
        return true;
    }
    LogMessage(check.Refusal(), LogLevel::Error);
    return false;
}

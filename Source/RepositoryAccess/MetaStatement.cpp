// The access pattern of every repository reader and writer.
#include "RepositoryAccess/MetaStatement.h"

#include <sqlext.h>

#include "RepositoryAccess/ExecuteSql.h"

MetaStatement::MetaStatement(CVxlMetaCom& meta) : meta_(meta) {
    acquired_ = meta_.GetMetaStatement(slot_, environment_, connection_, statement_);
}

MetaStatement::~MetaStatement() { Release(); }

void MetaStatement::Release() {
    if (acquired_ && meta_.stmtInUse[slot_]) {
        meta_.ReleaseMetaStatement(slot_);
    }
    acquired_ = false;
}

SQLRETURN MetaStatement::ExecuteUnchecked(const CString& sql) {
    lastSql_ = sql;
    return ExecuteSql(statement_, sql);
}

bool MetaStatement::Execute(const CString& sql, const CString& failureMessage, const MetaCheck& check) {
    return !Failed(ExecuteUnchecked(sql), failureMessage, check);
}

bool MetaStatement::Failed(SQLRETURN rc, const CString& failureMessage, const MetaCheck& check) {
    const bool failed = meta_.CheckMetaError(slot_, rc, lastSql_, failureMessage, check.appendDriverText,
                                             check.infoIsSuccess, check.releaseOnError, check.ignoreNative100,
                                             check.enabled);
    if (failed && check.releaseOnError) {
        acquired_ = false;
    }
    return failed;
}

FetchResult MetaStatement::Fetch(const CString& failureMessage, const MetaCheck& check) {
    const SQLRETURN rc = SQLFetch(statement_);
    if (rc == SQL_NO_DATA) {
        return FetchResult::End;
    }
    return Failed(rc, failureMessage, check) ? FetchResult::Failed : FetchResult::Row;
}

void MetaStatement::Bind(int column, TextColumn& target) {
    target.buffer_.assign(target.buffer_.size(), '\0');
    SQLBindCol(statement_, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, target.buffer_.data(),
               static_cast<SQLLEN>(target.buffer_.size()), &target.indicator_);
}

void MetaStatement::Bind(int column, IntColumn& target) {
    SQLBindCol(statement_, static_cast<SQLUSMALLINT>(column), SQL_C_SLONG, &target.value_, sizeof target.value_,
               &target.indicator_);
}

void MetaStatement::Reset() {
    SQLFreeStmt(statement_, SQL_CLOSE);
    SQLFreeStmt(statement_, SQL_UNBIND);
}

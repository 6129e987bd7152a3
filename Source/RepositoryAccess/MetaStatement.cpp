// The access pattern of every repository reader and writer.
#include "RepositoryAccess/MetaStatement.h"

#include <sqlext.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/StoredValueCheck.h"

MetaStatement::MetaStatement(CVxlMetaCom& meta) : meta_(meta) {
    const int transactionSlot = meta_.TransactionSlotOfThisThread();
    if (transactionSlot >= 0) {
        JoinTransaction(transactionSlot);
        return;
    }
    acquired_ = meta_.GetMetaStatement(slot_, environment_, connection_, statement_);
}

MetaStatement::~MetaStatement() { Release(); }

// Another slot's connection would be outside the transaction: its writes would stay
// whatever the transaction's end, and it would wait for the rows the transaction
// holds, that is for its own caller.
void MetaStatement::JoinTransaction(int slot) {
    slot_ = slot;
    environment_ = meta_.henv;
    connection_ = meta_.hdbc[slot];
    joined_ = true;
    meta_.retCode = SQLAllocStmt(connection_, &statement_);
    if (meta_.CheckMetaErrorOn(statement_, slot_, meta_.retCode, "Allocate ODBC Statement",
                               "Unable to allocate a statement in the repository transaction.\n", true, true,
                               false, false, true)) {
        statement_ = nullptr;
        return;
    }
    acquired_ = true;
}

void MetaStatement::Release() {
    if (joined_) {
        // A connection the check dropped for a lost link took its statements with it.
        if (acquired_ && meta_.hdbc[slot_] == connection_) {
            SQLFreeHandle(SQL_HANDLE_STMT, statement_);
        }
    } else if (acquired_ && meta_.stmtInUse[slot_]) {
        meta_.ReleaseMetaStatement(slot_);
    }
    acquired_ = false;
}

SQLRETURN MetaStatement::ExecuteUnchecked(const CString& sql) {
    lastSql_ = sql;
    textColumns_.StartResult();
    return meta_.AwaitAnswer(slot_, connection_, [&] { return ExecuteSql(statement_, sql); });
}

SQLRETURN MetaStatement::FetchUnchecked() {
    return meta_.AwaitAnswer(slot_, connection_, [this] { return SQLFetch(statement_); });
}

bool MetaStatement::Execute(const CString& sql, const CString& failureMessage, const MetaCheck& check) {
    return StoredTextsWhole(sql, failureMessage, check) && !Failed(ExecuteUnchecked(sql), failureMessage, check);
}

MetaStatement::MetaStatement(const MetaStatement& beside, Beside) : meta_(beside.meta_) {
    slot_ = beside.slot_;
    environment_ = beside.environment_;
    connection_ = beside.connection_;
    joined_ = true;
    meta_.retCode = SQLAllocStmt(connection_, &statement_);
    if (meta_.CheckMetaErrorOn(statement_, slot_, meta_.retCode, "Allocate ODBC Statement",
                               "Unable to allocate a statement beside another.\n", true, true, false, false, true)) {
        statement_ = nullptr;
        return;
    }
    acquired_ = true;
}

bool MetaStatement::StoredTextsWhole(const CString& sql, const CString& failureMessage, const MetaCheck& check) {
    const std::vector<int> texts = textColumns_.Columns();
    CString body = sql;
    body.Trim();
    if (texts.empty() || body.Left(6).CompareNoCase("SELECT") != 0 || !StoresValuesLoosely(connection_)) {
        return true;
    }
    body.TrimRight(";");
    body.TrimRight();
    MetaStatement probe(*this, Beside{});
    if (!probe.Acquired()) {
        return FailWith(CString(), check);
    }
    std::vector<CString> parameters;
    for (const auto& [number, value] : boundValues_) {
        parameters.resize(static_cast<size_t>(number), CString());
        parameters[static_cast<size_t>(number) - 1] = value;
    }
    // The query run for no rows tells how many columns it has.
    probe.BindTexts(parameters);
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(probe.ExecuteUnchecked("SELECT * FROM (" + body + ") LIMIT 0")) ||
        !SQL_SUCCEEDED(SQLNumResultCols(probe.Handle(), &count))) {
        return true;  // the query reports its own fault when it runs
    }
    // The columns are named by their place: the query's own names may repeat or be
    // no names at all.
    CString names;
    std::vector<StoredColumn> columns;
    for (int column = 1; column <= count; ++column) {
        names.AppendFormat("%sc%d", column > 1 ? "," : "", column);
    }
    for (const int column : texts) {
        if (column <= count) {
            CString name;
            name.Format("c%d", column);
            columns.push_back({name, StoredForm::Text, ResultColumnName(probe.Handle(), column)});
        }
    }
    probe.Reset();
    StoredValueCheck stored(std::move(columns),
                            "FROM (WITH checked(" + names + ") AS (" + body + ") SELECT * FROM checked)",
                            std::move(parameters));
    if (!RunStoredValueCheck(probe, stored, failureMessage)) {
        return FailWith(CString(), check);
    }
    return stored.FaultRow() == 0 || FailWith(stored.Refusal(), check);
}

bool MetaStatement::FailWith(const CString& refusal, const MetaCheck& check) {
    if (!refusal.IsEmpty()) {
        meta_.lastCaption = lastSql_;
        meta_.lastError = refusal;
        meta_.TraceMessage(refusal);
    }
    if (ReleasesOnFailure(check)) {
        Release();
    }
    return false;
}

bool MetaStatement::Failed(SQLRETURN rc, const CString& failureMessage, const MetaCheck& check) {
    const bool releases = ReleasesOnFailure(check);
    const bool failed =
        meta_.CheckMetaErrorOn(statement_, slot_, rc, lastSql_, failureMessage, check.appendDriverText,
                               check.infoIsSuccess, releases, check.ignoreNative100, check.enabled);
    if (failed && releases) {
        acquired_ = false;
    }
    return failed;
}

bool MetaStatement::ChangedARow(const CString& failureMessage, const CString& refusal) {
    SQLLEN rows = 0;
    if (Failed(SQLRowCount(statement_, &rows), failureMessage)) {
        return false;
    }
    if (rows != 0) {
        return true;
    }
    meta_.lastCaption = lastSql_;
    meta_.lastError = refusal;
    meta_.TraceMessage(refusal);
    return false;
}

FetchResult MetaStatement::Fetch(const CString& failureMessage, const MetaCheck& check) {
    const SQLRETURN rc = FetchUnchecked();
    if (rc == SQL_NO_DATA) {
        // The end of the rows passes no check, yet callers read the last call's
        // result in retCode as they do after every other fetch.
        meta_.retCode = rc;
        return FetchResult::End;
    }
    if (Failed(rc, failureMessage, check) || RefusedRow(check) || RefuseOutOfRange(failureMessage, check)) {
        return FetchResult::Failed;
    }
    return FetchResult::Row;
}

bool MetaStatement::RefuseOutOfRange(const CString& failureMessage, const MetaCheck& check) {
    const auto outOfRange = std::find_if(intColumns_.begin(), intColumns_.end(),
                                         [](const IntColumn* column) { return !column->InRange(); });
    if (outOfRange == intColumns_.end()) {
        return false;
    }
    meta_.lastCaption = lastSql_;
    meta_.lastError = failureMessage + " " + (*outOfRange)->RangeRefusal(statement_);
    meta_.TraceMessage(meta_.lastError);
    if (ReleasesOnFailure(check)) {
        Release();
    }
    return true;
}

bool MetaStatement::RefusedRow(const MetaCheck& check) {
    const CString refusal = textColumns_.RefusalOfRow(statement_);
    if (refusal.IsEmpty()) {
        return false;
    }
    meta_.lastError = refusal;
    meta_.TraceMessage(refusal);
    if (ReleasesOnFailure(check)) {
        Release();
    }
    return true;
}

void MetaStatement::Bind(int column, TextColumn& target) {
    ForgetIntColumn(column);
    textColumns_.Bind(statement_, column, target);
}

void MetaStatement::Bind(int column, IntColumn& target) {
    textColumns_.Forget(column);
    ForgetIntColumn(column);
    target.BindTo(statement_, column);
    intColumns_.push_back(&target);
}

// A column bound anew is no longer the integer bound there before, which may be gone.
void MetaStatement::ForgetIntColumn(int column) {
    std::erase_if(intColumns_, [column](const IntColumn* bound) { return bound->Column() == column; });
}

void MetaStatement::BindText(int parameter, const CString& text) {
    boundTexts_.Bind(statement_, parameter, text, SQL_VARCHAR);
    boundValues_[parameter] = text;
}

void MetaStatement::BindTexts(const std::vector<CString>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
        BindText(static_cast<int>(i) + 1, texts[i]);
    }
}

void MetaStatement::Reset() {
    SQLFreeStmt(statement_, SQL_CLOSE);
    SQLFreeStmt(statement_, SQL_UNBIND);
    SQLFreeStmt(statement_, SQL_RESET_PARAMS);
    boundTexts_.Clear();
    boundValues_.clear();
    textColumns_.Clear();
    intColumns_.clear();
}

// The access pattern of every repository reader and writer.
#include "RepositoryAccess/MetaStatement.h"

#include <sqlext.h>

#include <algorithm>
#include <vector>

// Holds one statement handle for its lifetime: on the connection of the transaction this thread
// has open, or else on a slot of its own. Columns and parameters are bound first, Execute then
// sends the text, Fetch fills the bound columns row by row, and Reset clears everything bound
// before the handle serves another statement. Failed hands results to the central check, which may
// give the slot back, and acquired_ records whether there is still something for the destructor to
// release.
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
        // With the handle null and acquired_ still false, Release has nothing to free.
        statement_ = nullptr;
        return;
    }
    acquired_ = true;
}

// A joined statement frees only its own handle, because the slot belongs to the transaction;
// otherwise the whole slot goes back. Clearing acquired_ at the end lets the destructor run after
// an earlier release without giving anything back twice.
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

SQLRETURN MetaStatement::ExecuteUnchecked(const CString& sql) { return ExecuteReadingRows(sql, nullptr); }

SQLRETURN MetaStatement::ExecuteReadingRows(const CString& sql, SQLLEN* rows) {
    // Kept for the checks that follow: Failed passes it on as the statement's text, and the
    // refusals made here use it as caption.
    lastSql_ = sql;
    textColumns_.StartResult();
    CVxlMetaCom::StatementCall call{
        .statement = statement_,
        .sql = sql,
        .fillsBuffers = textColumns_.Any() || !intColumns_.empty() || outputsBound_,
        .send = [this](const CString& text) { return textColumns_.Execute(statement_, connection_, text); },
        .read = {}};
    if (rows != nullptr) {
        call.read = [this, rows] { return SQLRowCount(statement_, rows); };
    }
    return meta_.AwaitStatement(slot_, connection_, call);
}

SQLRETURN MetaStatement::FetchUnchecked() {
    const SQLRETURN rc = meta_.AwaitAnswer(slot_, connection_, [this] { return SQLFetch(statement_); });
    // SQL_SUCCESS_WITH_INFO counts as a row as well. After SQL_NO_DATA or an error no row has
    // arrived whose lengths could be taken.
    if (SQL_SUCCEEDED(rc)) {
        textColumns_.TakeStoredLengths();
    }
    return rc;
}

bool MetaStatement::Execute(const CString& sql, const CString& failureMessage, const MetaCheck& check) {
    return !Failed(ExecuteUnchecked(sql), failureMessage, check);
}

bool MetaStatement::Failed(SQLRETURN rc, const CString& failureMessage, const MetaCheck& check) {
    const bool releases = ReleasesOnFailure(check);
    const bool failed =
        meta_.CheckMetaErrorOn(statement_, slot_, rc, lastSql_, failureMessage, check.appendDriverText,
                               check.infoIsSuccess, releases, check.ignoreNative100, check.enabled);
    // The check has already given the slot back, and another thread may hold it by now. Without
    // this the destructor would find stmtInUse set and release that thread's slot.
    if (failed && releases) {
        acquired_ = false;
    }
    return failed;
}

bool MetaStatement::ExecuteCountingRows(const CString& sql, const CString& failureMessage, SQLLEN& rows,
                                        const MetaCheck& check) {
    return !Failed(ExecuteReadingRows(sql, &rows), failureMessage, check);
}

bool MetaStatement::ExecuteChangingARow(const CString& sql, const CString& failureMessage, const CString& refusal,
                                        const MetaCheck& check) {
    SQLLEN rows = 0;
    if (!ExecuteCountingRows(sql, failureMessage, rows, check)) {
        return false;
    }
    // A count of 0 is no error to the driver, so Failed has set no text and the refusal is stored
    // by hand. An UPDATE whose WHERE matches no row ends here.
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
    // The order matters: the texts and integers are examined only once the driver has delivered a
    // row, and the first test that fails ends the chain, so its message is not overwritten by a
    // later one.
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
    // This refusal does not go through Failed, so the release the check would have made is made
    // here. It comes after the message is built, because RangeRefusal is given the statement
    // handle.
    if (ReleasesOnFailure(check)) {
        Release();
    }
    return true;
}

bool MetaStatement::RefusedRow(const MetaCheck& check) {
    const CString refusal = textColumns_.RefusalOfRow(statement_);
    // An empty refusal means that the texts of the row were read whole or that none is bound.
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
    // The mirror of the text overload: a column has one target, so a text bound there before must
    // no longer be examined after a fetch.
    textColumns_.Forget(column);
    ForgetIntColumn(column);
    target.BindTo(statement_, column);
    // Only the address is kept, and each fetch looks at it, so target must live until its column
    // is bound anew or Reset is called.
    intColumns_.push_back(&target);
}

// A column bound anew is no longer the integer bound there before, which may be gone.
void MetaStatement::ForgetIntColumn(int column) {
    std::erase_if(intColumns_, [column](const IntColumn* bound) { return bound->Column() == column; });
}

void MetaStatement::BindText(int parameter, const CString& text) {
    boundTexts_.Bind(statement_, parameter, text, SQL_VARCHAR);
}

void MetaStatement::BindOutput(int parameter, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLPOINTER buffer,
                               SQLLEN length, SQLLEN* indicator) {
    SQLBindParameter(statement_, static_cast<SQLUSMALLINT>(parameter), SQL_PARAM_OUTPUT, cType, sqlType, 0, 0, buffer,
                     length, indicator);
    // Stays set until Reset, so later executions on the same bindings also report that they fill
    // buffers.
    outputsBound_ = true;
}

void MetaStatement::BindTexts(const std::vector<CString>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
        // ODBC counts parameters from 1, so texts[0] fills the first question mark.
        BindText(static_cast<int>(i) + 1, texts[i]);
    }
}

// Closes the cursor and drops the column and parameter bindings while keeping the handle itself.
// The driver lets go of the addresses first, and only then are the lists of bound texts and
// columns emptied.
void MetaStatement::Reset() {
    SQLFreeStmt(statement_, SQL_CLOSE);
    SQLFreeStmt(statement_, SQL_UNBIND);
    SQLFreeStmt(statement_, SQL_RESET_PARAMS);
    boundTexts_.Clear();
    outputsBound_ = false;
    textColumns_.Clear();
    intColumns_.clear();
}

// False has two causes: the check itself could not be run, or it ran and found a faulty row, whose
// refusal then becomes lastError. Only a completed check without a fault gives true.
bool RefuseStoredValueFaults(MetaStatement& statement, StoredValueCheck& check, const CString& failureMessage) {
    if (!RunStoredValueCheck(statement, check, failureMessage)) {
        return false;
    }
    if (check.FaultRow() == 0) {
        return true;
    }
    statement.Meta().lastError = check.Refusal();
    statement.Meta().TraceMessage(statement.Meta().lastError);
    return false;
}

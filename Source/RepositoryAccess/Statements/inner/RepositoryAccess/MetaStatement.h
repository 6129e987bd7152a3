// MetaStatement: one repository statement on a pool slot, from acquisition to release.
#pragma once

#include <sql.h>

#include <vector>

#include "OdbcSlotPool/ResultColumns.h"
#include "OdbcSlotPool/TextParameters.h"
#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/StoredValueCheck.h"

// The flags of the central error check for one call.
struct MetaCheck {
    bool appendDriverText = false;
    bool infoIsSuccess = true;
    bool releaseOnError = true;
    bool ignoreNative100 = false;
    bool enabled = true;
};

// The repository code names the shared column and fetch types unqualified.
using Orlevant::FetchResult;
using Orlevant::IntColumn;
using Orlevant::TextColumn;

// Takes a pool slot on construction and gives it back on destruction unless the
// central check already released it. Every failure of a call goes through
// CVxlMetaCom::CheckMetaError, so lastError and the error row are in place when a
// method returns false. Every text column bound on it is read whole or judged not
// whole (BoundTextColumns): on SQLite each query runs with the stored length of
// each of its values, taken with the row, whenever the reader binds. A fetched row
// whose bound text holds a NUL, or is stored as bytes, is refused as a failed
// fetch: lastError names the column and the slot is released as the check would
// have. Taken while the thread holds a repository transaction, the statement
// is a new one on that transaction's connection, freed on destruction, and a
// failure never gives the transaction's slot back.
class MetaStatement {
public:
    explicit MetaStatement(CVxlMetaCom& meta);
    ~MetaStatement();
    MetaStatement(const MetaStatement&) = delete;
    MetaStatement& operator=(const MetaStatement&) = delete;

    // False when no slot could be had (lastError tells why).
    bool Acquired() const { return acquired_; }
    SQLHSTMT Handle() const { return statement_; }
    SQLHDBC Connection() const { return connection_; }
    CVxlMetaCom& Meta() const { return meta_; }
    int Slot() const { return slot_; }

    // Runs sql with the text as caption; false when the check reported a failure.
    bool Execute(const CString& sql, const CString& failureMessage, const MetaCheck& check = {});
    // Runs sql without the central check; the driver's result. Like every call of
    // the statement it waits for the server's answer within the wait bound
    // (CVxlMetaCom::AwaitAnswer). On SQLite a SELECT runs with the stored forms
    // of its columns behind them (WithStoredLengths): the statement describes the
    // reader's columns and then one more for each 31 of them.
    SQLRETURN ExecuteUnchecked(const CString& sql);
    // Fetches the next row without the central check or the row's refusals; the
    // driver's result. The bound texts know their stored lengths all the same, so
    // that a reader's own look at them (TextColumn::HoldsNul, StoredTextColumn::Read)
    // sees a text the driver cut.
    SQLRETURN FetchUnchecked();
    // The next row, the end of the rows, or a failure the check reported. A row
    // with a bound text holding a NUL or an integer beyond the 32-bit range fails
    // too, with lastError naming the value, and the slot is released as the check
    // would release it.
    FetchResult Fetch(const CString& failureMessage, const MetaCheck& check = {});
    // Runs sql as Execute does and reads the number of rows it changed into rows
    // within the same call: a write outside a caller's transaction is committed
    // before the call answers, and a COMMIT whose answer was lost may take the
    // connection, and this statement, with it. A count the driver cannot tell
    // fails the write, which is then not stored.
    bool ExecuteCountingRows(const CString& sql, const CString& failureMessage, SQLLEN& rows,
                             const MetaCheck& check = {});
    // Runs sql as ExecuteCountingRows does; true when it changed at least one row.
    // False when it changed none, lastError then being refusal: a writer that must
    // change a row never takes "nothing changed" for success.
    bool ExecuteChangingARow(const CString& sql, const CString& failureMessage, const CString& refusal,
                             const MetaCheck& check = {});
    // Checks a result of a call made on Handle() with the last executed text as caption.
    bool Failed(SQLRETURN rc, const CString& failureMessage, const MetaCheck& check = {});

    void Bind(int column, TextColumn& target);
    void Bind(int column, IntColumn& target);
    // The next query's rows are read through integer columns alone, until Reset
    // (BoundTextColumns::ReadNumbersOnly).
    void ReadNumbersOnly() { textColumns_.ReadNumbersOnly(); }
    // Binds text as input parameter number parameter (from 1) of the next
    // executions: the value goes to the driver as data, never as statement text.
    // The statement keeps its own copy until Reset.
    void BindText(int parameter, const CString& text);
    // Binds buffer as output parameter number parameter (from 1) of the next
    // executions, which the driver fills from the statement's answer; until Reset.
    void BindOutput(int parameter, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLPOINTER buffer, SQLLEN length,
                    SQLLEN* indicator);
    // Binds each of texts in order as input parameters 1, 2, ... of the next
    // executions: the values of a statement text written with a "?" for each.
    void BindTexts(const std::vector<CString>& texts);
    // Closes the cursor and unbinds columns and parameters, keeping the slot for
    // another statement.
    void Reset();
    void Release();
    // While set, a failure keeps the slot whatever its check asks: inside a
    // transaction the slot must stay taken until the rollback has run on it, and
    // the destructor gives it back then.
    void KeepSlotOnFailure(bool keep) { keepSlotOnFailure_ = keep; }

private:
    // Runs sql within the wait bound and, where rows is given, reads the rows it
    // changed within the same awaited call.
    SQLRETURN ExecuteReadingRows(const CString& sql, SQLLEN* rows);
    // True (lastError set) when the fetched row holds a text that cannot be read whole.
    bool RefusedRow(const MetaCheck& check);
    // True, with the failure reported, when a bound integer of the row is out of range.
    bool RefuseOutOfRange(const CString& failureMessage, const MetaCheck& check);
    void ForgetIntColumn(int column);
    // Runs on a statement of its own on the connection of the slot's transaction.
    void JoinTransaction(int slot);
    // The check's releaseOnError unless the slot is to be kept.
    bool ReleasesOnFailure(const MetaCheck& check) const {
        return check.releaseOnError && !keepSlotOnFailure_ && !joined_;
    }

    CVxlMetaCom& meta_;
    bool acquired_ = false;
    bool keepSlotOnFailure_ = false;
    // On the connection of the thread's transaction, with a statement of its own.
    bool joined_ = false;
    int slot_ = 0;
    SQLHENV environment_ = nullptr;
    SQLHDBC connection_ = nullptr;
    SQLHSTMT statement_ = nullptr;
    CString lastSql_;
    BoundTextColumns textColumns_;
    // The integer columns bound since the last Reset, whose every row is checked.
    std::vector<const IntColumn*> intColumns_;
    // Parameter values stay where the driver was told they are until Reset.
    Orlevant::TextParameters boundTexts_;
    // Whether output parameters are bound since the last Reset.
    bool outputsBound_ = false;
};

// RunStoredValueCheck on a pool statement, and a value at fault fails too:
// lastError holds the check's refusal, which is traced.
bool RefuseStoredValueFaults(MetaStatement& statement, StoredValueCheck& check, const CString& failureMessage);

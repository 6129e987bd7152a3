// StoredValueCheck: asking SQLite whether stored values would reach us in another form than stored.
#pragma once

#include <sql.h>

#include <vector>

#include "OdbcSlotPool/ResultColumns.h"
#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/BoundTextColumns.h"

// The SQLite3 ODBC driver (libsqliteodbc 0.9998, x86-64 and i386 alike) hands a
// value on in another form than SQLite stores it: a text ends at its first NUL
// and the driver reports that shorter length, so "victim" NUL "_stage" is read as
// "victim"; a key column converts whatever it holds as far as it reads as a
// number, so the text '7801x' or the real 7801.5 is read as the key 7801. Neither
// can be seen in what the driver hands on, so on SQLite the repository itself is
// asked about the rows a reader is about to use.
// A text SQLite keeps as a BLOB is handed on as its hexadecimal literal, X'726F...',
// which passes for text: a name would put that literal into the statement.
enum class StoredForm {
    Text,         // stored as text (or NULL), with no NUL inside
    WholeNumber,  // stored as an integer (or NULL)
};

// What is wrong with a value at fault.
enum class StoredFault {
    Bytes,     // a text stored as a BLOB
    Nul,       // a text holding a NUL
    NotWhole,  // a key that is no whole number
};

struct StoredColumn {
    CString name;  // the column as the query's source names it
    StoredForm form;
};

// The check of the columns over the rows that source ("FROM ... WHERE ..." with
// any ORDER BY and the terminator) selects, in their order; the source's values
// ("?" in its text) are bound from parameters, in order. A query the source reads
// from is named in with ("WITH name(...) AS (...) "), which the check starts with.
class StoredValueCheck {
public:
    StoredValueCheck(std::vector<StoredColumn> columns, CString source, std::vector<CString> parameters = {},
                     CString with = {});

    // The query that answers, for each row, 0 when every column holds its form,
    // else the number (from 1) of the first fault of the first column that does not.
    CString Sql() const;
    // The values Sql() takes as its parameters, in order.
    const std::vector<CString>& Parameters() const { return parameters_; }
    const std::vector<StoredColumn>& Columns() const { return columns_; }
    const CString& Source() const { return source_; }
    // Takes the next row's answer; true when it names a value at fault.
    bool TakeAnswer(int answer);
    // The row (from 1) of the value at fault; 0 while none was found.
    long FaultRow() const { return faultRow_; }
    // The column of the value at fault, and its place in Columns(): only once
    // FaultRow() is above 0.
    const StoredColumn& FaultColumn() const { return columns_[FaultPlace()]; }
    size_t FaultPlace() const { return faults_[faultAnswer_ - 1].column; }
    // What is wrong with it: only once FaultRow() is above 0.
    StoredFault Fault() const { return faults_[faultAnswer_ - 1].fault; }
    // "The value of <column> in row <n> holds a NUL character; it is never used
    // cut.", "... is stored as bytes, not as text; it is never used as text." or
    // "... is not a whole number; it is never used as a key.": only once FaultRow()
    // is above 0. The column is named shown when given, else as the source names it.
    CString Refusal(const CString& shown = {}) const;

private:
    struct ColumnFault {
        size_t column;
        StoredFault fault;
    };

    std::vector<StoredColumn> columns_;
    std::vector<ColumnFault> faults_;  // in the order the query tests them
    CString source_;
    std::vector<CString> parameters_;
    CString with_;
    long rows_ = 0;
    long faultRow_ = 0;
    size_t faultAnswer_ = 0;
};

// Runs check on statement (a pool statement or the executor's own query) when
// its repository is SQLite, stopping at the first value at fault; the statement
// is reset for the next query. False when the query failed: the statement reported
// it with failureMessage as it reports its own failures.
template <typename Statement, typename Message, typename... Checks>
bool RunStoredValueCheck(Statement& statement, StoredValueCheck& check, const Message& failureMessage,
                         const Checks&... checks) {
    if (!StoresValuesLoosely(statement.Connection())) {
        return true;
    }
    // Its answers are numbers: the query runs as it stands.
    statement.ReadNumbersOnly();
    Orlevant::IntColumn answer;
    statement.Bind(1, answer);
    for (size_t i = 0; i < check.Parameters().size(); ++i) {
        statement.BindText(static_cast<int>(i) + 1, check.Parameters()[i]);
    }
    if (!statement.Execute(check.Sql(), failureMessage, checks...)) {
        return false;
    }
    for (Orlevant::FetchResult fetched;
         (fetched = statement.Fetch(failureMessage, checks...)) != Orlevant::FetchResult::End;) {
        if (fetched == Orlevant::FetchResult::Failed) {
            return false;
        }
        if (check.TakeAnswer(answer.Value())) {
            break;
        }
    }
    statement.Reset();
    return true;
}

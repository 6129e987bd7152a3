// ExecuteODBCStatement: result rows as tab-separated text and a row-count line.
#include "Executor/StatementExecution.h"

#include <sqlext.h>
#include <sys/types.h>

#include <array>
#include <memory>
#include <vector>

#include "Executor/ExecutorRunState.h"
#include "Executor/OdbcDiagnostics.h"
#include "Executor/OdbcStatement.h"
#include "Executor/OutputFile.h"
#include "Executor/RunLog.h"
#include "Executor/StopSignals.h"
#include "OdbcClientLib/OdbcClient.h"
#include "RepositoryAccess/ExecuteSql.h"

namespace {

constexpr int kMaxColumns = 2048;
constexpr int kStaticColumnWidth = 4000;
constexpr SQLLEN kMaxDisplaySize = 50000;
// A display size of 0 for a column with a size counts as this many characters.
constexpr SQLLEN kUnknownDisplaySize = 256;
constexpr size_t kMaxRowLine = 2047990;
// Column names are read into this many bytes, the terminator included.
constexpr SQLSMALLINT kColumnNameBytes = 24;

// Columns up to 4,000 characters share one fixed area, reused by every statement.
// It is left uninitialised: a buffer is cleared when it is bound, and only the
// pages of columns in use are ever touched.
using StaticColumn = std::array<char, kStaticColumnWidth + 3>;
StaticColumn* StaticColumns() {
    static const std::unique_ptr<StaticColumn[]> columns(new StaticColumn[kMaxColumns]);
    return columns.get();
}

struct BoundColumn {
    char* buffer = nullptr;
    std::unique_ptr<char[]> owned;
    SQLLEN indicator = 0;
    CString name;
    SQLLEN displaySize = 0;
    SQLLEN width = 0;  // characters the buffer holds, without the terminator
    bool truncationReported = false;
};

// The statement, and the wide columns bound to it, are given back on every path;
// the statement is declared last, so it is dropped before the buffers it was bound to.
struct StatementScope {
    std::vector<BoundColumn> columns;
    OdbcStatement statement{RunState.sourceConnection};

    SQLHSTMT Handle() const { return statement.Handle(); }
    OdbcCallHandles Diagnostics() const {
        return {RunState.sourceEnvironment, RunState.sourceConnection, Handle()};
    }
};

bool BindColumns(StatementScope& statement, SQLSMALLINT columnCount) {
    SQLLEN neededRowSize = 0;
    statement.columns.resize(static_cast<size_t>(columnCount));
    for (SQLUSMALLINT column = 1; column <= columnCount; ++column) {
        char name[kColumnNameBytes] = {};
        SQLSMALLINT nameLength = 0, dataType = 0, digits = 0, nullable = 0;
        SQLULEN columnSize = 0;
        SQLDescribeCol(statement.Handle(), column, reinterpret_cast<SQLCHAR*>(name), sizeof name, &nameLength,
                       &dataType, &columnSize, &digits, &nullable);
        SQLLEN displaySize = 0;
        SQLColAttributes(statement.Handle(), column, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr, &displaySize);
        if (displaySize == 0 && columnSize > 0) {
            displaySize = kUnknownDisplaySize;
        }
        BoundColumn& bound = statement.columns[column - 1];
        if (displaySize >= kMaxDisplaySize) {
            LogFormat(LogLevel::Warning, "Column '%s' of length %zd has been truncated at %d", name,
                      static_cast<ssize_t>(displaySize), static_cast<int>(kMaxDisplaySize));
            displaySize = kMaxDisplaySize;
            bound.truncationReported = true;  // its values are cut by this same cut
        }
        bound.name = name;
        bound.displaySize = displaySize;
        neededRowSize += std::max<SQLLEN>(displaySize, kStaticColumnWidth) + 1;
    }
    const auto limit = Orlevant::OdbcClient::GetMaxRowSize(RunState.sourceConnection,
                                                           static_cast<SQLUSMALLINT>(columnCount));
    if (limit && static_cast<std::uint64_t>(neededRowSize) > *limit) {
        LogFormat(LogLevel::Warning, "Total row size %zd bytes is greater than the maximum of %zd. FAILED",
                  static_cast<ssize_t>(neededRowSize), static_cast<ssize_t>(*limit));
        return false;
    }
    for (SQLUSMALLINT column = 1; column <= columnCount; ++column) {
        BoundColumn& bound = statement.columns[column - 1];
        const SQLLEN displaySize = bound.displaySize;
        SQLLEN length = kStaticColumnWidth + 1;
        bound.buffer = StaticColumns()[column - 1].data();
        if (displaySize > kStaticColumnWidth) {
            bound.owned.reset(new (std::nothrow) char[static_cast<size_t>(displaySize) + 2]);
            if (bound.owned) {
                bound.buffer = bound.owned.get();
                length = displaySize + 1;
            } else {
                LogFormat(LogLevel::Warning,
                          "Insufficient virtual memory. Output column contained %zd characters. Truncating at 4000",
                          static_cast<ssize_t>(displaySize));
                bound.truncationReported = true;
            }
        }
        bound.buffer[0] = '\0';
        bound.width = length - 1;
        SQLBindCol(statement.Handle(), column, SQL_C_CHAR, bound.buffer, length, &bound.indicator);
    }
    return true;
}

// A value the driver cut to its buffer (state 01004) is reported once per column
// and statement, in the form of the display-size cut.
void ReportTruncatedValue(BoundColumn& bound) {
    if (bound.truncationReported || bound.indicator == SQL_NULL_DATA ||
        (bound.indicator != SQL_NO_TOTAL && bound.indicator <= bound.width)) {
        return;
    }
    bound.truncationReported = true;
    const SQLLEN length = bound.indicator == SQL_NO_TOTAL ? bound.displaySize : bound.indicator;
    LogFormat(LogLevel::Warning, "Column '%s' of length %zd has been truncated at %d", bound.name.GetString(),
              static_cast<ssize_t>(length), static_cast<int>(bound.width));
}

// A fetch may wait long for the database (a server-side cursor fetching its next
// rows), so a stop signal cancels it as it cancels an execution. Published before
// the stop is looked at, as there.
SQLRETURN FetchRow(SQLHSTMT statement) {
    const RunningStatement running(statement, RunningCall::Fetch);
    return StopRequested() ? SQL_ERROR : SQLFetch(statement);
}

bool WriteRows(StatementScope& statement) {
    RunState.rowCounter = 0;
    if (!OpenOutputForAppend()) {
        return false;
    }
    std::string line;
    for (SQLRETURN rc = FetchRow(statement.Handle()); rc != SQL_NO_DATA; rc = FetchRow(statement.Handle())) {
        if (StopRequested()) {
            // The rows written so far stay, each one whole.
            CloseOutputAfterFailure();
            return false;
        }
        if (!CheckOdbcResult(rc, LogLevel::Warning, statement.Diagnostics(),
                             "Fetch error on read output after %d rows. error %s. %s", RunState.rowCounter)) {
            CloseOutputAfterFailure();
            return false;
        }
        ++RunState.rowCounter;
        line.clear();
        for (size_t column = 0; column < statement.columns.size(); ++column) {
            BoundColumn& bound = statement.columns[column];
            ReportTruncatedValue(bound);
            const char* value = bound.indicator == SQL_NULL_DATA ? "" : bound.buffer;
            const size_t valueLength = std::char_traits<char>::length(value);
            if (line.size() + valueLength >= kMaxRowLine) {
                LogMessage("Output line too large. Exceeds 2MB. Extract aborted.", LogLevel::Error);
                CloseOutputAfterFailure();
                return false;
            }
            if (column > 0) {
                line += '\t';
            }
            line.append(value, valueLength);
        }
        line += '\n';
        if (!WriteOutput(line.c_str())) {
            return false;
        }
    }
    return true;
}

// rowsWritten: the rows of the statement's result that went to the file.
CString RowCountLine(SQLHSTMT statement, const CString& statementVerb, int rowsWritten) {
    SQLLEN count = 0;
    const SQLRETURN rc = SQLRowCount(statement, &count);
    CString line;
    if (rc == SQL_ERROR || count < 0) {
        line.Format("%s successful.\n", statementVerb.GetString());
        return line;
    }
    if (count == 0) {
        // SQLite3 ODBC 0.9998 answers 0 for a select whatever it returned; the line
        // under the rows must not deny them.
        count = rowsWritten;
    }
    CString verb = statementVerb;
    if (verb == "insert" || verb == "select") {
        verb += "ed";
    } else if (verb == "update" || verb == "merge") {
        verb += "d";
    }
    line.Format("%d rows %s.\n", static_cast<int>(count), verb.GetString());
    return line;
}

}  // namespace

bool ExecuteODBCStatement(const SentStatement& sent) {
    StatementScope statement;
    // Published before the stop is looked at: a stop signal is either seen here
    // or cancels the statement, never neither. It is withdrawn as soon as the
    // execution returns, so no cancel meets the reading of its diagnostics.
    RunningStatement running(statement.Handle(), RunningCall::Execution);
    if (StopArrived()) {
        return false;
    }
    const SQLRETURN executed = ExecuteSql(statement.Handle(), sent.Text());
    const bool cancelSent = running.Withdraw();
    if (!SQL_SUCCEEDED(executed)) {
        // The statement goes first, so that the driver's reason becomes the run's message.
        LogMessage(sent.Text(), LogLevel::Error);
        LogOdbcDiagnostics(LogLevel::Error, statement.Diagnostics(), "SQL Exec error. %s. %s");
        return false;
    }
    SQLSMALLINT columnCount = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement.Handle(), &columnCount))) {
        if (!cancelSent) {
            LogMessage("Unable to ascertain number of result columns.", LogLevel::Error);
            return false;
        }
        // The stop's cancel came as the statement completed and closed it, as ODBC 2
        // has a cancel of an idle statement do: its work is done, so it is reported
        // as done, with its row count if the driver still knows it.
        columnCount = 0;
    }
    if (columnCount > kMaxColumns) {
        LogFormat(LogLevel::Warning, "Maximum of %d columns permitted. FAILED", kMaxColumns);
        return false;
    }
    if (columnCount > 0 && (!BindColumns(statement, columnCount) || !WriteRows(statement))) {
        return false;
    }
    const CString countLine = RowCountLine(statement.Handle(), sent.Verb(), columnCount > 0 ? RunState.rowCounter : 0);
    // A result's rows leave the file open for their row-count line.
    if (columnCount == 0 && !OpenOutputForAppend()) {
        return false;
    }
    return WriteOutput(countLine);
}

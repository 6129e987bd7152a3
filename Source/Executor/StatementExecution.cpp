// ExecuteODBCStatement: result rows as tab-separated text and a row-count line.
#include "Executor/StatementExecution.h"

#include <sqlext.h>
#include <sys/types.h>

#include <array>
#include <cerrno>
#include <memory>
#include <vector>

#include "Executor/ExecutorRunState.h"
#include "Executor/OdbcDiagnostics.h"
#include "Executor/RunLog.h"
#include "OdbcClientLib/OdbcClient.h"

namespace {

constexpr int kMaxColumns = 2048;
constexpr int kStaticColumnWidth = 4000;
constexpr SQLLEN kMaxDisplaySize = 50000;
constexpr size_t kMaxRowLine = 2047990;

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
};

bool OpenForAppend() {
    return RunState.output.Open(RunState.outputFileName,
                                CStdioFile::modeCreate | CStdioFile::modeNoTruncate | CStdioFile::modeWrite);
}

// The statement and its wide columns are given back on every path.
class StatementScope {
public:
    StatementScope() { SQLAllocStmt(RunState.sourceConnection, &handle); }
    ~StatementScope() { SQLFreeStmt(handle, SQL_DROP); }
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;
    SQLHSTMT handle = nullptr;
    std::vector<BoundColumn> columns;
};

bool BindColumns(StatementScope& statement, SQLSMALLINT columnCount) {
    SQLLEN neededRowSize = 0;
    std::vector<SQLLEN> displaySizes(static_cast<size_t>(columnCount));
    for (SQLUSMALLINT column = 1; column <= columnCount; ++column) {
        char name[24] = {};
        SQLSMALLINT nameLength = 0, dataType = 0, digits = 0, nullable = 0;
        SQLULEN columnSize = 0;
        SQLDescribeCol(statement.handle, column, reinterpret_cast<SQLCHAR*>(name), sizeof name, &nameLength,
                       &dataType, &columnSize, &digits, &nullable);
        SQLLEN displaySize = 0;
        SQLColAttributes(statement.handle, column, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr, &displaySize);
        if (displaySize == 0 && columnSize > 0) {
            displaySize = 256;
        }
        if (displaySize >= kMaxDisplaySize) {
            LogFormat(3, "Column '%s' of length %zd has been truncated at %d", name,
                      static_cast<ssize_t>(displaySize), static_cast<int>(kMaxDisplaySize));
            displaySize = kMaxDisplaySize;
        }
        displaySizes[column - 1] = displaySize;
        neededRowSize += std::max<SQLLEN>(displaySize, kStaticColumnWidth) + 1;
    }
    const auto limit = Orlevant::OdbcClient::GetMaxRowSize(RunState.sourceConnection,
                                                           static_cast<SQLUSMALLINT>(columnCount));
    if (limit && static_cast<std::uint64_t>(neededRowSize) > *limit) {
        LogFormat(3, "Total row size %zd bytes is greater than the maximum of %zd. FAILED",
                  static_cast<ssize_t>(neededRowSize), static_cast<ssize_t>(*limit));
        return false;
    }
    statement.columns.resize(static_cast<size_t>(columnCount));
    for (SQLUSMALLINT column = 1; column <= columnCount; ++column) {
        BoundColumn& bound = statement.columns[column - 1];
        const SQLLEN displaySize = displaySizes[column - 1];
        SQLLEN length = kStaticColumnWidth + 1;
        bound.buffer = StaticColumns()[column - 1].data();
        if (displaySize > kStaticColumnWidth) {
            bound.owned.reset(new (std::nothrow) char[static_cast<size_t>(displaySize) + 2]);
            if (bound.owned) {
                bound.buffer = bound.owned.get();
                length = displaySize + 1;
            } else {
                LogFormat(3, "Insufficient virtual memory. Output column contained %zd characters. Truncating at 4000",
                          static_cast<ssize_t>(displaySize));
            }
        }
        bound.buffer[0] = '\0';
        SQLBindCol(statement.handle, column, SQL_C_CHAR, bound.buffer, length, &bound.indicator);
    }
    return true;
}

bool WriteRows(StatementScope& statement) {
    RunState.rowCounter = 0;
    if (!OpenForAppend()) {
        return false;
    }
    std::string line;
    for (SQLRETURN rc = SQLFetch(statement.handle); rc != SQL_NO_DATA; rc = SQLFetch(statement.handle)) {
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
            CString format;
            format.Format("Fetch error on read output after %d rows. error %%s. %%s", RunState.rowCounter);
            LogOdbcDiagnostics(3, format, RunState.sourceEnvironment, RunState.sourceConnection, statement.handle);
            RunState.output.Close();
            return false;
        }
        ++RunState.rowCounter;
        line.clear();
        for (size_t column = 0; column < statement.columns.size(); ++column) {
            const BoundColumn& bound = statement.columns[column];
            const char* value = bound.indicator == SQL_NULL_DATA ? "" : bound.buffer;
            const size_t valueLength = std::char_traits<char>::length(value);
            if (line.size() + valueLength >= kMaxRowLine) {
                LogMessage("Output line too large. Exceeds 2MB. Extract aborted.", 2);
                RunState.output.Close();
                return false;
            }
            if (column > 0) {
                line += '\t';
            }
            line.append(value, valueLength);
        }
        line += '\n';
        RunState.output.WriteString(line.c_str());
    }
    RunState.output.Close();
    return true;
}

CString RowCountLine(SQLHSTMT statement) {
    SQLLEN count = 0;
    const SQLRETURN rc = SQLRowCount(statement, &count);
    CString line;
    if (rc == SQL_ERROR || count < 0) {
        line.Format("%s successful.\n", RunState.statementVerb.GetString());
        return line;
    }
    CString verb = RunState.statementVerb;
    if (verb == "insert" || verb == "select") {
        verb += "ed";
    } else if (verb == "update" || verb == "merge") {
        verb += "d";
    }
    line.Format("%d rows %s.\n", static_cast<int>(count), verb.GetString());
    return line;
}

}  // namespace

bool CreateOutputFile() {
    if (RunState.outputFileName.IsEmpty()) {
        if (RunState.workDirectory.IsEmpty()) {
            RunState.resultMessage = "Work directory not set in connection for object. Aborted";
            LogMessage(RunState.resultMessage, 2);
            return false;
        }
        CString name;
        name.Format("%svxl_%s_%d.dat", RunState.workDirectory.GetString(), "", RunState.sequence);
        if (name.GetLength() > RunCapacity::OutputFileName) {
            LogFormat(2, "Output file name is too long; maximum allowed length is %zd.",
                      static_cast<ssize_t>(RunCapacity::OutputFileName));
            return false;
        }
        RunState.outputFileName = name;
    }
    if (!RunState.output.Open(RunState.outputFileName,
                              CStdioFile::modeCreate | CStdioFile::modeReadWrite | CStdioFile::typeText)) {
        LogFormat(2, "An attempt to create the output file %s has failed. Error number %d",
                  RunState.outputFileName.GetString(), errno);
        return false;
    }
    return true;
}

bool ExecuteODBCStatement() {
    StatementScope statement;
    CString text = RunState.statementText;
    const SQLRETURN executed = SQLExecDirect(statement.handle, reinterpret_cast<SQLCHAR*>(text.GetBuffer()), SQL_NTS);
    text.ReleaseBuffer();
    if (executed != SQL_SUCCESS && executed != SQL_SUCCESS_WITH_INFO) {
        LogMessage(RunState.statementText, 2);
        LogOdbcDiagnostics(2, "SQL Exec error. %s. %s", RunState.sourceEnvironment, RunState.sourceConnection,
                           statement.handle);
        return false;
    }
    SQLSMALLINT columnCount = 0;
    const SQLRETURN counted = SQLNumResultCols(statement.handle, &columnCount);
    if (counted != SQL_SUCCESS && counted != SQL_SUCCESS_WITH_INFO) {
        LogMessage("Unable to ascertain number of result columns.", 2);
        return false;
    }
    if (columnCount > kMaxColumns) {
        LogFormat(3, "Maximum of %d columns permitted. FAILED", kMaxColumns);
        return false;
    }
    if (columnCount > 0 && (!BindColumns(statement, columnCount) || !WriteRows(statement))) {
        return false;
    }
    const CString countLine = RowCountLine(statement.handle);
    if (OpenForAppend()) {
        RunState.output.WriteString(countLine);
        RunState.output.Close();
    }
    return true;
}

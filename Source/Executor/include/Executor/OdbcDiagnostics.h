// Checking an ODBC call's result and logging the driver's first diagnostic record.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include "Executor/RunLog.h"
#include "OdbcClientLib/DiagnosticRecord.h"

// The handles whose diagnostics explain a failed call; the innermost one given is read.
using OdbcCallHandles = Orlevant::DiagnosticHandles;

// Bytes a diagnostic message is read into, its terminator included.
constexpr SQLSMALLINT DiagnosticMessageBytes = 255;

// The SQL state and message of the first diagnostic record (the message cut on a
// character boundary when it did not fit); empty texts when there is none.
struct OdbcDiagnostic {
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLCHAR message[DiagnosticMessageBytes + 1] = {};
};
OdbcDiagnostic ReadOdbcDiagnostic(const OdbcCallHandles& handles);

// Logs format at level, filled with the leading values and then the SQL state and
// message of the handles' first diagnostic record (so the format ends "%s. %s").
template <typename... Leading>
void LogOdbcDiagnostics(int level, const OdbcCallHandles& handles, const char* format, Leading... leading) {
    const OdbcDiagnostic diagnostic = ReadOdbcDiagnostic(handles);
    LogFormat(level, format, leading..., reinterpret_cast<const char*>(diagnostic.state),
              reinterpret_cast<const char*>(diagnostic.message));
}

// The one check of a call's result: true for SQL_SUCCESS and SQL_SUCCESS_WITH_INFO;
// any other result logs the failure as LogOdbcDiagnostics does and gives false, so
// the step can end and its caller abort the run with that message.
template <typename... Leading>
bool CheckOdbcResult(SQLRETURN rc, int level, const OdbcCallHandles& handles, const char* format,
                     Leading... leading) {
    if (SQL_SUCCEEDED(rc)) {
        return true;
    }
    LogOdbcDiagnostics(level, handles, format, leading...);
    return false;
}

// The executor's one reader of driver diagnostics.
#include "Executor/OdbcDiagnostics.h"

#include <sqlext.h>

#include "CommonNonMfcLib/Utf8Text.h"
#include "Executor/RunLog.h"

void LogOdbcDiagnostics(int level, const char* format, SQLHENV environment, SQLHDBC connection,
                        SQLHSTMT statement) {
    SQLCHAR state[6] = {};
    SQLCHAR message[256] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLError(environment, connection, statement, state, &native, message, sizeof message - 1, &length);
    Orlevant::Utf8EndCutBufferOnBoundary(reinterpret_cast<char*>(message), length, sizeof message - 1);
    LogFormat(level, format, reinterpret_cast<const char*>(state), reinterpret_cast<const char*>(message));
}

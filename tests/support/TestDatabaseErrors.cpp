// TestDatabaseErrors: diagnostics read through the program's own call-level interface,
// apart from the data sources so that i386 tests without that interface can use them.
#include "TestDatabases.h"

namespace VxlTest {

OdbcDiagnostic ReadError(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement) {
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
    OdbcDiagnostic diagnostic;
    SQLSMALLINT length = 0;
    diagnostic.result =
        SQLError(environment, connection, statement, state, &diagnostic.nativeError, message, sizeof message, &length);
    diagnostic.state = reinterpret_cast<const char*>(state);
    diagnostic.message = reinterpret_cast<const char*>(message);
    return diagnostic;
}

}  // namespace VxlTest

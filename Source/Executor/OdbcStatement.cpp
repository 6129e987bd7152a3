// Allocation, reuse and release of one statement handle.
#include "Executor/OdbcStatement.h"

#include <sqlext.h>

OdbcStatement::OdbcStatement(SQLHDBC connection) { SQLAllocStmt(connection, &handle_); }

OdbcStatement::~OdbcStatement() {
    if (handle_ == nullptr) {
        return;
    }
    // Releasing must not leave the destructor, whatever the call-level interface meets.
    try {
        SQLFreeStmt(handle_, SQL_DROP);
    } catch (...) {
    }
}

void OdbcStatement::Reset() {
    SQLFreeStmt(handle_, SQL_CLOSE);
    SQLFreeStmt(handle_, SQL_UNBIND);
}

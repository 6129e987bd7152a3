// The executor's one holder of an ODBC statement handle.
#pragma once

#include <sql.h>

// A statement allocated on a connection and dropped when the holder ends, so that
// no early return leaks it. A refused allocation is not looked at: Handle() is then
// null and the first call on it fails with SQL_INVALID_HANDLE, which its caller reports.
class OdbcStatement {
public:
    explicit OdbcStatement(SQLHDBC connection);
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    SQLHSTMT Handle() const { return handle_; }
    // Closes the cursor and unbinds the columns, so the handle takes the next query.
    void Reset();

private:
    SQLHSTMT handle_ = nullptr;
};

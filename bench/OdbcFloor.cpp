// The floor for VxlSQL's fetch loop: a plain ODBC program that binds every column
// as text with the buffer sizes VxlSQL binds, fetches one row at a time and writes
// the rows tab-separated with CR LF line ends.
//
//   odbc-floor <dsn> <user> <password> <query> <output-file>
#include "TextRows.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <vector>

namespace {

bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The display size decides the length and the column size only tells an unknown width from none.
// Both start at 0, so a driver that fills in neither still gives a usable buffer of 4001 bytes. A
// display size of 10 also gives 4001, and 60000 gives 50001, closing NUL included.
SQLLEN BufferLength(SQLHSTMT statement, SQLUSMALLINT column) {
    SQLULEN columnSize = 0;
    SQLSMALLINT dataType = 0, digits = 0, nullable = 0;
    SQLDescribeCol(statement, column, nullptr, 0, nullptr, &dataType, &columnSize, &digits, &nullable);
    SQLLEN displaySize = 0;
    SQLColAttribute(statement, column, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &displaySize);
    return Bench::TextBufferLength(columnSize, displaySize);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <dsn> <user> <password> <query> <output-file>\n", argv[0]);
        return 2;
    }
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    // ODBC wants the version declared before a connection handle is allocated from the
    // environment.
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
    auto text = [](const char* value) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(value)); };
    // The chain stops at the first failure, so a statement is allocated only on an open
    // connection.
    if (!Ok(SQLConnect(connection, text(argv[1]), SQL_NTS, text(argv[2]), SQL_NTS, text(argv[3]), SQL_NTS)) ||
        !Ok(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement)) ||
        !Ok(SQLExecDirect(statement, text(argv[4]), SQL_NTS))) {
        std::fprintf(stderr, "odbc-floor: connecting or executing failed\n");
        return 1;
    }
    SQLSMALLINT columnCount = 0;
    SQLNumResultCols(statement, &columnCount);
    // Sized once and never resized: SQLBindCol stores the addresses of each element's buffer and
    // indicator, and every later SQLFetch writes through them.
    std::vector<Bench::TextColumn> columns(static_cast<size_t>(columnCount));
    for (SQLUSMALLINT column = 1; column <= columnCount; ++column) {
        Bench::TextColumn& bound = columns[column - 1];
        bound.length = BufferLength(statement, column);
        bound.buffer = std::make_unique<char[]>(static_cast<size_t>(bound.length));
        SQLBindCol(statement, column, SQL_C_CHAR, bound.buffer.get(), bound.length, &bound.indicator);
    }
    // Opened only after the query ran, so a failed login leaves an existing file untouched. Binary
    // mode keeps the written CR LF as it is.
    std::FILE* output = std::fopen(argv[5], "wb");
    if (!output) {
        std::perror(argv[5]);
        return 1;
    }
    for (SQLRETURN rc = SQLFetch(statement); Ok(rc); rc = SQLFetch(statement)) {
        Bench::WriteTextRow(output, columns);
    }
    std::fclose(output);
    // The statement goes before its connection, and the connection must be disconnected before its
    // handle can be freed.
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return 0;
}

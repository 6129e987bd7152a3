// The floor for VxlSQL's fetch loop: a plain ODBC program that binds every column
// as text with the buffer sizes VxlSQL binds, fetches one row at a time and writes
// the rows tab-separated with CR LF line ends.
//
//   odbc-floor <dsn> <user> <password> <query> <output-file>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// VxlSQL's sizes: 256 for an unknown width, at most 50,000, never below 4,000.
SQLLEN BufferLength(SQLHSTMT statement, SQLUSMALLINT column) {
    SQLULEN columnSize = 0;
    SQLSMALLINT dataType = 0, digits = 0, nullable = 0;
    SQLDescribeCol(statement, column, nullptr, 0, nullptr, &dataType, &columnSize, &digits, &nullable);
    SQLLEN displaySize = 0;
    SQLColAttribute(statement, column, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &displaySize);
    if (displaySize == 0 && columnSize > 0) {
        displaySize = 256;
    }
    return std::max<SQLLEN>(std::min<SQLLEN>(displaySize, 50000), 4000) + 1;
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
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
    auto text = [](const char* value) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(value)); };
    if (!Ok(SQLConnect(connection, text(argv[1]), SQL_NTS, text(argv[2]), SQL_NTS, text(argv[3]), SQL_NTS)) ||
        !Ok(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement)) ||
        !Ok(SQLExecDirect(statement, text(argv[4]), SQL_NTS))) {
        std::fprintf(stderr, "odbc-floor: connecting or executing failed\n");
        return 1;
    }
    SQLSMALLINT columnCount = 0;
    SQLNumResultCols(statement, &columnCount);
    std::vector<std::unique_ptr<char[]>> buffers(static_cast<size_t>(columnCount));
    std::vector<SQLLEN> indicators(static_cast<size_t>(columnCount));
    for (SQLUSMALLINT column = 1; column <= columnCount; ++column) {
        const SQLLEN length = BufferLength(statement, column);
        buffers[column - 1] = std::make_unique<char[]>(static_cast<size_t>(length));
        SQLBindCol(statement, column, SQL_C_CHAR, buffers[column - 1].get(), length, &indicators[column - 1]);
    }
    std::FILE* output = std::fopen(argv[5], "wb");
    if (!output) {
        std::perror(argv[5]);
        return 1;
    }
    for (SQLRETURN rc = SQLFetch(statement); Ok(rc); rc = SQLFetch(statement)) {
        for (SQLSMALLINT column = 0; column < columnCount; ++column) {
            if (column > 0) {
                std::fputc('\t', output);
            }
            if (indicators[column] != SQL_NULL_DATA) {
                std::fputs(buffers[column].get(), output);
            }
        }
        std::fputs("\r\n", output);
    }
    std::fclose(output);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return 0;
}

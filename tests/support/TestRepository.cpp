// DirectConnection and the repository settings for tests.
#include "TestRepository.h"

#include <sqlext.h>

#include <stdexcept>

#include "CommonNonMfcLib/WideString.h"
#include "OdbcClientLib/OdbcClient.h"
#include "_COMMON/MetaGlobals.h"

namespace VxlTest {
namespace {

bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

[[noreturn]] void Fail(const std::string& what, SQLHENV environment, SQLHDBC connection, SQLHSTMT statement) {
    const OdbcDiagnostic diagnostic = ReadError(environment, connection, statement);
    throw std::runtime_error(what + ": [" + diagnostic.state + "] " + diagnostic.message);
}

}  // namespace

DirectConnection::DirectConnection(const TestDataSource& source, const KeyRange& keys) : keys_(keys) {
    UseTestDataSources();
    SQLAllocEnv(&environment_);
    SQLAllocConnect(environment_, &connection_);
    if (!Succeeded(Orlevant::OdbcClient::Connect(connection_, source.dsn.c_str(), source.user.c_str(),
                                                 source.password.c_str(), Orlevant::OdbcArchitecture::Bits64,
                                                 Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30))))) {
        Fail("connect to " + source.name, environment_, connection_, nullptr);
    }
}

DirectConnection::~DirectConnection() {
    SQLDisconnect(connection_);
    SQLFreeConnect(connection_);
    SQLFreeEnv(environment_);
}

void DirectConnection::Execute(const std::string& sql) { Query(sql); }

std::vector<Row> DirectConnection::Query(const std::string& sql) {
    SQLHSTMT statement = nullptr;
    SQLAllocStmt(connection_, &statement);
    std::string text = keys_.Fill(sql);
    const SQLRETURN rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    std::vector<Row> rows;
    if (!Succeeded(rc) && rc != SQL_NO_DATA) {
        try {
            Fail(text, environment_, connection_, statement);
        } catch (...) {
            SQLFreeStmt(statement, SQL_DROP);
            throw;
        }
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement, &columns);
    std::vector<std::vector<char>> buffers(static_cast<size_t>(columns), std::vector<char>(8192));
    std::vector<SQLLEN> indicators(static_cast<size_t>(columns));
    for (SQLUSMALLINT column = 1; column <= columns; ++column) {
        SQLBindCol(statement, column, SQL_C_CHAR, buffers[column - 1].data(),
                   static_cast<SQLLEN>(buffers[column - 1].size()), &indicators[column - 1]);
    }
    while (columns > 0 && Succeeded(SQLFetch(statement))) {
        Row row;
        for (size_t column = 0; column < buffers.size(); ++column) {
            row.push_back(indicators[column] == SQL_NULL_DATA ? std::nullopt
                                                              : std::optional<std::string>(buffers[column].data()));
        }
        rows.push_back(std::move(row));
    }
    SQLFreeStmt(statement, SQL_DROP);
    return rows;
}

std::optional<std::string> DirectConnection::Scalar(const std::string& sql) {
    const std::vector<Row> rows = Query(sql);
    if (rows.empty() || rows.front().empty()) {
        throw std::runtime_error("no row from " + sql);
    }
    return rows.front().front();
}

void UseTestRepository(const TestDataSource& source) {
    UseTestDataSources();
    const std::string dsn = Orlevant::Utf16ToUtf8(source.dsn);
    const std::string user = Orlevant::Utf16ToUtf8(source.user);
    InitializeMetaGlobals(dsn.c_str(), user.c_str(), Orlevant::Utf16ToUtf8(source.password).c_str(), "", "",
                          user.c_str(), 4, static_cast<int>(Orlevant::OdbcArchitecture::Bits64));
}

}  // namespace VxlTest

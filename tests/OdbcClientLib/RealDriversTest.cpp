// One test body over each real driver (SQLite3 ODBC, psqlODBC) through the in-process
// back end and unixODBC.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "CommonNonMfcLib/WideString.h"
#include "OdbcClientLib/OdbcClient.h"
#include "OdbcClientLib/OdbcText.h"
#include "TestDatabases.h"

namespace VxlTest {
namespace {

using Orlevant::OdbcArchitecture;
using ::testing::HasSubstr;

class RealDriversTest : public ::testing::TestWithParam<TestDataSource> {
protected:
    static void SetUpTestSuite() { UseTestDataSources(); }

    void SetUp() override {
        ASSERT_EQ(SQLAllocEnv(&environment_), SQL_SUCCESS);
        ASSERT_EQ(SQLAllocConnect(environment_, &connection_), SQL_SUCCESS);
        const TestDataSource& source = GetParam();
        ASSERT_EQ(Orlevant::OdbcClient::Connect(connection_, source.dsn.c_str(), source.user.c_str(),
                                                source.password.c_str(), OdbcArchitecture::Bits64),
                  SQL_SUCCESS)
            << ReadError(environment_, connection_, SQL_NULL_HSTMT).message;
        ASSERT_EQ(SQLAllocStmt(connection_, &statement_), SQL_SUCCESS);
        // Each test owns its table; a run that died earlier may have left it behind.
        Execute("DROP TABLE IF EXISTS vxl_odbc_test");
    }

    void TearDown() override {
        if (statement_ != SQL_NULL_HSTMT) {
            Execute("DROP TABLE IF EXISTS vxl_odbc_test");
            SQLFreeStmt(statement_, SQL_DROP);
        }
        // A connection left open would hold SQLite's file lock and stall later tests.
        EXPECT_EQ(SQLDisconnect(connection_), SQL_SUCCESS)
            << ReadError(environment_, connection_, SQL_NULL_HSTMT).message;
        EXPECT_EQ(SQLFreeConnect(connection_), SQL_SUCCESS);
        EXPECT_EQ(SQLFreeEnv(environment_), SQL_SUCCESS);
    }

    bool IsPostgreSql() const { return GetParam().database == TestDatabase::PostgreSql; }

    SQLRETURN Execute(const std::string& sql) {
        SQLFreeStmt(statement_, SQL_CLOSE);
        return SQLExecDirect(statement_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    }

    ::testing::AssertionResult Succeeds(const std::string& sql) {
        const SQLRETURN result = Execute(sql);
        if (SQL_SUCCEEDED(result)) {
            return ::testing::AssertionSuccess();
        }
        const OdbcDiagnostic diagnostic = ReadError(environment_, connection_, statement_);
        return ::testing::AssertionFailure()
               << sql << " gave " << result << ": " << diagnostic.state << " " << diagnostic.message;
    }

    std::string InfoText(SQLUSMALLINT infoType) {
        std::array<SQLCHAR, 256> text{};
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQLGetInfo(connection_, infoType, text.data(), text.size(), &length), SQL_SUCCESS);
        return reinterpret_cast<const char*>(text.data());
    }

    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
    SQLHSTMT statement_ = SQL_NULL_HSTMT;
};

TEST_P(RealDriversTest, GetInfoTextsNameTheDatabaseInBothWidths) {
    const std::string dbmsName = IsPostgreSql() ? "PostgreSQL" : "SQLite";
    EXPECT_EQ(InfoText(SQL_DBMS_NAME), dbmsName);
    EXPECT_FALSE(InfoText(SQL_DBMS_VER).empty());
    EXPECT_THAT(InfoText(SQL_DRIVER_NAME), HasSubstr(IsPostgreSql() ? "psqlodbc" : "sqlite3odbc"));

    std::array<SQLWCHAR, 64> wide{};
    SQLSMALLINT bytes = 0;
    ASSERT_EQ(SQLGetInfoW(connection_, SQL_DBMS_NAME, wide.data(), sizeof wide, &bytes), SQL_SUCCESS);
    EXPECT_EQ(Orlevant::Utf16ToUtf8(Orlevant::FromSqlWString(wide.data())), dbmsName);
    EXPECT_EQ(bytes, static_cast<SQLSMALLINT>(dbmsName.size() * sizeof(SQLWCHAR)));
}

TEST_P(RealDriversTest, ExecutesBindsFetchesAndCountsRows) {
    ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (id INTEGER, name VARCHAR(20))"));
    SQLLEN rows = -9;
    for (const char* insert :
         {"INSERT INTO vxl_odbc_test VALUES (1, 'one')", "INSERT INTO vxl_odbc_test VALUES (2, NULL)",
          "INSERT INTO vxl_odbc_test VALUES (3, 'three')"}) {
        ASSERT_TRUE(Succeeds(insert));
        ASSERT_EQ(SQLRowCount(statement_, &rows), SQL_SUCCESS);
        EXPECT_EQ(rows, 1);
    }
    ASSERT_TRUE(Succeeds("UPDATE vxl_odbc_test SET name = 'many' WHERE id >= 2"));
    ASSERT_EQ(SQLRowCount(statement_, &rows), SQL_SUCCESS);
    EXPECT_EQ(rows, 2);

    ASSERT_TRUE(Succeeds("SELECT id, name FROM vxl_odbc_test WHERE id <> 2 ORDER BY id"));
    SQLSMALLINT columns = 0;
    ASSERT_EQ(SQLNumResultCols(statement_, &columns), SQL_SUCCESS);
    EXPECT_EQ(columns, 2);
    SQLINTEGER id = 0;
    std::array<SQLCHAR, 8> name{};
    SQLLEN idIndicator = 0;
    SQLLEN nameIndicator = 0;
    ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_SLONG, &id, 0, &idIndicator), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(statement_, 2, SQL_C_CHAR, name.data(), name.size(), &nameIndicator), SQL_SUCCESS);
    std::vector<std::string> fetched;
    SQLRETURN result = SQL_SUCCESS;
    while ((result = SQLFetch(statement_)) == SQL_SUCCESS) {
        fetched.push_back(std::to_string(id) + ":" + reinterpret_cast<const char*>(name.data()));
    }
    EXPECT_EQ(result, SQL_NO_DATA);
    EXPECT_THAT(fetched, ::testing::ElementsAre("1:one", "3:many"));
    EXPECT_EQ(SQLMoreResults(statement_), SQL_NO_DATA);
    EXPECT_EQ(SQLFreeStmt(statement_, SQL_UNBIND), SQL_SUCCESS);

    ASSERT_TRUE(Succeeds("SELECT name FROM vxl_odbc_test WHERE id = 1"));
    ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_CHAR, name.data(), name.size(), &nameIndicator), SQL_SUCCESS);
    ASSERT_TRUE(Succeeds("UPDATE vxl_odbc_test SET name = NULL WHERE id = 1"));
    ASSERT_TRUE(Succeeds("SELECT name FROM vxl_odbc_test WHERE id = 1"));
    ASSERT_EQ(SQLFetch(statement_), SQL_SUCCESS);
    EXPECT_EQ(nameIndicator, SQL_NULL_DATA);
}

// Text that is not ASCII passes through the narrow functions as UTF-8 and through the
// wide ones as UTF-16, and both twins agree.
TEST_P(RealDriversTest, NarrowAndWideTwinsAgree) {
    ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (stadt VARCHAR(20))"));
    const Orlevant::SqlWString insert =
        Orlevant::ToSqlWString(L"INSERT INTO vxl_odbc_test VALUES ('Z\u00fcrich \u20ac')");
    SQLFreeStmt(statement_, SQL_CLOSE);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirectW(statement_, const_cast<SQLWCHAR*>(insert.c_str()), SQL_NTS)));

    const Orlevant::SqlWString select = Orlevant::ToSqlWString(L"SELECT stadt FROM vxl_odbc_test");
    SQLFreeStmt(statement_, SQL_CLOSE);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirectW(statement_, const_cast<SQLWCHAR*>(select.c_str()), SQL_NTS)));
    std::array<SQLWCHAR, 32> wideName{};
    std::array<SQLCHAR, 32> narrowName{};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLDescribeColW(statement_, 1, wideName.data(), wideName.size(), &nameLength, &sqlType,
                                              &size, nullptr, nullptr)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLDescribeCol(statement_, 1, narrowName.data(), narrowName.size(), &nameLength, &sqlType,
                                             &size, nullptr, nullptr)));
    EXPECT_EQ(Orlevant::FromSqlWString(wideName.data()), L"stadt");
    EXPECT_STREQ(reinterpret_cast<const char*>(narrowName.data()), "stadt");
    SQLLEN displaySize = 0;
    ASSERT_TRUE(
        SQL_SUCCEEDED(SQLColAttributes(statement_, 1, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr, &displaySize)));
    EXPECT_EQ(displaySize, 20);

    std::array<SQLWCHAR, 32> wide{};
    SQLLEN indicator = 0;
    ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_WCHAR, wide.data(), sizeof wide, &indicator), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(statement_), SQL_SUCCESS);
    EXPECT_EQ(Orlevant::FromSqlWString(wide.data()), L"Z\u00fcrich \u20ac");

    ASSERT_TRUE(Succeeds("SELECT stadt FROM vxl_odbc_test"));
    std::array<SQLCHAR, 32> narrow{};
    ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_CHAR, narrow.data(), narrow.size(), &indicator), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(statement_), SQL_SUCCESS) << ReadError(environment_, connection_, statement_).message;
    EXPECT_STREQ(reinterpret_cast<const char*>(narrow.data()), "Z\xC3\xBCrich \xE2\x82\xAC");
}

// The SQLSTATEs these drivers really give under ODBC 2.x environments. Neither maps a
// missing table to "S0002": SQLite3 ODBC 0.9998 reports every prepare failure as
// "S1000", psqlODBC 13.02 passes PostgreSQL's own states through.
TEST_P(RealDriversTest, ErrorsArriveWithTheDriversStates) {
    struct Case {
        const char* name;
        const char* sql;
        const char* sqliteState;
        const char* postgresState;
        const char* messagePart;
    };
    const Case cases[] = {
        {"missing table", "SELECT * FROM vxl_no_such_table", "S1000", "42P01", "vxl_no_such_table"},
        {"syntax error", "SELEC 1", "S1000", "42601", "SELEC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Execute(c.sql), SQL_ERROR);
        // Reading a record again by number gives it again; SQLError takes it away.
        std::array<SQLCHAR, 6> state{};
        std::array<SQLCHAR, 512> message{};
        SQLINTEGER nativeError = 0;
        for (int reading = 0; reading < 2; ++reading) {
            ASSERT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, statement_, 1, state.data(), &nativeError, message.data(),
                                    message.size(), nullptr),
                      SQL_SUCCESS);
            EXPECT_STREQ(reinterpret_cast<const char*>(state.data()), IsPostgreSql() ? c.postgresState : c.sqliteState);
        }
        const OdbcDiagnostic diagnostic = ReadError(environment_, connection_, statement_);
        EXPECT_EQ(diagnostic.state, IsPostgreSql() ? c.postgresState : c.sqliteState);
        EXPECT_THAT(diagnostic.message, HasSubstr(c.messagePart));
        EXPECT_EQ(ReadError(environment_, connection_, statement_).result, SQL_NO_DATA);
        EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, statement_, -1, state.data(), &nativeError, message.data(),
                                message.size(), nullptr),
                  SQL_NO_DATA);
    }
}

TEST_P(RealDriversTest, TransactionsEndThroughSQLEndTran) {
    ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (id INTEGER)"));
    ASSERT_EQ(SQLSetConnectAttrW(connection_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_SUCCESS);
    ASSERT_TRUE(Succeeds("INSERT INTO vxl_odbc_test VALUES (1)"));
    ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK), SQL_SUCCESS);
    ASSERT_TRUE(Succeeds("INSERT INTO vxl_odbc_test VALUES (2)"));
    ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT), SQL_SUCCESS);
    SQLUINTEGER autocommit = SQL_AUTOCOMMIT_ON;
    ASSERT_EQ(SQLGetConnectAttrW(connection_, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(autocommit, SQL_AUTOCOMMIT_OFF);
    ASSERT_TRUE(Succeeds("SELECT SUM(id) FROM vxl_odbc_test"));
    SQLINTEGER sum = 0;
    SQLBindCol(statement_, 1, SQL_C_SLONG, &sum, 0, nullptr);
    ASSERT_EQ(SQLFetch(statement_), SQL_SUCCESS);
    EXPECT_EQ(sum, 2);
    ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT), SQL_SUCCESS);
    ASSERT_EQ(SQLSetConnectAttrW(connection_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
              SQL_SUCCESS);
}

TEST_P(RealDriversTest, CredentialsAreJudgedByTheDriver) {
    SQLHDBC other = SQL_NULL_HDBC;
    ASSERT_EQ(SQLAllocConnect(environment_, &other), SQL_SUCCESS);
    const TestDataSource& source = GetParam();
    const SQLRETURN result = Orlevant::OdbcClient::Connect(other, source.dsn.c_str(), source.user.c_str(),
                                                           L"wrong password", OdbcArchitecture::Bits64);
    if (IsPostgreSql()) {
        EXPECT_EQ(result, SQL_ERROR);
        const OdbcDiagnostic diagnostic = ReadError(environment_, other, SQL_NULL_HSTMT);
        EXPECT_EQ(diagnostic.state, "08001");
        EXPECT_THAT(diagnostic.message, HasSubstr("password authentication failed"));
    } else {
        // SQLite3 ODBC 0.9998 ignores user and password.
        EXPECT_EQ(result, SQL_SUCCESS);
    }
    SQLDisconnect(other);
    SQLFreeConnect(other);
}

INSTANTIATE_TEST_SUITE_P(Drivers, RealDriversTest, ::testing::ValuesIn(TestDataSources()),
                         [](const ::testing::TestParamInfo<TestDataSource>& parameter) {
                             return DataSourceName(parameter.param);
                         });

class DriverManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseTestDataSources(); }
};

TEST_F(DriverManagerTest, AnUnknownDataSourceIsReportedByTheDriverManager) {
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    ASSERT_EQ(SQLAllocEnv(&environment), SQL_SUCCESS);
    ASSERT_EQ(SQLAllocConnect(environment, &connection), SQL_SUCCESS);
    EXPECT_EQ(Orlevant::OdbcClient::Connect(connection, L"VxlNoSuchDsn", L"", L"", OdbcArchitecture::Bits64),
              SQL_ERROR);
    const OdbcDiagnostic diagnostic = ReadError(environment, connection, SQL_NULL_HSTMT);
    EXPECT_EQ(diagnostic.state, "IM002");
    EXPECT_THAT(diagnostic.message, HasSubstr("Data source name not found"));
    EXPECT_EQ(SQLFreeConnect(connection), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeEnv(environment), SQL_SUCCESS);
}

TEST_F(DriverManagerTest, ListsNameTheTestDataSourcesAndDrivers) {
    const auto dataSources = Orlevant::OdbcClient::ListDataSources(OdbcArchitecture::Bits64);
    EXPECT_THAT(dataSources,
                ::testing::IsSupersetOf(
                    {std::pair<std::wstring, std::wstring>(L"VxlTestSqlite", L"VxlTest SQLite3"),
                     std::pair<std::wstring, std::wstring>(L"VxlTestPostgres", L"VxlTest PostgreSQL Unicode")}));
    const auto drivers = Orlevant::OdbcClient::ListDrivers(OdbcArchitecture::Bits64);
    EXPECT_THAT(drivers,
                ::testing::Contains(::testing::Pair(L"VxlTest SQLite3", ::testing::StartsWith(L"Description="))));
}

// psqlODBC 13.02 reports the first call after the server ended the session with the
// server's "57P01" and only the calls after it with "08S01" (communication link
// failure), which is the state the target code watches for.
TEST_F(DriverManagerTest, ALostPostgreSqlConnectionReports08S01) {
    const TestDataSource& source = TestDataSources()[1];
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC victim = SQL_NULL_HDBC;
    SQLHDBC killer = SQL_NULL_HDBC;
    SQLHSTMT victimStatement = SQL_NULL_HSTMT;
    SQLHSTMT killerStatement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQLAllocEnv(&environment), SQL_SUCCESS);
    for (SQLHDBC* connection : {&victim, &killer}) {
        ASSERT_EQ(SQLAllocConnect(environment, connection), SQL_SUCCESS);
        ASSERT_EQ(Orlevant::OdbcClient::Connect(*connection, source.dsn.c_str(), source.user.c_str(),
                                                source.password.c_str(), OdbcArchitecture::Bits64),
                  SQL_SUCCESS);
    }
    ASSERT_EQ(SQLAllocStmt(victim, &victimStatement), SQL_SUCCESS);
    ASSERT_EQ(SQLAllocStmt(killer, &killerStatement), SQL_SUCCESS);
    SQLCHAR whoAmI[] = "SELECT pg_backend_pid()";
    ASSERT_EQ(SQLExecDirect(victimStatement, whoAmI, SQL_NTS), SQL_SUCCESS);
    SQLINTEGER pid = 0;
    SQLBindCol(victimStatement, 1, SQL_C_SLONG, &pid, 0, nullptr);
    ASSERT_EQ(SQLFetch(victimStatement), SQL_SUCCESS);
    SQLFreeStmt(victimStatement, SQL_CLOSE);
    SQLFreeStmt(victimStatement, SQL_UNBIND);
    std::string terminate = "SELECT pg_terminate_backend(" + std::to_string(pid) + ")";
    ASSERT_EQ(SQLExecDirect(killerStatement, reinterpret_cast<SQLCHAR*>(terminate.data()), SQL_NTS), SQL_SUCCESS);

    SQLCHAR probe[] = "SELECT 1";
    EXPECT_EQ(SQLExecDirect(victimStatement, probe, SQL_NTS), SQL_ERROR);
    EXPECT_EQ(ReadError(environment, victim, victimStatement).state, "57P01");
    SQLFreeStmt(victimStatement, SQL_CLOSE);
    EXPECT_EQ(SQLExecDirect(victimStatement, probe, SQL_NTS), SQL_ERROR);
    EXPECT_EQ(ReadError(environment, victim, victimStatement).state, "08S01");

    for (SQLHDBC connection : {victim, killer}) {
        SQLDisconnect(connection);
        SQLFreeConnect(connection);
    }
    EXPECT_EQ(SQLFreeEnv(environment), SQL_SUCCESS);
}

}  // namespace
}  // namespace VxlTest

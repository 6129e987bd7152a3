// One test body over each real driver (SQLite3 ODBC, psqlODBC), both through the
// in-process back end ("64") and through the i386 ODBC server of the bridge ("32").
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "CommonNonMfcLib/WideString.h"
#include "OdbcClientLib/OdbcClient.h"
#include "OdbcDriverManager/OdbcText.h"
#include "RealDriversFixture.h"
#include "TestDatabases.h"

namespace VxlTest {
namespace {

using ::testing::HasSubstr;

// Runs ODBC calls against live databases and checks return codes, buffers, indicators and
// diagnostics exactly. The RealDriversTest bodies share the fixture's environment, connection and
// statement, and those that need a table create vxl_odbc_test themselves, so it must not exist
// when a body starts. Bindings and diagnostics live on those shared handles, so the order of bind,
// execute, fetch and error reading is part of what is tested. Two smaller fixtures allocate their
// own handles instead, for what the driver manager answers and for a session that the server ends.
TEST_P(RealDriversTest, GetInfoTextsNameTheDatabaseInBothWidths) {
    const std::string dbmsName = IsPostgreSql() ? "PostgreSQL" : "SQLite";
    EXPECT_EQ(InfoText(SQL_DBMS_NAME), dbmsName);
    EXPECT_FALSE(InfoText(SQL_DBMS_VER).empty());
    EXPECT_THAT(InfoText(SQL_DRIVER_NAME), HasSubstr(IsPostgreSql() ? "psqlodbc" : "sqlite3odbc"));

    std::array<SQLWCHAR, 64> wide{};
    SQLSMALLINT bytes = 0;
    // SQLGetInfoW takes its buffer size in bytes, hence sizeof and not the element count.
    ASSERT_EQ(SQLGetInfoW(connection_, SQL_DBMS_NAME, wide.data(), sizeof wide, &bytes), SQL_SUCCESS);
    EXPECT_EQ(Orlevant::Utf16ToUtf8(Orlevant::FromSqlWString(wide.data())), dbmsName);
    // The length comes back in bytes without the terminator: "SQLite" gives 6 * 2 = 12,
    // "PostgreSQL" gives 10 * 2 = 20.
    EXPECT_EQ(bytes, static_cast<SQLSMALLINT>(dbmsName.size() * sizeof(SQLWCHAR)));
}

TEST_P(RealDriversTest, ExecutesBindsFetchesAndCountsRows) {
    ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (id INTEGER, name VARCHAR(20))"));
    // No row count is ever -9, so a call that reports success without writing the count is caught.
    SQLLEN rows = -9;
    for (const char* insert :
         {"INSERT INTO vxl_odbc_test VALUES (1, 'one')", "INSERT INTO vxl_odbc_test VALUES (2, NULL)",
          "INSERT INTO vxl_odbc_test VALUES (3, 'three')"}) {
        ASSERT_TRUE(Succeeds(insert));
        ASSERT_EQ(SQLRowCount(statement_, &rows), SQL_SUCCESS);
        EXPECT_EQ(rows, 1);
    }
    // Ids 2 and 3 match, so two rows count as changed, and the NULL of row 2 is overwritten as
    // well. Row 3 turns from "three" into "many", which the fetch below relies on.
    ASSERT_TRUE(Succeeds("UPDATE vxl_odbc_test SET name = 'many' WHERE id >= 2"));
    ASSERT_EQ(SQLRowCount(statement_, &rows), SQL_SUCCESS);
    EXPECT_EQ(rows, 2);

    ASSERT_TRUE(Succeeds("SELECT id, name FROM vxl_odbc_test WHERE id <> 2 ORDER BY id"));
    SQLSMALLINT columns = 0;
    ASSERT_EQ(SQLNumResultCols(statement_, &columns), SQL_SUCCESS);
    EXPECT_EQ(columns, 2);
    SQLINTEGER id = 0;
    // Room for seven characters and the terminator. "one" and "many" fit, so no fetch here should
    // give SQL_SUCCESS_WITH_INFO.
    std::array<SQLCHAR, 8> name{};
    SQLLEN idIndicator = 0;
    SQLLEN nameIndicator = 0;
    ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_SLONG, &id, 0, &idIndicator), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(statement_, 2, SQL_C_CHAR, name.data(), name.size(), &nameIndicator), SQL_SUCCESS);
    std::vector<std::string> fetched;
    SQLRETURN result = SQL_SUCCESS;
    // The bound variables are overwritten by each fetch, so every row is copied out before the
    // next one. Any result other than SQL_SUCCESS ends the loop, and the check after it tells a
    // normal end from an error or a warning.
    while ((result = SQLFetch(statement_)) == SQL_SUCCESS) {
        fetched.push_back(std::to_string(id) + ":" + reinterpret_cast<const char*>(name.data()));
    }
    EXPECT_EQ(result, SQL_NO_DATA);
    EXPECT_THAT(fetched, ::testing::ElementsAre("1:one", "3:many"));
    EXPECT_EQ(SQLMoreResults(statement_), SQL_NO_DATA);
    // Bindings outlive the result set they were made for. Without this, column 2 would stay bound
    // while the next query has only one column.
    EXPECT_EQ(SQLFreeStmt(statement_, SQL_UNBIND), SQL_SUCCESS);

    ASSERT_TRUE(Succeeds("SELECT name FROM vxl_odbc_test WHERE id = 1"));
    // Bound once, before the UPDATE and the second SELECT: the binding has to survive both
    // executions, since nothing binds the column again before the fetch.
    ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_CHAR, name.data(), name.size(), &nameIndicator), SQL_SUCCESS);
    ASSERT_TRUE(Succeeds("UPDATE vxl_odbc_test SET name = NULL WHERE id = 1"));
    ASSERT_TRUE(Succeeds("SELECT name FROM vxl_odbc_test WHERE id = 1"));
    ASSERT_EQ(SQLFetch(statement_), SQL_SUCCESS);
    // The indicator last held the length of a fetched name, so SQL_NULL_DATA can only have been
    // written by this fetch.
    EXPECT_EQ(nameIndicator, SQL_NULL_DATA);
}

// Text that is not ASCII passes through the narrow functions as UTF-8 and through the
// wide ones as UTF-16, and both twins agree.
TEST_P(RealDriversTest, NarrowAndWideTwinsAgree) {
    ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (stadt VARCHAR(20))"));
    // The umlaut takes two bytes in UTF-8 and the euro sign three, while each is a single UTF-16
    // unit. The eight characters are thus 8 units wide and 11 bytes narrow, and a mix-up of the
    // two lengths would show.
    const Orlevant::SqlWString insert =
        Orlevant::ToSqlWString(L"INSERT INTO vxl_odbc_test VALUES ('Z\u00fcrich \u20ac')");
    // The wide functions are called directly here, so any cursor on the shared statement is closed
    // by hand first. Executing while a cursor is open is an error in ODBC; closing when none is
    // open does nothing.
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
    // The name buffer's size is given in characters here, unlike SQLGetInfoW and SQLBindCol, which
    // take bytes. Passing sizeof would claim twice the room there is.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLDescribeColW(statement_, 1, wideName.data(), wideName.size(), &nameLength, &sqlType,
                                              &size, nullptr, nullptr)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLDescribeCol(statement_, 1, narrowName.data(), narrowName.size(), &nameLength, &sqlType,
                                             &size, nullptr, nullptr)));
    EXPECT_EQ(Orlevant::FromSqlWString(wideName.data()), L"stadt");
    EXPECT_STREQ(reinterpret_cast<const char*>(narrowName.data()), "stadt");
    // A numeric attribute comes back through the last argument, so the text buffer can be null.
    // The expected 20 is the declared width of the column, not the length of the stored value.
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
    // Binding a column again replaces its earlier binding, so the same column now arrives as
    // narrow text instead of in the wide buffer.
    ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_CHAR, narrow.data(), narrow.size(), &indicator), SQL_SUCCESS);
    // The streamed message is evaluated only when the assertion fails, so a passing run does not
    // consume diagnostics here.
    ASSERT_EQ(SQLFetch(statement_), SQL_SUCCESS) << ReadError(environment_, connection_, statement_).message;
    // A hex escape runs on as long as hex digits follow. It ends before "rich" only because r is
    // not one; a word going on with a to f would need the literal split.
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
        // Must occur in the message of either driver, whatever wording surrounds it.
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
        // The second reading shows that SQLGetDiagRec leaves the record in place, so it is still
        // there for ReadError below.
        for (int reading = 0; reading < 2; ++reading) {
            ASSERT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, statement_, 1, state.data(), &nativeError, message.data(),
                                    message.size(), nullptr),
                      SQL_SUCCESS);
            EXPECT_STREQ(reinterpret_cast<const char*>(state.data()), IsPostgreSql() ? c.postgresState : c.sqliteState);
        }
        const OdbcDiagnostic diagnostic = ReadError(environment_, connection_, statement_);
        EXPECT_EQ(diagnostic.state, IsPostgreSql() ? c.postgresState : c.sqliteState);
        EXPECT_THAT(diagnostic.message, HasSubstr(c.messagePart));
        // The first ReadError took the record away, so finding none now also shows that the
        // failure left exactly one.
        EXPECT_EQ(ReadError(environment_, connection_, statement_).result, SQL_NO_DATA);
        // With the records used up, a negative record number is expected to find no data too.
        EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, statement_, -1, state.data(), &nativeError, message.data(),
                                message.size(), nullptr),
                  SQL_NO_DATA);
    }
}

TEST_P(RealDriversTest, TransactionsEndThroughSQLEndTran) {
    ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (id INTEGER)"));
    // The value itself travels in the pointer argument, not the address of a variable. The table
    // was created before this, still in autocommit mode, so the rollback below cannot take it
    // away.
    ASSERT_EQ(SQLSetConnectAttrW(connection_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_SUCCESS);
    ASSERT_TRUE(Succeeds("INSERT INTO vxl_odbc_test VALUES (1)"));
    ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK), SQL_SUCCESS);
    ASSERT_TRUE(Succeeds("INSERT INTO vxl_odbc_test VALUES (2)"));
    ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT), SQL_SUCCESS);
    // Starts at the opposite of the expected value, so a read that writes nothing fails the check.
    SQLUINTEGER autocommit = SQL_AUTOCOMMIT_ON;
    ASSERT_EQ(SQLGetConnectAttrW(connection_, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(autocommit, SQL_AUTOCOMMIT_OFF);
    ASSERT_TRUE(Succeeds("SELECT SUM(id) FROM vxl_odbc_test"));
    SQLINTEGER sum = 0;
    SQLBindCol(statement_, 1, SQL_C_SLONG, &sum, 0, nullptr);
    ASSERT_EQ(SQLFetch(statement_), SQL_SUCCESS);
    // The sum tells which row survived: 2 means only the committed one, 1 only the rolled back
    // one, and 3 both.
    EXPECT_EQ(sum, 2);
    // In manual-commit mode the SELECT belongs to a transaction too. It is ended before autocommit
    // is turned back on, so that the switch has nothing left to commit.
    ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT), SQL_SUCCESS);
    ASSERT_EQ(SQLSetConnectAttrW(connection_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
              SQL_SUCCESS);
}

// Truncated values come with SQL_SUCCESS_WITH_INFO and "01004", which must still be the
// statement's diagnostic when it is asked right after that row (the bridge fetches ahead).
TEST_P(RealDriversTest, ManyRowsAndTruncatedOnesFetchWithTheirDiagnostics) {
    ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (id INTEGER, name VARCHAR(20))"));
    ASSERT_TRUE(Succeeds("INSERT INTO vxl_odbc_test VALUES (0, 'a'), (1, 'b'), (2, 'c'), (3, 'd'), (4, 'e'), "
                         "(5, 'f'), (6, 'g'), (7, 'h'), (8, 'i'), (9, 'j')"));
    // Three copies of the ten rows make 1000 combinations, and the digits a, b and c number them 0
    // to 999. Adding 10 gives the ids 10 to 1009, each once and clear of the first ten.
    ASSERT_TRUE(Succeeds("INSERT INTO vxl_odbc_test SELECT 10 + a.id * 100 + b.id * 10 + c.id, 'x' "
                         "FROM vxl_odbc_test a, vxl_odbc_test b, vxl_odbc_test c"));
    // Both ids exist: 500 is 10 + 4 * 100 + 9 * 10 + 0, and 777 is 10 + 7 * 100 + 6 * 10 + 7. They
    // are the only names longer than one letter.
    ASSERT_TRUE(Succeeds("UPDATE vxl_odbc_test SET name = 'truncated' WHERE id IN (500, 777)"));
    ASSERT_TRUE(Succeeds("SELECT id, name FROM vxl_odbc_test ORDER BY id"));
    SQLINTEGER id = 0;
    // Three characters and the terminator: one-letter names fit, and "truncated" arrives as "tru".
    std::array<SQLCHAR, 4> name{};
    SQLLEN nameIndicator = 0;
    ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_SLONG, &id, 0, nullptr), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(statement_, 2, SQL_C_CHAR, name.data(), name.size(), &nameIndicator), SQL_SUCCESS);
    long long sum = 0;
    int rows = 0;
    std::vector<SQLINTEGER> truncated;
    SQLRETURN result = SQL_SUCCESS;
    // A truncated row is still a fetched row, so SQL_SUCCESS_WITH_INFO has to keep the loop going.
    while ((result = SQLFetch(statement_)) == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO) {
        ++rows;
        sum += id;
        if (result == SQL_SUCCESS_WITH_INFO) {
            truncated.push_back(id);
            // Read before the next fetch, which would replace the statement's diagnostics.
            EXPECT_EQ(ReadError(environment_, connection_, statement_).state, "01004");
            EXPECT_STREQ(reinterpret_cast<const char*>(name.data()), "tru");
            // On truncation the indicator holds the full length of the value, 9 for "truncated",
            // not the 3 characters delivered.
            EXPECT_EQ(nameIndicator, 9);
        }
    }
    EXPECT_EQ(result, SQL_NO_DATA);
    EXPECT_EQ(rows, 1010);
    // The ids 0 to 9 add up to 45. The others are 1000 times 10 plus the sum of 0 to 999, which is
    // 499500, so the total is 509545. A row lost and another doubled would keep the count right
    // but not this sum.
    EXPECT_EQ(sum, 45 + 1000 * 10 + 499500);
    EXPECT_THAT(truncated, ::testing::ElementsAre(500, 777));
}

// The parameters are bound once, by address, and their values are read at each execute. Changing
// the variables between executions is therefore enough to insert different rows, and the variables
// must live until the parameters are reset.
TEST_P(RealDriversTest, InputParametersTravelAtExecute) {
    ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (id INTEGER, name VARCHAR(20))"));
    SQLINTEGER id = 0;
    // The 20 characters of the column and the terminator.
    SQLCHAR name[21] = {};
    SQLLEN idIndicator = 0;
    SQLLEN nameIndicator = SQL_NTS;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(statement_, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0,
                                               &idIndicator)));
    // The input's length comes from the indicator, so the buffer length can be 0; 20 is the size
    // of the column.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(statement_, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, name, 0,
                                               &nameIndicator)));
    const struct {
        SQLINTEGER id;
        const char* name;
    } rows[] = {{1, "one"}, {2, nullptr}, {3, "a longer name"}};
    for (const auto& row : rows) {
        id = row.id;
        // The indicator alone makes the value NULL. For row 2 the buffer holds an empty string,
        // which would be inserted as such if the indicator stayed at SQL_NTS.
        nameIndicator = row.name != nullptr ? SQL_NTS : SQL_NULL_DATA;
        // A null pointer must not reach "%s", hence the empty string in its place.
        std::snprintf(reinterpret_cast<char*>(name), sizeof name, "%s", row.name != nullptr ? row.name : "");
        ASSERT_TRUE(Succeeds("INSERT INTO vxl_odbc_test VALUES (?, ?)"));
    }
    // The same variables serve as output buffers from here on, so they are released as parameters
    // first.
    ASSERT_EQ(SQLFreeStmt(statement_, SQL_RESET_PARAMS), SQL_SUCCESS);
    ASSERT_TRUE(Succeeds("SELECT id, name FROM vxl_odbc_test ORDER BY id"));
    SQLBindCol(statement_, 1, SQL_C_SLONG, &id, 0, nullptr);
    SQLBindCol(statement_, 2, SQL_C_CHAR, name, sizeof name, &nameIndicator);
    std::vector<std::string> fetched;
    while (SQLFetch(statement_) == SQL_SUCCESS) {
        // The indicator is asked first because a NULL leaves nothing defined in the buffer, which
        // may still hold the name of the row before.
        fetched.push_back(std::to_string(id) + ":" +
                          (nameIndicator == SQL_NULL_DATA ? "NULL" : reinterpret_cast<const char*>(name)));
    }
    EXPECT_THAT(fetched, ::testing::ElementsAre("1:one", "2:NULL", "3:a longer name"));
}

TEST_P(RealDriversTest, CredentialsAreJudgedByTheDriver) {
    // The fixture's connection is already open, so the wrong password is tried on a handle of its
    // own.
    SQLHDBC other = SQL_NULL_HDBC;
    ASSERT_EQ(SQLAllocConnect(environment_, &other), SQL_SUCCESS);
    const TestDataSource& source = Source();
    const SQLRETURN result =
        Orlevant::OdbcClient::Connect(other, source.dsn.c_str(), source.user.c_str(), L"wrong password", Architecture(),
                                      Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30)));
    if (IsPostgreSql()) {
        EXPECT_EQ(result, SQL_ERROR);
        // Without a statement, the error is read from the connection handle.
        const OdbcDiagnostic diagnostic = ReadError(environment_, other, SQL_NULL_HSTMT);
        EXPECT_EQ(diagnostic.state, "08001");
        EXPECT_THAT(diagnostic.message, HasSubstr("password authentication failed"));
    } else {
        // SQLite3 ODBC 0.9998 ignores user and password.
        EXPECT_EQ(result, SQL_SUCCESS);
    }
    // The result is ignored because with PostgreSQL there is no connection to end. Where the
    // connect succeeded this step is needed, since a connected handle cannot be freed.
    SQLDisconnect(other);
    SQLFreeConnect(other);
}

// A connection that is no longer open refuses an attribute read with "08003", as a
// driver manager does, and the next call on it starts afresh: whatever it is, its
// diagnostics hold nothing of the refused read.
TEST_P(RealDriversTest, TheNotOpenRecordIsGoneAtTheNextCallOnTheConnection) {
    const TestDataSource& source = Source();
    const OdbcArchitecture architecture = Architecture();
    struct Case {
        const char* name;
        // The call made right after the refused read; it gets a connection that is allocated but
        // not open.
        std::function<SQLRETURN(SQLHDBC)> call;
        SQLRETURN result;
        const char* state;  // of the record the call leaves, empty for none
    } const cases[] = {
        {"a second disconnect", [](SQLHDBC connection) { return SQLDisconnect(connection); }, SQL_SUCCESS, ""},
        {"a login time-out kept for the next connect",
         [](SQLHDBC connection) { return SQLSetConnectOption(connection, SQL_LOGIN_TIMEOUT, 5); }, SQL_SUCCESS, ""},
        {"a connect that fails",
         [architecture](SQLHDBC connection) {
             return Orlevant::OdbcClient::Connect(connection, L"VxlNoSuchDsn", L"", L"", architecture,
                                                  Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30)));
         },
         SQL_ERROR, "IM002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh handle, so no record of one case can reach the next.
        SQLHDBC connection = SQL_NULL_HDBC;
        ASSERT_EQ(SQLAllocConnect(environment_, &connection), SQL_SUCCESS);
        ASSERT_EQ(
            Orlevant::OdbcClient::Connect(connection, source.dsn.c_str(), source.user.c_str(), source.password.c_str(),
                                          architecture, Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30))),
            SQL_SUCCESS);
        ASSERT_EQ(SQLDisconnect(connection), SQL_SUCCESS);
        SQLINTEGER dead = -1;
        ASSERT_EQ(SQLGetConnectAttrW(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr), SQL_ERROR);
        std::array<SQLCHAR, 6> state{};
        // SQLGetDiagRec is used because it does not remove the record. "08003" is therefore still
        // posted when the case's call runs; ReadError would have taken it away, and the checks
        // below would prove nothing.
        ASSERT_EQ(SQLGetDiagRec(SQL_HANDLE_DBC, connection, 1, state.data(), nullptr, nullptr, 0, nullptr),
                  SQL_SUCCESS);
        ASSERT_STREQ(reinterpret_cast<const char*>(state.data()), "08003");

        EXPECT_EQ(c.call(connection), c.result);
        // Cleared so that "08003" cannot linger in the buffer. When no record is found, it stays
        // empty and matches the empty state of the case.
        state.fill(0);
        SQLINTEGER count = -1;
        // Record number 0 addresses the header, which holds the number of records.
        EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_DBC, connection, 0, SQL_DIAG_NUMBER, &count, 0, nullptr), SQL_SUCCESS);
        const SQLRETURN read =
            SQLGetDiagRec(SQL_HANDLE_DBC, connection, 1, state.data(), nullptr, nullptr, 0, nullptr);
        EXPECT_STREQ(reinterpret_cast<const char*>(state.data()), c.state);
        if (*c.state == '\0') {
            EXPECT_EQ(read, SQL_NO_DATA);
            EXPECT_EQ(count, 0);
        }
        // The records must look the same through ReadError, which comes last because it removes
        // what it reads.
        EXPECT_EQ(ReadError(environment_, connection, SQL_NULL_HSTMT).state, c.state);
        SQLDisconnect(connection);
        EXPECT_EQ(SQLFreeConnect(connection), SQL_SUCCESS);
    }
}

// Every data source is combined with every architecture, so a new entry in either list runs all
// the tests above without further changes.
INSTANTIATE_TEST_SUITE_P(Drivers, RealDriversTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()), BothArchitectures),
                         DriverAndArchitectureName);

class DriverManagerTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, because the data sources must be in use
    // before anything is listed or connected.
    static void SetUpTestSuite() { UseTestDataSources(); }
};

// Kept apart from DriverManagerTest because its tests take the architecture as a parameter, which
// a plain TEST_F fixture does not supply.
class EitherDriverManagerTest : public ::testing::TestWithParam<OdbcArchitecture> {
protected:
    static void SetUpTestSuite() { UseTestDataSources(); }
};

TEST_P(EitherDriverManagerTest, AnUnknownDataSourceIsReportedByTheDriverManager) {
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    ASSERT_EQ(SQLAllocEnv(&environment), SQL_SUCCESS);
    ASSERT_EQ(SQLAllocConnect(environment, &connection), SQL_SUCCESS);
    EXPECT_EQ(Orlevant::OdbcClient::Connect(connection, L"VxlNoSuchDsn", L"", L"", GetParam(), Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30))), SQL_ERROR);
    const OdbcDiagnostic diagnostic = ReadError(environment, connection, SQL_NULL_HSTMT);
    // The state belongs to the driver manager: with no such data source, there is no driver to
    // load that could answer.
    EXPECT_EQ(diagnostic.state, "IM002");
    EXPECT_THAT(diagnostic.message, HasSubstr("Data source name not found"));
    // The connect failed, so the handle can be freed without a disconnect, but it has to go before
    // its environment.
    EXPECT_EQ(SQLFreeConnect(connection), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeEnv(environment), SQL_SUCCESS);
}

TEST_P(EitherDriverManagerTest, ListsTheTestDataSources) {
    // Only a superset is asked for, so other data sources on the machine do no harm. Each pair
    // holds the data source's name and its driver's.
    EXPECT_THAT(Orlevant::OdbcClient::ListDataSources(GetParam()),
                ::testing::IsSupersetOf(
                    {std::pair<std::wstring, std::wstring>(L"VxlTestSqlite", L"VxlTest SQLite3"),
                     std::pair<std::wstring, std::wstring>(L"VxlTestPostgres", L"VxlTest PostgreSQL Unicode")}));
}

INSTANTIATE_TEST_SUITE_P(Architectures, EitherDriverManagerTest, BothArchitectures,
                         [](const ::testing::TestParamInfo<OdbcArchitecture>& parameter) {
                             // The text becomes part of the test's name, so it must be unique and
                             // may hold only letters, digits and underscores.
                             return parameter.param == OdbcArchitecture::Bits64 ? "64" : "32";
                         });

TEST_F(DriverManagerTest, ListsNameTheTestDataSourcesAndDrivers) {
    const auto dataSources = Orlevant::OdbcClient::ListDataSources(OdbcArchitecture::Bits64);
    EXPECT_THAT(dataSources,
                ::testing::IsSupersetOf(
                    {std::pair<std::wstring, std::wstring>(L"VxlTestSqlite", L"VxlTest SQLite3"),
                     std::pair<std::wstring, std::wstring>(L"VxlTestPostgres", L"VxlTest PostgreSQL Unicode")}));
    const auto drivers = Orlevant::OdbcClient::ListDrivers(OdbcArchitecture::Bits64);
    // Here the second half of the pair is the driver's attribute text, of which only the beginning
    // is checked.
    EXPECT_THAT(drivers,
                ::testing::Contains(::testing::Pair(L"VxlTest SQLite3", ::testing::StartsWith(L"Description="))));
}

// psqlODBC 13.02 reports the first call after the server ended the session with the
// server's "57P01" and only the calls after it with "08S01" (communication link
// failure), which is the state the target code watches for.
TEST_F(DriverManagerTest, ALostPostgreSqlConnectionReports08S01) {
    // Relies on the PostgreSQL source being the second in the list, since the statements below use
    // PostgreSQL functions.
    const TestDataSource& source = TestDataSources()[1];
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC victim = SQL_NULL_HDBC;
    SQLHDBC killer = SQL_NULL_HDBC;
    SQLHSTMT victimStatement = SQL_NULL_HSTMT;
    SQLHSTMT killerStatement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQLAllocEnv(&environment), SQL_SUCCESS);
    // Iterates over the addresses, so that the allocated handles end up in the two variables.
    for (SQLHDBC* connection : {&victim, &killer}) {
        ASSERT_EQ(SQLAllocConnect(environment, connection), SQL_SUCCESS);
        ASSERT_EQ(Orlevant::OdbcClient::Connect(*connection, source.dsn.c_str(), source.user.c_str(),
                                                source.password.c_str(), OdbcArchitecture::Bits64,
                                                Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30))),
                  SQL_SUCCESS);
    }
    ASSERT_EQ(SQLAllocStmt(victim, &victimStatement), SQL_SUCCESS);
    ASSERT_EQ(SQLAllocStmt(killer, &killerStatement), SQL_SUCCESS);
    // An array and not a literal pointer, because SQLExecDirect takes its text as non-const.
    SQLCHAR whoAmI[] = "SELECT pg_backend_pid()";
    ASSERT_EQ(SQLExecDirect(victimStatement, whoAmI, SQL_NTS), SQL_SUCCESS);
    SQLINTEGER pid = 0;
    SQLBindCol(victimStatement, 1, SQL_C_SLONG, &pid, 0, nullptr);
    ASSERT_EQ(SQLFetch(victimStatement), SQL_SUCCESS);
    // The cursor is closed and the column unbound so that the probes below start on a clean
    // statement and no longer write to pid.
    SQLFreeStmt(victimStatement, SQL_CLOSE);
    SQLFreeStmt(victimStatement, SQL_UNBIND);
    // For a pid of 4711 this gives "SELECT pg_terminate_backend(4711)". It runs on the second
    // connection, so that the session giving the order outlives it.
    std::string terminate = "SELECT pg_terminate_backend(" + std::to_string(pid) + ")";
    ASSERT_EQ(SQLExecDirect(killerStatement, reinterpret_cast<SQLCHAR*>(terminate.data()), SQL_NTS), SQL_SUCCESS);

    SQLCHAR probe[] = "SELECT 1";
    EXPECT_EQ(SQLExecDirect(victimStatement, probe, SQL_NTS), SQL_ERROR);
    EXPECT_EQ(ReadError(environment, victim, victimStatement).state, "57P01");
    // Readies the statement for the second probe. The first one used up the server's own state,
    // and only the next call reports the broken link.
    SQLFreeStmt(victimStatement, SQL_CLOSE);
    EXPECT_EQ(SQLExecDirect(victimStatement, probe, SQL_NTS), SQL_ERROR);
    EXPECT_EQ(ReadError(environment, victim, victimStatement).state, "08S01");

    // Disconnecting also frees the statements allocated on the connection, so they need no call of
    // their own. The results go unchecked because the victim's session is already gone.
    for (SQLHDBC connection : {victim, killer}) {
        SQLDisconnect(connection);
        SQLFreeConnect(connection);
    }
    // An environment that still has connections cannot be freed, so success here shows that both
    // were released.
    EXPECT_EQ(SQLFreeEnv(environment), SQL_SUCCESS);
}

}  // namespace
}  // namespace VxlTest

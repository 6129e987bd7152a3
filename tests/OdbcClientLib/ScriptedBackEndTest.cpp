// The scripted back end answers the ODBC functions from its script and records SQL.
#include "ScriptedBackEnd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "OdbcClientLib/OdbcClient.h"
#include "OdbcDriverManager/OdbcText.h"
#include "OdbcDriverManager/VxOdbcDirectBackEnd.h"
#include "ScopedDispatcher.h"
#include "TestDatabases.h"

namespace VxlTest {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Each test gets its own pair of back ends, environment and connection. A test first gives script_
// its answers, then connects and calls ODBC functions as a client would, and last compares the
// results and what script_ recorded.
class ScriptedBackEndTest : public ::testing::Test {
protected:
    // scope_ is built first, from the list that also sets script_, so both exist before the body
    // allocates the first ODBC handle.
    ScriptedBackEndTest() : scope_(MakeBackEnds()) {
        SQLAllocEnv(&environment_);
        SQLAllocConnect(environment_, &connection_);
    }
    // The body runs before the members are destroyed, so the handles are released while scope_
    // still exists. ODBC wants this order: a connection must be disconnected before it is freed,
    // and freed before its environment. Statements are not freed one by one, because disconnecting
    // drops them.
    ~ScriptedBackEndTest() override {
        SQLDisconnect(connection_);
        SQLFreeConnect(connection_);
        SQLFreeEnv(environment_);
    }

    // The scripted back end stands before the in-process one, so it takes every
    // connect of architecture "64".
    std::vector<std::unique_ptr<Orlevant::IVxOdbcBackEnd>> MakeBackEnds() {
        auto scripted = std::make_unique<ScriptedBackEnd>();
        // The address is taken before the move, which leaves the unique_ptr empty. script_ doesn't
        // own the back end.
        script_ = scripted.get();
        return BackEndList(std::move(scripted), std::make_unique<Orlevant::VxOdbcDirectBackEnd>());
    }

    // Uses EXPECT because ASSERT works only in functions returning void; after a failed connect
    // the test goes on with whatever handle it gets.
    SQLHSTMT ConnectAndAllocate() {
        EXPECT_EQ(Orlevant::OdbcClient::Connect(connection_, L"OracleDw", L"scott", L"tiger",
                                                Orlevant::OdbcArchitecture::Bits64,
                                                Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30))),
                  SQL_SUCCESS);
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQLAllocStmt(connection_, &statement), SQL_SUCCESS);
        return statement;
    }

    // Must stay declared before scope_: members are initialised in this order, so a later nullptr
    // initialiser would wipe the pointer that MakeBackEnds stored.
    ScriptedBackEnd* script_ = nullptr;
    ScopedDispatcher scope_;
    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
};

TEST_F(ScriptedBackEndTest, AnswersQueriesFromTheScriptAndRecordsEverySqlText) {
    // Column names come first, then the rows as text; std::nullopt stands for a NULL value.
    script_->AnswerSqlContaining(
        "FROM vx_obj_object", {.resultSets = {{{"oo_obj_key", "oo_name"}, {{"7", "stage_x"}, {"8", std::nullopt}}}}});
    script_->AnswerSqlContaining("UPDATE", {.rowCount = 3});
    script_->SetInfoText(SQL_DBMS_NAME, "Oracle");
    SQLHSTMT statement = ConnectAndAllocate();
    // The names were passed as wide text and are recorded as narrow text.
    EXPECT_THAT(script_->RecordedConnects(), ElementsAre(ElementsAre("OracleDw", "scott", "tiger")));

    SQLCHAR query[] = "SELECT oo_obj_key, oo_name FROM vx_obj_object";
    ASSERT_EQ(SQLExecDirect(statement, query, SQL_NTS), SQL_SUCCESS);
    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQLNumResultCols(statement, &columns), SQL_SUCCESS);
    EXPECT_EQ(columns, 2);
    SQLINTEGER key = 0;
    std::array<SQLCHAR, 16> name{};
    SQLLEN keyIndicator = 0;
    SQLLEN nameIndicator = 0;
    // Bound once for both fetches. The scripted text "7" arrives as the integer 7, since the
    // column is bound as SQL_C_SLONG.
    SQLBindCol(statement, 1, SQL_C_SLONG, &key, 0, &keyIndicator);
    SQLBindCol(statement, 2, SQL_C_CHAR, name.data(), name.size(), &nameIndicator);
    ASSERT_EQ(SQLFetch(statement), SQL_SUCCESS);
    EXPECT_EQ(key, 7);
    EXPECT_STREQ(reinterpret_cast<const char*>(name.data()), "stage_x");
    ASSERT_EQ(SQLFetch(statement), SQL_SUCCESS);
    EXPECT_EQ(key, 8);
    // A NULL shows only in the indicator, so the name buffer is not compared for this row.
    EXPECT_EQ(nameIndicator, SQL_NULL_DATA);
    EXPECT_EQ(SQLFetch(statement), SQL_NO_DATA);
    EXPECT_EQ(SQLMoreResults(statement), SQL_NO_DATA);

    // The character U+00E9 goes in as wide text and is expected in the record as its two UTF-8
    // bytes, C3 A9.
    const Orlevant::SqlWString update = Orlevant::ToSqlWString(L"UPDATE t SET c = '\u00e9'");
    ASSERT_EQ(SQLExecDirectW(statement, const_cast<SQLWCHAR*>(update.c_str()), SQL_NTS), SQL_SUCCESS);
    SQLLEN rows = 0;
    EXPECT_EQ(SQLRowCount(statement, &rows), SQL_SUCCESS);
    EXPECT_EQ(rows, 3);

    std::array<SQLCHAR, 32> dbms{};
    EXPECT_EQ(SQLGetInfo(connection_, SQL_DBMS_NAME, dbms.data(), dbms.size(), nullptr), SQL_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<const char*>(dbms.data()), "Oracle");
    // ElementsAre fixes number and order, so connecting and SQLGetInfo must add no entry.
    EXPECT_THAT(script_->RecordedSql(),
                ElementsAre("SELECT oo_obj_key, oo_name FROM vx_obj_object", "UPDATE t SET c = '\xC3\xA9'"));
}

TEST_F(ScriptedBackEndTest, ScriptedFailuresArriveThroughSQLError) {
    script_->AnswerSqlContaining("DROP TABLE", {.result = SQL_ERROR,
                                                .sqlState = "S0002",
                                                .nativeError = 942,
                                                .message = "ORA-00942: table or view does not exist"});
    SQLHSTMT statement = ConnectAndAllocate();
    SQLCHAR drop[] = "DROP TABLE dw.missing";
    ASSERT_EQ(SQLExecDirect(statement, drop, SQL_NTS), SQL_ERROR);
    const OdbcDiagnostic diagnostic = ReadError(environment_, connection_, statement);
    EXPECT_EQ(diagnostic.result, SQL_SUCCESS);
    EXPECT_EQ(diagnostic.state, "S0002");
    EXPECT_EQ(diagnostic.nativeError, 942);
    EXPECT_EQ(diagnostic.message, "ORA-00942: table or view does not exist");
    // Reading a diagnostic consumes it, so the second read finds none.
    EXPECT_EQ(ReadError(environment_, connection_, statement).result, SQL_NO_DATA);
}

TEST_F(ScriptedBackEndTest, ConnectFailuresAndOptionsAreScripted) {
    script_->FailConnect("28000", 1017, "ORA-01017: invalid username/password");
    EXPECT_EQ(
        Orlevant::OdbcClient::Connect(connection_, L"OracleDw", L"scott", L"wrong", Orlevant::OdbcArchitecture::Bits64,
                                      Orlevant::OdbcClient::LoginBound(std::chrono::milliseconds(14001))),
        SQL_ERROR);
    // The login timeout is in whole seconds, so 14001 ms is rounded up to 15; 14 would end before
    // the requested bound.
    EXPECT_THAT(script_->RecordedConnectOptions(), ElementsAre(Pair(SQL_LOGIN_TIMEOUT, 15u)));
    // No statement exists after a failed connect, so the error is read with a null statement
    // handle.
    EXPECT_EQ(ReadError(environment_, connection_, SQL_NULL_HSTMT).state, "28000");
}

}  // namespace
}  // namespace VxlTest

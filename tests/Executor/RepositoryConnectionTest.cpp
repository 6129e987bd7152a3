// The executor's repository connection: type detection, the DB2 server step and the lookups on it.
#include <gtest/gtest.h>

#include <sqlext.h>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "Executor/ExecutorRunState.h"
#include "Executor/ProcedureLookup.h"
#include "Executor/RepositoryConnection.h"
#include "ScopedDispatcher.h"
#include "ScriptedBackEnd.h"
#include "TestDatabases.h"
#include "_COMMON/MetaGlobals.h"

namespace {

using VxlTest::RowsAnswer;
using VxlTest::ScriptedAnswer;
using VxlTest::ScriptedResultSet;

// RunState is global and carries over from one test to the next, so each connect starts from this
// known state. Emptying both messages and the log here means that text found in them later comes
// from the current run. The meta and targetOperations objects and the object key fields are not
// touched: the callers release or set those themselves.
void ResetRunState(const char* schema) {
    RunState.dataSourceName = "Repository";
    RunState.user = "repo";
    RunState.password = "pw";
    RunState.schema = schema;
    RunState.architecture = 1;
    RunState.eventLevel = 9;
    RunState.resultCode = ResultSuccess;
    RunState.resultMessage.Empty();
    RunState.lastMessage.Empty();
    RunState.detailLog.Empty();
}

// What one connect left behind, copied out while the back end still exists. The -1 stands until a
// connect has written the repository's type over it.
struct Detected {
    bool connected = false;
    int databaseType = -1;
    std::vector<std::string> sql;
};

// A repository back end that describes itself so to the executor.
std::unique_ptr<VxlTest::ScriptedBackEnd> RepositoryBackEnd(const std::string& databaseName,
                                                            const std::string& dbmsName,
                                                            const std::string& driverName) {
    auto backEnd = std::make_unique<VxlTest::ScriptedBackEnd>();
    backEnd->SetInfoText(SQL_DATABASE_NAME, databaseName);
    backEnd->SetInfoText(SQL_DBMS_NAME, dbmsName);
    backEnd->SetInfoText(SQL_DBMS_VER, "01.00");
    backEnd->SetInfoText(SQL_DRIVER_NAME, driverName);
    backEnd->SetInfoText(SQL_DRIVER_VER, "1.0");
    return backEnd;
}

// Connects to a repository that the scripted back end describes.
Detected Connect(const std::string& databaseName, const std::string& dbmsName, const std::string& driverName,
                 const std::optional<ScriptedAnswer>& serverAnswer = std::nullopt, const char* schema = "dbo.") {
    auto backEnd = RepositoryBackEnd(databaseName, dbmsName, driverName);
    // Ownership moves into the dispatcher below, so this plain pointer is what still reaches the
    // script afterwards. Use it only while that dispatcher is in scope.
    VxlTest::ScriptedBackEnd* scripted = backEnd.get();
    if (serverAnswer) {
        scripted->AnswerSqlContaining("CURRENT SERVER", *serverAnswer);
    }
    // Declared outside the block so that the copied results outlive the dispatcher and its back
    // end.
    Detected detected;
    {
        VxlTest::ScopedDispatcher dispatcher(VxlTest::BackEndList(std::move(backEnd)));
        // The texts are emptied before the connect and not after it, because tests read
        // RunState.lastMessage once this function has returned.
        ResetRunState(schema);
        detected.connected = ConnectODBCDW();
        detected.databaseType = RunState.repositoryDatabaseType;
        // Read before the disconnect, so the list holds the statements of the connect step alone.
        detected.sql = scripted->RecordedSql();
        DisconnectODBCDW();
        // RunState outlives this block. What the connect stored in it is released here, while the
        // dispatcher and back end are still there, and the next connect finds both pointers empty.
        RunState.targetOperations.reset();
        RunState.meta.reset();
    }
    return detected;
}

// One row with one column. Passing nullopt gives a row whose value is NULL, which is a different
// case from a result set without rows.
ScriptedAnswer ServerRow(std::optional<std::string> server) {
    return {SQL_SUCCESS, {ScriptedResultSet{{"server"}, {{std::move(server)}}}}};
}

}  // namespace

// The type follows the DBMS and driver texts, not the database name: the last case names its
// database after two other products and must still get the type of the plain PostgreSQL case.
// PostgreSQL and SQLite are both expected to come out as DbTeradata.
TEST(RepositoryConnectionTest, DatabaseTypeFromWhatTheDriverSays) {
    struct Case {
        const char* name;
        std::string database;
        std::string dbms;
        std::string driver;
        int expected;
    };
    const Case cases[] = {
        {"SQL Server", "dwh", "Microsoft SQL Server", "msodbcsql17.so", DbSqlServer},
        {"Oracle", "ORCL", "Oracle", "libsqora.so", DbOracle},
        {"PostgreSQL", "vxltest", "PostgreSQL", "psqlodbcw.so", DbTeradata},
        {"SQLite", "/data/repo.db", "SQLite", "libsqlite3odbc.so", DbTeradata},
        {"a database named like a product", "Oracle_DB2_IBM", "PostgreSQL", "psqlodbcw.so", DbTeradata},
    };
    for (const auto& c : cases) {
        const Detected detected = Connect(c.database, c.dbms, c.driver);
        EXPECT_TRUE(detected.connected) << c.name;
        EXPECT_EQ(detected.databaseType, c.expected) << c.name;
        // The connect also sets this global, which keeps its value after Connect returns: empty
        // for Oracle, a semicolon for the other types listed here.
        EXPECT_EQ(MetaTerminator, c.expected == DbOracle ? "" : ";") << c.name;
    }
}

TEST(RepositoryConnectionTest, Db2AsksForItsServer) {
    Detected detected = Connect("SAMPLE", "DB2/LINUXX8664", "libdb2.so", ServerRow("DB2SRV"));
    EXPECT_TRUE(detected.connected);
    EXPECT_EQ(detected.databaseType, DbDb2);
    // The whole list is compared, so the connect step may send this one statement and nothing
    // else.
    EXPECT_EQ(detected.sql, (std::vector<std::string>{"Select CURRENT SERVER from sysibm.sysdummy1"}));

    // A SQL Server driver that mentions IBM keeps SQL Server's type, but the server step follows the DB2 flag.
    detected = Connect("dwh", "Microsoft SQL Server", "IBM bridge", ServerRow("SRV"));
    EXPECT_EQ(detected.databaseType, DbSqlServer);
    EXPECT_EQ(detected.sql.size(), 1u);
}

// Four ways to get no server name, each with its own message: a NULL value, no row at all, a fetch
// that breaks, and a statement that fails outright. Each must make the connect itself fail.
TEST(RepositoryConnectionTest, Db2ServerFailures) {
    struct Case {
        ScriptedAnswer answer;
        std::string lastMessage;
    };
    const Case cases[] = {
        {ServerRow(std::nullopt), "Failed to determine server. Aborted\r\n"},
        {{SQL_SUCCESS, {ScriptedResultSet{{"server"}, {}}}}, "Server not found\r\n"},
        // The link to the server breaks while the row is fetched.
        {{SQL_SUCCESS, {ScriptedResultSet{{"server"}, {{"DB2SRV"}}, 0, -30081}}},
         "Server fetch error. 08S01. Communication link failure\r\n"},
        {{SQL_ERROR, {}, -1, "42S02", -204, "no sysdummy1"}, "Server lookup error. 42S02. no sysdummy1\r\n"},
    };
    for (const auto& c : cases) {
        const Detected detected = Connect("SAMPLE", "DB2/LINUXX8664", "libdb2.so", c.answer);
        EXPECT_FALSE(detected.connected);
        EXPECT_EQ(RunState.lastMessage.str(), c.lastMessage);
    }
}

TEST(RepositoryConnectionTest, SchemaTextIsCheckedBeforeAnySql) {
    // Accepted: no schema, a name with or without its closing point, a leading blank, and quoted
    // or bracketed parts, where a blank may stand inside the brackets.
    for (const char* schema : {"", "dbo.", " dbo.", "[my db].dbo.", "\"a\".b", "repo"}) {
        EXPECT_TRUE(Connect("dwh", "PostgreSQL", "psqlodbcw.so", std::nullopt, schema).connected) << schema;
    }
    // Refused: text going on after a semicolon, a blank inside an unquoted name, a stray
    // apostrophe, an empty quoted name and a bracket left open.
    for (const char* schema : {"dbo;DROP TABLE x;--", "a b.", "x'.", "\"\".b", "[a"}) {
        const Detected detected = Connect("dwh", "PostgreSQL", "psqlodbcw.so", std::nullopt, schema);
        EXPECT_FALSE(detected.connected) << schema;
        // The message repeats the schema exactly as it was given.
        EXPECT_EQ(RunState.lastMessage.str(), "Meta schema " + std::string(schema) + " is not a valid schema name.\r\n");
    }
    // Blanks around the schema stay in the prefix; the database name drops them and the point.
    ASSERT_TRUE(Connect("dwh", "PostgreSQL", "psqlodbcw.so", std::nullopt, " dbo. ").connected);
    EXPECT_EQ(MetaSchema, " dbo. ");
    EXPECT_EQ(MetaDatabase, "dbo");
}

TEST(RepositoryConnectionTest, SecondConnectionFailureEndsTheConnectStep) {
    auto backEnd = std::make_unique<VxlTest::ScriptedBackEnd>();
    // The first connect goes through and the second is refused, which is why the log checked below
    // has Connected (1) but not Connected (2).
    backEnd->FailConnect("08004", 53300, "too many sessions", 1, 1);
    VxlTest::ScopedDispatcher dispatcher(VxlTest::BackEndList(std::move(backEnd)));
    ResetRunState("dbo.");
    EXPECT_FALSE(ConnectODBCDW());
    EXPECT_EQ(RunState.resultCode, ResultFailure);
    EXPECT_EQ(RunState.lastMessage.str(), "ODBC Connection Error on second connection. 08004. too many sessions\r\n");
    EXPECT_NE(RunState.detailLog.Find("Data Warehouse Connection: Connected (1)...\r\n"), -1);
    EXPECT_EQ(RunState.detailLog.Find("Connected (2)"), -1);
    // Nothing of the repository core exists yet when the run stops here.
    EXPECT_EQ(RunState.meta, nullptr);
    // The first connection was opened before the step failed, so it is closed here while the
    // dispatcher still exists.
    DisconnectODBCDW();
}

// Each lookup's row is fetched over a link that breaks: the message names the lookup,
// the statement follows it, and the run goes no further.
TEST(ProcedureLookupTest, FetchFailureOfEachLookup) {
    // The healthy answers form a chain: stage table 7810 gives procedure 7801, and its header
    // gives connection 7701. The target lookup starts from 7810 again.
    const ScriptedAnswer keyRow = RowsAnswer({"st_update_key"}, {{"7801"}});
    const ScriptedAnswer headerRow = RowsAnswer({"ph_connect_key", "ph_type", "ph_name"}, {{"7701", "B", "p"}});
    const ScriptedAnswer targetRow = RowsAnswer({"dt_connect_key"}, {{"7701"}});
    struct Case {
        const char* failingQuery;
        // Searched for as one piece, so the statement must follow its message in the log with
        // nothing in between.
        std::string messageAndQuery;
    };
    const Case cases[] = {
        {"SELECT st_update_key", "Object procedure fetch error. 08S01. Communication link failure\r\n"
                                 "SELECT st_update_key FROM vx_stage_tab WHERE st_obj_key = 7810;\r\n"},
        {"SELECT ph_connect_key", "Object fetch error. 08S01. Communication link failure\r\n"
                                  "SELECT ph_connect_key, ph_type, ph_name FROM vx_pro_header WHERE ph_obj_key = "
                                  "7801;\r\n"},
        {"SELECT dt_connect_key", "Object fetch error. 08S01. Communication link failure\r\n"
                                  "SELECT dt_connect_key FROM vx_obj_object LEFT JOIN vx_dbc_target ON "
                                  "oo_target_key = dt_target_key WHERE oo_obj_key = 7810;\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failingQuery);
        auto backEnd = RepositoryBackEnd("vxltest", "PostgreSQL", "psqlodbcw.so");
        VxlTest::ScriptedBackEnd* scripted = backEnd.get();
        // The first rule that matches answers: the failing one goes first.
        ScriptedAnswer broken = RowsAnswer({"c"}, {{"7701"}});
        // The statement itself succeeds and the very first fetch fails, so the lookup reports a
        // fetch error rather than a failed statement.
        broken.resultSets.front().fetchFailsAt = 0;
        scripted->AnswerSqlContaining(c.failingQuery, broken);
        // All three healthy rules are added in every case; the one for the failing query is never
        // reached, as the broken rule stands before it.
        scripted->AnswerSqlContaining("SELECT st_update_key", keyRow);
        scripted->AnswerSqlContaining("SELECT ph_connect_key", headerRow);
        scripted->AnswerSqlContaining("SELECT dt_connect_key", targetRow);
        VxlTest::ScopedDispatcher dispatcher(VxlTest::BackEndList(std::move(backEnd)));
        // With an empty schema the expected statements name their tables without a prefix.
        ResetRunState("");
        ASSERT_TRUE(ConnectODBCDW());
        RunState.updateMode = true;
        RunState.objectType = static_cast<int>(Orlevant::ObjectType::StageTable);
        RunState.objectKey = 7810;
        // The key is held as a number and as text; keep the two equal when changing either.
        RunState.objectKeyText = "7810";
        EXPECT_FALSE(LookupProcedure());
        EXPECT_NE(RunState.detailLog.str().find(c.messageAndQuery), std::string::npos) << RunState.detailLog.str();
        const std::vector<std::string> sql = scripted->RecordedSql();
        // The last statement sent starts with the failing query, so no later lookup ran. When the
        // first lookup breaks, for example, the header is never asked for.
        EXPECT_EQ(sql.back().rfind(c.failingQuery, 0), 0u) << sql.back();
        DisconnectODBCDW();
        // Each case has its own back end, so these objects must go before the dispatcher ends with
        // the loop body.
        RunState.targetOperations.reset();
        RunState.meta.reset();
    }
}

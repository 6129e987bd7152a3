// ExecuteODBCStatement on real data sources: rows, counts and the column limits.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>

#include "Executor/ExecutorRunState.h"
#include "Executor/StatementExecution.h"
#include "OdbcClientLib/OdbcClient.h"
#include "ScopedDispatcher.h"
#include "ScriptedBackEnd.h"
#include "TempDir.h"
#include "TestDatabases.h"

namespace {

using VxlTest::TestDataSource;

class StatementExecutionTest : public ::testing::TestWithParam<TestDataSource> {
protected:
    void SetUp() override {
        VxlTest::UseTestDataSources();
        SQLAllocEnv(&RunState.sourceEnvironment);
        SQLAllocConnect(RunState.sourceEnvironment, &RunState.sourceConnection);
        const TestDataSource& source = GetParam();
        ASSERT_TRUE(SQL_SUCCEEDED(Orlevant::OdbcClient::Connect(RunState.sourceConnection, source.dsn.c_str(),
                                                                source.user.c_str(), source.password.c_str(),
                                                                Orlevant::OdbcArchitecture::Bits64)));
        RunState.outputFileName = (dir / "out.dat").c_str();
        RunState.eventLevel = 9;
        RunState.detailLog.Empty();
        RunState.lastMessage.Empty();
    }

    void TearDown() override {
        SQLDisconnect(RunState.sourceConnection);
        SQLFreeConnect(RunState.sourceConnection);
        SQLFreeEnv(RunState.sourceEnvironment);
        RunState.sourceConnection = nullptr;
        RunState.sourceEnvironment = nullptr;
    }

    bool Execute(const std::string& sql, const char* verb) {
        RunState.statementText = sql;
        RunState.statementVerb = verb;
        return ExecuteODBCStatement();
    }

    std::string Output() const { return VxlTest::ReadFileBytes(dir / "out.dat"); }

    VxlTest::TempDir dir;
};

}  // namespace

TEST_P(StatementExecutionTest, RowsAsTabSeparatedLinesWithNullsEmpty) {
    ASSERT_TRUE(Execute("SELECT 1 AS a, NULL AS b, 'x y' AS c", "select"));
    const std::string count = GetParam().database == VxlTest::TestDatabase::PostgreSql ? "1" : "0";
    EXPECT_EQ(Output(), "1\t\tx y\r\n" + count + " rows selected.\r\n");
}

TEST_P(StatementExecutionTest, FailedStatementIsLoggedWithTheDriversMessage) {
    EXPECT_FALSE(Execute("SELECT * FROM vx_nothing_here", "select"));
    EXPECT_EQ(RunState.detailLog.Left(30), "SELECT * FROM vx_nothing_here\r");
    EXPECT_EQ(RunState.lastMessage.Left(16), "SQL Exec error. ");
    EXPECT_NE(RunState.lastMessage.Find("vx_nothing_here"), -1);
}

INSTANTIATE_TEST_SUITE_P(Databases, StatementExecutionTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });

// PostgreSQL reports the declared width of a cast as its display size.
TEST(WideColumnTest, DisplaySizeIsCutAt50000) {
    for (const auto& source : VxlTest::TestDataSources()) {
        if (source.database != VxlTest::TestDatabase::PostgreSql) {
            continue;
        }
        VxlTest::UseTestDataSources();
        VxlTest::TempDir dir;
        SQLAllocEnv(&RunState.sourceEnvironment);
        SQLAllocConnect(RunState.sourceEnvironment, &RunState.sourceConnection);
        ASSERT_TRUE(SQL_SUCCEEDED(Orlevant::OdbcClient::Connect(RunState.sourceConnection, source.dsn.c_str(),
                                                                source.user.c_str(), source.password.c_str(),
                                                                Orlevant::OdbcArchitecture::Bits64)));
        RunState.outputFileName = (dir / "out.dat").c_str();
        RunState.eventLevel = 3;
        RunState.detailLog.Empty();
        RunState.statementText = "SELECT CAST(repeat('w', 60000) AS VARCHAR(60000)) AS wide";
        RunState.statementVerb = "select";
        EXPECT_TRUE(ExecuteODBCStatement());
        EXPECT_EQ(RunState.detailLog, "Column 'wide' of length 60000 has been truncated at 50000\r\n");
        EXPECT_EQ(VxlTest::ReadFileBytes(dir / "out.dat"), std::string(50000, 'w') + "\r\n1 rows selected.\r\n");
        SQLDisconnect(RunState.sourceConnection);
        SQLFreeConnect(RunState.sourceConnection);
        SQLFreeEnv(RunState.sourceEnvironment);
    }
}

// Neither test database returns 2,049 columns (SQLite stops at 2,000, PostgreSQL at
// 1,664), so a scripted data source does.
TEST(ColumnLimitTest, MoreThan2048ColumnsAreRefused) {
    auto backEnd = std::make_unique<VxlTest::ScriptedBackEnd>();
    VxlTest::ScriptedResultSet wide;
    for (int column = 1; column <= 2049; ++column) {
        wide.columns.push_back(std::string("c").append(std::to_string(column)));
    }
    backEnd->AnswerSqlContaining("SELECT wide", {SQL_SUCCESS, {wide}});
    VxlTest::ScopedDispatcher dispatcher(VxlTest::BackEndList(std::move(backEnd)));
    VxlTest::TempDir dir;
    SQLAllocEnv(&RunState.sourceEnvironment);
    SQLAllocConnect(RunState.sourceEnvironment, &RunState.sourceConnection);
    ASSERT_TRUE(SQL_SUCCEEDED(Orlevant::OdbcClient::Connect(RunState.sourceConnection, L"Scripted", L"u", L"p",
                                                            Orlevant::OdbcArchitecture::Bits64)));
    RunState.outputFileName = (dir / "out.dat").c_str();
    RunState.eventLevel = 3;
    RunState.statementText = "SELECT wide";
    EXPECT_FALSE(ExecuteODBCStatement());
    EXPECT_EQ(RunState.lastMessage, "Maximum of 2048 columns permitted. FAILED\r\n");
    EXPECT_EQ(VxlTest::ReadFileBytes(dir / "out.dat"), "");
    SQLDisconnect(RunState.sourceConnection);
    SQLFreeConnect(RunState.sourceConnection);
    SQLFreeEnv(RunState.sourceEnvironment);
}

// ExecuteODBCStatement on real data sources: rows, counts and the column limits.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "Executor/ExecutorRunState.h"
#include "Executor/OutputFile.h"
#include "Executor/ProcedureBlock.h"
#include "Executor/StatementExecution.h"
#include "OdbcClientLib/OdbcClient.h"
#include "ScopedDispatcher.h"
#include "ScriptedBackEnd.h"
#include "TempDir.h"
#include "TestDatabases.h"
#include "_COMMON/DatabaseTypes.h"

// A wide column's buffer comes from the nothrow form of new[]; a test may make the
// allocation of one size fail as an exhausted address space would.
std::atomic<std::size_t> refusedArraySize{0};

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (size != 0 && size == refusedArraySize.load()) {
        return nullptr;
    }
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

using VxlTest::TestDataSource;

// A statement of a block of one line, as the run sends it.
SentStatement Sent(const std::string& sql) {
    CString why;
    const std::optional<ProcedureBlock> block =
        ReadProcedureBlock({{sql.c_str(), {}}}, "<EOS>", DocumentedNameRules(DbOther), why);
    return block->lines.front().statements.front();
}

// The output file as the run has it when a statement starts: created, locked, and
// closed while the statement runs.
void CreateOutput(const VxlTest::TempDir& dir) {
    RunState.outputFileName = (dir / "out.dat").c_str();
    ASSERT_TRUE(CreateOutputFile());
    ASSERT_TRUE(CloseOutput());
}

// While it lives, an array allocation of this many bytes fails.
class RefusedArrayAllocation {
public:
    explicit RefusedArrayAllocation(std::size_t size) { refusedArraySize = size; }
    ~RefusedArrayAllocation() { refusedArraySize = 0; }
    RefusedArrayAllocation(const RefusedArrayAllocation&) = delete;
    RefusedArrayAllocation& operator=(const RefusedArrayAllocation&) = delete;
};

// The run state's source connection on a data source, with the output file in a
// folder of its own; disconnected when the test ends.
template <typename TestBase>
class SourceFixture : public TestBase {
protected:
    void Connect(const TestDataSource& source, int eventLevel) {
        SQLAllocEnv(&RunState.sourceEnvironment);
        SQLAllocConnect(RunState.sourceEnvironment, &RunState.sourceConnection);
        ASSERT_TRUE(SQL_SUCCEEDED(Orlevant::OdbcClient::Connect(
            RunState.sourceConnection, source.dsn.c_str(), source.user.c_str(), source.password.c_str(),
            Orlevant::OdbcArchitecture::Bits64, Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30)))));
        CreateOutput(dir);
        RunState.eventLevel = eventLevel;
        RunState.detailLog.Empty();
        RunState.lastMessage.Empty();
    }

    void TearDown() override {
        RunState.outputLock.Close();
        SQLDisconnect(RunState.sourceConnection);
        SQLFreeConnect(RunState.sourceConnection);
        SQLFreeEnv(RunState.sourceEnvironment);
        RunState.sourceConnection = nullptr;
        RunState.sourceEnvironment = nullptr;
    }

    bool Execute(const std::string& sql) {
        // A statement leaves the file open for the block's next lines.
        const bool executed = ExecuteODBCStatement(Sent(sql));
        return CloseOutput() && executed;
    }

    std::string Output() const { return VxlTest::ReadFileBytes(dir / "out.dat"); }

    VxlTest::TempDir dir;
};

class StatementExecutionTest : public SourceFixture<::testing::TestWithParam<TestDataSource>> {
protected:
    void SetUp() override {
        VxlTest::UseTestDataSources();
        Connect(GetParam(), 9);
    }
};

}  // namespace

TEST_P(StatementExecutionTest, RowsAsTabSeparatedLinesWithNullsEmpty) {
    ASSERT_TRUE(Execute("SELECT 1 AS a, NULL AS b, 'x y' AS c"));
    EXPECT_EQ(Output(), "1\t\tx y\r\n1 rows selected.\r\n");
}

TEST_P(StatementExecutionTest, FailedStatementIsLoggedWithTheDriversMessage) {
    EXPECT_FALSE(Execute("SELECT * FROM vx_nothing_here"));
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
        ASSERT_TRUE(SQL_SUCCEEDED(Orlevant::OdbcClient::Connect(
            RunState.sourceConnection, source.dsn.c_str(), source.user.c_str(), source.password.c_str(),
            Orlevant::OdbcArchitecture::Bits64, Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30)))));
        CreateOutput(dir);
        RunState.eventLevel = 3;
        RunState.detailLog.Empty();
        EXPECT_TRUE(ExecuteODBCStatement(Sent("SELECT CAST(repeat('w', 60000) AS VARCHAR(60000)) AS wide")));
        EXPECT_TRUE(CloseOutput());
        EXPECT_EQ(RunState.detailLog, "Column 'wide' of length 60000 has been truncated at 50000\r\n");
        EXPECT_EQ(VxlTest::ReadFileBytes(dir / "out.dat"), std::string(50000, 'w') + "\r\n1 rows selected.\r\n");
        RunState.outputLock.Close();
        SQLDisconnect(RunState.sourceConnection);
        SQLFreeConnect(RunState.sourceConnection);
        SQLFreeEnv(RunState.sourceEnvironment);
    }
}

// A scripted data source: results that neither test database gives.
class ScriptedStatementTest : public SourceFixture<::testing::Test> {
protected:
    void SetUp() override { Connect({VxlTest::TestDatabase::Sqlite, "Scripted", L"Scripted", L"u", L"p"}, 3); }

    VxlTest::ScriptedBackEnd* backEnd = new VxlTest::ScriptedBackEnd;
    VxlTest::ScopedDispatcher dispatcher{VxlTest::BackEndList(std::unique_ptr<VxlTest::ScriptedBackEnd>(backEnd))};
};

// Neither test database returns 2,049 columns (SQLite stops at 2,000, PostgreSQL at
// 1,664).
TEST_F(ScriptedStatementTest, MoreThan2048ColumnsAreRefused) {
    VxlTest::ScriptedResultSet wide;
    for (int column = 1; column <= 2049; ++column) {
        wide.columns.push_back(std::string("c").append(std::to_string(column)));
    }
    backEnd->AnswerSqlContaining("SELECT wide", {SQL_SUCCESS, {wide}});
    EXPECT_FALSE(Execute("SELECT wide"));
    EXPECT_EQ(RunState.lastMessage, "Maximum of 2048 columns permitted. FAILED\r\n");
    EXPECT_EQ(Output(), "");
}

// A statement whose driver knows no row count ends with the verb and "successful.".
TEST_F(ScriptedStatementTest, NoRowCountGivesTheSuccessfulLine) {
    backEnd->AnswerSqlContaining("CREATE", {SQL_SUCCESS, {}, -1});
    EXPECT_TRUE(Execute("CREATE TABLE t (a INTEGER)"));
    EXPECT_EQ(Output(), "create successful.\r\n");
}

// The rows fetched before a failed fetch stay in the file; no row-count line follows.
TEST_F(ScriptedStatementTest, FailedFetchKeepsTheRowsBeforeIt) {
    VxlTest::ScriptedResultSet rows{{"a"}, {{"1"}, {"2"}, {"3"}}, 2};
    backEnd->AnswerSqlContaining("SELECT a", {SQL_SUCCESS, {rows}, 3});
    EXPECT_FALSE(Execute("SELECT a FROM t"));
    EXPECT_EQ(RunState.lastMessage,
              "Fetch error on read output after 2 rows. error 08S01. Communication link failure\r\n");
    EXPECT_EQ(Output(), "1\r\n2\r\n");
}

// The driver executed the statement but cannot count its columns.
TEST_F(ScriptedStatementTest, ColumnCountFailureStopsTheStatement) {
    VxlTest::ScriptedAnswer answer = VxlTest::RowsAnswer({"a"}, {{"1"}});
    answer.numResultColsResult = SQL_ERROR;
    backEnd->AnswerSqlContaining("SELECT a", answer);
    EXPECT_FALSE(Execute("SELECT a FROM t"));
    EXPECT_EQ(RunState.lastMessage, "Unable to ascertain number of result columns.\r\n");
    EXPECT_EQ(Output(), "");
}

// Without memory for a wide column's buffer the column is read into its fixed slot,
// cut at 4,000 characters, and the cut is announced once.
TEST_F(ScriptedStatementTest, WideColumnWithoutMemoryIsCutAt4000) {
    const std::string wide(4321, 'w');
    backEnd->AnswerSqlContaining("SELECT wide", VxlTest::RowsAnswer({"wide"}, {{wide}, {wide}}));
    const RefusedArrayAllocation refused(wide.size() + 2);
    EXPECT_TRUE(Execute("SELECT wide FROM t"));
    EXPECT_EQ(RunState.detailLog,
              "Insufficient virtual memory. Output column contained 4321 characters. Truncating at 4000\r\n");
    const std::string cut = std::string(4000, 'w') + "\r\n";
    EXPECT_EQ(Output(), cut + cut + "select successful.\r\n");
}

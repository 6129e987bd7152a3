// The executor's owners of ODBC handles: what they free, in which order, and the views they clear.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <vector>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "Executor/ExecutorRunState.h"
#include "Executor/OdbcSession.h"
#include "Executor/OdbcStatement.h"
#include "Executor/RunProcedure.h"
#include "OdbcClientLib/OdbcClient.h"
#include "ScopedDispatcher.h"
#include "ScriptedBackEnd.h"

namespace {

// A scripted data source behind the program's ODBC functions for one test.
class ScriptedSource {
public:
    ScriptedSource() : dispatcher_(VxlTest::BackEndList(std::unique_ptr<VxlTest::ScriptedBackEnd>(backEnd))) {}

    static SQLRETURN Connect(SQLHDBC connection) {
        return Orlevant::OdbcClient::Connect(connection, L"Scripted", L"u", L"p", Orlevant::OdbcArchitecture::Bits64,
                                             Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30)));
    }

    VxlTest::ScriptedBackEnd* backEnd = new VxlTest::ScriptedBackEnd;

private:
    VxlTest::ScopedDispatcher dispatcher_;
};

// Each handle has been given back: the program's ODBC layer no longer holds it.
::testing::AssertionResult AllFreed(SQLHENV environment, const std::vector<SQLHDBC>& connections) {
    for (size_t index = 0; index < connections.size(); ++index) {
        if (SQLFreeConnect(connections[index]) != SQL_INVALID_HANDLE) {
            return ::testing::AssertionFailure() << "connection " << index + 1 << " is still allocated";
        }
    }
    if (SQLFreeEnv(environment) != SQL_INVALID_HANDLE) {
        return ::testing::AssertionFailure() << "the environment is still allocated";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// Connections connected or not, refused or not, are all disconnected and freed
// before their environment, and every view is cleared.
TEST(OdbcSessionTest, TeardownFreesEveryConnectionThenTheEnvironment) {
    struct Case {
        const char* name;
        int connections;
        int connected;  // how many of them connect, from the first
    };
    const Case cases[] = {
        {"environment alone", 0, 0},
        {"one connection never connected", 1, 0},
        {"one connected", 1, 1},
        {"two connected", 2, 2},
        {"the second refused", 2, 1},
    };
    for (const Case& c : cases) {
        ScriptedSource source;
        SQLHENV environmentView = nullptr;
        std::vector<SQLHDBC> connectionViews(static_cast<size_t>(c.connections), nullptr);
        SQLHENV environment = nullptr;
        std::vector<SQLHDBC> connections;
        {
            OdbcSession session(environmentView);
            environment = environmentView;
            for (int index = 0; index < c.connections; ++index) {
                session.AddConnection(connectionViews[static_cast<size_t>(index)]);
                connections.push_back(connectionViews[static_cast<size_t>(index)]);
                ASSERT_NE(connections.back(), nullptr) << c.name;
            }
            for (int index = 0; index < c.connections; ++index) {
                if (index == c.connected) {
                    source.backEnd->FailConnect("08001", 1, "refused", 1);
                }
                ASSERT_EQ(SQL_SUCCEEDED(ScriptedSource::Connect(connections[static_cast<size_t>(index)])),
                          index < c.connected)
                    << c.name;
            }
        }
        EXPECT_EQ(environmentView, nullptr) << c.name;
        for (SQLHDBC view : connectionViews) {
            EXPECT_EQ(view, nullptr) << c.name;
        }
        EXPECT_TRUE(AllFreed(environment, connections)) << c.name;
    }
}

// A statement is dropped when its holder ends, and a reset one takes the next query.
TEST(OdbcStatementTest, ResetKeepsTheHandleAndTheEndDropsIt) {
    ScriptedSource source;
    source.backEnd->AnswerSqlContaining("SELECT", {SQL_SUCCESS, {VxlTest::ScriptedResultSet{{"a"}, {{"1"}}}}});
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    OdbcSession session(environment);
    session.AddConnection(connection);
    ASSERT_TRUE(SQL_SUCCEEDED(ScriptedSource::Connect(connection)));
    SQLHSTMT dropped = nullptr;
    {
        OdbcStatement statement(connection);
        dropped = statement.Handle();
        ASSERT_NE(dropped, nullptr);
        SQLCHAR sql[] = "SELECT a";
        ASSERT_EQ(SQLExecDirect(statement.Handle(), sql, SQL_NTS), SQL_SUCCESS);
        statement.Reset();
        EXPECT_EQ(SQLFetch(statement.Handle()), SQL_ERROR) << "the cursor was not closed";
        ASSERT_EQ(SQLExecDirect(statement.Handle(), sql, SQL_NTS), SQL_SUCCESS);
        EXPECT_EQ(SQLFetch(statement.Handle()), SQL_SUCCESS);
    }
    EXPECT_EQ(SQLFreeStmt(dropped, SQL_DROP), SQL_INVALID_HANDLE);
}

// A run that stops at the repository still gives back what it allocated.
TEST(RunConnectionsTest, AFailedRepositoryConnectLeavesNothingAllocated) {
    struct Case {
        const char* name;
        int successesFirst;  // connects that succeed before the refusal
    };
    const Case cases[] = {
        {"first connection refused", 0},
        {"second connection refused", 1},
    };
    for (const Case& c : cases) {
        ScriptedSource source;
        source.backEnd->FailConnect("08004", 1, "refused", 1, c.successesFirst);
        RunState.dataSourceName = "Scripted";
        RunState.schema = "dbo.";
        RunState.architecture = static_cast<int>(Orlevant::OdbcArchitecture::Bits64);
        RunState.resultCode = ResultSuccess;
        EXPECT_EQ(RunProcedure(), 1) << c.name;
        EXPECT_EQ(RunState.resultCode, ResultFailure) << c.name;
        EXPECT_FALSE(RunState.repositoryHandles.has_value()) << c.name;
        EXPECT_EQ(RunState.repositoryEnvironment, nullptr) << c.name;
        EXPECT_EQ(RunState.repositoryConnection1, nullptr) << c.name;
        EXPECT_EQ(RunState.repositoryConnection2, nullptr) << c.name;
    }
}

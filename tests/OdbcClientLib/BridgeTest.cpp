// The 32-bit bridge over a real driver: threads with channels of their own, and a server that is killed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "OdbcClientLib/OdbcClient.h"
#include "ChildProcesses.h"
#include "TestDatabases.h"

namespace VxlTest {
namespace {

using Orlevant::OdbcArchitecture;

class BridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseTestDataSources(); }
};

// Connects to the PostgreSQL test data source through the bridge.
::testing::AssertionResult ConnectThroughBridge(SQLHENV environment, SQLHDBC& connection) {
    const TestDataSource& source = TestDataSources()[1];
    if (SQLAllocConnect(environment, &connection) != SQL_SUCCESS) {
        return ::testing::AssertionFailure() << "no connection handle";
    }
    const SQLRETURN result = Orlevant::OdbcClient::Connect(connection, source.dsn.c_str(), source.user.c_str(),
                                                           source.password.c_str(), OdbcArchitecture::Bits32,
                                                           Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30)));
    if (result != SQL_SUCCESS) {
        return ::testing::AssertionFailure() << ReadError(environment, connection, SQL_NULL_HSTMT).message;
    }
    return ::testing::AssertionSuccess();
}

// The servers this process has started: every one is named "VxOdbcShmServer" in its
// arguments, whether the kernel runs it or an emulator does.
std::vector<pid_t> ServerPids() { return ChildProcesses(::getpid(), "VxOdbcShmServer"); }

// Each thread gets a channel and a server thread of its own; their calls run side by side.
TEST_F(BridgeTest, ThreadsCallThroughChannelsOfTheirOwn) {
    SQLHENV environment = SQL_NULL_HENV;
    ASSERT_EQ(SQLAllocEnv(&environment), SQL_SUCCESS);
    constexpr int Threads = 6;
    std::vector<std::string> outcomes(Threads);
    std::vector<std::thread> threads;
    for (int number = 0; number < Threads; ++number) {
        threads.emplace_back([&, number] {
            SQLHDBC connection = SQL_NULL_HDBC;
            if (!ConnectThroughBridge(environment, connection)) {
                outcomes[number] = "no connect";
                return;
            }
            SQLHSTMT statement = SQL_NULL_HSTMT;
            SQLAllocStmt(connection, &statement);
            SQLINTEGER value = 0;
            for (int round = 0; round < 20 && outcomes[number].empty(); ++round) {
                std::string sql = "SELECT " + std::to_string(number * 1000 + round) + ", pg_sleep(0.001)";
                SQLFreeStmt(statement, SQL_CLOSE);
                SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
                SQLBindCol(statement, 1, SQL_C_SLONG, &value, 0, nullptr);
                if (SQLFetch(statement) != SQL_SUCCESS || value != number * 1000 + round) {
                    outcomes[number] = "wrong value in round " + std::to_string(round);
                }
            }
            SQLFreeStmt(statement, SQL_DROP);
            SQLDisconnect(connection);
            SQLFreeConnect(connection);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_THAT(outcomes, ::testing::Each(""));
    EXPECT_EQ(SQLFreeEnv(environment), SQL_SUCCESS);
    EXPECT_EQ(ServerPids().size(), 1u);
}

// The next call after the server's end is cancelled, which ends the program with the
// dispatcher's report instead of waiting for an answer that never comes.
TEST_F(BridgeTest, AKilledServerEndsTheProgramAtTheNextCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SQLHENV environment = SQL_NULL_HENV;
            SQLHDBC connection = SQL_NULL_HDBC;
            SQLAllocEnv(&environment);
            if (!ConnectThroughBridge(environment, connection)) {
                std::exit(3);
            }
            for (const pid_t pid : ServerPids()) {
                ::kill(pid, SIGKILL);
            }
            SQLHSTMT statement = SQL_NULL_HSTMT;
            SQLAllocStmt(connection, &statement);
            std::exit(4);
        },
        "An internal error has occurred and this application will exit.\n\nSend canceled by handle");
}

}  // namespace
}  // namespace VxlTest

// The handles of an ODBC server that was ended never reach the server started after it.
#include "OdbcClientLib/VxOdbcShmBackEnd.h"

#include "OdbcClientLib/BridgeAnswerBound.h"
#include "OdbcClientLib/RefusedCallException.h"
#include "GuardedCall.h"
#include "ShmTestServers.h"
#include "StoppedProcess.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using namespace Orlevant;
using namespace ShmTest;

namespace {

// What a call gave: its return code, or the state and text of the record it was
// refused with.
std::string CallOutcome(const std::function<SQLRETURN()>& call) {
    try {
        return "returned " + std::to_string(call());
    } catch (const RefusedCallException& refused) {
        return refused.SqlState() + " " + refused.what();
    } catch (const std::exception& failure) {
        return std::string("other: ") + failure.what();
    }
}

const std::string kLinkFailure =
    "08S01 Communication link failure: the ODBC server that held this handle has ended";

class EndedServerHandlesTest : public testing::TestWithParam<OdbcArchitecture> {
protected:
    EndedServerHandlesTest() {
        auto owned = std::make_unique<RecordingFactory>();
        factory = owned.get();
        backEnd = std::make_unique<VxOdbcShmBackEnd>(GetParam(), std::move(owned));
    }

    // A connection option that the server's driver manager keeps for a
    // connection not yet connected: it answers for the connection it is given.
    SQLRETURN SetLoginBound(VxOdbcHandle connection) {
        return backEnd->SQLSetConnectOptionW(connection, SQL_LOGIN_TIMEOUT, 5);
    }

    RecordingFactory* factory;
    std::unique_ptr<VxOdbcShmBackEnd> backEnd;
};

TEST_P(EndedServerHandlesTest, AnOldHandleAfterARestartFailsWithARecordAndLeavesTheNewServersHandleAlone) {
    VxOdbcHandle oldEnvironment = 0;
    VxOdbcHandle oldConnection = 0;
    ASSERT_EQ(backEnd->SQLAllocEnv(&oldEnvironment), SQL_SUCCESS);
    ASSERT_EQ(backEnd->SQLAllocConnect(oldEnvironment, &oldConnection), SQL_SUCCESS);
    const int first = factory->LastServerPid();
    VxlTest::StoppedProcess stopped;
    ASSERT_TRUE(stopped.Stop(first));
    // The reply overdue by the thread's bound fails the call with its record and
    // ends the server that owes it.
    VxlTest::GuardedCall overdue(
        "the call to the stopped server",
        [&] {
            BridgeAnswerBound bound(std::chrono::milliseconds(500));
            return CallOutcome([&] { return SetLoginBound(oldConnection); });
        },
        [&stopped] { stopped.End(); });
    ASSERT_TRUE(overdue.EndsWithin(std::chrono::seconds(30)));
    EXPECT_EQ(overdue.Get(), "S1T00 The ODBC server did not answer within 500 ms");

    // The next server hands the same numbers out again.
    VxOdbcHandle environment = 0;
    VxOdbcHandle connection = 0;
    ASSERT_EQ(backEnd->SQLAllocEnv(&environment), SQL_SUCCESS);
    ASSERT_EQ(backEnd->SQLAllocConnect(environment, &connection), SQL_SUCCESS);
    EXPECT_NE(factory->LastServerPid(), first);
    EXPECT_EQ(static_cast<std::uint32_t>(connection), static_cast<std::uint32_t>(oldConnection));
    EXPECT_NE(connection, oldConnection);

    // A call on the old handle is refused before anything travels; the link of its
    // connection reads as gone, and freeing it frees nothing of the new server's.
    EXPECT_EQ(CallOutcome([&] { return SetLoginBound(oldConnection); }), kLinkFailure);
    SQLUINTEGER dead = SQL_CD_FALSE;
    EXPECT_EQ(backEnd->SQLGetConnectAttrW(oldConnection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(dead, SQL_CD_TRUE);
    EXPECT_EQ(backEnd->SQLDisconnect(oldConnection), SQL_SUCCESS);
    EXPECT_EQ(backEnd->SQLFreeConnect(oldConnection), SQL_SUCCESS);
    EXPECT_EQ(SetLoginBound(connection), SQL_SUCCESS);

    // The old environment still serves the connections made on it: one of the
    // running server stands in for it.
    VxOdbcHandle onOldEnvironment = 0;
    ASSERT_EQ(backEnd->SQLAllocConnect(oldEnvironment, &onOldEnvironment), SQL_SUCCESS);
    EXPECT_EQ(SetLoginBound(onOldEnvironment), SQL_SUCCESS);
    EXPECT_EQ(backEnd->SQLFreeConnect(onOldEnvironment), SQL_SUCCESS);
    EXPECT_EQ(backEnd->SQLFreeEnv(oldEnvironment), SQL_SUCCESS);
    EXPECT_EQ(SetLoginBound(connection), SQL_SUCCESS);
    EXPECT_EQ(backEnd->SQLFreeConnect(connection), SQL_SUCCESS);
    EXPECT_EQ(backEnd->SQLFreeEnv(environment), SQL_SUCCESS);
    EXPECT_EQ(factory->ServersStarted(), 2);
}

INSTANTIATE_TEST_SUITE_P(BothServers, EndedServerHandlesTest,
                         testing::Values(OdbcArchitecture::Bits64, OdbcArchitecture::Bits32),
                         [](const auto& row) { return row.param == OdbcArchitecture::Bits64 ? "Server64" : "Server32"; });

}  // namespace

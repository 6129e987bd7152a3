// A run on the default road ("32") whose repository session stops answering ends with its report within the bound.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "SignalledRunFixture.h"
#include "StoppedProcess.h"

namespace {

using VxlTest::ProcessResult;
using VxlTest::SignalledRunFixture;

class RepositoryStopRoadTest : public SignalledRunFixture {
protected:
    // The session goes on before the fixture clears the repository, which its locks would hold up.
    void TearDown() override {
        stopped.Continue();
        SignalledRunFixture::TearDown();
    }

    // The session other than the test's own that waits for the lock the test holds:
    // the run's repository session reading its connection; empty while there is none.
    std::string WaitingSession() {
        return db->Scalar("SELECT COALESCE(MIN(pid)::text, '') FROM pg_stat_activity WHERE datname = "
                          "current_database() AND pid <> pg_backend_pid() AND wait_event_type = 'Lock'")
            .value_or("");
    }

    VxlTest::StoppedProcess stopped;
};

// The repository session is stopped while it waits for a lock on the connection
// the run reads first; the lock is given up then, so that a session that went on
// would answer. The read ends at the bound of the default lock wait (10 s and two
// graces of 2 s), and the run ends with its report saying so.
TEST_P(RepositoryStopRoadTest, ARunWhoseRepositorySessionStopsEndsWithItsReportWithinTheBound) {
    AddProcedure(VxlTest::kUpdateProcedure, "road_update", {"SELECT 1 AS answered"});
    auto lock = std::make_unique<VxlTest::DirectConnection>(Source(), VxlTest::kRoadKeys);
    lock->Execute("BEGIN");
    lock->Execute("LOCK TABLE vx_dbc_connect IN ACCESS EXCLUSIVE MODE");
    const ProcessResult result = RunAndSignal(
        [&](pid_t) {
            ASSERT_TRUE(stopped.Stop(WaitingSession()));
            lock.reset();
        },
        [&] { return !WaitingSession().empty(); });
    const auto took = std::chrono::steady_clock::now() - signalled;
    stopped.Continue();
    // The run's own deadline is the guard: without a bound the read waits for as
    // long as the session stands still.
    ASSERT_FALSE(result.timedOut) << "the run waited for the stopped session until it was killed";
    EXPECT_LT(took, std::chrono::seconds(40));
    EXPECT_EQ(result.standardOutput.rfind("-2\r\n", 0), 0u) << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("The repository server did not answer within 14000 ms"), std::string::npos)
        << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 1) << result.standardOutput;
    EXPECT_EQ(result.termSignal, 0);
}

// Only PostgreSQL runs a session whose process a test can stop; the bridge is the
// road whose driver's socket this process cannot cut.
INSTANTIATE_TEST_SUITE_P(Databases, RepositoryStopRoadTest, ::testing::ValuesIn(VxlTest::PostgresRoads("32")),
                         VxlTest::RoadParameterName);

}  // namespace

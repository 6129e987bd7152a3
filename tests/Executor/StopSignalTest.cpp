// A stop signal during a run: the running statement is cancelled, none of its rows
// stay, and the run ends with its report instead of dying in silence.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BuildOutputs.h"
#include "SignalledRunFixture.h"
#include "StoppedProcess.h"

namespace {

using VxlTest::kStageTable;
using VxlTest::kUpdateProcedure;
using VxlTest::Ended;
using VxlTest::FindChild;
using VxlTest::ProcessResult;
using VxlTest::SignalledRunFixture;
using VxlTest::WaitFor;

// Sleeps long enough on the server that only a cancel ends it early, then writes
// 6,000 rows; the marker finds it in pg_stat_activity.
const std::string kSlowInsert =
    "WITH pause AS MATERIALIZED (SELECT pg_sleep(10) AS stop_signal_marker) "
    "INSERT INTO road_stage SELECT g FROM generate_series(1, 6000) g, pause";

class StopSignalTest : public SignalledRunFixture {
protected:
    void TearDown() override {
        // A statement left running by a test that failed must not hold the table.
        db->Execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
                    "pid <> pg_backend_pid() AND "
                    "query LIKE '%stop_signal_marker%'");
        RoadFixture::TearDown();
    }

    bool MarkedStatementActive() {
        return db->Scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                          "pid <> pg_backend_pid() AND "
                          "state = 'active' AND query LIKE '%stop_signal_marker%'") != "0";
    }

    using SignalledRunFixture::RunAndSignal;
    // Signals once the marked statement runs in the database.
    ProcessResult RunAndSignal(const std::function<void(pid_t executor)>& signaller) {
        return RunAndSignal(signaller, [this] { return MarkedStatementActive(); });
    }

    // Whatever the database still runs for the test has ended, so that its rows,
    // if any, are committed by now.
    void ExpectNothingLeftRunning() {
        EXPECT_TRUE(WaitFor([&] { return !MarkedStatementActive(); }, std::chrono::seconds(30)));
    }
};

// Each stop signal cancels the statement it meets, whether more statements follow
// it or it is the last; none of its rows and nothing after it is committed.
TEST_P(StopSignalTest, StopSignalCancelsTheRunningStatement) {
    struct Case {
        int signalNumber;
        const char* name;
        bool statementFollows;
        // Sent to the executor's whole process group, as Ctrl-C in a terminal or a
        // scheduler's kill of the group sends it: the ODBC server must not die of it.
        bool toGroup;
    };
    const Case cases[] = {
        {SIGTERM, "SIGTERM", true, false},
        {SIGINT, "SIGINT", false, false},
        {SIGHUP, "SIGHUP", false, false},
        {SIGINT, "SIGINT", false, true},
        {SIGTERM, "SIGTERM", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.toGroup ? " to the process group" : ""));
        db->Execute("DROP TABLE IF EXISTS road_stage");
        db->Execute("CREATE TABLE road_stage (g integer)");
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key = @101");
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = @101");
        std::vector<std::string> lines = {kSlowInsert};
        if (c.statementFollows) {
            lines.insert(lines.end(), {"<EOS>", "INSERT INTO road_stage VALUES (-1)"});
        }
        AddProcedure(kUpdateProcedure, "road_update", lines);

        const ProcessResult result =
            RunAndSignal([&](pid_t executor) { ::kill(c.toGroup ? -executor : executor, c.signalNumber); });
        // Well before the statement's ten seconds: it was cancelled, not waited for.
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(9));
        ExpectNothingLeftRunning();

        const std::string message = std::string("Run stopped by signal ") + c.name + ".\r\n";
        EXPECT_EQ(result.standardOutput.rfind("-2\r\n" + message, 0), 0u) << result.standardOutput;
        EXPECT_NE(result.standardOutput.find("canceling statement due to user request"), std::string::npos)
            << result.standardOutput;
        // The message also closes the detail log, after the driver's reason.
        EXPECT_TRUE(result.standardOutput.ends_with(message)) << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.termSignal, 0);
        EXPECT_EQ(db->Scalar("SELECT count(*) FROM road_stage"), "0");
        // The file was closed whole: the procedure's lines up to the cancelled statement.
        EXPECT_EQ(Output(), kSlowInsert + "\r\n" + (c.statementFollows ? "<EOS>\r\n" : ""));
    }
}

// The road's and the watch's own behaviour, which the bridge does not change, in
// process only: the bridge also takes a result's rows in a few large batches, so
// its output is written faster than a signal reaches the run.
using InProcessStopSignalTest = StopSignalTest;

// A stop signal while a result's rows are written ends the output there: the
// rows written stay whole, the file is closed, and the run reports the signal.
// The program stops itself once part of the rows is written, so the signal comes
// in the middle of them however busy the machine is; it goes on once signalled.
TEST_P(InProcessStopSignalTest, StopSignalEndsTheOutputOfAResult) {
    const std::string rows = "1000000";
    const std::string statement = "SELECT g FROM generate_series(1, " + rows + ") g";
    AddProcedure(kUpdateProcedure, "road_update", {statement});
    const std::string statementLine = statement + "\r\n";
    const VxlTest::ProcessOptions holdInTheRows =
        VxlTest::Preloading(VxlTest::OutputHoldLibrary(), {{"VXL_TEST_OUTPUT_HOLD_FILE", OutputPath()},
                                                   {"VXL_TEST_OUTPUT_HOLD_BYTES", std::to_string(65536)}});
    const ProcessResult result = RunAndSignal(
        [](pid_t executor) {
            ::kill(executor, SIGTERM);
            ::kill(executor, SIGCONT);
        },
        [] {
            const pid_t executor = FindChild(::getpid(), "VxlSQL");
            return executor != 0 && VxlTest::Stopped(executor);
        },
        [&] { return RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath(), "", holdInTheRows); });
    EXPECT_EQ(result.standardOutput.rfind("-2\r\nRun stopped by signal SIGTERM.\r\n", 0), 0u)
        << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.termSignal, 0);
    const std::string output = Output();
    EXPECT_EQ(output.rfind(statementLine + "1\r\n2\r\n", 0), 0u);
    EXPECT_GE(output.size(), 65536u);
    EXPECT_TRUE(output.ends_with("\r\n"));
    EXPECT_EQ(output.find("\n" + rows + "\r\n"), std::string::npos);
    EXPECT_EQ(output.find("rows selected"), std::string::npos);
}

// A run started with hang-ups ignored, as nohup starts it, keeps ignoring them.
TEST_P(InProcessStopSignalTest, IgnoredHangUpStaysIgnored) {
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT pg_sleep(1) AS stop_signal_marker"});
    const sighandler_t saved = ::signal(SIGHUP, SIG_IGN);  // the child inherits it
    const ProcessResult result = RunAndSignal([](pid_t executor) { ::kill(executor, SIGHUP); });
    ::signal(SIGHUP, saved);
    EXPECT_EQ(result.standardOutput.rfind(Success("road_update"), 0), 0u) << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 0);
}

// Only a bridged run has a server that can be held stopped to hold a cancel up.
using SecondStopSignalTest = StopSignalTest;

// Further stop signals do not end the program while the cancel of the first cannot
// get through: ended then, it would leave the statement to commit its work. Once
// the cancel gets through, the run ends as after one signal.
TEST_P(SecondStopSignalTest, WaitsForTheCancel) {
    AddProcedure(kUpdateProcedure, "road_update", {kSlowInsert});
    db->Execute("CREATE TABLE road_stage (g integer)");
    bool aliveAfterFurther = false;
    const ProcessResult result = RunAndSignal([&](pid_t executor) {
        VxlTest::StoppedProcess server;
        ASSERT_TRUE(server.Stop(FindChild(executor, "VxOdbcShmServer")));
        ::kill(executor, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(executor, SIGINT);
        ::kill(-executor, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        aliveAfterFurther = !Ended(executor);
        server.Continue();
    });
    EXPECT_TRUE(aliveAfterFurther);
    ExpectNothingLeftRunning();
    EXPECT_EQ(result.termSignal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput.rfind("-2\r\nRun stopped by signal SIGTERM.\r\n", 0), 0u)
        << result.standardOutput;
    EXPECT_EQ(db->Scalar("SELECT count(*) FROM road_stage"), "0");
}

// A further stop signal ends the first one's grace at once: the statement is
// cancelled then, not a tenth of a second after the first. The two come one right
// after the other while the statement runs; the run's trace says when the cancel
// went out and why, on the program's own clock.
TEST_P(StopSignalTest, FurtherSignalEndsTheGraceAtOnce) {
    AddProcedure(kUpdateProcedure, "road_update", {kSlowInsert});
    db->Execute("CREATE TABLE road_stage (g integer)");
    // The connection's full log shows the trace.
    db->Execute("UPDATE vx_dbc_connect SET dc_attributes = dc_attributes || 'Notes~=007;FULLLOG;' WHERE dc_obj_key = " +
                std::to_string(VxlTest::kConnection));
    const ProcessResult result = RunAndSignal([](pid_t executor) {
        ::kill(executor, SIGTERM);
        ::kill(executor, SIGHUP);
    });
    ExpectNothingLeftRunning();
    EXPECT_EQ(result.termSignal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput.rfind("-2\r\nRun stopped by signal SIG", 0), 0u) << result.standardOutput;
    const std::string trace = "The running statement is cancelled ";
    const size_t traced = result.standardOutput.find(trace);
    ASSERT_NE(traced, std::string::npos) << result.standardOutput;
    const size_t unit = result.standardOutput.find(" ms after the stop signal: ", traced);
    ASSERT_NE(unit, std::string::npos) << result.standardOutput;
    EXPECT_LT(std::stol(result.standardOutput.substr(traced + trace.size(), unit - traced - trace.size())), 100)
        << result.standardOutput;
    EXPECT_EQ(result.standardOutput.find("a further stop signal came.", unit), unit + 27) << result.standardOutput;
    EXPECT_EQ(db->Scalar("SELECT count(*) FROM road_stage"), "0");
}

// Only PostgreSQL runs a statement in a server that a cancel can reach; SQLite3
// runs it inside the driver's own call.
INSTANTIATE_TEST_SUITE_P(Databases, StopSignalTest, ::testing::ValuesIn(VxlTest::PostgresRoads()),
                         VxlTest::RoadParameterName);
INSTANTIATE_TEST_SUITE_P(Databases, InProcessStopSignalTest, ::testing::ValuesIn(VxlTest::PostgresRoads("64")),
                         VxlTest::RoadParameterName);
INSTANTIATE_TEST_SUITE_P(Databases, SecondStopSignalTest, ::testing::ValuesIn(VxlTest::PostgresRoads("32")),
                         VxlTest::RoadParameterName);

}  // namespace

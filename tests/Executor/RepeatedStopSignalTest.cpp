// Stop signals one after another, as a scheduler or a user pressing Ctrl-C again
// sends them, and one in the first milliseconds of a run: whatever their number,
// kind, gaps, moment and receiver, the run ends with its report, and the table
// agrees with it once the database has finished.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/pidfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BuildOutputs.h"
#include "SignalledRunFixture.h"
#include "TestSeed.h"

namespace {

using namespace std::chrono_literals;
using VxlTest::kStageTable;
using VxlTest::kUpdateProcedure;
using VxlTest::ProcessResult;
using VxlTest::SignalledRunFixture;
using VxlTest::WaitFor;

struct StopSignal {
    int number;
    bool toGroup;  // the program's whole process group, as Ctrl-C or a scheduler sends it
    std::chrono::milliseconds after;  // the signal before, or the statement's start for the first
};

// Draws from the test seed (VXL_TEST_SEED).
class SeededDraws {
public:
    SeededDraws() : random_(seed_) {}

    // What replays the draws; traced with every failure.
    std::string Replay() const { return "VXL_TEST_SEED=" + std::to_string(seed_); }
    // A number from 0 to limit - 1.
    int Below(int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(random_); }

private:
    unsigned seed_ = VxlTest::TestSeed();
    std::mt19937 random_;
};

std::string Describe(const std::vector<StopSignal>& signals) {
    std::string text;
    for (const StopSignal& signal : signals) {
        text += " +" + std::to_string(signal.after.count()) + "ms " + ::sigabbrev_np(signal.number) +
                (signal.toGroup ? " to the group" : "");
    }
    return text;
}

class RepeatedStopSignalTest : public SignalledRunFixture {
protected:
    void TearDown() override {
        if (Postgres()) {
            db->Execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
                        "pid <> pg_backend_pid() AND "
                        "query LIKE '%repeated_stop_marker%'");
        }
        SignalledRunFixture::TearDown();
    }

    // An UPDATE of the table's one row that takes about as long as asked for in the
    // database, so that only a cancel ends it early.
    std::string SlowUpdate(bool slow) const {
        if (Postgres()) {
            return std::string("UPDATE road_stage SET g = g + 1 WHERE pg_sleep(") + (slow ? "10" : "0.1") +
                   ") IS NOT NULL AND 'repeated_stop_marker' <> ''";
        }
        // SQLite3 runs it inside the driver's call, in the program or its server.
        return std::string("UPDATE road_stage SET g = g + 1 WHERE (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                           "SELECT x + 1 FROM c WHERE x < ") +
               (slow ? "20000000" : "100000") + ") SELECT count(*) FROM c) > 0";
    }

    bool StatementLeftRunning() {
        return Postgres() &&
               db->Scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                          "pid <> pg_backend_pid() AND "
                          "state = 'active' AND query LIKE '%repeated_stop_marker%'") != "0";
    }
};

// Seeded by the test seed (VXL_TEST_SEED); the seed is printed with every failure.
TEST_P(RepeatedStopSignalTest, TheTableAgreesWithTheReport) {
    SeededDraws draws;
    SCOPED_TRACE(draws.Replay());
    const auto below = [&](int limit) { return draws.Below(limit); };
    constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
    constexpr int kRuns = 12;  // on each road
    // The runs stop early rather than hold up a loaded machine.
    constexpr auto kTimeBudget = 150s;
    const auto started = std::chrono::steady_clock::now();
    int runsMet = 0;
    for (int run = 0; run < kRuns && std::chrono::steady_clock::now() - started < kTimeBudget; ++run) {
        // Mostly a statement that outlasts every signal; sometimes one that completes
        // among them, in its grace or before the first.
        const bool slow = below(4) != 0;
        std::vector<StopSignal> signals(1 + static_cast<size_t>(below(3)));
        for (StopSignal& signal : signals) {
            signal = {kStopSignals[below(3)], below(2) == 0, std::chrono::milliseconds(below(201))};
        }
        signals.front().after = std::chrono::milliseconds(below(301));
        const std::string statement = SlowUpdate(slow);
        SCOPED_TRACE("run " + std::to_string(run) + (slow ? ", slow:" : ", quick:") + Describe(signals));
        db->Execute("DROP TABLE IF EXISTS road_stage");
        db->Execute("CREATE TABLE road_stage (g integer)");
        db->Execute("INSERT INTO road_stage VALUES (0)");
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key = " + std::to_string(kUpdateProcedure));
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = " + std::to_string(kUpdateProcedure));
        AddProcedure(kUpdateProcedure, "road_update", {statement});
        std::filesystem::remove(OutputPath());

        // The statement's line reaches the file just before the statement runs.
        const ProcessResult result = RunAndSignal(
            [&](pid_t executor) {
                for (const StopSignal& signal : signals) {
                    std::this_thread::sleep_for(signal.after);
                    ::kill(signal.toGroup ? -executor : executor, signal.number);
                }
            },
            [&] { return Output().starts_with(statement); });
        ASSERT_FALSE(result.timedOut);
        EXPECT_TRUE(WaitFor([&] { return !StatementLeftRunning(); }, 30s));
        const std::string table = db->Scalar("SELECT g FROM road_stage").value_or("none");
        const std::string output = Output();
        // A further signal ends the grace, so a cancel may meet the statement as it
        // completes and take its count with it: it is then reported done without one.
        const bool counted = output.find("\r\n1 rows updated.\r\n") != std::string::npos ||
                             output.find("\r\nupdate successful.\r\n") != std::string::npos;

        EXPECT_EQ(result.termSignal, 0) << result.standardOutput;
        // The statement's work is in the table exactly when the output reports it done.
        EXPECT_EQ(table, counted ? "1" : "0") << output;
        if (result.standardOutput.starts_with(Success("road_update"))) {
            // Every signal came after the run: it ends as it would have.
            EXPECT_FALSE(slow);
            EXPECT_EQ(result.exitStatus, 0);
            continue;
        }
        ++runsMet;
        // Signals that are both pending when the watch looks are taken lowest number
        // first, so the report names one of them, not always the first sent.
        const bool namesOneSent = std::any_of(signals.begin(), signals.end(), [&](const StopSignal& signal) {
            return result.standardOutput.starts_with("-2\r\nRun stopped by signal SIG" +
                                                     std::string(::sigabbrev_np(signal.number)) + ".\r\n");
        });
        EXPECT_TRUE(namesOneSent) << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1) << result.standardOutput;
        if (slow && Postgres()) {
            // A cancel reaches PostgreSQL wherever the statement is.
            EXPECT_EQ(table, "0");
        }
    }
    EXPECT_GT(runsMet, 0);
}

// True once the process holds the stop signals (its blocked set names SIGTERM), as the
// program does from its first instruction; false when it has not yet, or has ended.
bool HoldsStopSignals(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("SigBlk:")) {
            const unsigned long long blocked = std::stoull(line.substr(7), nullptr, 16);
            return (blocked >> (SIGTERM - 1) & 1) != 0;
        }
    }
    return false;
}

// A stop signal in the first milliseconds of a run of one short statement, before
// or just after the program has taken the signals over, and at times while its
// watching thread is not yet running (held back, as a busy machine schedules it
// late). Whatever came after the hold is acted on: the run ends with the stopped
// report and exit status 1, and a statement that had not started when the signal
// came never runs. One that came before the hold ends the program as it would any
// program.
using FirstMillisecondsStopTest = SignalledRunFixture;

TEST_P(FirstMillisecondsStopTest, NoStatementStartsAfterTheSignal) {
    SeededDraws draws;
    SCOPED_TRACE(draws.Replay());
    const auto below = [&](int limit) { return draws.Below(limit); };
    constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
    constexpr int kRuns = 8;  // on each road
    const std::string statement = "INSERT INTO road_stage VALUES (1)";
    AddProcedure(kUpdateProcedure, "road_update", {statement});
    int runsMet = 0;
    for (int run = 0; run < kRuns; ++run) {
        const int signalNumber = kStopSignals[below(3)];
        // From the program's start, or from the moment it holds the stop signals: a
        // sanitized program takes longer than the whole range to get there.
        const bool fromTheHold = below(2) == 0;
        const auto after = std::chrono::microseconds(below(fromTheHold ? 3000 : 40000));
        const bool lateWatch = below(2) == 0;
        SCOPED_TRACE("run " + std::to_string(run) + ": " + ::sigabbrev_np(signalNumber) + " " +
                     std::to_string(after.count()) + " us after " + (fromTheHold ? "the hold" : "the start") +
                     (lateWatch ? ", watch late" : ""));
        db->Execute("DROP TABLE IF EXISTS road_stage");
        db->Execute("CREATE TABLE road_stage (g integer)");
        std::filesystem::remove(OutputPath());
        VxlTest::ProcessOptions options;
        if (lateWatch) {
            // Longer than a run on the slowest road.
            options = VxlTest::Preloading(VxlTest::LateFirstThreadLibrary(), {{"VXL_TEST_FIRST_THREAD_DELAY_MS", "3000"}});
        }
        // The signal follows the program's start closely, so it is sent by a thread
        // that looks for the program without the fixture's pauses. The output file is
        // made before the statement runs: while it is not there after the signal was
        // sent, the statement had not started.
        std::atomic<bool> finished = false;
        bool sent = false;
        bool beforeTheStatement = false;
        std::thread signaller([&] {
            pid_t executor = 0;
            while (!finished && (executor = VxlTest::FindChild(::getpid(), "VxlSQL")) == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (executor == 0) {
                return;
            }
            // Signalled through a pidfd: a fast run may have ended and been reaped
            // before the draw's moment, and its number may already name another process.
            const int executorHandle = ::pidfd_open(executor, 0);
            if (executorHandle < 0) {
                return;
            }
            while (fromTheHold && !finished && !HoldsStopSignals(executor)) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            std::this_thread::sleep_for(after);
            sent = ::pidfd_send_signal(executorHandle, signalNumber, nullptr, 0) == 0;
            beforeTheStatement = !std::filesystem::exists(OutputPath());
            ::close(executorHandle);
        });
        const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath(), "", options);
        finished = true;
        signaller.join();
        ASSERT_FALSE(result.timedOut);
        if (!sent) {
            // The run was over before the signal's moment.
            EXPECT_TRUE(result.standardOutput.starts_with(Success("road_update"))) << result.standardOutput;
            continue;
        }
        const std::string table = db->Scalar("SELECT count(*) FROM road_stage").value_or("none");
        const bool counted = Output().find("1 rows inserted.") != std::string::npos;
        // The statement's work is in the table exactly when the output reports it done.
        EXPECT_EQ(table, counted ? "1" : "0") << result.standardOutput;
        if (result.termSignal == signalNumber) {
            // Before the hold: nothing had started.
            EXPECT_EQ(result.standardOutput, "");
            EXPECT_EQ(table, "0");
            continue;
        }
        EXPECT_EQ(result.termSignal, 0) << result.standardOutput;
        if (!beforeTheStatement && result.standardOutput.starts_with(Success("road_update"))) {
            // The signal may have come after the report.
            EXPECT_EQ(result.exitStatus, 0);
            continue;
        }
        ++runsMet;
        EXPECT_EQ(result.standardOutput.rfind("-2\r\nRun stopped by signal SIG" +
                                                  std::string(::sigabbrev_np(signalNumber)) + ".\r\n",
                                              0),
                  0u)
            << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1);
        if (beforeTheStatement) {
            EXPECT_EQ(table, "0");
        }
    }
    EXPECT_GT(runsMet, 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, FirstMillisecondsStopTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);

INSTANTIATE_TEST_SUITE_P(Databases, RepeatedStopSignalTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);

}  // namespace

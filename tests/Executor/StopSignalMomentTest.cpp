// A stop signal at the moments around the statements: while the run connects, at the
// prompts and at "All Done", as a statement completes, while a fetch waits for the
// database, and after the report. Each ends the run with one report that agrees
// with the database.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BuildOutputs.h"
#include "ChildProcesses.h"
#include "SignalledRunFixture.h"
#include "SilentServer.h"

namespace {

using namespace std::chrono_literals;
using VxlTest::kStageTable;
using VxlTest::kUpdateProcedure;
using VxlTest::ProcessOptions;
using VxlTest::ProcessResult;
using VxlTest::SignalledRunFixture;

const std::string kStoppedReport = "-2\r\nRun stopped by signal SIGTERM.\r\n";

void Terminate(pid_t executor) { ::kill(executor, SIGTERM); }

std::uintmax_t FileSize(const std::filesystem::path& path) {
    std::error_code ignored;
    const std::uintmax_t size = std::filesystem::file_size(path, ignored);
    return ignored ? 0 : size;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// The program's console: a named pipe the test holds open and types into, so that
// the program waits at its prompts until the test answers.
class Console {
public:
    explicit Console(std::filesystem::path path) : path_(std::move(path)) {
        if (::mkfifo(path_.c_str(), 0600) != 0) {
            throw std::runtime_error("mkfifo failed");
        }
    }
    ~Console() { Close(); }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // True once the program reads the pipe; the test's end is then open.
    bool Opened() {
        if (writing_ < 0) {
            writing_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        }
        return writing_ >= 0;
    }
    void Type(const std::string& text) {
        ASSERT_EQ(::write(writing_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void Close() {
        if (writing_ >= 0) {
            ::close(writing_);
            writing_ = -1;
        }
    }

private:
    std::filesystem::path path_;
    int writing_ = -1;
};

// A stop signal while the program starts, before main: a preloaded library holds the
// program there, as a slow load or static initialisation on a busy machine does, and
// the signal comes at several moments of the hold. It waits for the watch, so the run
// ends with its report and nothing runs; one the program was started ignoring (as
// nohup starts it) stays ignored.
using StartingStopSignalTest = SignalledRunFixture;

TEST_P(StartingStopSignalTest, StopWhileStartingEndsInTheReport) {
    AddProcedure(kUpdateProcedure, "road_update", {"CREATE TABLE road_stage (g integer)"});
    constexpr int kHoldMs = 400;
    struct Case {
        int signalNumber;
        const char* name;
        int delayMs;  // after the hold began; the look for it adds up to 20 ms
        bool startedIgnoring;
    };
    const Case cases[] = {
        {SIGTERM, "SIGTERM", 0, false},  {SIGTERM, "SIGTERM", 2, false},   {SIGTERM, "SIGTERM", 10, false},
        {SIGTERM, "SIGTERM", 40, false}, {SIGTERM, "SIGTERM", 150, false}, {SIGTERM, "SIGTERM", 300, false},
        {SIGINT, "SIGINT", 10, false},   {SIGHUP, "SIGHUP", 10, false},    {SIGHUP, "SIGHUP", 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.delayMs) + " ms" +
                     (c.startedIgnoring ? ", started ignoring it" : ""));
        db->Execute("DROP TABLE IF EXISTS road_stage");
        const std::filesystem::path marker = work / "starting";
        std::filesystem::remove(marker);
        std::filesystem::remove(OutputPath());
        const ProcessOptions options = VxlTest::Preloading(
            VxlTest::StartHoldLibrary(),
            {{"VXL_TEST_START_MARKER", marker.string()}, {"VXL_TEST_START_HOLD_MS", std::to_string(kHoldMs)}});
        const sighandler_t saved = c.startedIgnoring ? ::signal(c.signalNumber, SIG_IGN) : SIG_DFL;
        const ProcessResult result = RunAndSignal(
            [&](pid_t executor) {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
                ::kill(executor, c.signalNumber);
            },
            [&] { return std::filesystem::exists(marker); },
            [&] { return RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath(), "", options); });
        if (c.startedIgnoring) {
            ::signal(c.signalNumber, saved);
        }
        ASSERT_TRUE(std::filesystem::exists(marker)) << result.standardError;
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.termSignal, 0);
        if (c.startedIgnoring) {
            EXPECT_EQ(result.exitStatus, 0);
            EXPECT_EQ(result.standardOutput.rfind(Success("road_update"), 0), 0u) << result.standardOutput;
            continue;
        }
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardOutput.rfind("-2\r\nRun stopped by signal " + std::string(c.name) + ".\r\n", 0), 0u)
            << result.standardOutput;
        EXPECT_FALSE(std::filesystem::exists(OutputPath()));
    }
}

// Nothing has run that a stop would need to roll back while the run connects to a
// repository server that never answers: the run ends at once with its report.
using ConnectingStopSignalTest = SignalledRunFixture;

TEST_P(ConnectingStopSignalTest, EndsTheRunAtOnce) {
    VxlTest::SilentServer server;
    const std::string odbcIni = (work / "odbc.ini").string();
    VxlTest::WriteFileBytes(odbcIni, VxlTest::ReadFileBytes(std::getenv("ODBCINI")) +
                                         "\n[VxlTestSilent]\nDriver=VxlTest PostgreSQL Unicode\n"
                                         "Servername=127.0.0.1\nPort=" +
                                         std::to_string(server.Port()) + "\nDatabase=silent\n");
    std::vector<std::string> arguments = VxlSqlArguments("Update", kStageTable, ObjectType::StageTable, OutputPath());
    arguments.front() = "VxlTestSilent";
    ProcessOptions options;
    options.environment["ODBCINI"] = odbcIni;
    options.deadline = 30s;

    const ProcessResult result = RunAndSignal(Terminate, [&] { return server.Connected(); },
                                              [&] { return VxlTest::RunProcess(program, arguments, options); });
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 15s);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.termSignal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput.rfind(kStoppedReport, 0), 0u) << result.standardOutput;
}

// An interactive run: its console and its standard output in files of the test.
class OnlineStopSignalTest : public SignalledRunFixture {
protected:
    void SetUp() override {
        SignalledRunFixture::SetUp();
        AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS one"});
    }

    // The six answers of a run of the stage table's procedure on the repository.
    std::string Answers() const {
        return VxlTest::Utf8(Source().dsn) + "\n" + VxlTest::Utf8(Source().user) + "\n" +
               VxlTest::Utf8(Source().password) + "\npublic.\n" + std::to_string(kStageTable) + "\n" +
               std::to_string(static_cast<int>(ObjectType::StageTable)) + "\n";
    }

    // A run on a new console; once `ready` holds, `signaller` gets the executor.
    ProcessResult RunOnline(const std::function<void(pid_t executor)>& signaller, const std::function<bool()>& ready) {
        console.emplace(work / ("console" + std::to_string(++runs)));
        answered = false;
        std::filesystem::remove(ReportPath());
        ProcessOptions options;
        options.standardInputFile = console->Path().string();
        options.standardOutputFile = ReportPath();
        options.deadline = 30s;
        return RunAndSignal(signaller, ready, [&] { return VxlTest::RunProcess(program, {}, options); });
    }

    // Types the answers once the program reads its console; true once the report
    // shows `text`.
    bool Shows(const std::string& text) {
        if (!answered && console->Opened()) {
            console->Type(Answers());
            answered = true;
        }
        return answered && Report().find(text) != std::string::npos;
    }

    std::string ReportPath() const { return (work / "report.txt").string(); }
    std::string Report() const { return VxlTest::ReadFileBytes(ReportPath()); }

    std::optional<Console> console;
    int runs = 0;
    bool answered = false;
};

// At the prompts nothing has run yet: the run ends at once with its report.
TEST_P(OnlineStopSignalTest, StopAtThePromptsEndsTheRunAtOnce) {
    const ProcessResult result = RunOnline(Terminate, [&] {
        return console->Opened() && Report().find("ODBC Data Warehouse Connect: ") != std::string::npos;
    });
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.termSignal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    const std::string report = Report();
    EXPECT_NE(report.find("ODBC Data Warehouse Connect: "), std::string::npos) << report;
    EXPECT_NE(report.find(kStoppedReport), std::string::npos) << report;
    EXPECT_EQ(report.find("Database User: "), std::string::npos) << report;
    EXPECT_EQ(report.find("All Done"), std::string::npos) << report;
}

// At "All Done" the run has been reported, and that report and its status stand:
// a stop signal ends the wait; a "32" server that dies makes the teardown of the
// repository pool fail once a key is pressed, without a second report.
TEST_P(OnlineStopSignalTest, AtAllDoneTheReportStands) {
    struct Case {
        const char* name;
        std::function<void(pid_t executor)> atAllDone;
    };
    const Case cases[] = {
        {"stop signal", Terminate},
        {"dead server, then a key",
         [&](pid_t executor) {
             for (const pid_t server : VxlTest::ChildProcesses(executor, "VxOdbcShmServer")) {
                 ::kill(server, SIGKILL);
             }
             console->Type("\n");
             console->Close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string allDone = "All Done. any key to continue!\r\n";
        const ProcessResult result = RunOnline(c.atAllDone, [&] { return Shows(allDone); });
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.termSignal, 0);
        EXPECT_EQ(result.exitStatus, 0);
        const std::string report = Report();
        EXPECT_EQ(Occurrences(report, "\r\n1\r\nProcedure SQL Block(road_update) completed successfully.\r\n"), 1u)
            << report;
        EXPECT_EQ(report.find("-2\r\n"), std::string::npos) << report;
        EXPECT_TRUE(report.ends_with(allDone)) << report;
    }
}

// A stop can meet a statement just as its execution returns; the cancel then finds
// it idle and may close it. Whenever the signal comes, the output file agrees with
// the table afterwards: every statement that inserted its row has its row-count
// line, and none ran after the stop. The race is narrow, so the run
// is repeated with the signal at different points of the block.
class CompletingStatementStopTest : public SignalledRunFixture {
protected:
    void TearDown() override {
        if (Postgres()) {
            db->Execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
                        "pid <> pg_backend_pid() AND "
                        "query LIKE '%completing_stop_marker%'");
        }
        SignalledRunFixture::TearDown();
    }

    // Runs until a cancel ends it, so that the run cannot end before the signal
    // comes however late the test sees the run's progress.
    std::string EndlessStatement() const {
        if (Postgres()) {
            return "SELECT pg_sleep(600) AS completing_stop_marker";
        }
        return "SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
               "4000000000) SELECT x FROM c)";
    }
};

TEST_P(CompletingStatementStopTest, OutputAgreesWithTheTable) {
    // The signal comes some 25 to 45 statements in; the rest only leave it time to
    // meet an insert however late the test sees the file grow. Every statement is
    // read and judged at each run's start, which the memory checker makes costly.
    constexpr int kStatements = 400;
    constexpr int kRuns = 8;
    std::vector<std::string> lines;
    for (int row = 1; row <= kStatements; ++row) {
        lines.insert(lines.end(), {"INSERT INTO road_stage VALUES (" + std::to_string(row) + ")", "<EOS>"});
    }
    lines.push_back(EndlessStatement());
    AddProcedure(kUpdateProcedure, "road_update", lines);
    int metAnInsert = 0;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        db->Execute("DROP TABLE IF EXISTS road_stage");
        db->Execute("CREATE TABLE road_stage (g integer)");
        std::filesystem::remove(OutputPath());
        // Each statement adds some 60 bytes to the file.
        const std::uintmax_t signalAt = 1500 + 150 * static_cast<std::uintmax_t>(run);
        const ProcessResult result = RunAndSignal(Terminate, [&] { return FileSize(OutputPath()) > signalAt; });
        ASSERT_EQ(result.termSignal, 0) << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1);
        // The signal met the run.
        EXPECT_EQ(result.standardOutput.rfind(kStoppedReport, 0), 0u) << result.standardOutput;
        const std::string output = Output();
        const size_t countLines = Occurrences(output, "\r\n1 rows inserted.\r\n");
        // A cancel that reaches the driver just as the statement completes closes the
        // idle statement, and a driver such as SQLite's forgets the count with it:
        // that one statement, the last, is reported done without its count, as the
        // line for a count no one knows says. Every row in the table has its line.
        const std::string unknownCount = "\r\ninsert successful.\r\n";
        const size_t doneLines = Occurrences(output, unknownCount);
        EXPECT_LE(doneLines, 1u) << output;
        if (doneLines == 1) {
            EXPECT_GT(output.rfind(unknownCount), output.rfind("\r\n1 rows inserted.\r\n")) << output;
        }
        EXPECT_EQ(db->Scalar("SELECT count(*) FROM road_stage"), std::to_string(countLines + doneLines))
            << result.standardOutput;
        EXPECT_EQ(result.standardOutput.find("Unable to ascertain"), std::string::npos) << result.standardOutput;
        metAnInsert += countLines < static_cast<size_t>(kStatements) ? 1 : 0;
    }
    // Not every signal came late enough to meet only the endless statement.
    EXPECT_GT(metAnInsert, 0);
}

// A fetch through a server-side cursor waits for the database while it makes the
// next batch of rows; a stop cancels it there as it cancels an execution, and the
// rows written so far stay whole.
using WaitingFetchStopTest = SignalledRunFixture;

TEST_P(WaitingFetchStopTest, StopCancelsTheFetch) {
    // The cursor data source fetches 10,000 rows a batch; the next one sleeps.
    db->Execute("UPDATE vx_dbc_connect SET dc_odbc_source = 'VxlTestPostgresCursor' WHERE dc_obj_key = " +
                std::to_string(VxlTest::kConnection));
    const std::string statement =
        "SELECT g, CASE WHEN g > 10000 THEN pg_sleep(30)::text END FROM generate_series(1, 10001) g";
    AddProcedure(kUpdateProcedure, "road_update", {statement});
    // Through the bridge the server fetches the next batch while the road may
    // still write the rows of the first; the stop must come once the road waits
    // for the sleeping fetch itself, which the settling time leaves it to reach.
    constexpr auto kSettling = 1s;
    std::optional<std::chrono::steady_clock::time_point> sleepingSince;
    const auto fetchSleeps = [&] {
        if (!sleepingSince) {
            if (db->Scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                           "pid <> pg_backend_pid() AND "
                           "wait_event = 'PgSleep' AND query LIKE '%fetch 10000 in %'") == "0") {
                return false;
            }
            sleepingSince = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - *sleepingSince >= kSettling;
    };
    const ProcessResult result = RunAndSignal(Terminate, fetchSleeps);
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 20s);
    EXPECT_EQ(result.termSignal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput.rfind(kStoppedReport, 0), 0u) << result.standardOutput;
    const std::string output = Output();
    EXPECT_EQ(output.rfind(statement + "\r\n1\t\r\n2\t\r\n", 0), 0u);
    EXPECT_TRUE(output.ends_with("\r\n"));
    EXPECT_EQ(output.find("10001\t"), std::string::npos);
    EXPECT_EQ(output.find("rows selected"), std::string::npos);
    // The database may still be making the batch nobody waits for.
    db->Execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
                "pid <> pg_backend_pid() AND "
                "wait_event = 'PgSleep' AND query LIKE '%fetch 10000 in %'");
}

// Start-up comes before any road: one is enough.
INSTANTIATE_TEST_SUITE_P(Databases, StartingStopSignalTest, ::testing::ValuesIn(VxlTest::PostgresRoads("64")),
                         VxlTest::RoadParameterName);
// The silent server and the cursor stand in for PostgreSQL only.
INSTANTIATE_TEST_SUITE_P(Databases, ConnectingStopSignalTest, ::testing::ValuesIn(VxlTest::PostgresRoads()),
                         VxlTest::RoadParameterName);
INSTANTIATE_TEST_SUITE_P(Databases, WaitingFetchStopTest, ::testing::ValuesIn(VxlTest::PostgresRoads()),
                         VxlTest::RoadParameterName);
// The prompts reach the repository through the "32" server only.
INSTANTIATE_TEST_SUITE_P(Databases, OnlineStopSignalTest, ::testing::ValuesIn(VxlTest::PostgresRoads("32")),
                         VxlTest::RoadParameterName);
INSTANTIATE_TEST_SUITE_P(Databases, CompletingStatementStopTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);

}  // namespace

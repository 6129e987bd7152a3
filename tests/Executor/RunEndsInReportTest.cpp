// Every run of VxlSQL ends in its report, and a report that never reached the
// scheduler is no success.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "AddressSanitizerRun.h"
#include "ChildProcesses.h"
#include "RepositoryAccess/PasswordScrambler.h"
#include "RoadFixture.h"
#include "Utf8Assertion.h"

namespace {

using VxlTest::kConnection;
using VxlTest::kStageTable;
using VxlTest::kUpdateProcedure;
using VxlTest::ProcessOptions;
using VxlTest::ProcessResult;

// A byte that is Latin-1 for "é" and no UTF-8 at all.
const std::string kRunEndsInReportNotUtf8 = "caf\xe9";

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char ch : text) {
        quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    }
    return quoted + "'";
}

// The scrambled form of a text that is not UTF-8, itself UTF-8, so that a UTF-8
// repository database takes it. The scrambler keeps each byte's top bit, so such a
// form is made of two bytes of the upper half whose scrambled pair forms one character.
CString StorableScrambleOfNotUtf8() {
    for (int first = 0x80; first <= 0xFF; ++first) {
        for (int second = 0x80; second <= 0xFF; ++second) {
            const std::string plain{static_cast<char>(first), static_cast<char>(second)};
            const CString scrambled = PasswordScrambler::Instance().Scramble(plain.c_str());
            if (!VxlTest::IsUtf8(plain) && !scrambled.IsEmpty() && VxlTest::IsUtf8(scrambled.GetString())) {
                return scrambled;
            }
        }
    }
    throw std::logic_error("no text that is not UTF-8 has a UTF-8 scrambled form");
}

// The address space the process maps now, in bytes; 0 when it cannot be read.
rlim_t MappedBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) {
            return static_cast<rlim_t>(std::strtoull(line.c_str() + 7, nullptr, 10)) * 1024;
        }
    }
    return 0;
}

// Lets the running process map only headroom bytes beyond what it maps now, as if
// its memory ran out there: its next allocation larger than that fails.
bool LimitAddressSpace(pid_t pid, rlim_t headroom) {
    rlimit limit{};
    const rlim_t mapped = MappedBytes(pid);
    if (mapped == 0 || ::prlimit(pid, RLIMIT_AS, nullptr, &limit) != 0) {
        return false;
    }
    limit.rlim_cur = mapped + headroom;
    return ::prlimit(pid, RLIMIT_AS, &limit, nullptr) == 0;
}

class RunEndsInReportTest : public VxlTest::RoadFixture {
protected:
    static std::string Failure(const std::string& message) { return "-2\r\n" + message + "\r\n"; }

    // The road's connection with its extract user and password as the fixture
    // stores them, or with one of them a text that is not UTF-8, stored scrambled.
    void StoreCredentials(const std::string& scrambledColumn, const std::string& securityMode) {
        db->Execute("UPDATE vx_dbc_connect SET dc_extract_userid = " + Quoted(VxlTest::Utf8(Source().user)) +
                    ", dc_extract_pwd = " + Quoted(VxlTest::Utf8(Source().password)) +
                    ", dc_authentication = NULL WHERE dc_obj_key = " + std::to_string(kConnection));
        if (!scrambledColumn.empty()) {
            db->Execute("UPDATE vx_dbc_connect SET " + scrambledColumn + " = " +
                        Quoted(StorableScrambleOfNotUtf8().GetString()) +
                        ", dc_authentication = " + Quoted(securityMode) +
                        " WHERE dc_obj_key = " + std::to_string(kConnection));
        }
    }
};

// A data source, user or password that is not UTF-8 cannot be handed to the driver:
// wherever it comes from, the run fails with a message that names it, never shows
// it, and ends in its report with status 1.
TEST_P(RunEndsInReportTest, CredentialsThatAreNotUtf8FailTheRun) {
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS one"});
    const auto arguments = [this](int index, const std::string& value) {
        std::vector<std::string> list = VxlSqlArguments("Update", kStageTable, ObjectType::StageTable, OutputPath());
        list[static_cast<size_t>(index)] = value;
        return list;
    };
    ProcessOptions fromEnvironment;
    fromEnvironment.environment.emplace("VXL_REPORT_TEST_USER", kRunEndsInReportNotUtf8);
    ProcessOptions atThePrompt;
    atThePrompt.standardInput = VxlTest::Utf8(Source().dsn) + "\n" + VxlTest::Utf8(Source().user) + "\n" +
                                kRunEndsInReportNotUtf8 + "\n\n" + std::to_string(kStageTable) + "\n7\n";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;  // none: the prompts
        ProcessOptions options;
        std::string scrambledColumn;  // of the road's connection, holding the text scrambled
        std::string securityMode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"data source on the command line", arguments(0, kRunEndsInReportNotUtf8), {}, "", "",
         "Connection name is not valid UTF-8 text."},
        {"user on the command line", arguments(1, kRunEndsInReportNotUtf8), {}, "", "",
         "User name is not valid UTF-8 text."},
        {"password on the command line", arguments(2, kRunEndsInReportNotUtf8), {}, "", "",
         "Password is not valid UTF-8 text."},
        {"user through an environment reference", arguments(1, "VXENV~VXL_REPORT_TEST_USER~"), fromEnvironment, "",
         "", "User name is not valid UTF-8 text."},
        {"password at the prompt", {}, atThePrompt, "", "", "Password is not valid UTF-8 text."},
        {"source user stored in the repository",
         VxlSqlArguments("Update", kStageTable, ObjectType::StageTable, OutputPath()), {}, "dc_extract_userid",
         "ExtUserSecMode~= 1;", "Source user name is not valid UTF-8 text."},
        {"source password stored in the repository",
         VxlSqlArguments("Update", kStageTable, ObjectType::StageTable, OutputPath()), {}, "dc_extract_pwd",
         "ExtPwdSecMode~= 1;", "Source password is not valid UTF-8 text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreCredentials(c.scrambledColumn, c.securityMode);
        const ProcessResult result = VxlTest::RunProcess(program, c.arguments, c.options);
        if (c.arguments.empty()) {
            EXPECT_NE(result.standardOutput.find(Failure(c.message)), std::string::npos) << result.standardOutput;
        } else {
            EXPECT_EQ(result.standardOutput.rfind(Failure(c.message), 0), 0u) << result.standardOutput;
        }
        // The value itself is never shown: the report stays UTF-8.
        EXPECT_TRUE(VxlTest::IsUtf8(result.standardOutput));
        EXPECT_EQ(result.standardError, "");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_FALSE(std::filesystem::exists(OutputPath()));
    }
}

// Memory that runs out in the middle of a run: the result buffer of the SELECT
// cannot be had. The run still ends in its report with the reason, and the lines
// written before stay in the file.
TEST_P(RunEndsInReportTest, OutOfMemoryEndsInTheReport) {
    if (VxlTest::UnderAddressSanitizer()) {
        GTEST_SKIP() << "AddressSanitizer serves allocations from its own reserve and stops the process on one that "
                        "fails; the plain build is where an address-space limit shows the program's own handling";
    }
    // The run waits at its INSERT for the row this test inserts and then takes
    // back: meanwhile the test limits its memory, before the SELECT needs more.
    db->Execute("CREATE TABLE road_stage (i INTEGER PRIMARY KEY)");
    const std::string insert = "INSERT INTO road_stage VALUES (1)";
    AddProcedure(kUpdateProcedure, "road_update", {insert, "<EOS>", "SELECT 1 AS one"});
    db->Execute(Postgres() ? "BEGIN" : "BEGIN IMMEDIATE");
    db->Execute(insert);
    const std::string waiting = insert + "\r\n<EOS>\r\n";
    // The SELECT's result buffer takes over 8 MB at once; less than that is left.
    constexpr rlim_t kHeadroom = 6 * 1024 * 1024;
    std::atomic<bool> finished = false;
    bool limited = false;
    std::thread gatekeeper([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!finished && !limited && std::chrono::steady_clock::now() < deadline) {
            const std::vector<pid_t> executors = VxlTest::ChildProcesses(::getpid(), "VxlSQL");
            if (!executors.empty() && VxlTest::ReadFileBytes(OutputPath()) == waiting) {
                limited = LimitAddressSpace(executors.front(), kHeadroom);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        db->Execute("ROLLBACK");
    });
    const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
    finished = true;
    gatekeeper.join();
    ASSERT_TRUE(limited);
    const std::string message = "An internal error has occurred and this application will exit. Out of memory";
    EXPECT_EQ(result.standardOutput, Failure(message) + message + "\r\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.termSignal, 0);
    const std::string output = Output();
    EXPECT_EQ(output.rfind(waiting, 0), 0u) << output;
    EXPECT_EQ(output.substr(output.size() - std::min<size_t>(output.size(), 17)), "SELECT 1 AS one\r\n");
}

// A run that succeeded, but whose report the scheduler could not get, fails: with
// standard output on a full device, closed, or a pipe whose reader has gone (the
// scheduler died or stopped reading). A closed one is never reused by a descriptor
// that the run opens, which would take the report in its place. The data file keeps
// exactly its rows.
TEST_P(RunEndsInReportTest, ReportThatCannotBeWrittenFailsTheRun) {
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS one"});
    ProcessOptions fullDevice;
    fullDevice.standardOutputFile = "/dev/full";
    ProcessOptions closed;
    closed.closedDescriptors = {1};
    ProcessOptions inputAndOutputClosed;
    inputAndOutputClosed.closedDescriptors = {0, 1};
    const std::filesystem::path pipe = work / "report.pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ProcessOptions readerGone;
    readerGone.standardOutputFile = pipe.string();
    struct Case {
        const char* name;
        ProcessOptions options;
        bool readerGoes;  // the pipe's reader opens it and closes it again before the report
    };
    const Case cases[] = {{"standard output on /dev/full", fullDevice, false},
                          {"standard output closed", closed, false},
                          {"standard input and output closed", inputAndOutputClosed, false},
                          {"standard output a pipe whose reader has gone", readerGone, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program's open of the pipe waits for the reader, which goes at once:
        // long before the run has a report to write.
        std::thread reader;
        if (c.readerGoes) {
            reader = std::thread([&] { ::close(::open(pipe.c_str(), O_RDONLY | O_CLOEXEC)); });
        }
        const ProcessResult result =
            RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath(), "", c.options);
        if (reader.joinable()) {
            reader.join();
        }
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.termSignal, 0);
        EXPECT_EQ(Output(), "SELECT 1 AS one\r\n1\r\n" + SelectCount(1));
    }
}

// A run under an address-space limit (ulimit -v) anywhere from where it can hardly
// start to where it has room ends with its report: "1" where the memory suffices,
// the "-2" report where it does not, also where a library does not survive its own
// failed allocation (the driver manager's SQLExecDirect ends in SIGSEGV), which then
// ends the run by its signal after the report.
class MemoryLimitSweepTest : public VxlTest::RoadFixture {};

// An address-space limit at which the run has room.
constexpr long kRoomyLimitKiB = 70 * 1024;

TEST_P(MemoryLimitSweepTest, EveryLimitEndsInTheReport) {
    if (VxlTest::UnderAddressSanitizer()) {
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit leaves it room to start";
    }
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT x, md5(x::text) FROM generate_series(1,50000) x"});
    // Steps of half a MiB: the limits at which the driver manager ends in SIGSEGV
    // lie apart by a MiB or two, between limits at which the run fails as it should.
    constexpr long kLowestKiB = 20 * 1024;
    constexpr long kHighestKiB = kRoomyLimitKiB;
    constexpr long kStepKiB = 512;
    bool succeededAtTheTop = false;
    for (long limitKiB = kLowestKiB; limitKiB <= kHighestKiB; limitKiB += kStepKiB) {
        SCOPED_TRACE("ulimit -v " + std::to_string(limitKiB));
        std::filesystem::remove(OutputPath());
        ProcessOptions limited;
        limited.addressSpaceLimitKiB = limitKiB;
        const ProcessResult result =
            RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath(), "", limited);
        const std::string& report = result.standardOutput;
        const bool succeeded = report.rfind("1\r\n", 0) == 0;
        const bool failed = report.rfind("-2\r\n", 0) == 0;
        EXPECT_TRUE(succeeded || failed) << "exit status " << result.exitStatus << ", signal " << result.termSignal
                                         << ", report: " << report.substr(0, 200);
        if (succeeded) {
            EXPECT_EQ(result.exitStatus, 0);
        }
        if (failed && result.termSignal != 0) {
            // Ended by a fault: the report names its signal.
            EXPECT_NE(report.find("The run was ended by signal SIG"), std::string::npos) << report.substr(0, 200);
        } else if (failed) {
            EXPECT_EQ(result.exitStatus, 1);
        }
        succeededAtTheTop = succeeded && limitKiB == kHighestKiB;
    }
    EXPECT_TRUE(succeededAtTheTop) << "the run has room at " << kHighestKiB << " KiB";
}

// A thread started without a stack size of its own reserves as much address space
// as "ulimit -s" gives the main thread (8 MiB by default, often far more), which a
// run near its limit cannot spare: the run's threads, the repository's deadline
// watcher and the one that starts the ODBC server among them, take stacks of their
// own size, and so do the ODBC server's, which inherits the limits. With a stack
// limit far above the address-space limit at which the run has room, on either
// road, the run still succeeds.
class ThreadStackTest : public VxlTest::RoadFixture {
protected:
    // Where the kernel runs no i386 programs, qemu's user mode runs the i386
    // server and reserves the 4 GiB of its address space besides.
    long RoomyLimitKiB() const {
        const bool emulated = GetParam().architecture == "32" && !VxlTest::I386Runner().empty();
        return emulated ? 5L * 1024 * 1024 : kRoomyLimitKiB;
    }
};

TEST_P(ThreadStackTest, NoThreadOfTheRunTakesTheDefaultStack) {
    if (VxlTest::UnderAddressSanitizer()) {
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit leaves it room to start";
    }
    // A read and a write of the repository on the run's way: the deadline of their
    // answers is kept by the watcher thread.
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS one"});
    for (const long stackLimitKiB : {64L * 1024, 256L * 1024, 1024L * 1024, 8L * 1024 * 1024}) {
        SCOPED_TRACE("ulimit -s " + std::to_string(stackLimitKiB));
        std::filesystem::remove(OutputPath());
        ProcessOptions limited;
        limited.addressSpaceLimitKiB = RoomyLimitKiB();
        limited.stackLimitKiB = stackLimitKiB;
        const ProcessResult result =
            RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath(), "", limited);
        EXPECT_EQ(result.standardOutput.rfind("1\r\n", 0), 0u)
            << "exit status " << result.exitStatus << ", signal " << result.termSignal
            << ", report: " << result.standardOutput.substr(0, 300);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(Output(), "SELECT 1 AS one\r\n1\r\n" + SelectCount(1));
        // A watcher that could not start leaves its duty undone: a stop signal would
        // end the run without its statement cancelled.
        EXPECT_EQ(result.standardOutput.find("not watched"), std::string::npos) << result.standardOutput;
    }
}

// The sweep is of the 64-bit road, whose process holds the driver manager and the
// driver; the 32-bit road's channel alone takes more than the lowest limits.
INSTANTIATE_TEST_SUITE_P(Databases, MemoryLimitSweepTest, ::testing::ValuesIn(VxlTest::PostgresRoads("64")),
                         VxlTest::RoadParameterName);

INSTANTIATE_TEST_SUITE_P(Databases, ThreadStackTest, ::testing::ValuesIn(VxlTest::PostgresRoads()),
                         VxlTest::RoadParameterName);

INSTANTIATE_TEST_SUITE_P(Databases, RunEndsInReportTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);

}  // namespace

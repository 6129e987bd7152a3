// VxlSQL under hostile conditions: every run ends in its report and loses nothing silently.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AddressSanitizerRun.h"
#include "BuildOutputs.h"
#include "ChildProcesses.h"
#include "OdbcClientLib/BridgeChannelSetting.h"
#include "Platform/Mfc/CStdioFile.h"
#include "RoadFixture.h"

namespace {

using VxlTest::kStageTable;
using VxlTest::kUpdateProcedure;
using VxlTest::ProcessResult;

const std::string kFatalLine = "An internal error has occurred and this application will exit.";
// The fatal text as the ODBC layer gives it: its reason follows after two line feeds.
const std::string kFatalText = kFatalLine + "\n\n";

// A folder that holds only 64 KiB: a tmpfs where this process may mount one, else
// a limit on the size of the files that the children write (SIGXFSZ ignored here,
// so that this process's own writes fail instead of killing it; the program
// ignores it itself).
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directory(folder_);
        mounted_ = ::mount("vxltest", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
        if (!mounted_) {
            ::getrlimit(RLIMIT_FSIZE, &saved_);
            rlimit limited = saved_;
            limited.rlim_cur = kSize;
            ::setrlimit(RLIMIT_FSIZE, &limited);
            savedHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        }
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        } else {
            ::setrlimit(RLIMIT_FSIZE, &saved_);
            ::signal(SIGXFSZ, savedHandler_);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // The system's text for a write beyond the room there is.
    std::string FullText() const { return mounted_ ? "No space left on device" : "File too large"; }
    static constexpr std::uintmax_t kSize = 64 * 1024;

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    rlimit saved_{};
    sighandler_t savedHandler_ = SIG_DFL;
};

// The process whose parent is `parent` and whose command line holds `name`; 0 when none.
pid_t HostileRunFindChild(pid_t parent, const std::string& name) {
    const std::vector<pid_t> children = VxlTest::ChildProcesses(parent, name);
    return children.empty() ? 0 : children.front();
}

class HostileRunTest : public VxlTest::RoadFixture {
protected:
    std::string Failure(const std::string& message) const { return "-2\r\n" + message + "\r\n"; }

    std::string LongStatement() const {
        return Postgres() ? "SELECT pg_sleep(60) AS slept"
                          : "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000000) "
                            "SELECT count(*) FROM n";
    }

    // The repository read through the 32-bit ODBC server: the fixture is set up again
    // for that road before the test adds its procedure.
    void UseThe32BitRoad() {
        sourceArchitecture = "32";
        TearDown();
        SetUp();
    }

    // A run held to limit descriptors, as "ulimit -n" holds it.
    ProcessResult RunWithDescriptorLimit(int limit) {
        std::filesystem::remove(OutputPath());
        VxlTest::ProcessOptions options;
        options.descriptorLimit = limit;
        return RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath(), "", options);
    }
};

// The output file is reached only as a regular file, never through a link, and a
// refused file is left as it was.
TEST_P(HostileRunTest, OutputFileThatIsNotAPlainFileIsRefusedUntouched) {
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS one"});
    const auto victim = work / "victim.dat";
    VxlTest::WriteFileBytes(victim, "precious\r\n");
    std::filesystem::create_symlink(victim, work / "link.dat");
    std::filesystem::create_symlink(work / "absent.dat", work / "dangling.dat");
    std::filesystem::create_directory(work / "folder.dat");
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {(work / "link.dat").string(), "Is a symbolic link"},
        {(work / "dangling.dat").string(), "Is a symbolic link"},
        {(work / "folder.dat").string(), "Error number " + std::to_string(EISDIR)},
        {"/dev/full", "Not a regular file"},
    };
    for (const Case& c : cases) {
        const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, c.path);
        EXPECT_EQ(result.standardOutput.rfind(
                      Failure("An attempt to create the output file " + c.path + " has failed. " + c.reason), 0),
                  0u)
            << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1) << c.path;
    }
    EXPECT_EQ(VxlTest::ReadFileBytes(victim), "precious\r\n");
    EXPECT_FALSE(std::filesystem::exists(work / "absent.dat"));
}

// A file the system cannot create is reported with the system's error number.
TEST_P(HostileRunTest, OutputFileTheSystemCannotCreateNamesTheErrorNumber) {
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS one"});
    VxlTest::WriteFileBytes(work / "plain.dat", "precious\r\n");
    const struct {
        std::filesystem::path path;
        int error;
    } cases[] = {
        {work / "absent" / "out.dat", ENOENT},     // a folder that does not exist
        {work / "plain.dat" / "out.dat", ENOTDIR},  // a file standing where a folder should
    };
    for (const auto& c : cases) {
        const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, c.path.string());
        EXPECT_EQ(result.standardOutput.rfind(Failure("An attempt to create the output file " + c.path.string() +
                                                      " has failed. Error number " + std::to_string(c.error)),
                                              0),
                  0u)
            << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1) << c.path;
    }
    EXPECT_EQ(VxlTest::ReadFileBytes(work / "plain.dat"), "precious\r\n");
}

// A second run on an output file that a run holds fails at once and leaves its rows.
TEST_P(HostileRunTest, OutputFileHeldByAnotherRunIsRefused) {
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS one"});
    VxlTest::WriteFileBytes(work / "out.dat", "rows of the first run\r\n");
    CStdioFile firstRun;
    ASSERT_TRUE(firstRun.Open(OutputPath().c_str(), CStdioFile::modeCreate | CStdioFile::modeNoTruncate |
                                                        CStdioFile::modeWrite | CStdioFile::shareExclusive));
    const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
    EXPECT_EQ(result.standardOutput.rfind(Failure("An attempt to create the output file " + OutputPath() +
                                                  " has failed. Locked by another process"),
                                          0),
              0u)
        << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(Output(), "rows of the first run\r\n");
    firstRun.Close();
    const ProcessResult afterClose = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
    EXPECT_EQ(afterClose.standardOutput.rfind(Success("road_update"), 0), 0u);
}

// The rows of a select of n(i) for i from 1 to count, as the output file holds them.
std::string FillerRows(int count, std::size_t width = 80) {
    std::string rows;
    for (int i = 1; i <= count; ++i) {
        rows += std::to_string(i) + "\t" + std::string(width, 'r') + "\r\n";
    }
    return rows;
}

std::string FillerSelect(int count, std::size_t width = 80) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
           ") SELECT i, '" + std::string(width, 'r') + "' AS filler FROM n";
}

// Rows that do not fit on the disk fail the run; they are never reported written,
// and the file keeps every whole line that fitted and no part of the next. The disk
// fills while rows are written (more than the stream buffers), or only as the rows
// buffered are written out at the close after the last statement.
TEST_P(HostileRunTest, FullDiskFailsTheStatementAndLeavesWholeLines) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string whole;  // the file as it would be with room enough
    };
    const std::string many = FillerSelect(5000), half = FillerSelect(450);
    // The verb of the row-count line is the statement's first word.
    const auto counted = [&](int rows) { return std::to_string(rows) + " rows with.\r\n"; };
    const std::vector<Case> cases = {
        {"rows beyond the stream's buffer", {many}, many + "\r\n" + FillerRows(5000) + counted(5000)},
        {"rows written out at the close",
         {half, "<EOS>", half},
         half + "\r\n<EOS>\r\n" + FillerRows(450) + counted(450) + half + "\r\n" + FillerRows(450) + counted(450)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key = @101");
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = @101");
        AddProcedure(kUpdateProcedure, "road_update", c.lines);
        SmallDisk disk(work / "disk");
        const std::string path = (work / "disk" / "out.dat").string();
        const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, path);
        EXPECT_EQ(result.standardOutput.rfind(Failure("An attempt to write the output file " + path +
                                                      " has failed. " + disk.FullText()),
                                              0),
                  0u)
            << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1);
        ASSERT_GT(c.whole.size(), SmallDisk::kSize);
        const std::string fitted = c.whole.substr(0, c.whole.rfind('\n', SmallDisk::kSize - 1) + 1);
        EXPECT_EQ(VxlTest::ReadFileBytes(path), fitted);
        std::filesystem::remove(path);
    }
}

// A file-size limit set for the run (a shell's "ulimit -f", which POSIX counts in
// 512-byte blocks) fails what exceeds it with the system's error, as a full disk
// does, in the program and in its 32-bit server alike, and never ends either
// without the report. The bridge's channel is shared memory of 16 MiB and 64 bytes
// that the kernel holds to the same limit: below it no "32" run can work, and it
// says why.
TEST_P(HostileRunTest, FileSizeLimitFailsWhatExceedsItWithItsError) {
    const bool bridged = GetParam().architecture == "32";
    // Above the channel, so that the "32" road reaches its statements.
    constexpr std::uintmax_t kAboveChannel = 20 * 1024 * 1024;
    constexpr std::size_t kWidth = 3000;
    constexpr int kRows = static_cast<int>(kAboveChannel / kWidth) + 100;
    const std::string output = OutputPath();
    const std::string rows = FillerSelect(kRows, kWidth);
    const std::string bigDatabase = (work / "big.db").string();
    const std::string channelRefused =
        kFatalLine + " Unable to create/open file mapping object for thread: " + std::to_string(EFBIG) +
        ": File too large: the channel's 16777280 bytes of shared memory exceed the process's file-size limit";
    struct Case {
        const char* name;
        std::uintmax_t limit;
        std::vector<std::string> lines;
        std::string reportStart;  // empty: the run succeeds
        std::string whole;        // the file as it would be without the limit
    };
    std::vector<Case> cases = {
        {"rows beyond the limit",
         kAboveChannel,
         {rows},
         Failure("An attempt to write the output file " + output + " has failed. File too large"),
         rows + "\r\n" + FillerRows(kRows, kWidth) + std::to_string(kRows) + " rows with.\r\n"},
        {"limit below the bridge's channel",
         1024 * 1024,
         {"SELECT 1 AS one"},
         bridged ? "-2\r\n" + channelRefused + "\r\n" : "",
         bridged ? "" : "SELECT 1 AS one\r\n1\r\n" + SelectCount(1)},
    };
    // The SQLite driver writes its database files from the process that runs it;
    // PostgreSQL's are the database server's own.
    if (!Postgres()) {
        cases.push_back({"a driver's file beyond the limit",
                         kAboveChannel,
                         {"ATTACH DATABASE '" + bigDatabase + "' AS big", "<EOS>",
                          "CREATE TABLE big.filler AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < 25000) SELECT zeroblob(1000) AS b FROM n"},
                         // SQLite's word for a write the system refused.
                         Failure("SQL Exec error. S1000. [SQLite]disk I/O error (10)"),
                         ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(output);
        std::filesystem::remove(bigDatabase);
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key = @101");
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = @101");
        AddProcedure(kUpdateProcedure, "road_update", c.lines);
        std::vector<std::string> arguments = {"-c", "ulimit -f " + std::to_string(c.limit / 512) + " && exec \"$@\"",
                                              "sh", program};
        const std::vector<std::string> run = VxlSqlArguments("Update", kStageTable, ObjectType::StageTable, output);
        arguments.insert(arguments.end(), run.begin(), run.end());
        const ProcessResult result = VxlTest::RunProcess("/bin/sh", arguments);
        EXPECT_EQ(result.termSignal, 0);
        if (c.reportStart.empty()) {
            EXPECT_EQ(result.standardOutput, Success("road_update"));
            EXPECT_EQ(result.exitStatus, 0);
        } else {
            EXPECT_EQ(result.standardOutput.rfind(c.reportStart, 0), 0u) << result.standardOutput.substr(0, 500);
            EXPECT_EQ(result.exitStatus, 1);
            // Only the bridge's own fatal text may speak of the server's end.
            EXPECT_EQ(result.standardOutput.find(kFatalLine), c.reportStart.find(kFatalLine))
                << result.standardOutput.substr(0, 500);
        }
        if (!c.whole.empty()) {
            const std::string fitted =
                c.whole.size() <= c.limit ? c.whole : c.whole.substr(0, c.whole.rfind('\n', c.limit - 1) + 1);
            const std::string written = VxlTest::ReadFileBytes(output);
            EXPECT_EQ(written.size(), fitted.size());
            EXPECT_TRUE(written == fitted) << "the output file is not the lines that fit";
        }
    }
}

// A value that the driver cuts to its display size is reported as the 50,000 cut is.
TEST_P(HostileRunTest, ValueCutByTheDriverIsReported) {
    // PostgreSQL TEXT has a display size of 8,190; SQLite gives an expression 4,000.
    const std::string select = Postgres() ? "SELECT CAST(repeat('t', 9000) AS TEXT) AS long_text"
                                          : "SELECT quote(zeroblob(2500)) AS long_text";
    const std::string value = Postgres() ? std::string(8190, 't') : "X'" + std::string(3998, '0');
    const std::string message = Postgres() ? "Column 'long_text' of length 9000 has been truncated at 8190\r\n"
                                           : "Column 'long_text' of length 5003 has been truncated at 4000\r\n";
    AddProcedure(kUpdateProcedure, "road_update", {select});
    const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
    EXPECT_EQ(result.standardOutput, Success("road_update") + message);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(Output(), select + "\r\n" + value + "\r\n" + SelectCount(1));
}

// Without its 32-bit server, or the emulator that runs it, the bridge stops the
// process; the run still reports.
TEST_P(HostileRunTest, ServerThatCannotStartEndsInTheReport) {
    UseThe32BitRoad();
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS one"});
    VxlTest::TempDir alone;
    const std::string lonelyProgram = (alone / "VxlSQL").string();
    std::filesystem::copy_file(VxlTest::VxlSqlProgram(), lonelyProgram);
    VxlTest::ProcessOptions noEmulator;
    noEmulator.environment.emplace("PATH", alone.path().string());
    struct Case {
        const char* name;
        std::string program;
        VxlTest::ProcessOptions options;
        std::string reason;
    };
    std::vector<Case> cases = {{"no server beside the program", lonelyProgram, {}, "CreateProcess failed: 2"}};
    // Only a kernel that runs no i386 program needs the emulator; its reason stands.
    if (!VxlTest::I386Runner().empty()) {
        const std::string server = (std::filesystem::path(VxlTest::VxlSqlProgram()).parent_path() / "VxOdbcShmServer32").string();
        cases.push_back({"no emulator on the path", VxlTest::VxlSqlProgram(), noEmulator,
                         "CreateProcess failed: 8: " + server +
                             " cannot run on this kernel and the emulator qemu-i386 was not found on PATH"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program = c.program;
        const ProcessResult result =
            RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath(), "", c.options);
        // The fatal text with its reason on one line is the message, so that a
        // scheduler that keeps one line has the reason, and the detail log's one entry.
        const std::string message = kFatalLine + " " + c.reason;
        EXPECT_EQ(result.standardOutput, "-2\r\n" + message + "\r\n" + message + "\r\n");
        EXPECT_EQ(result.standardError, kFatalText + c.reason + "\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.termSignal, 0);
    }
}

// A channel size setting that is no size fails the "32" road's connect, which
// reports -2 with the setting named; the run ends in its report, not a crash.
TEST_P(HostileRunTest, BadChannelSettingEndsInTheReport) {
    UseThe32BitRoad();
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS one"});
    VxlTest::ProcessOptions options;
    options.environment.emplace(Orlevant::BridgeChannelVariable, "16M");
    const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath(), "", options);
    EXPECT_TRUE(result.standardOutput.starts_with("-2\r\n")) << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("VXL_BRIDGE_CHANNEL_BYTES=16M is no thread channel size for the ODBC bridge: "
                                         "expected a multiple of 64 bytes from 65536 to 1073741824"),
              std::string::npos)
        << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.termSignal, 0);
}

// Held to few descriptors (ulimit -n), the 32-bit road needs no more than the run
// in process: where "64" runs (from 13 on this machine; 16 leaves room), each road runs.
TEST_P(HostileRunTest, FewDescriptorsAreEnough) {
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS one"});
    for (const int limit : {16, 24, 32, 64}) {
        SCOPED_TRACE("ulimit -n " + std::to_string(limit));
        const ProcessResult result = RunWithDescriptorLimit(limit);
        EXPECT_EQ(result.standardOutput.rfind(Success("road_update"), 0), 0u) << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.termSignal, 0);
        EXPECT_EQ(Output(), "SELECT 1 AS one\r\n1\r\n" + SelectCount(1));
    }
}

// Held below what a road needs, a run fails wherever it meets the limit: loading
// the driver manager, making the bridge's channels, starting the server, a driver's
// connect, creating the output file. Each failure that shows it met the limit says
// so in the message, with the limit and how to raise it; SQLite3 ODBC's connect
// alone says no more than "connect failed".
TEST_P(HostileRunTest, TooFewDescriptorsAreNamed) {
    if (VxlTest::UnderAddressSanitizer()) {
        GTEST_SKIP() << "the sanitizers' own checks need descriptors (a pipe to probe memory) and stop the process "
                        "when they meet the limit; the plain build is where the program's own handling shows";
    }
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS one"});
    int named = 0;
    for (int limit = 4; limit <= 12; ++limit) {
        SCOPED_TRACE("ulimit -n " + std::to_string(limit));
        const ProcessResult result = RunWithDescriptorLimit(limit);
        EXPECT_EQ(result.termSignal, 0);
        if (result.standardOutput.starts_with(Success("road_update"))) {
            continue;  // a road that needs fewer than this machine's
        }
        EXPECT_EQ(result.exitStatus, 1);
        const std::string note = "-2\r\nThe run has reached the process's limit of " + std::to_string(limit) +
                                 " open files (Too many open files); ulimit -n raises it.\r\n";
        if (result.standardOutput.starts_with(note)) {
            ++named;
        } else {
            EXPECT_FALSE(Postgres()) << result.standardOutput;
            EXPECT_NE(result.standardOutput.find("[SQLite]connect failed\r\n"), std::string::npos)
                << result.standardOutput;
        }
    }
    EXPECT_GT(named, 0);
}

// A server killed while a statement runs: the lines before it stay in the file and
// the run reports -2 with the bridge's fatal text.
TEST_P(HostileRunTest, KilledServerEndsInTheReport) {
    UseThe32BitRoad();
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 'before' AS b", "<EOS>", LongStatement()});
    const std::string before =
        "SELECT 'before' AS b\r\n<EOS>\r\nbefore\r\n" + SelectCount(1) + LongStatement() + "\r\n";
    std::atomic<bool> killed = false;
    std::atomic<bool> finished = false;
    std::thread killer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!finished && std::chrono::steady_clock::now() < deadline) {
            const pid_t executor = HostileRunFindChild(::getpid(), "VxlSQL");
            // Every server is named "VxOdbcShmServer" in its arguments, whether the
            // kernel runs it or an emulator does; only the 32-bit road starts one.
            const pid_t server = executor ? HostileRunFindChild(executor, "VxOdbcShmServer") : 0;
            if (server != 0 && VxlTest::ReadFileBytes(work / "out.dat") == before && ::kill(server, SIGKILL) == 0) {
                killed = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The long statement must not hold the test up when the server was never found.
        if (const pid_t executor = HostileRunFindChild(::getpid(), "VxlSQL")) {
            ::kill(executor, SIGKILL);
        }
    });
    const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
    finished = true;
    killer.join();
    ASSERT_TRUE(killed);
    ASSERT_EQ(result.standardOutput.rfind("-2\r\n" + kFatalLine + " ", 0), 0u) << result.standardOutput;
    ASSERT_EQ(result.standardError.rfind(kFatalText, 0), 0u) << result.standardError;
    const std::string reason =
        result.standardError.substr(kFatalText.size(), result.standardError.size() - kFatalText.size() - 1);
    EXPECT_EQ(result.standardOutput.substr(0, result.standardOutput.find("\r\n", 4) + 2),
              "-2\r\n" + kFatalLine + " " + reason + "\r\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.termSignal, 0);
    EXPECT_EQ(Output(), before);
}

// The limits of one statement's result, each failing the run with its message:
// the bridge's row size, the 2 MB row line and a failed fetch.
TEST_P(HostileRunTest, ResultLimitsFailTheRun) {
    // Declared widths just under the 50,000 cut, since neither driver gives an
    // expression such a width; 100 columns a line, since a procedure line holds
    // 4,000 characters.
    const auto wideTable = [](int columns) {
        std::vector<std::string> lines = {"CREATE TABLE $TABLE$ (c1 VARCHAR(49999)"};
        for (int column = 2; column <= columns; ++column) {
            if (column % 100 == 0) {
                lines.emplace_back();
            }
            lines.back() += ", c" + std::to_string(column) + " VARCHAR(49999)";
        }
        lines.insert(lines.end(), {")", "<EOS>"});
        return lines;
    };
    const auto then = [](std::vector<std::string> lines, const std::vector<std::string>& more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    // 42 values of 49,998 characters: a row line of 2.1 MB.
    std::string columns = "c1";
    std::string values = "x";
    for (int column = 2; column <= 42; ++column) {
        columns += ", c" + std::to_string(column);
        values += ", x";
    }
    const std::string fill = "INSERT INTO $TABLE$ (" + columns + ") SELECT " + values + " FROM (SELECT " +
                             (Postgres() ? "repeat('x', 49998)" : "replace(hex(zeroblob(24999)), '0', 'x')") +
                             " AS x) s";
    const bool bridged = GetParam().architecture == "32";
    // Row 3 overflows: both drivers read the whole result at execution, so the
    // statement fails there and writes no row.
    const std::string overflow = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
                                 "SELECT CASE WHEN i < 3 THEN i ELSE abs(-9223372036854775807 - 1 + 0 * i) END AS v "
                                 "FROM n";
    const std::string select = "SELECT * FROM road_stage\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string message;  // empty: the run succeeds
        std::string outputEnd;
    };
    const std::vector<Case> cases = {
        {"row wider than the bridge's channel",
         then(wideTable(340), {"SELECT * FROM $TABLE$"}),
         bridged ? "Total row size 17000000 bytes is greater than the maximum of 16773802. FAILED" : "",
         bridged ? select : select + SelectCount(0)},
        {"row line of 2 MB",
         then(wideTable(42), {fill, "<EOS>", "SELECT * FROM $TABLE$"}),
         "Output line too large. Exceeds 2MB. Extract aborted.", select},
        {"result failing on its third row",
         {overflow},
         Postgres() ? "SQL Exec error. 22003. ERROR: bigint out of range; Error while executing the query"
                    : "SQL Exec error. S1000. [SQLite]integer overflow (1)",
         overflow + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->Execute("DROP TABLE IF EXISTS road_stage");
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key = @101");
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = @101");
        AddProcedure(kUpdateProcedure, "road_update", c.lines);
        const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
        if (c.message.empty()) {
            EXPECT_EQ(result.standardOutput.rfind(Success("road_update"), 0), 0u) << result.standardOutput;
            EXPECT_EQ(result.exitStatus, 0);
        } else {
            EXPECT_EQ(result.standardOutput.rfind(Failure(c.message), 0), 0u) << result.standardOutput.substr(0, 500);
            EXPECT_EQ(result.exitStatus, 1);
        }
        const std::string output = Output();
        EXPECT_EQ(output.substr(output.size() - std::min(output.size(), c.outputEnd.size())), c.outputEnd);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, HostileRunTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);

}  // namespace

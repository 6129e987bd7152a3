// The tabular-model tool launcher against the stand-in tool in each of its modes, and the report of its runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AddressSanitizerRun.h"
#include "CommonNonMfcLib/DatabaseType.h"
#include "Eventually.h"
#include "ProcessRunner.h"
#include "ScopedVariable.h"
#include "TargetAccess/CommandInterpreterProcess.h"
#include "TargetAccess/EmptyViewBase.h"
#include "TargetAccess/TargetOperations.h"
#include "TargetAccess/VxlTabLauncher.h"
#include "TempDir.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlObject.h"

namespace {

using Orlevant::TargetAccess::TargetOperations;

// Each text has to be distinctive: the command-line test looks for it as a plain substring, so a
// value that also occurred in an option name or a log path would fail that test by accident.
constexpr const char* Password = "Pw-7f3a9";
constexpr const char* User = "tab_user_51";
constexpr const char* Dsn = "TabRepoDsn";

// Converts each literal to a CString through the vector's range constructor, so that an expected
// list can be compared with the launcher's own line vectors by a plain ==.
std::vector<CString> Lines(std::initializer_list<const char*> texts) { return {texts.begin(), texts.end()}; }

// The run's logs go to a temporary directory of the fixture's own, which must be
// empty again after every run.
class VxlTabLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitializeMetaGlobals(Dsn, User, Password, "tab_database", "tab_schema", "Tab User", DbTeradata, 1);
        object.name = "ok_table";
        target.connection.attributes.msasDbClientVersion = "2017";
    }
    // This runs after the test body and before the members are destroyed, so the directory still
    // exists. A test that puts a file of its own in it, such as a pid file, has to remove that
    // file before its body ends.
    void TearDown() override {
        EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << "the run left its logs behind";
    }

    // The launcher is handed pointers to the fixture's object and target. Tests therefore set the
    // object's name and the client version first and then ask for a launcher, taking a new one for
    // each case.
    VxlTabLauncher Launcher() { return operations.MakeTabularLauncher(&object, &target); }

    // The order of these members matters: the TMPDIR variable is initialised from the path of the
    // directory above it, and the operations take the address of the view declared before them.
    // Moving either one up would use a member that is not yet constructed.
    VxlTest::TempDir temporary;
    VxlTest::ScopedVariable tmpdir{"TMPDIR", temporary.path().string()};
    // Gives ComSpec no value, so that a setting inherited from the caller's environment has no say
    // in how the tool is started.
    VxlTest::ScopedVariable comSpec{"ComSpec", std::nullopt};
    Orlevant::TargetAccess::EmptyViewBase view;
    TargetOperations operations{&view};
    structVxlObject object;
    structVxlTarget target;
};

TEST_F(VxlTabLauncherTest, TheClientVersionChoosesTheTool) {
    struct Case {
        const char* version;
        const char* tool;
    };
    // The match is exact and anything unmatched falls back to VxlTab11: the empty text, the
    // unlisted "2008", and "2017 " with its trailing blank, which is not trimmed to reach
    // VxlTab14.
    const Case cases[] = {
        {"2012", "VxlTab11"}, {"2014", "VxlTab12"}, {"2016", "VxlTab13"}, {"2017", "VxlTab14"},
        {"2019", "VxlTab15"}, {"", "VxlTab11"},     {"2008", "VxlTab11"}, {"2017 ", "VxlTab11"},
    };
    for (const Case& item : cases) {
        target.connection.attributes.msasDbClientVersion = item.version;
        EXPECT_STREQ(Launcher().GetToolName(), item.tool) << "version \"" << item.version << "\"";
    }
}

TEST_F(VxlTabLauncherTest, TheCommandLineCarriesReferencesNeverRepositoryValues) {
    VxlTabLauncher launcher = Launcher();
    CString errorLog;
    CString auditLog;
    // Both log names are results of this call, filled in through the parameters. It only builds
    // the text; nothing is started here.
    const std::string withLogin(launcher.BuildCommandLine(errorLog, auditLog));
    EXPECT_NE(withLogin.find("'--meta-user=VXENV~ZARN_META_USER~' '--meta-password=VXENV~ZARN_META_PWD~' "),
              std::string::npos)
        << withLogin;
    // The database type stands on the line as a plain number, while the other repository settings
    // are given as references that the tool resolves from its environment.
    EXPECT_NE(withLogin.find("'--meta-dsn=VXENV~ZARN_META_DSN~' '--meta-database=VXENV~ZARN_META_DB~' "
                             "'--meta-schema=VXENV~ZARN_META_SCHEMA~' '--meta-db-type=4' "),
              std::string::npos)
        << withLogin;
    for (const char* value : {Password, User, Dsn, "tab_database", "tab_schema"}) {
        EXPECT_EQ(withLogin.find(value), std::string::npos) << value;
    }
    // The error log's name is passed as --detail-log and comes second on the line, although it is
    // the first parameter of BuildCommandLine.
    EXPECT_NE(withLogin.find("'--audit-log=" + std::string(auditLog) + "' '--detail-log=" + std::string(errorLog) + "'"),
              std::string::npos);

    // With no login at all both options are left out entirely, rather than being passed as
    // references to empty variables.
    launcher.user.Empty();
    launcher.password.Empty();
    const std::string withoutLogin(launcher.BuildCommandLine(errorLog, auditLog));
    EXPECT_EQ(withoutLogin.find("--meta-user"), std::string::npos);
    EXPECT_EQ(withoutLogin.find("--meta-password"), std::string::npos);
    // The trailing blank is part of the contract: the action and the object's name are appended
    // straight after this text.
    EXPECT_TRUE(withoutLogin.ends_with("'--meta-dsn-arch=VXENV~ZARN_META_DSN_ARCH~' ")) << withoutLogin;
}

TEST_F(VxlTabLauncherTest, LogNamesStayInsideTheLogDirectory) {
    VxlTabLauncher launcher = Launcher();
    launcher.logDirectory = "/run/logs";
    // Each slash of the object's name becomes an underscore, so "../up/and/away" gives
    // ".._up_and_away_". The dots may stay, since without a slash they cannot lead to another
    // directory.
    const std::string name(launcher.MakeLogFileName("../up/and/away", "aud"));
    EXPECT_TRUE(name.starts_with("/run/logs/vxl_tabular_.._up_and_away_")) << name;
    EXPECT_TRUE(name.ends_with(".aud")) << name;
}

// One row per mode of the stand-in tool, chosen by the object's name.
struct ModeCase {
    const char* objectName;
    // Tells whether the run gave a result that could be read, not whether the tool succeeded:
    // "fail_table" is TabularRunDone with a result code of -3.
    int runResult;
    // The number read from the audit log's first line. It stays 0 when there is no audit log, and
    // becomes -2 when that line is not a number.
    int resultCode;
    const char* message;
    std::vector<CString> details;
    std::vector<CString> errorLines;
    // The value after the report. Only the result code 1 gives 0 in these rows; a run that
    // finished with warnings counts as -1, just like a failure.
    SQLRETURN lastRetCode;
    // Only the beginning is compared, so the empty text of the successful row matches any error.
    // That a success empties the error is checked in the next test.
    const char* lastErrorStart;
};

TEST_F(VxlTabLauncherTest, EachOutcomeOfTheToolIsReadBackAndReported) {
    const ModeCase cases[] = {
        // success: the tool resolved every reference from the environment
        {"ok_table", TabularRunDone, 1, "--check-table-exists ok_table",
         Lines({"dsn=TabRepoDsn db=tab_database schema=tab_schema arch=64 user=tab_user_51 password=set type=4"}), {},
         0, ""},
        // result -1 with blank lines around, which do not count
        {"warn_table", TabularRunDone, -1, "Finished with warnings", Lines({"Warning one", "Warning two"}), {}, -1,
         "Warning one\r\nWarning two\r\n"},
        // failure with error-log lines
        {"fail_table", TabularRunDone, -3, "Failed --check-table-exists", Lines({"Deployment failed"}),
         Lines({"Error line one", "Error line two"}), -1, "Deployment failed\r\n"},
        // no audit log: a failed run, never a success
        {"noaudit_table", TabularRunFailed, 0, "", {}, Lines({"No audit log written"}), -1,
         "The Orlevant MSAS Tabular executable exited with the code 0. Wait error code 0.\r\nUnable to open the "
         "audit file"},
        // a first line that is no number
        {"badline_table", TabularRunDone, -2, "Not a number", Lines({"Second line"}), {}, -1, "Second line\r\n"},
    };
    for (const ModeCase& item : cases) {
        SCOPED_TRACE(item.objectName);
        object.name = item.objectName;
        VxlTabLauncher launcher = Launcher();
        const int result = launcher.Run("--check-table-exists", TabularRunTimeoutMs);
        ASSERT_EQ(result, item.runResult);
        EXPECT_EQ(launcher.resultCode, item.resultCode);
        EXPECT_STREQ(launcher.message, item.message);
        // A run that failed puts its own explanation into the detail lines, and that text is
        // checked through the start of the reported error instead.
        if (item.runResult == TabularRunDone) {
            EXPECT_EQ(launcher.detailLines, item.details);
        }
        EXPECT_EQ(launcher.errorLogLines, item.errorLines);

        operations.statementLog.Empty();
        operations.ReportTabularResult(result, launcher);
        EXPECT_EQ(operations.lastRetCode, item.lastRetCode);
        EXPECT_TRUE(std::string(operations.lastError).starts_with(item.lastErrorStart)) << operations.lastError;
    }
}

TEST_F(VxlTabLauncherTest, ASuccessWritesDetailsErrorLinesAndTheMessageToTheStatementLog) {
    VxlTabLauncher launcher = Launcher();
    // Planted to show that a run discards the lines of an earlier one; if it were kept, "stale"
    // would turn up in the statement log compared below.
    launcher.detailLines = Lines({"stale"});
    ASSERT_EQ(launcher.Run("--drop-table", TabularRunTimeoutMs), TabularRunDone);
    // The report has to append to the log, so this entry must survive in front, whereas the old
    // error text must be gone after a success.
    operations.statementLog = "before{VX_EOS}";
    operations.lastError = "old";
    operations.ReportTabularResult(TabularRunDone, launcher);
    // Every line becomes an entry of its own closed by {VX_EOS}, with the detail lines first and
    // the tool's message last.
    EXPECT_STREQ(operations.statementLog,
                 "before{VX_EOS}dsn=TabRepoDsn db=tab_database schema=tab_schema arch=64 user=tab_user_51 "
                 "password=set type=4{VX_EOS}--drop-table ok_table{VX_EOS}");
    EXPECT_STREQ(operations.lastError, "");
}

TEST_F(VxlTabLauncherTest, AnObjectNameCannotChangeTheCommand) {
    const std::string injected = (temporary.path() / "injected").string();
    const std::string name = "ok it's \"odd\"; touch '" + injected + "' $(touch '" + injected + "') `touch x` #";
    object.name = name.c_str();
    VxlTabLauncher launcher = Launcher();
    ASSERT_EQ(launcher.Run("--create-or-recreate-table", TabularRunTimeoutMs), TabularRunDone);
    // The tool echoes the name it received, so equality shows that it arrived as one unchanged
    // argument. This also covers the backtick part, whose expansion would have replaced that piece
    // of the text.
    EXPECT_EQ(std::string(launcher.message), "--create-or-recreate-table " + name);
    EXPECT_FALSE(std::filesystem::exists(injected));
}

// An object name is a user's text, and the tool reads options wherever they stand
// on its line: a name that would be read as one is refused before anything starts,
// and the report names the object.
TEST_F(VxlTabLauncherTest, ANameThatWouldBeReadAsAnOptionIsRefusedAndNothingStarts) {
    // A local of the test body, so it is gone with all its contents before TearDown looks at the
    // log directory.
    const VxlTest::TempDir elsewhere;
    const std::string pidFile = (elsewhere / "tool.pid").string();
    const VxlTest::ScopedVariable recordPid{"VXL_TABTOOL_PID_FILE", pidFile};
    const std::string planted = (elsewhere / "planted").string();
    // The first two would redirect a log to a path of the name's choosing, the fourth is a real
    // action, and "-x" and "-" show that the leading dash alone is enough for a refusal.
    for (const std::string& name : {"--audit-log=" + planted, "--detail-log=" + planted, std::string("-x"),
                                    std::string("--drop-table"), std::string("-")}) {
        SCOPED_TRACE(name);
        object.name = name.c_str();
        VxlTabLauncher launcher = Launcher();
        ASSERT_EQ(launcher.Run("--check-table-exists", TabularRunTimeoutMs), TabularRunFailed);
        EXPECT_FALSE(std::filesystem::exists(pidFile)) << "the tool was started";
        EXPECT_FALSE(std::filesystem::exists(planted));
        operations.statementLog.Empty();
        operations.ReportTabularResult(TabularRunFailed, launcher);
        EXPECT_EQ(operations.lastRetCode, -1);
        const std::string error(operations.lastError);
        EXPECT_NE(error.find("\"" + name + "\""), std::string::npos) << error;
        // The usual failure text speaks of an exit code, which would mislead here since no process
        // existed to exit.
        EXPECT_EQ(error.find("exited"), std::string::npos) << error;
        EXPECT_NE(std::string(operations.statementLog).find(name), std::string::npos);
    }
    // A name with a "-" further on is an ordinary name.
    object.name = "ok-table--x";
    VxlTabLauncher launcher = Launcher();
    ASSERT_EQ(launcher.Run("--drop-table", TabularRunTimeoutMs), TabularRunDone);
    EXPECT_STREQ(launcher.message, "--drop-table ok-table--x");
    std::filesystem::remove(pidFile);
}

// Run in a copy of this test binary by the next test, held to few descriptors:
// every descriptor is taken before each run, so that the interpreter starts but
// the launcher cannot open its process handle. Each run must be reported as not
// started with the system's reason, leave no tool running, and remove its log
// folder or name it.
TEST(TabularVictim, DISABLED_RunsWithNoDescriptorFree) {
    // Set by the test that starts this one in a separate process. The DISABLED_ prefix keeps it
    // out of ordinary runs, where the variable is missing and the assertion below would fail.
    const char* folder = std::getenv("VXL_TABULAR_VICTIM_DIR");
    ASSERT_NE(folder, nullptr);
    const std::filesystem::path pidFile = std::filesystem::path(folder) / "tool.pid";
    // Holds nothing but what the launcher creates, with the pid file kept beside it, so that
    // whatever is found here after a run is a leftover log folder.
    const std::filesystem::path temporary = std::filesystem::path(folder) / "tmp";
    std::filesystem::create_directory(temporary);
    const VxlTest::ScopedVariable tmpdir{"TMPDIR", temporary.string()};
    const VxlTest::ScopedVariable comSpec{"ComSpec", std::nullopt};
    const VxlTest::ScopedVariable recordPid{"VXL_TABTOOL_PID_FILE", pidFile.string()};
    InitializeMetaGlobals(Dsn, User, Password, "tab_database", "tab_schema", "Tab User", DbTeradata, 1);
    structVxlObject object;
    // This mode sleeps far longer than the time-out, so a tool that was started and not ended
    // would still be there when it is looked for.
    object.name = "sleep_table";
    structVxlTarget target;
    target.connection.attributes.msasDbClientVersion = "2017";
    Orlevant::TargetAccess::EmptyViewBase view;
    TargetOperations operations{&view};
    // How far the interpreter gets before the launcher gives up is a matter of timing, so a single
    // run could miss the case in which the tool has already been started.
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        VxlTabLauncher launcher = operations.MakeTabularLauncher(&object, &target);
        std::vector<int> taken;
        // Opens until the system refuses, which leaves not one descriptor free. O_CLOEXEC closes
        // them again in the interpreter, so that the shortage hits the launcher and not the
        // programs it starts.
        for (int descriptor; (descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
            taken.push_back(descriptor);
        }
        // Saved at once, because the run that follows makes system calls of its own that may
        // overwrite errno.
        const int openError = errno;
        const int result = launcher.Run("--truncate-table", 2000);
        // Released before the first assertion: a failing ASSERT leaves the function at once and
        // would keep them all taken, and the checks below need descriptors to read files and
        // directories.
        for (const int descriptor : taken) {
            ::close(descriptor);
        }
        // Confirms that the loop ended at the process's own limit and not through some other
        // failure of open, which would leave the run below without the intended shortage.
        ASSERT_EQ(openError, EMFILE);
        ASSERT_EQ(result, TabularRunFailed);
        operations.ReportTabularResult(result, launcher);
        const std::string error(operations.lastError);
        EXPECT_NE(error.find("Too many open files"), std::string::npos) << error;
        EXPECT_EQ(error.find("exited"), std::string::npos) << error;
        // A tool that the interpreter had started by then has been ended with it.
        if (std::filesystem::exists(pidFile)) {
            const std::string process = "/proc/" + std::to_string(std::stoi(VxlTest::ReadFileBytes(pidFile)));
            // Removed once the id has been read, so that a file found after the next run can only
            // come from that run.
            std::filesystem::remove(pidFile);
            // The stat line begins with the id, the name and the state, as in "123 (tool) Z". An
            // ended process passes either when the entry can no longer be read or when it is a
            // zombie waiting to be collected.
            EXPECT_TRUE(VxlTest::Eventually([&] {
                std::ifstream status(process + "/stat");
                std::string pid, name, state;
                return !(status >> pid >> name >> state) || state == "Z";
            })) << "the tool runs on";
        }
        for (const auto& left : std::filesystem::directory_iterator(temporary)) {
            EXPECT_NE(error.find(left.path().string()), std::string::npos) << left.path() << " left unnamed";
            // Cleared away so that the next run is judged by its own leftovers alone.
            std::filesystem::remove_all(left.path());
        }
    }
}

TEST(TabularLauncherTest, ARunThatCannotBeWatchedIsReportedNotStartedAndLeavesNothingRunning) {
    if (VxlTest::UnderAnySanitizer()) {
        GTEST_SKIP() << "the sanitizers' own runtime needs descriptors and stops the process when it meets the "
                        "limit; the plain build is where the launcher's own handling shows";
    }
    const VxlTest::TempDir folder;
    // readlink writes no terminating NUL. Filling the buffer with zeros and offering it one byte
    // less than its size keeps the path terminated even at full length.
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    VxlTest::ProcessOptions options;
    options.environment["VXL_TABULAR_VICTIM_DIR"] = folder.path().string();
    // Low enough for the victim to use up in a moment on each of its runs, yet enough for the test
    // program itself to start and report.
    options.descriptorLimit = 64;
    const auto began = std::chrono::steady_clock::now();
    const VxlTest::ProcessResult result = VxlTest::RunProcess(
        self, {"--gtest_also_run_disabled_tests", "--gtest_filter=TabularVictim.DISABLED_RunsWithNoDescriptorFree"},
        options);
    // A tool left running holds the victim's error output, which the tool
    // inherits, until its 30 s sleep ends.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
    EXPECT_EQ(result.exitStatus, 0) << result.standardOutput << result.standardError;
    // Google Test also exits with 0 when its filter matches nothing, so a renamed victim test
    // would go unnoticed without this check that one test really ran.
    EXPECT_NE(result.standardOutput.find("[  PASSED  ] 1 test"), std::string::npos) << result.standardOutput;
}

TEST_F(VxlTabLauncherTest, AToolPastItsTimeOutIsEndedAndReportedAsAFailure) {
    const std::string pidFile = (temporary.path() / "tool.pid").string();
    VxlTest::ScopedVariable recordPid{"VXL_TABTOOL_PID_FILE", pidFile};
    object.name = "sleep_table";
    VxlTabLauncher launcher = Launcher();
    const auto started = std::chrono::steady_clock::now();
    // Long enough for the tool to have started even on a busy machine, so that its
    // own end can be checked below.
    const int result = launcher.Run("--truncate-table", 3000);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    ASSERT_EQ(result, TabularRunFailed);
    // The time-out code takes the place of both the wait error and the exit code, which is why the
    // report further down names 258 twice.
    EXPECT_EQ(launcher.waitError, TabularTimeoutCode);
    EXPECT_EQ(launcher.exitCode, TabularTimeoutCode);
    EXPECT_EQ(launcher.detailLines,
              Lines({"The Orlevant MSAS Tabular executable did not finish within 3000 ms and was ended."}));

    // The tool itself is gone too, not only the interpreter that started it.
    ASSERT_TRUE(std::filesystem::exists(pidFile)) << "the tool had not started within the time-out";
    const int toolPid = std::stoi(VxlTest::ReadFileBytes(pidFile));
    // The file lies in the log directory, which TearDown expects to find empty.
    std::filesystem::remove(pidFile);
    // Stricter than looking for a zombie: the entry under /proc disappears only when the ended
    // process has been collected, which can take a moment, hence the polling.
    EXPECT_TRUE(VxlTest::Eventually([&] { return !std::filesystem::exists("/proc/" + std::to_string(toolPid)); }));

    operations.ReportTabularResult(result, launcher);
    EXPECT_EQ(operations.lastRetCode, -1);
    // A failed run is reported as one line with the two codes followed by the detail lines, here
    // without a line break at the end.
    EXPECT_STREQ(operations.lastError,
                 "The Orlevant MSAS Tabular executable exited with the code 258. Wait error code 258.\r\n"
                 "The Orlevant MSAS Tabular executable did not finish within 3000 ms and was ended.");
}

TEST_F(VxlTabLauncherTest, MissingSettingsAndAMissingToolAreReportedBeforeAnythingRuns) {
    VxlTabLauncher unconfigured = Launcher();
    unconfigured.databaseType = -1;
    // The directory is wrong as well as the database type, yet the answer is
    // TabularRunNotConfigured: the required settings are checked before the tool is looked for.
    unconfigured.toolDirectory = "/nonexistent/";
    EXPECT_EQ(unconfigured.Run("--drop-table", TabularRunTimeoutMs), TabularRunNotConfigured);
    // Each setting is taken away alone from an otherwise complete launcher, so that neither check
    // can hide behind the other.
    for (const char* emptied : {"name", "dsn"}) {
        VxlTabLauncher launcher = Launcher();
        structVxlObject nameless;
        if (std::string(emptied) == "name") {
            launcher.object = &nameless;
        } else {
            launcher.dataSource.Empty();
        }
        EXPECT_EQ(launcher.Run("--drop-table", TabularRunTimeoutMs), TabularRunNotConfigured) << emptied;
    }
    operations.ReportTabularResult(TabularRunNotConfigured, unconfigured);
    EXPECT_STREQ(operations.lastError,
                 "Unable to extract tabular metadata from the Data Warehouse due to a missing required parameter.");

    VxlTabLauncher elsewhere = Launcher();
    // The directory is given with its trailing slash, and the report quotes it exactly as it is
    // set.
    elsewhere.toolDirectory = (temporary.path().string() + "/").c_str();
    std::filesystem::create_directory(temporary.path() / "VxlTab14");  // a directory is no tool
    EXPECT_EQ(elsewhere.Run("--drop-table", TabularRunTimeoutMs), TabularToolNotFound);
    std::filesystem::remove(temporary.path() / "VxlTab14");
    operations.ReportTabularResult(TabularToolNotFound, elsewhere);
    EXPECT_EQ(std::string(operations.lastError), "The Orlevant MSAS Tabular executable was not found. Looked in the " +
                                                     temporary.path().string() + "/ directory.");
    // The report reads the directory when it is called, so no second run is needed. An empty one
    // is described in words, as there is no path to print.
    elsewhere.toolDirectory.Empty();
    operations.ReportTabularResult(TabularToolNotFound, elsewhere);
    EXPECT_STREQ(operations.lastError, "The Orlevant MSAS Tabular executable was not found. Looked in the "
                                       "process's current working directory.");
}

TEST_F(VxlTabLauncherTest, TheStandInFailsLoudlyOnACredentialInItsCommandLine) {
    VxlTabLauncher launcher = Launcher();
    CString errorLog;
    CString auditLog;
    // The log directory is set by hand because this test starts the command itself instead of
    // going through Run.
    launcher.logDirectory = temporary.path().c_str();
    const CString command = launcher.BuildCommandLine(errorLog, auditLog) + "'--drop-table' 'ok_" + Password + "'";
    const auto process = Orlevant::CreateCommandInterpreterProcess(command);
    // The exit code and the audit log are read only after the process has ended, since before that
    // neither is final.
    ASSERT_EQ(process->WaitForExit(Platform::Process::WaitWithoutLimit, nullptr), Orlevant::WaitProcessEnded);
    std::uint32_t exitCode = 0;
    ASSERT_TRUE(process->GetExitCode(&exitCode));
    EXPECT_EQ(exitCode, 3u);
    // Shows the layout that the launcher reads back: the result code on the first line, then the
    // message.
    EXPECT_EQ(VxlTest::ReadFileBytes(std::string(auditLog)), "-3\nthe value of ZARN_META_PWD is on the command line\n");
    std::filesystem::remove(std::string(auditLog));
}

TEST(DataSourceWithArchitectureTest, NamesAndArchitecturesRoundTrip) {
    struct Case {
        const char* name;
        const char* architecture;
        bool isSet;
        const char* nameText;
        const char* architectureText;
    };
    // The name "Not Available" means unset in whatever letter case, and an unset record gives back
    // "64" even when "32" was passed in. For a name that is set, everything but "64" becomes "32",
    // including the empty text and "x86".
    const Case cases[] = {
        {"", "32", false, "Not Available", "64"},
        {"not available", "32", false, "Not Available", "64"},
        {"NOT AVAILABLE", "", false, "Not Available", "64"},
        {"Repo", "", true, "Repo", "32"},
        {"Repo", "64", true, "Repo", "64"},
        {"Repo", "32", true, "Repo", "32"},
        {"Repo", "x86", true, "Repo", "32"},
    };
    for (const Case& item : cases) {
        const auto record = DataSourceWithArchitecture::FromTexts(item.name, item.architecture);
        EXPECT_EQ(record.isSet, item.isSet) << item.name << "/" << item.architecture;
        const auto [name, architecture] = record.ToTexts();
        EXPECT_STREQ(name, item.nameText);
        EXPECT_STREQ(architecture, item.architectureText);
    }
}

TEST(TabularToolNumbersTest, TheSsisTableNamesItsTools) {
    EXPECT_EQ(LookupSsisToolNumber("SSIS 2005"), 9);
    EXPECT_EQ(LookupSsisToolNumber("SSIS 2019"), 15);
    // The lookup respects letter case and answers 0 for a text it does not know.
    EXPECT_EQ(LookupSsisToolNumber("ssis 2019"), 0);
    // This table is keyed by the year alone, without the product prefix of the SSIS one; its 13
    // for "2016" agrees with the tool name VxlTab13 expected for that client version.
    EXPECT_EQ(LookupSqlServerToolNumber("2016"), 13);
    // The sizes are pinned, so adding a version to either table means changing the count here too.
    EXPECT_EQ(GetSsisToolNumbers().size(), 7u);
    EXPECT_EQ(GetSqlServerToolNumbers().size(), 5u);
}

}  // namespace

// The command-interpreter child with real children: start, trimming, exit codes, waits, cancel, end, reaping.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "Eventually.h"
#include "Platform/Ipc/SharedChannel.h"
#include "ScopedVariable.h"
#include "TargetAccess/CommandInterpreterProcess.h"
#include "TempDir.h"

namespace {

using Orlevant::CommandInterpreterProcess;
using Orlevant::CommandInterpreterProcessException;
using Platform::Process::WaitWithoutLimit;

// Preset for out parameters before a call. The tests start real children, wait for them and read
// their codes; a value that still equals this one shows that a call left its out parameter alone,
// as a wait without an error and a refused GetExitCode must.
constexpr std::uint32_t Untouched = 0xDEADBEEF;

// Every case runs with the default interpreter unless it sets its own.
class CommandInterpreterTest : public ::testing::Test {
protected:
    // The fixture is built before the test body, so a ComSpec set on the machine cannot decide
    // which shell the children run in. A test that needs another interpreter puts a second
    // ScopedVariable on top.
    VxlTest::ScopedVariable comSpec{"ComSpec", std::nullopt};
    // The children leave their results as files in here, which is how the tests see what a command
    // did beyond its exit code.
    VxlTest::TempDir folder;
};

// An entry in /proc lasts until the process has been collected by its parent, so a zombie still
// counts as existing. A missing entry therefore means ended and reaped, not merely ended.
bool ProcessEntryExists(int pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); }

TEST_F(CommandInterpreterTest, BlankCommandsAreRefusedBeforeAnythingStarts) {
    for (const char* command : {"", "   ", " \t \t "}) {
        try {
            CommandInterpreterProcess process(command);
            // Reached only when the constructor did not throw. Without it a command that was
            // wrongly started would let the test pass.
            ADD_FAILURE() << "started \"" << command << "\"";
        } catch (const CommandInterpreterProcessException& refused) {
            EXPECT_STREQ(refused.message, "Invalid command line");
            // Even for "   " the reported line is empty, because trimming leaves nothing of it.
            EXPECT_STREQ(refused.commandLine, "");
            EXPECT_EQ(refused.code, Orlevant::InvalidCommandLineCode);
        }
    }
}

TEST_F(CommandInterpreterTest, AnInterpreterThatCannotStartIsReportedWithItsCommandLine) {
    // A path inside the test's own folder, where nothing creates a file of that name.
    VxlTest::ScopedVariable missing{"ComSpec", (folder / "no-such-shell").string()};
    try {
        CommandInterpreterProcess process("exit 0");
        ADD_FAILURE() << "a missing interpreter started";
    } catch (const CommandInterpreterProcessException& refused) {
        EXPECT_STREQ(refused.message, "Unable to create the new process");
        EXPECT_EQ(std::string(refused.commandLine), "\"" + (folder / "no-such-shell").string() + "\" -c \"exit 0\"");
        // The failed start has to surface in the constructor with the system's code. A shell's
        // exit code 127 for a missing command would come too late, from a child that had seemed to
        // start.
        EXPECT_EQ(refused.code, ENOENT);
    }
}

TEST_F(CommandInterpreterTest, TheChildEndsWithTheCommandsExitCode) {
    struct Case {
        const char* command;
        std::uint32_t exitCode;
    };
    // In the last case the shell signals itself: SIGTERM is 15, so the code is 143. 255 is the
    // largest status an exit can carry.
    const Case cases[] = {
        {"exit 0", 0},
        {"exit 7", 7},
        {"false", 1},
        {"exit 255", 255},
        {"kill -TERM $$", 128 + SIGTERM},  // a signal that ends it reads as 128 + the signal
    };
    for (const Case& item : cases) {
        const auto process = Orlevant::CreateCommandInterpreterProcess(item.command);
        std::uint32_t error = Untouched;
        ASSERT_EQ(process->WaitForExit(WaitWithoutLimit, &error), Orlevant::WaitProcessEnded) << item.command;
        EXPECT_EQ(error, Untouched);
        EXPECT_TRUE(process->HasExited());
        std::uint32_t exitCode = Untouched;
        ASSERT_TRUE(process->GetExitCode(&exitCode)) << item.command;
        EXPECT_EQ(exitCode, item.exitCode) << item.command;
    }
}

TEST_F(CommandInterpreterTest, TheCommandReachesTheInterpreterTrimmedAndUnchanged) {
    const std::string output = (folder / "arguments").string();
    // printf repeats its format for each argument and puts a bar after it, so the output shows
    // where one argument ends. Three arguments give three bars, and lost or added quoting would
    // change their number or text.
    const std::string command = "printf '%s|' 'two words' \"it's\" \"a \\\"quoted\\\" word\" > '" + output + "'";
    const auto process = Orlevant::CreateCommandInterpreterProcess(("  \t" + command + "  ").c_str());
    EXPECT_EQ(std::string(process->GetCommandLine()), command);
    ASSERT_EQ(process->WaitForExit(WaitWithoutLimit, nullptr), Orlevant::WaitProcessEnded);
    EXPECT_EQ(VxlTest::ReadFileBytes(output), "two words|it's|a \"quoted\" word|");
}

TEST_F(CommandInterpreterTest, TheChildGetsTheEnvironmentButNoneOfTheOwnersDescriptors) {
    VxlTest::ScopedVariable inherited{"VXL_TEST_INHERITED", "yes"};
    // Open without close-on-exec: only the start itself may keep it from the child.
    const int open = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(open, 3);
    // Each check has its own exit code, so a failure tells which one broke: 1 for the missing
    // variable, 2 for the inherited descriptor, 3 for a standard input other than /dev/null. $$ is
    // the shell's own process id, so it inspects its own descriptors.
    const std::string command = "[ \"$VXL_TEST_INHERITED\" = yes ] || exit 1; [ -e /proc/$$/fd/" +
                                std::to_string(open) + " ] && exit 2; [ \"$(readlink /proc/$$/fd/0)\" = /dev/null ] || exit 3";
    const auto process = Orlevant::CreateCommandInterpreterProcess(command.c_str());
    ASSERT_EQ(process->WaitForExit(WaitWithoutLimit, nullptr), Orlevant::WaitProcessEnded);
    ::close(open);
    std::uint32_t exitCode = Untouched;
    ASSERT_TRUE(process->GetExitCode(&exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST_F(CommandInterpreterTest, ComSpecChoosesTheInterpreterAndAnEmptyOneMeansTheDefault) {
    const std::string output = (folder / "shell").string();
    // The expansion yields "bash" only where BASH_VERSION is set and not empty, and an empty line
    // in any other shell, so the file tells which interpreter ran.
    const std::string command = "echo \"${BASH_VERSION:+bash}\" > '" + output + "'";
    {
        // A bare name, not a path, so the interpreter has to be found by search.
        VxlTest::ScopedVariable bash{"ComSpec", "bash"};
        CommandInterpreterProcess process(command.c_str());
        ASSERT_EQ(process.WaitForExit(WaitWithoutLimit, nullptr), Orlevant::WaitProcessEnded);
        EXPECT_EQ(VxlTest::ReadFileBytes(output), "bash\n");
    }
    {
        VxlTest::ScopedVariable empty{"ComSpec", ""};
        CommandInterpreterProcess process(command.c_str());
        ASSERT_EQ(process.WaitForExit(WaitWithoutLimit, nullptr), Orlevant::WaitProcessEnded);
        EXPECT_EQ(VxlTest::ReadFileBytes(output), "\n");  // /bin/sh is not bash here
    }
}

TEST_F(CommandInterpreterTest, ARunningChildTimesOutKeepsItsExitCodeUnreadAndCanBeTerminated) {
    const auto process = Orlevant::CreateCommandInterpreterProcess("sleep 30");
    std::uint32_t error = Untouched;
    // A limit of 0 only looks and returns at once, while 50 really waits. Neither is an error, so
    // the out parameter stays as preset.
    EXPECT_EQ(process->WaitForExit(0, &error), Orlevant::WaitTimedOut);
    EXPECT_EQ(process->WaitForExit(50, &error), Orlevant::WaitTimedOut);
    EXPECT_EQ(error, Untouched);
    EXPECT_FALSE(process->HasExited());
    std::uint32_t exitCode = Untouched;
    EXPECT_FALSE(process->GetExitCode(&exitCode));
    EXPECT_EQ(exitCode, Untouched);

    // The argument becomes the exit code that is read afterwards, 42 here, and not 128 plus the
    // number of a signal.
    EXPECT_TRUE(process->Terminate(42));
    // Bounded well below the 30 seconds of the sleep, so a child that was not terminated fails
    // this line and cannot pass by simply finishing.
    ASSERT_EQ(process->WaitForExit(5000, &error), Orlevant::WaitProcessEnded);
    ASSERT_TRUE(process->GetExitCode(&exitCode));
    EXPECT_EQ(exitCode, 42u);
    // Ended already: nothing to do, and the code stays.
    EXPECT_TRUE(process->Terminate(7));
    ASSERT_TRUE(process->GetExitCode(&exitCode));
    EXPECT_EQ(exitCode, 42u);
}

TEST_F(CommandInterpreterTest, TerminateAlsoEndsWhatTheCommandStarted) {
    const std::string pidFile = (folder / "grandchild").string();
    // The shell puts the sleep in the background, writes its process id ($!) to the file and then
    // waits, so it is still alive when Terminate is called.
    const auto process =
        Orlevant::CreateCommandInterpreterProcess(("sleep 30 & echo $! > '" + pidFile + "'; wait").c_str());
    // The shell creates the file before it writes to it. Waiting for the line end keeps stoi from
    // getting an empty or half-written number.
    ASSERT_TRUE(VxlTest::Eventually([&] { return VxlTest::ReadFileBytes(pidFile).find('\n') != std::string::npos; }));
    const int grandchild = std::stoi(VxlTest::ReadFileBytes(pidFile));
    EXPECT_TRUE(process->Terminate(1));
    EXPECT_EQ(process->WaitForExit(5000, nullptr), Orlevant::WaitProcessEnded);
    // The wait above covers only the direct child, so the entry of the sleep may vanish a moment
    // later and is polled for.
    EXPECT_TRUE(VxlTest::Eventually([&] { return !ProcessEntryExists(grandchild); }));
}

TEST_F(CommandInterpreterTest, ACancelEndsTheWaitButTheEndOfTheChildWins) {
    int error = 0;
    Platform::Ipc::CancelSignal cancel = Platform::Ipc::CancelSignal::Create(error);
    ASSERT_TRUE(cancel.IsValid()) << error;
    const auto running = Orlevant::CreateCommandInterpreterProcess("sleep 30");
    // The signal exists but is not raised yet, so this wait must report the time limit and not a
    // cancel.
    EXPECT_EQ(running->WaitForExitOrCancel(0, cancel.Handle(), nullptr), Orlevant::WaitTimedOut);

    // Raised by another thread while the wait has no time limit.
    std::thread raiser([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cancel.Raise();
    });
    EXPECT_EQ(running->WaitForExitOrCancel(WaitWithoutLimit, cancel.Handle(), nullptr), Orlevant::WaitCancelled);
    // The thread uses cancel by reference and has to finish before that goes. Destroying a thread
    // that is still joinable would end the whole test program.
    raiser.join();
    // Already raised.
    EXPECT_EQ(running->WaitForExitOrCancel(WaitWithoutLimit, cancel.Handle(), nullptr), Orlevant::WaitCancelled);
    running->Terminate(1);

    const auto ended = Orlevant::CreateCommandInterpreterProcess("exit 0");
    ASSERT_EQ(ended->WaitForExit(WaitWithoutLimit, nullptr), Orlevant::WaitProcessEnded);
    // Both conditions hold now, as the signal was never lowered and the child has ended. The end
    // is what has to be reported.
    EXPECT_EQ(ended->WaitForExitOrCancel(WaitWithoutLimit, cancel.Handle(), nullptr), Orlevant::WaitProcessEnded);
}

TEST_F(CommandInterpreterTest, AWaitOnABadCancelHandleFailsWithTheSystemsCode) {
    const auto process = Orlevant::CreateCommandInterpreterProcess("sleep 30");
    std::uint32_t error = Untouched;
    // The wait has no limit, so a bad handle that was ignored would hold the test until the sleep
    // is over.
    EXPECT_EQ(process->WaitForExitOrCancel(WaitWithoutLimit, -1, &error), Orlevant::WaitFailed);
    EXPECT_EQ(error, static_cast<std::uint32_t>(EBADF));
    // Yields a number that was a real descriptor a moment ago, a different case from -1, which can
    // never be one.
    const int closed = ::dup(0);
    ::close(closed);
    error = Untouched;
    EXPECT_EQ(process->WaitForExitOrCancel(WaitWithoutLimit, closed, &error), Orlevant::WaitFailed);
    EXPECT_EQ(error, static_cast<std::uint32_t>(EBADF));
    // The error pointer may be null, and a limit of 0 must not turn the failure into a timeout.
    EXPECT_EQ(process->WaitForExitOrCancel(0, -1, nullptr), Orlevant::WaitFailed);
    // Leaving the scope would not end the sleep, because a child that is still running outlives
    // its owner.
    process->Terminate(1);
}

TEST_F(CommandInterpreterTest, AChildLeftRunningFinishesItsWorkAndIsReaped) {
    const std::string done = (folder / "done").string();
    int pid = 0;
    {
        // The short sleep keeps the child running past the check below and past the destructor,
        // which is the situation under test.
        CommandInterpreterProcess process(("sleep 0.3; echo finished > '" + done + "'").c_str());
        pid = process.GetProcessId();
        ASSERT_FALSE(process.HasExited());
    }
    // Not ended by the destructor: it still runs and does its work...
    EXPECT_TRUE(ProcessEntryExists(pid));
    ASSERT_TRUE(VxlTest::Eventually([&] { return VxlTest::ReadFileBytes(done) == "finished\n"; }));
    // ...and is collected when it ends: a zombie would keep its /proc entry.
    EXPECT_TRUE(VxlTest::Eventually([&] { return !ProcessEntryExists(pid); }));
}

TEST_F(CommandInterpreterTest, AnEndedChildIsReapedWithItsOwner) {
    int pid = 0;
    {
        const auto process = Orlevant::CreateCommandInterpreterProcess("exit 3");
        ASSERT_EQ(process->WaitForExit(WaitWithoutLimit, nullptr), Orlevant::WaitProcessEnded);
        // The process id is read through the concrete class, hence the cast from what the factory
        // returned.
        pid = static_cast<const CommandInterpreterProcess&>(*process).GetProcessId();
        EXPECT_TRUE(ProcessEntryExists(pid));  // ended, status still readable
    }
    // Checked at once and not polled: the entry of an ended child must be gone by the time its
    // owner is destroyed, while one left running is collected later.
    EXPECT_FALSE(ProcessEntryExists(pid));
}

}  // namespace

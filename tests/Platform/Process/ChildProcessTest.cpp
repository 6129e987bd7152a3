// Children: an emulator found once on PATH runs what the kernel cannot, and a child without process handle still ends.
#include "Platform/Process/ChildProcess.h"

#include "Eventually.h"
#include "GuardedCall.h"
#include "ProcessRunner.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Platform::Process::ChildLaunch;

class EmulatorFallbackTest : public testing::Test {
protected:
    EmulatorFallbackTest() : oldPath_(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "") {
        // Not a program of any format: exec fails with ENOEXEC on every kernel.
        VxlTest::WriteFileBytes(folder / "foreign", "\x7f" "FLX not a program\n");
        // The stand-in emulator writes the arguments it was given beside itself.
        VxlTest::WriteFileBytes(folder / "vxl-test-emulator", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
        for (const char* name : {"foreign", "vxl-test-emulator"}) {
            std::filesystem::permissions(folder / name, std::filesystem::perms::owner_all);
        }
        ::setenv("PATH", (folder.path().string() + ":" + oldPath_).c_str(), 1);
    }
    ~EmulatorFallbackTest() override { ::setenv("PATH", oldPath_.c_str(), 1); }

    ChildLaunch Foreign(const std::string& emulator) {
        return ChildLaunch{(folder / "foreign").string(), {"shown-name", "argument"}, {"PATH=/usr/bin:/bin"}, {},
                           emulator};
    }

    // The emulator's arguments, once it has written them (at most five seconds).
    std::string EmulatorArguments() {
        const auto file = folder / "vxl-test-emulator.args";
        for (int i = 0; i < 500; ++i) {
            const std::string text = std::filesystem::exists(file) ? VxlTest::ReadFileBytes(file) : "";
            if (!text.empty() && text.back() == '\n' && text.find("argument\n") != std::string::npos) {
                return text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "none";
    }

    VxlTest::TempDir folder;
    Platform::Process::ChildLauncher launcher;
    std::string oldPath_;
};

TEST_F(EmulatorFallbackTest, RunsTheProgramThroughTheEmulatorWhenTheKernelCannot) {
    int error = 0;
    Platform::Process::ChildProcess child = launcher.Launch(Foreign("vxl-test-emulator"), error);
    ASSERT_GT(child.Pid(), 0) << error;
    EXPECT_EQ(EmulatorArguments(), "-0\nshown-name\n" + (folder / "foreign").string() + "\nargument\n");
}

TEST_F(EmulatorFallbackTest, WithoutAnEmulatorOnPathTheStartFailsWithTheKernelsReason) {
    for (const char* emulator : {"", "vxl-no-such-emulator"}) {
        SCOPED_TRACE(emulator);
        int error = 0;
        EXPECT_LE(launcher.Launch(Foreign(emulator), error).Pid(), 0);
        EXPECT_EQ(error, ENOEXEC);
    }
}

// A name is looked up on its first use only: a later change of PATH does not move it.
TEST_F(EmulatorFallbackTest, AnEmulatorIsLookedUpOnceForTheProcess) {
    // A name no other test looks up, so the first lookup is this test's.
    VxlTest::WriteFileBytes(folder / "vxl-once-emulator", "#!/bin/sh\n");
    std::filesystem::permissions(folder / "vxl-once-emulator", std::filesystem::perms::owner_all);
    const std::string found = Platform::Process::FindEmulator("vxl-once-emulator");
    EXPECT_EQ(found, (folder / "vxl-once-emulator").string());
    ::setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(Platform::Process::FindEmulator("vxl-once-emulator"), found);
}

// When pidfd_open fails after the start, the child has no process handle: its
// end must come by its pid, or destruction would wait for it forever.
TEST(ChildProcessTest, AChildWithoutProcessHandleIsKilledByItsPidAndReaped) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (;;) {
            ::pause();
        }
    }
    VxlTest::GuardedCall ended(
        "the destruction of the child without process handle",
        [pid] { Platform::Process::ChildProcess child(pid, Platform::Ipc::Descriptor()); },
        [pid] { ::kill(pid, SIGKILL); });
    EXPECT_TRUE(ended.EndsWithin(std::chrono::seconds(5)));
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// A child without process handle may already have started programs of its own in
// the group it leads; they end with it, so nothing of a launch reported failed
// runs on.
TEST(ChildProcessTest, AChildWithoutProcessHandleEndsWithTheGroupItLeads) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setpgid(0, 0);
        const pid_t started = ::fork();
        if (started == 0) {
            for (;;) {
                ::pause();
            }
        }
        [[maybe_unused]] const auto written = ::write(ready[1], &started, sizeof started);
        for (;;) {
            ::pause();
        }
    }
    ::close(ready[1]);
    pid_t started = 0;
    const bool told = ::read(ready[0], &started, sizeof started) == static_cast<ssize_t>(sizeof started);
    ::close(ready[0]);
    { Platform::Process::ChildProcess child(pid, Platform::Ipc::Descriptor()); }
    ASSERT_TRUE(told);
    // Once killed it is another's to reap: ended is gone or a zombie.
    const auto ended = [started] {
        std::ifstream status("/proc/" + std::to_string(started) + "/stat");
        std::string id, name, state;
        return !(status >> id >> name >> state) || state == "Z";
    };
    const bool endedSoon = VxlTest::Eventually(ended);
    if (!endedSoon) {
        ::kill(started, SIGKILL);
    }
    EXPECT_TRUE(endedSoon);
}

// A signal sent to the owner's process group (Ctrl-C in a terminal) must not reach
// a child that its owner still needs: the child leads a group of its own.
TEST(ChildProcessTest, AChildLeadsAProcessGroupOfItsOwn) {
    Platform::Process::ChildLauncher launcher;
    int error = 0;
    Platform::Process::ChildProcess child =
        launcher.Launch(ChildLaunch{"/bin/sleep", {"sleep", "30"}, {"PATH=/usr/bin:/bin"}, {}, ""}, error);
    ASSERT_GT(child.Pid(), 0) << error;
    EXPECT_EQ(::getpgid(child.Pid()), child.Pid());
    EXPECT_NE(::getpgid(child.Pid()), ::getpgrp());
}

// VxlSQL and its ODBC server fail a write beyond the file-size limit instead of
// dying of it; the programs they start keep the signal's ordinary effect, as they
// keep that of the stop signals whatever their owner does with them.
TEST(SpawnedChildTest, AChildStartsWithTheFileSizeSignalAtItsDefault) {
    const sighandler_t saved = ::signal(SIGXFSZ, SIG_IGN);
    const VxlTest::ProcessResult result = VxlTest::RunProcess("/bin/grep", {"^SigIgn:", "/proc/self/status"});
    ::signal(SIGXFSZ, saved);
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    const unsigned long long ignored = std::stoull(result.standardOutput.substr(result.standardOutput.find(':') + 1),
                                                   nullptr, 16);
    EXPECT_EQ(ignored & (1ULL << (SIGXFSZ - 1)), 0u) << result.standardOutput;
}

}  // namespace

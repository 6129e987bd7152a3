// Starting a server the kernel cannot run: the failure names the program and its missing emulator.
#include "OdbcClientLib/ShmServerProcess.h"

#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

namespace {

// Its own binary: the emulator is looked up once per process, so no other test may
// have found qemu-i386 before this one hides it.
class ServerWithoutEmulatorTest : public testing::Test {
protected:
    // PATH is copied into a string because setenv may invalidate the pointer getenv returned. The
    // members are built before this body runs, so the directory behind folder exists when the file
    // is written into it. PATH then names just that directory, which holds the fake server and no
    // qemu-i386.
    ServerWithoutEmulatorTest() : oldPath_(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "") {
        // Not a program of any format: exec fails with ENOEXEC on every kernel.
        VxlTest::WriteFileBytes(server(), "\x7f" "FLX not a program\n");
        // The execute bit matters: without it exec would fail with EACCES before the kernel looked
        // at the file's format.
        std::filesystem::permissions(server(), std::filesystem::perms::owner_all);
        ::setenv("PATH", folder.path().c_str(), 1);
    }
    ~ServerWithoutEmulatorTest() override { ::setenv("PATH", oldPath_.c_str(), 1); }

    std::string server() const { return (folder / "VxOdbcShmServer32").string(); }

    VxlTest::TempDir folder;
    // The launch needs descriptor numbers to pass on, not real shared memory or a real doorbell,
    // since the program behind it does not run.
    Platform::Ipc::Descriptor memory{::open("/dev/null", O_RDWR | O_CLOEXEC)};
    Platform::Ipc::Descriptor doorbell{::open("/dev/null", O_RDWR | O_CLOEXEC)};
    std::string oldPath_;
};

TEST_F(ServerWithoutEmulatorTest, StartFailureNamesTheServerAndTheMissingEmulator) {
    Platform::Process::ChildLauncher launcher;
    Platform::Process::ChildLaunch launch =
        Orlevant::MakeShmServerLaunch(Orlevant::OdbcArchitecture::Bits32, L"argument", Orlevant::ThreadChannelSize,
                                      {memory.Get(), doorbell.Get()});
    // Just the program is swapped for the fake file; the arguments, environment and descriptors
    // stay as MakeShmServerLaunch made them.
    launch.program = server();
    try {
        Orlevant::Process process(launcher, launch);
        FAIL() << "the server started";
    } catch (const std::runtime_error& failure) {
        // The whole message is compared, so its wording is fixed here; 8 is ENOEXEC on Linux.
        EXPECT_EQ(std::string(failure.what()),
                  "CreateProcess failed: 8: " + server() +
                      " cannot run on this kernel and the emulator qemu-i386 was not found on PATH");
    }
}

// The allocator's settings each server is started with: the i386 one's ahead of
// the caller's own, which follow and so prevail; the x86-64 one's as the caller's.
struct TunablesCase {
    const char* name;
    // No value means the variable is unset in this process, which differs from the empty string.
    std::optional<std::string> callers;
    Orlevant::OdbcArchitecture architecture;
    // No value means that the launch environment has no GLIBC_TUNABLES entry at all.
    std::optional<std::string> expected;
};

class ServerTunablesTest : public testing::TestWithParam<TunablesCase> {
protected:
    ServerTunablesTest() {
        if (const char* old = std::getenv("GLIBC_TUNABLES")) {
            old_ = old;
        }
    }
    ~ServerTunablesTest() override {
        if (old_) {
            ::setenv("GLIBC_TUNABLES", old_->c_str(), 1);
        } else {
            ::unsetenv("GLIBC_TUNABLES");
        }
    }

    std::optional<std::string> old_;
    Platform::Ipc::Descriptor memory{::open("/dev/null", O_RDWR | O_CLOEXEC)};
    Platform::Ipc::Descriptor doorbell{::open("/dev/null", O_RDWR | O_CLOEXEC)};
};

TEST_P(ServerTunablesTest, TheI386ServerGetsOneArenaAndALargeCacheBeforeTheCallersSettings) {
    const TunablesCase& tunables = GetParam();
    // The variable must be in place before the launch is made, because the launch's environment is
    // what the test examines.
    if (tunables.callers) {
        ::setenv("GLIBC_TUNABLES", tunables.callers->c_str(), 1);
    } else {
        ::unsetenv("GLIBC_TUNABLES");
    }
    const Platform::Process::ChildLaunch launch =
        Orlevant::MakeShmServerLaunch(tunables.architecture, L"argument", Orlevant::ThreadChannelSize,
                                      {memory.Get(), doorbell.Get()});
    // Every matching entry is collected, not just the first, so that a caller's entry left beside
    // the server's own would show up as a second one.
    std::vector<std::string> found;
    for (const std::string& entry : launch.environment) {
        if (entry.starts_with("GLIBC_TUNABLES=")) {
            found.push_back(entry.substr(std::string("GLIBC_TUNABLES=").size()));
        }
    }
    ASSERT_LE(found.size(), 1U);
    EXPECT_EQ(found.empty() ? std::nullopt : std::optional<std::string>(found.front()), tunables.expected);
}

constexpr const char* ServerTunables = "glibc.malloc.arena_max=1:glibc.malloc.tcache_count=4000";

// With the caller's tcache_count=7 the i386 server gets 4000 and then 7 in one string, joined by a
// colon. A variable that is set but empty adds neither a setting nor a trailing colon.
INSTANTIATE_TEST_SUITE_P(
    Launches, ServerTunablesTest,
    testing::Values(
        TunablesCase{"I386None", std::nullopt, Orlevant::OdbcArchitecture::Bits32, ServerTunables},
        TunablesCase{"I386Callers", "glibc.malloc.tcache_count=7", Orlevant::OdbcArchitecture::Bits32,
                     std::string(ServerTunables) + ":glibc.malloc.tcache_count=7"},
        TunablesCase{"I386Empty", "", Orlevant::OdbcArchitecture::Bits32, ServerTunables},
        TunablesCase{"X8664None", std::nullopt, Orlevant::OdbcArchitecture::Bits64, std::nullopt},
        TunablesCase{"X8664Callers", "glibc.malloc.tcache_count=7", Orlevant::OdbcArchitecture::Bits64,
                     "glibc.malloc.tcache_count=7"}),
    [](const testing::TestParamInfo<TunablesCase>& param) { return std::string(param.param.name); });

}  // namespace

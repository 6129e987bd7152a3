// Starting a server the kernel cannot run: the failure names the program and its missing emulator.
#include "OdbcClientLib/ShmServerProcess.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// Its own binary: the emulator is looked up once per process, so no other test may
// have found qemu-i386 before this one hides it.
class ServerWithoutEmulatorTest : public testing::Test {
protected:
    ServerWithoutEmulatorTest() : oldPath_(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "") {
        // Not a program of any format: exec fails with ENOEXEC on every kernel.
        VxlTest::WriteFileBytes(server(), "\x7f" "FLX not a program\n");
        std::filesystem::permissions(server(), std::filesystem::perms::owner_all);
        ::setenv("PATH", folder.path().c_str(), 1);
    }
    ~ServerWithoutEmulatorTest() override { ::setenv("PATH", oldPath_.c_str(), 1); }

    std::string server() const { return (folder / "VxOdbcShmServer32").string(); }

    VxlTest::TempDir folder;
    Platform::Ipc::Descriptor memory{::open("/dev/null", O_RDWR | O_CLOEXEC)};
    Platform::Ipc::Descriptor doorbell{::open("/dev/null", O_RDWR | O_CLOEXEC)};
    std::string oldPath_;
};

TEST_F(ServerWithoutEmulatorTest, StartFailureNamesTheServerAndTheMissingEmulator) {
    Platform::Process::ChildLauncher launcher;
    Platform::Process::ChildLaunch launch =
        Orlevant::MakeShmServerLaunch(Orlevant::OdbcArchitecture::Bits32, L"argument", {memory.Get(), doorbell.Get()});
    launch.program = server();
    try {
        Orlevant::Process process(launcher, launch);
        FAIL() << "the server started";
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "CreateProcess failed: 8: " + server() +
                      " cannot run on this kernel and the emulator qemu-i386 was not found on PATH");
    }
}

}  // namespace

// The ODBC server process: its interface, its factory and the child process that runs it.
#pragma once

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "Platform/Ipc/SharedChannel.h"
#include "Platform/Process/ChildProcess.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Orlevant {

// What a server is started with besides its argument: its management channel's
// memory and the server's end of that channel's doorbell.
struct ShmServerDescriptors {
    int managementMemory = -1;
    int managementDoorbell = -1;
};

// A running server.
class IShmServer {
public:
    // Ends the server's life as far as the client is concerned.
    virtual ~IShmServer() = default;
    // Handles that become readable when the server can no longer answer.
    virtual std::vector<Platform::Ipc::WaitHandle> GetWaitHandles() const = 0;
};

class IShmServerFactory {
public:
    virtual ~IShmServerFactory() = default;
    virtual bool ServerExists(OdbcArchitecture architecture) const = 0;
    // Starts a server for the architecture and hands it the argument, the size
    // of every thread channel it is to serve and the management channel. Throws
    // std::runtime_error when it cannot be started.
    virtual std::unique_ptr<IShmServer> CreateServer(OdbcArchitecture architecture, const std::wstring& argument,
                                                     std::uint32_t threadChannelSize,
                                                     const ShmServerDescriptors& descriptors) = 0;
};

// The server executable beside the running program: VxOdbcShmServer64 for
// architecture 1, VxOdbcShmServer32 for any other. Throws std::runtime_error
// "GetModuleFileNameW failed: " with the system's code when the program's own
// location is unknown.
std::wstring GetShmServerPath(OdbcArchitecture architecture);

// How a server is started: its path, the command line "VxOdbcShmServer", the
// argument and the thread channels' size in decimal, this process's environment without the repository's ZARN_META_
// variables, the management channel under its fixed descriptor numbers, and for
// the i386 server qemu-i386 as the emulator where the kernel cannot run it.
Platform::Process::ChildLaunch MakeShmServerLaunch(OdbcArchitecture architecture, const std::wstring& argument,
                                                   std::uint32_t threadChannelSize,
                                                   const ShmServerDescriptors& descriptors);

// A server child process. It dies with its launcher (and so with this program)
// and is killed and reaped when the Process is destroyed.
class Process : public IShmServer {
public:
    // Throws std::runtime_error "CreateProcess failed: " with the system's code
    // (2 for a missing executable); when the kernel cannot run the program (8) and
    // its emulator is not on PATH, followed by ": <program> cannot run on this
    // kernel and the emulator <emulator> was not found on PATH".
    Process(Platform::Process::ChildLauncher& launcher, const Platform::Process::ChildLaunch& launch);
    std::vector<Platform::Ipc::WaitHandle> GetWaitHandles() const override;

private:
    Platform::Process::ChildProcess child_;
};

// Starts servers from a launcher thread that lives as long as the factory. The
// thread starts with the first server: a program that never starts one stays
// single-threaded, which keeps the locks of its in-process drivers cheap.
class ProcessFactory : public IShmServerFactory {
public:
    // True when the server path names something other than a folder.
    bool ServerExists(OdbcArchitecture architecture) const override;
    std::unique_ptr<IShmServer> CreateServer(OdbcArchitecture architecture, const std::wstring& argument,
                                             std::uint32_t threadChannelSize,
                                             const ShmServerDescriptors& descriptors) override;

private:
    std::once_flag launcherStarted_;
    std::optional<Platform::Process::ChildLauncher> launcher_;
};

}  // namespace Orlevant

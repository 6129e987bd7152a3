// Finding, starting and ending the ODBC server executables.
#include "OdbcClientLib/ShmServerProcess.h"

#include "CommonNonMfcLib/WideString.h"
#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"
#include "Platform/Env/Environment.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace Orlevant {

std::wstring GetShmServerPath(OdbcArchitecture architecture) {
    const std::string directory = Platform::Env::ExecutableDirectory();
    if (directory.empty()) {
        throw std::runtime_error("GetModuleFileNameW failed: " + std::to_string(static_cast<unsigned>(errno)));
    }
    const char* name = architecture == OdbcArchitecture::Bits64 ? "VxOdbcShmServer64" : "VxOdbcShmServer32";
    return Utf8ToUtf16(directory + "/" + name);
}

namespace {

constexpr std::string_view TunablesName = "GLIBC_TUNABLES=";
constexpr std::size_t ServerStackBytes = 8 * 1024 * 1024;

// The allocator's settings for the i386 server. It runs its driver on threads
// of its own, and in a process with threads glibc's allocator takes a lock for
// each allocation its per-thread cache cannot serve, in an arena per thread;
// under an emulator every locked instruction costs many, and the drivers
// allocate for each fetched row. One arena and a cache that holds a row's
// worth of blocks keep the server near a plain single-threaded program's cost.
// The caller's own settings follow and so prevail.
constexpr std::string_view I386ServerTunables = "glibc.malloc.arena_max=1:glibc.malloc.tcache_count=4000";

void SetI386ServerTunables(std::vector<std::string>& environment) {
    const auto own = std::find_if(environment.begin(), environment.end(),
                                  [](const std::string& entry) { return entry.starts_with(TunablesName); });
    if (own == environment.end()) {
        environment.push_back(std::string(TunablesName) + std::string(I386ServerTunables));
    } else if (own->size() == TunablesName.size()) {
        own->append(I386ServerTunables);
    } else {
        own->insert(TunablesName.size(), std::string(I386ServerTunables) + ":");
    }
}

}  // namespace

Platform::Process::ChildLaunch MakeShmServerLaunch(OdbcArchitecture architecture, const std::wstring& argument,
                                                   std::uint32_t threadChannelSize,
                                                   const ShmServerDescriptors& descriptors) {
    Platform::Process::ChildLaunch launch;
    launch.program = Utf16ToUtf8(GetShmServerPath(architecture));
    launch.arguments = {"VxOdbcShmServer", Utf16ToUtf8(argument), std::to_string(threadChannelSize)};
    // The server has no use for the repository's connection and credentials.
    for (std::string& entry : Platform::Process::CurrentEnvironment()) {
        if (entry.rfind("ZARN_META_", 0) != 0) {
            launch.environment.push_back(std::move(entry));
        }
    }
    if (architecture != OdbcArchitecture::Bits64) {
        SetI386ServerTunables(launch.environment);
    }
    launch.descriptors = {{descriptors.managementDoorbell, ManagementDoorbellDescriptor},
                          {descriptors.managementMemory, ManagementMemoryDescriptor}};
    // Kernels without IA-32 emulation run the i386 server under qemu's user mode.
    if (architecture != OdbcArchitecture::Bits64) {
        launch.emulator = "qemu-i386";
    }
    // The server's threads, and an emulator's, take the stack a thread takes by
    // default: a client run under a high "ulimit -s" would have them reserve as
    // much each, against the address-space limit (ulimit -v) the server inherits.
    launch.stackLimitBytes = ServerStackBytes;
    return launch;
}

namespace {

// The system's code, and where the kernel cannot run the server and its emulator
// is missing, the names of both: the code alone does not tell what to install.
std::string StartFailureText(const Platform::Process::ChildLaunch& launch, int error) {
    std::string text = "CreateProcess failed: " + std::to_string(static_cast<unsigned>(error));
    if (error == ENOEXEC && !launch.emulator.empty() && Platform::Process::FindEmulator(launch.emulator).empty()) {
        text += ": " + launch.program + " cannot run on this kernel and the emulator " + launch.emulator +
                " was not found on PATH";
    }
    return text;
}

}  // namespace

Process::Process(Platform::Process::ChildLauncher& launcher, const Platform::Process::ChildLaunch& launch) {
    int error = 0;
    child_ = launcher.Launch(launch, error);
    if (child_.Pid() <= 0) {
        throw std::runtime_error(StartFailureText(launch, error));
    }
}

std::vector<Platform::Ipc::WaitHandle> Process::GetWaitHandles() const { return {child_.WaitHandle()}; }

bool ProcessFactory::ServerExists(OdbcArchitecture architecture) const {
    std::error_code error;
    const std::filesystem::path path(Utf16ToUtf8(GetShmServerPath(architecture)));
    return std::filesystem::exists(path, error) && !std::filesystem::is_directory(path, error);
}

std::unique_ptr<IShmServer> ProcessFactory::CreateServer(OdbcArchitecture architecture, const std::wstring& argument,
                                                         std::uint32_t threadChannelSize,
                                                         const ShmServerDescriptors& descriptors) {
    std::call_once(launcherStarted_, [this] { launcher_.emplace(); });
    return std::make_unique<Process>(*launcher_,
                                     MakeShmServerLaunch(architecture, argument, threadChannelSize, descriptors));
}

}  // namespace Orlevant

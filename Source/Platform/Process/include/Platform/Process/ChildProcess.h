// Child processes tied to their owner's life, thread identities and per-thread values.
#pragma once

#include "Platform/Ipc/SharedChannel.h"
#include "Platform/Threads/SmallStackThread.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Platform::Process {

// What a child is started with. It inherits nothing else: standard input and
// output read and write /dev/null, standard error is the owner's, and each
// listed descriptor appears under its number in the child.
struct ChildLaunch {
    std::string program;                    // path of the executable
    std::vector<std::string> arguments;     // argv, argv[0] included
    std::vector<std::string> environment;   // "NAME=value" entries, the whole environment
    std::vector<std::pair<int, int>> descriptors;  // {descriptor here, number in the child (>= 3)}
    // A program found on PATH (by FindEmulator) that runs the executable when
    // the kernel cannot (exec fails with ENOEXEC): started as "<emulator> -0
    // argv[0] program argv[1]...". Empty: no second try.
    std::string emulator;
    // The child's stack limit ("ulimit -s"), which its threads and an emulator's
    // take as their stacks' size, lowered to this many bytes where it is higher;
    // 0 leaves the owner's.
    std::size_t stackLimitBytes = 0;
};

// The path of the first executable file of that name in the folders of PATH,
// empty when there is none. Each name is looked up once, at its first use, for
// the life of the process: every later launch reuses the answer.
std::string FindEmulator(const std::string& name);

// A started child. Move-only; destruction kills the child and reaps it.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(int pid, Ipc::Descriptor processHandle) noexcept
        : pid_(pid), processHandle_(std::move(processHandle)) {}
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    int Pid() const noexcept { return pid_; }
    // Readable once the child has ended.
    Ipc::WaitHandle WaitHandle() const noexcept { return processHandle_.Get(); }
    // Kills the child (by its pid, with the process group it leads, when it has no
    // process handle) and reaps it; idempotent.
    void Terminate() noexcept;

private:
    int pid_ = -1;
    Ipc::Descriptor processHandle_;
};

// A thread that starts every child of its owner. A child is killed when the
// thread that started it ends, so the children of a launcher never outlive it,
// nor the process that holds it, however that process ends. Each child leads a
// process group of its own, so a signal sent to its owner's group misses it.
class ChildLauncher {
public:
    // Throws std::system_error when the thread cannot be started.
    ChildLauncher();
    ~ChildLauncher();
    ChildLauncher(const ChildLauncher&) = delete;
    ChildLauncher& operator=(const ChildLauncher&) = delete;

    // Starts the child once its program is running. Returns an empty child and
    // sets error to the system's code when the start or the exec failed
    // (ENOENT for a missing program).
    ChildProcess Launch(const ChildLaunch& launch, int& error);

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    Platform::Threads::SmallStackThread thread_;
};

// The whole environment of this process as "NAME=value" entries.
std::vector<std::string> CurrentEnvironment();
std::uint32_t CurrentProcessId();
std::uint32_t CurrentThreadId();

// A value per thread with a callback that receives a thread's non-null value
// when that thread ends. Deleting the key runs no callback.
class ThreadKey {
public:
    using Destructor = void (*)(void*);
    // Returns false and sets error when the system has no key left.
    bool Create(Destructor destructor, int& error);
    ThreadKey() = default;
    ThreadKey(const ThreadKey&) = delete;
    ThreadKey& operator=(const ThreadKey&) = delete;
    ~ThreadKey();

    void* Get() const noexcept;
    void Set(void* value) noexcept;

private:
    unsigned int key_ = 0;
    bool created_ = false;
};

}  // namespace Platform::Process

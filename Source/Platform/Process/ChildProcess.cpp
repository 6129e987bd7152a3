// Linux children: vfork and exec from a launcher thread with PR_SET_PDEATHSIG, pidfd, waitpid.
#include "Platform/Process/ChildProcess.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/pidfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <type_traits>

extern char** environ;

namespace Platform::Process {

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), processHandle_(std::move(other.processHandle_)) {
    other.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        Terminate();
        pid_ = other.pid_;
        processHandle_ = std::move(other.processHandle_);
        other.pid_ = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess() { Terminate(); }

void ChildProcess::Terminate() noexcept {
    if (pid_ <= 0) {
        return;
    }
    // Signalling through the process descriptor cannot hit a recycled pid; nor can
    // kill without one, as the child is not reaped yet. A child without one ends
    // with the group it leads: what it started may already run, and must not
    // outlive a launch reported failed.
    if (processHandle_.IsOpen()) {
        ::pidfd_send_signal(processHandle_.Get(), SIGKILL, nullptr, 0);
    } else {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    processHandle_.Close();
    pid_ = -1;
}

namespace {

// The launcher's jobs prepare a start on the heap; the child runs on this stack until
// it execs.
constexpr std::size_t kLauncherStackBytes = 256 * 1024;

}  // namespace

ChildLauncher::ChildLauncher() : thread_([this] { Run(); }, kLauncherStackBytes) {}

ChildLauncher::~ChildLauncher() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.Join();
}

void ChildLauncher::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

namespace {

// Everything the child needs, prepared before the vfork: after it only
// async-signal-safe calls may run, and none that writes this process's memory.
struct PreparedLaunch {
    std::vector<char*> argv;
    std::vector<char*> envp;
    std::vector<std::pair<int, int>> descriptors;  // {here, above every target; number in the child}
    std::vector<Ipc::Descriptor> highCopies;
    Ipc::Descriptor devNull;
    const char* program = nullptr;
    int highestTarget = 2;
    // The emulator's path and argv, when the launch names an emulator on PATH.
    std::string emulatorPath;
    std::vector<char*> emulatorArgv;
    // The child's stack limit, when it is lowered.
    std::optional<rlimit> stackLimit;
};

// The stack limit the launch asks for, when it is below this process's own.
std::optional<rlimit> LoweredStackLimit(std::size_t bytes) {
    rlimit limit{};
    if (bytes == 0 || ::getrlimit(RLIMIT_STACK, &limit) != 0 ||
        (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= bytes)) {
        return std::nullopt;
    }
    limit.rlim_cur = bytes;
    return limit;
}

// The first executable file of that name in the folders of PATH; empty when none.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (name.empty() || path == nullptr) {
        return {};
    }
    std::string folders = path;
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        const std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

}  // namespace

std::string FindEmulator(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::string> found;
    std::lock_guard lock(mutex);
    const auto [entry, isNew] = found.try_emplace(name);
    if (isNew) {
        entry->second = FindOnPath(name);
    }
    return entry->second;
}

namespace {

// Tells the launcher why the child could not become its program.
[[noreturn]] void ReportAndExit(int errorPipe) {
    const int code = errno;
    [[maybe_unused]] const auto written = ::write(errorPipe, &code, sizeof(code));
    ::_exit(127);
}

// The kernel's form of a signal action, as rt_sigaction reads and writes it.
struct KernelSignalAction {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    std::uint64_t mask;
};

// Until it execs, the child of a vfork runs on this process's memory, where a handler
// of this process would run too: every signal this process catches goes back to its
// default action, through the system call itself (a sanitizer's sigaction keeps
// tables of its own in that memory). The C library's own signals are left alone, as
// its posix_spawn leaves them.
void ResetCaughtSignals() {
    for (int signal = 1; signal < _NSIG; ++signal) {
        if (signal >= 32 && signal < SIGRTMIN) {
            continue;
        }
        KernelSignalAction action{};
        if (::syscall(SYS_rt_sigaction, signal, nullptr, &action, sizeof(action.mask)) != 0 ||
            action.handler == SIG_DFL || action.handler == SIG_IGN) {
            continue;
        }
        const KernelSignalAction byDefault{SIG_DFL, 0, nullptr, 0};
        ::syscall(SYS_rt_sigaction, signal, &byDefault, nullptr, sizeof(byDefault.mask));
    }
}

// Runs in the child between vfork and exec, every signal blocked; reports a failure
// through the pipe.
[[noreturn]] void StartChild(const PreparedLaunch& prepared, int errorPipe, pid_t parent) {
    ResetCaughtSignals();
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        ReportAndExit(errorPipe);
    }
    // The launcher may have ended between the vfork and the line above.
    if (::getppid() != parent) {
        ::_exit(127);
    }
    // A stop signal sent to the owner's process group (Ctrl-C in a terminal, a
    // scheduler's kill of the group) is the owner's to answer: it may still need
    // the child to carry its cancel. The child ends with its owner all the same.
    if (::setpgid(0, 0) != 0) {
        ReportAndExit(errorPipe);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (prepared.stackLimit && ::setrlimit(RLIMIT_STACK, &*prepared.stackLimit) != 0) {
        ReportAndExit(errorPipe);
    }
    if (::dup2(prepared.devNull.Get(), 0) < 0 || ::dup2(prepared.devNull.Get(), 1) < 0) {
        ReportAndExit(errorPipe);
    }
    for (const auto& [source, target] : prepared.descriptors) {
        if (::dup2(source, target) < 0) {
            ReportAndExit(errorPipe);
        }
    }
    // Keep the error pipe just above the listed descriptors, close all else.
    const int pipeTarget = prepared.highestTarget + 1;
    if (errorPipe != pipeTarget && ::dup3(errorPipe, pipeTarget, O_CLOEXEC) < 0) {
        ReportAndExit(errorPipe);
    }
    errorPipe = pipeTarget;
    if (::close_range(static_cast<unsigned>(pipeTarget) + 1, ~0U, 0) != 0) {
        ReportAndExit(errorPipe);
    }
    ::execve(prepared.program, prepared.argv.data(), prepared.envp.data());
    // A kernel without support for the executable's format (an i386 program on a
    // kernel without IA-32 emulation) can still run it through a user-mode emulator.
    if (errno == ENOEXEC && !prepared.emulatorPath.empty()) {
        ::execve(prepared.emulatorPath.c_str(), prepared.emulatorArgv.data(), prepared.envp.data());
        errno = ENOEXEC;
    }
    ReportAndExit(errorPipe);
}

}  // namespace

ChildProcess ChildLauncher::Launch(const ChildLaunch& launch, int& error) {
    PreparedLaunch prepared;
    std::vector<std::string> argvText = launch.arguments;
    for (auto& argument : argvText) {
        prepared.argv.push_back(argument.data());
    }
    prepared.argv.push_back(nullptr);
    std::vector<std::string> envText = launch.environment;
    for (auto& entry : envText) {
        prepared.envp.push_back(entry.data());
    }
    prepared.envp.push_back(nullptr);
    for (const auto& [source, target] : launch.descriptors) {
        if (target < 3) {
            error = EINVAL;
            return {};
        }
        prepared.highestTarget = std::max(prepared.highestTarget, target);
    }
    // A descriptor at or below a target number is copied above every target, so
    // that moving one into place never overwrites another that is still to be
    // moved. The others are moved from where they are: a process held to few
    // descriptors (ulimit -n) may have none to spare, nor any far up.
    for (const auto& [source, target] : launch.descriptors) {
        if (source > prepared.highestTarget) {
            prepared.descriptors.emplace_back(source, target);
            continue;
        }
        Ipc::Descriptor high(::fcntl(source, F_DUPFD_CLOEXEC, prepared.highestTarget + 1));
        if (!high.IsOpen()) {
            error = errno;
            return {};
        }
        prepared.descriptors.emplace_back(high.Get(), target);
        prepared.highCopies.push_back(std::move(high));
    }
    prepared.devNull = Ipc::Descriptor(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!prepared.devNull.IsOpen()) {
        error = errno;
        return {};
    }
    prepared.program = launch.program.c_str();
    prepared.emulatorPath = FindEmulator(launch.emulator);
    prepared.stackLimit = LoweredStackLimit(launch.stackLimitBytes);
    std::vector<std::string> emulatorText;
    if (!prepared.emulatorPath.empty()) {
        emulatorText = {launch.emulator, "-0", launch.arguments.empty() ? launch.program : launch.arguments.front(),
                        launch.program};
        emulatorText.insert(emulatorText.end(), launch.arguments.begin() + (launch.arguments.empty() ? 0 : 1),
                            launch.arguments.end());
        for (auto& argument : emulatorText) {
            prepared.emulatorArgv.push_back(argument.data());
        }
        prepared.emulatorArgv.push_back(nullptr);
    }

    std::packaged_task<ChildProcess()> task([&]() -> ChildProcess {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            error = errno;
            return {};
        }
        Ipc::Descriptor readEnd(pipeEnds[0]);
        Ipc::Descriptor writeEnd(pipeEnds[1]);
        const pid_t parent = ::getpid();
        // vfork: the child borrows this process's memory until it execs, where fork
        // copied its page tables and made every page it wrote afterwards fault again
        // (a quarter of a memory-checked VxlSQL's time on the bridged road). Nothing
        // of this process may run in the child: every signal stays blocked until the
        // child has put the caught ones back to their default action.
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &previous);
        const pid_t pid = ::vfork();
        if (pid == 0) {
            StartChild(prepared, writeEnd.Get(), parent);
        }
        const int launchError = errno;
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (pid < 0) {
            error = launchError;
            return {};
        }
        writeEnd.Close();
        ChildProcess child(pid, Ipc::Descriptor(::pidfd_open(pid, 0)));
        const int handleError = errno;
        int childError = 0;
        ssize_t got = 0;
        do {
            got = ::read(readEnd.Get(), &childError, sizeof(childError));
        } while (got < 0 && errno == EINTR);
        if (got > 0) {
            error = childError;
            return {};  // the child is reaped as it goes out of scope
        }
        if (child.WaitHandle() < 0) {
            error = handleError;
            return {};  // killed by its pid and reaped as it goes out of scope
        }
        return child;
    });
    auto result = task.get_future();
    {
        std::lock_guard lock(mutex_);
        jobs_.emplace_back([&task] { task(); });
    }
    wake_.notify_all();
    return result.get();
}

std::vector<std::string> CurrentEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(::gettid()); }

static_assert(std::is_same_v<pthread_key_t, unsigned int>);

bool ThreadKey::Create(Destructor destructor, int& error) {
    pthread_key_t key{};
    const int result = ::pthread_key_create(&key, destructor);
    if (result != 0) {
        error = result;
        return false;
    }
    key_ = key;
    created_ = true;
    return true;
}

ThreadKey::~ThreadKey() {
    if (created_) {
        ::pthread_key_delete(key_);
    }
}

void* ThreadKey::Get() const noexcept { return created_ ? ::pthread_getspecific(key_) : nullptr; }

void ThreadKey::Set(void* value) noexcept {
    if (created_) {
        ::pthread_setspecific(key_, value);
    }
}

}  // namespace Platform::Process

// Linux independent children: posix_spawn, a pidfd to wait on, waitid to read the status, a reaper thread.
#include "Platform/Process/IndependentChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace Platform::Process {
namespace {

// Owns a spawn's attribute and file-action records for the length of one start.
struct SpawnSetup {
    posix_spawnattr_t attributes{};
    posix_spawn_file_actions_t actions{};
    bool attributesMade = false;
    bool actionsMade = false;

    ~SpawnSetup() {
        if (actionsMade) {
            posix_spawn_file_actions_destroy(&actions);
        }
        if (attributesMade) {
            posix_spawnattr_destroy(&attributes);
        }
    }

    // The child leads a process group of its own, so that a kill reaches what it
    // started too. It starts with an empty signal mask and default dispositions for the
    // signals a caller may block or ignore, whatever this process does with them.
    int Prepare() {
        int result = posix_spawnattr_init(&attributes);
        if (result != 0) {
            return result;
        }
        attributesMade = true;
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int signal : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGHUP, SIGTERM}) {
            sigaddset(&defaults, signal);
        }
        if ((result = posix_spawnattr_setsigmask(&attributes, &none)) != 0 ||
            (result = posix_spawnattr_setsigdefault(&attributes, &defaults)) != 0 ||
            (result = posix_spawnattr_setpgroup(&attributes, 0)) != 0 ||
            (result = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                                POSIX_SPAWN_SETPGROUP)) != 0) {
            return result;
        }
        result = posix_spawn_file_actions_init(&actions);
        if (result != 0) {
            return result;
        }
        actionsMade = true;
        if ((result = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0)) != 0 ||
            (result = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0)) != 0 ||
            (result = posix_spawn_file_actions_addclosefrom_np(&actions, 3)) != 0) {
            return result;
        }
        return 0;
    }
};

// Collects a child that is still running when its owner lets it go. A thread per
// such child keeps this simple; the launcher ends every child it waits for, so
// these are rare.
void HandToReaper(int pid, Ipc::Descriptor processHandle) noexcept {
    try {
        std::thread([pid, handle = std::move(processHandle)]() mutable {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            handle.Close();
        }).detach();
    } catch (...) {
        // Without a thread the child stays a zombie until this process ends;
        // there is nothing better to do in a destructor.
    }
}

}  // namespace

IndependentChild::~IndependentChild() {
    if (pid_ <= 0) {
        return;
    }
    if (HasEnded()) {
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        return;
    }
    HandToReaper(pid_, std::move(processHandle_));
}

bool IndependentChild::Start(const std::string& program, const std::vector<std::string>& arguments, int& error) {
    if (pid_ > 0) {
        error = EBUSY;
        return false;
    }
    SpawnSetup setup;
    if (const int result = setup.Prepare(); result != 0) {
        error = result;
        return false;
    }
    std::vector<std::string> argvText = arguments;
    std::vector<char*> argv;
    for (auto& argument : argvText) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (const int result = ::posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                                          environ);
        result != 0) {
        error = result;
        return false;
    }
    // Nobody else reaps our children, so the pid cannot have been reused yet.
    Ipc::Descriptor handle(::pidfd_open(pid, 0));
    if (!handle.IsOpen()) {
        error = errno;
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return false;
    }
    pid_ = pid;
    handle_ = handle.Get();
    processHandle_ = std::move(handle);
    return true;
}

ChildWaitOutcome IndependentChild::Wait(std::uint32_t timeoutMs, std::span<const Ipc::WaitHandle> cancelHandles,
                                        int& error) {
    std::vector<pollfd> watched{{handle_, POLLIN, 0}};
    for (const Ipc::WaitHandle cancel : cancelHandles) {
        watched.push_back({cancel, POLLIN, 0});
    }
    for (const auto& entry : watched) {
        // poll skips negative descriptors silently; a wait on a bad handle must fail.
        if (entry.fd < 0) {
            error = EBADF;
            return ChildWaitOutcome::Failed;
        }
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        timespec remaining{};
        timespec* limit = nullptr;
        if (timeoutMs != WaitWithoutLimit) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
            const auto nanoseconds = left.count() > 0 ? left.count() : 0;
            remaining.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
            remaining.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
            limit = &remaining;
        }
        const int ready = ::ppoll(watched.data(), watched.size(), limit, nullptr);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return ChildWaitOutcome::Failed;
        }
        if (ready == 0) {
            return ChildWaitOutcome::TimedOut;
        }
        for (std::size_t index = 0; index < watched.size(); ++index) {
            if ((watched[index].revents & POLLNVAL) != 0) {
                error = EBADF;
                return ChildWaitOutcome::Failed;
            }
        }
        if (watched[0].revents != 0) {
            return ChildWaitOutcome::Ended;
        }
        return ChildWaitOutcome::Cancelled;
    }
}

bool IndependentChild::HasEnded() const noexcept {
    if (handle_ < 0) {
        return false;
    }
    pollfd entry{handle_, POLLIN, 0};
    while (::poll(&entry, 1, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return (entry.revents & POLLIN) != 0;
}

bool IndependentChild::ExitCode(std::uint32_t& code, int& error) const noexcept {
    if (!HasEnded()) {
        return false;
    }
    // WNOWAIT leaves the child to be reaped by the destructor, so the status can
    // be read again and the pid stays ours until then.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR) {
            error = errno;
            return false;
        }
    }
    if (info.si_code == CLD_EXITED) {
        code = static_cast<std::uint32_t>(info.si_status);
    } else if (killed_ && info.si_status == SIGKILL) {
        code = killCode_;
    } else {
        code = 128u + static_cast<std::uint32_t>(info.si_status);
    }
    return true;
}

bool IndependentChild::Kill(std::uint32_t exitCode, int& error) noexcept {
    if (handle_ < 0) {
        error = ESRCH;
        return false;
    }
    killCode_ = exitCode;
    killed_ = true;
    // The group id is the child's pid, which stays ours until the child is
    // reaped, so the group cannot be someone else's.
    ::kill(-pid_, SIGKILL);
    if (::pidfd_send_signal(handle_, SIGKILL, nullptr, 0) != 0 && errno != ESRCH) {
        error = errno;
        return false;
    }
    return true;
}

}  // namespace Platform::Process

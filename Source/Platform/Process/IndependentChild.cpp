// Linux independent children: posix_spawn, a pidfd to wait on, waitid to read the status, a reaper thread.
#include "Platform/Process/IndependentChild.h"

#include "Platform/Threads/SmallStackThread.h"
#include "SpawnSetup.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <chrono>

extern char** environ;

namespace Platform::Process {
namespace {

// Collects a child that is still running when its owner lets it go. A thread per
// such child keeps this simple; the launcher ends every child it waits for, so
// these are rare.
void HandToReaper(int pid, Ipc::Descriptor processHandle) noexcept {
    constexpr std::size_t kReaperStackBytes = 64 * 1024;
    try {
        auto handle = std::make_shared<Ipc::Descriptor>(std::move(processHandle));
        Threads::SmallStackThread(
            [pid, handle] {
                while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
                }
                handle->Close();
            },
            kReaperStackBytes)
            .Detach();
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
    const auto argv = PointersOf(argvText);
    pid_t pid = -1;
    Ipc::Descriptor handle = SpawnChild(setup, program, argv.data(), environ, true, pid, error);
    if (!handle.IsOpen()) {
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

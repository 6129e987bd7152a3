// Linux piped children: pipes, posix_spawn, a pidfd to wait on, poll for reads with a deadline.
#include "Platform/Process/PipedChild.h"

#include "SpawnSetup.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <utility>

namespace Platform::Process {
namespace {

// 1 when the descriptor is readable (or hung up), 2 when only stop is readable,
// 0 after the time-out, -1 with error set on failure. A negative stop is none;
// stopped tells whether stop was readable, with the descriptor or alone.
int WaitReadable(int descriptor, int stop, std::uint32_t timeoutMs, int& error, bool& stopped) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd entries[2] = {{descriptor, POLLIN, 0}, {stop, POLLIN, 0}};
    for (;;) {
        int waitMs = -1;
        if (timeoutMs != WaitWithoutLimit) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            waitMs = left > 0 ? static_cast<int>(left) : 0;
        }
        const int ready = ::poll(entries, stop >= 0 ? 2 : 1, waitMs);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return -1;
        }
        if (ready > 0 && ((entries[0].revents | entries[1].revents) & POLLNVAL) != 0) {
            error = EBADF;
            return -1;
        }
        if (ready == 0) {
            return 0;
        }
        stopped = stop >= 0 && (entries[1].revents & (POLLIN | POLLHUP)) != 0;
        return entries[0].revents != 0 ? 1 : 2;
    }
}

bool MakePipe(Ipc::Descriptor& readEnd, Ipc::Descriptor& writeEnd, int& error) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        error = errno;
        return false;
    }
    readEnd = Ipc::Descriptor(ends[0]);
    writeEnd = Ipc::Descriptor(ends[1]);
    return true;
}

}  // namespace

PipedChild::PipedChild(PipedChild&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      processHandle_(std::move(other.processHandle_)),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      errorOutput_(std::move(other.errorOutput_)) {}

PipedChild& PipedChild::operator=(PipedChild&& other) noexcept {
    if (this != &other) {
        Reap();
        pid_ = std::exchange(other.pid_, -1);
        processHandle_ = std::move(other.processHandle_);
        input_ = std::move(other.input_);
        output_ = std::move(other.output_);
        errorOutput_ = std::move(other.errorOutput_);
    }
    return *this;
}

PipedChild::~PipedChild() {
    Reap();
}

void PipedChild::Reap() noexcept {
    if (pid_ <= 0) {
        return;
    }
    int error = 0;
    Kill(error);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    processHandle_.Close();
}

bool PipedChild::Start(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment, int& error) {
    if (pid_ > 0) {
        error = EBUSY;
        return false;
    }
    Ipc::Descriptor childInput, childOutput, childError;
    Ipc::Descriptor ourInput, ourOutput, ourError;
    if (!MakePipe(childInput, ourInput, error) || !MakePipe(ourOutput, childOutput, error) ||
        !MakePipe(ourError, childError, error)) {
        return false;
    }
    const std::array<int, 3> standardStreams{childInput.Get(), childOutput.Get(), childError.Get()};
    SpawnSetup setup;
    if (const int result = setup.Prepare(&standardStreams); result != 0) {
        error = result;
        return false;
    }
    std::vector<std::string> argvText = arguments;
    std::vector<std::string> environmentText = environment;
    const auto argv = PointersOf(argvText);
    const auto envp = PointersOf(environmentText);
    pid_t pid = -1;
    Ipc::Descriptor handle = SpawnChild(setup, program, argv.data(), envp.data(), false, pid, error);
    if (!handle.IsOpen()) {
        return false;
    }
    pid_ = pid;
    processHandle_ = std::move(handle);
    input_ = std::move(ourInput);
    output_ = std::move(ourOutput);
    errorOutput_ = std::move(ourError);
    return true;
}

PipedWaitOutcome PipedChild::Wait(std::uint32_t timeoutMs, int& error) const {
    if (!processHandle_.IsOpen()) {
        error = ECHILD;
        return PipedWaitOutcome::Failed;
    }
    bool stopped = false;
    switch (WaitReadable(processHandle_.Get(), -1, timeoutMs, error, stopped)) {
    case 1:
        return PipedWaitOutcome::Ended;
    case 0:
        return PipedWaitOutcome::TimedOut;
    default:
        return PipedWaitOutcome::Failed;
    }
}

bool PipedChild::Kill(int& error) noexcept {
    if (!processHandle_.IsOpen()) {
        error = ESRCH;
        return false;
    }
    // The group id is the child's pid, which stays ours until the child is
    // reaped, so the group cannot be someone else's.
    ::kill(-pid_, SIGKILL);
    if (::pidfd_send_signal(processHandle_.Get(), SIGKILL, nullptr, 0) != 0 && errno != ESRCH) {
        error = errno;
        return false;
    }
    return true;
}

PipeRead ReadPipe(int pipe, char* buffer, std::size_t size, std::uint32_t timeoutMs) {
    return ReadPipeUnlessStopped(pipe, -1, buffer, size, timeoutMs);
}

PipeRead ReadPipeUnlessStopped(int pipe, Ipc::WaitHandle stop, char* buffer, std::size_t size,
                               std::uint32_t timeoutMs) {
    PipeRead outcome;
    for (;;) {
        const int ready = WaitReadable(pipe, stop, timeoutMs, outcome.error, outcome.stopped);
        if (ready <= 0) {
            outcome.timedOut = ready == 0;
            return outcome;
        }
        if (ready == 2) {
            return outcome;
        }
        const ssize_t count = ::read(pipe, buffer, size);
        if (count >= 0) {
            outcome.count = static_cast<std::size_t>(count);
            return outcome;
        }
        if (errno != EINTR && errno != EAGAIN) {
            outcome.error = errno;
            return outcome;
        }
    }
}

PipeRead WaitPipeUnlessStopped(int pipe, Ipc::WaitHandle stop, std::uint32_t timeoutMs) {
    PipeRead outcome;
    const int ready = WaitReadable(pipe, stop, timeoutMs, outcome.error, outcome.stopped);
    outcome.timedOut = ready == 0;
    outcome.stopped = outcome.stopped && ready == 2;
    return outcome;
}

bool WriteAllUnlessStopped(int descriptor, Ipc::WaitHandle stop, const char* data, std::size_t count, int& error,
                           bool& stopped) {
    stopped = false;
    pollfd entries[2] = {{descriptor, POLLOUT, 0}, {stop, POLLIN, 0}};
    while (count > 0) {
        const int ready = ::poll(entries, stop >= 0 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        if (((entries[0].revents | entries[1].revents) & POLLNVAL) != 0) {
            error = EBADF;
            return false;
        }
        if (entries[0].revents == 0) {
            stopped = true;
            return false;
        }
        // A pipe that polls writable takes PIPE_BUF bytes without blocking.
        const ssize_t written = ::write(descriptor, data, std::min<std::size_t>(count, PIPE_BUF));
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            error = errno;
            return false;
        }
        data += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

bool WriteAll(int descriptor, const char* data, std::size_t count, int& error) {
    bool stopped = false;
    return WriteAllUnlessStopped(descriptor, -1, data, count, error, stopped);
}

bool IsOpenDescriptor(int descriptor) {
    return ::fcntl(descriptor, F_GETFD) != -1;
}

}  // namespace Platform::Process

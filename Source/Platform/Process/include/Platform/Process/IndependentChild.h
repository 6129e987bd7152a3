// A child that may outlive the object that started it, reaped whenever it ends.
#pragma once

#include "Platform/Ipc/SharedChannel.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Platform::Process {

// A time-out that never ends a wait.
constexpr std::uint32_t WaitWithoutLimit = 0xFFFFFFFFu;

enum class ChildWaitOutcome { Ended, Cancelled, TimedOut, Failed };

// One started program with this process's environment and current directory.
// Standard input and output read and write /dev/null, standard error is the
// owner's, no other descriptor is inherited, and the child leads a new process
// group. Unlike ChildProcess, destroying
// the object leaves a running child running: a reaper thread collects it when it
// ends, so it never stays behind as a zombie. One thread may wait while another
// asks HasEnded, ExitCode or Kill.
class IndependentChild {
public:
    IndependentChild() = default;
    IndependentChild(const IndependentChild&) = delete;
    IndependentChild& operator=(const IndependentChild&) = delete;
    ~IndependentChild();

    // Starts program (searched on PATH when it holds no "/") with argv. Returns
    // false and sets error to the system's code (ENOENT for a missing program)
    // when it could not be started, or when this object already holds a child.
    bool Start(const std::string& program, const std::vector<std::string>& arguments, int& error);

    int Pid() const noexcept { return pid_; }
    // Readable once the child has ended; -1 before Start.
    const Ipc::WaitHandle& Handle() const noexcept { return handle_; }

    // Waits until the child ends, one of the cancel handles becomes readable, or
    // the time-out (milliseconds; WaitWithoutLimit for none) passes. An ended
    // child wins over a cancellation. A handle that cannot be waited on gives
    // Failed with the system's code in error.
    ChildWaitOutcome Wait(std::uint32_t timeoutMs, std::span<const Ipc::WaitHandle> cancelHandles, int& error);
    bool HasEnded() const noexcept;
    // The exit status once the child has ended: its exit value, the code given to
    // Kill when that ended it, else 128 plus the signal. False while it runs, and
    // with error set when its status cannot be read.
    bool ExitCode(std::uint32_t& code, int& error) const noexcept;
    // Sends SIGKILL to the child and its process group (the programs it started)
    // without waiting; the exit code then reads exitCode. False and
    // error set when the signal cannot be sent.
    bool Kill(std::uint32_t exitCode, int& error) noexcept;

private:
    int pid_ = -1;
    Ipc::Descriptor processHandle_;
    Ipc::WaitHandle handle_ = -1;
    std::atomic<bool> killed_ = false;
    std::atomic<std::uint32_t> killCode_ = 0;
};

}  // namespace Platform::Process

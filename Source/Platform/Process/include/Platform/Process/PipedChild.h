// A child whose standard input, output and error are pipes to its owner.
#pragma once

#include "Platform/Ipc/SharedChannel.h"
#include "Platform/Process/IndependentChild.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Process {

enum class PipedWaitOutcome { Ended, TimedOut, Failed };

// The outcome of one read from a pipe: bytes (count > 0), the end of data
// (count 0), a time-out, or a failure with the system's code. stopped tells that
// the stop handle of ReadPipeUnlessStopped was readable: with count 0, the pipe
// held nothing more then.
struct PipeRead {
    std::size_t count = 0;
    bool timedOut = false;
    int error = 0;
    bool stopped = false;
};

// One started program. It inherits only the three pipe ends as its standard
// streams, leads a process group of its own and gets exactly the given
// environment. Move-only; destruction kills a child that still runs and reaps it.
class PipedChild {
public:
    PipedChild() = default;
    PipedChild(PipedChild&& other) noexcept;
    PipedChild& operator=(PipedChild&& other) noexcept;
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;
    ~PipedChild();

    // Starts program (a path; never searched on PATH) with argv (argv[0]
    // included) and the "NAME=value" entries as its whole environment. Returns
    // false and sets error to the system's code (ENOENT for a missing program)
    // when the pipes or the child could not be made; nothing is left open then.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, int& error);

    bool IsStarted() const noexcept { return pid_ > 0; }
    std::uint32_t ProcessId() const noexcept { return pid_ > 0 ? static_cast<std::uint32_t>(pid_) : 0; }
    // Readable once the child has ended; -1 before Start.
    Ipc::WaitHandle Handle() const noexcept { return processHandle_.Get(); }
    // Our ends of the child's standard streams: write to Input, read Output and ErrorOutput.
    Ipc::Descriptor& Input() noexcept { return input_; }
    Ipc::Descriptor& Output() noexcept { return output_; }
    Ipc::Descriptor& ErrorOutput() noexcept { return errorOutput_; }

    // Waits up to timeoutMs (WaitWithoutLimit for none) for the child to end;
    // Failed sets error.
    PipedWaitOutcome Wait(std::uint32_t timeoutMs, int& error) const;
    // Sends SIGKILL to the child and its process group without waiting. False and
    // error set when the signal cannot be sent.
    bool Kill(int& error) noexcept;

private:
    void Reap() noexcept;

    int pid_ = -1;
    Ipc::Descriptor processHandle_;
    Ipc::Descriptor input_;
    Ipc::Descriptor output_;
    Ipc::Descriptor errorOutput_;
};

// Reads at most size bytes from a pipe, waiting at most timeoutMs
// (WaitWithoutLimit for none). Interrupted waits and reads are resumed.
PipeRead ReadPipe(int pipe, char* buffer, std::size_t size, std::uint32_t timeoutMs);
// ReadPipe that also ends its wait when stop becomes readable (a raised cancel
// signal, the handle of a child that has ended): what the pipe holds is still read
// first, so only a pipe kept open by someone else is given up.
PipeRead ReadPipeUnlessStopped(int pipe, Ipc::WaitHandle stop, char* buffer, std::size_t size,
                               std::uint32_t timeoutMs);
// Waits as ReadPipeUnlessStopped does, reading nothing: timedOut, error, or stopped
// with only stop readable; none of them when the pipe holds bytes or its end.
PipeRead WaitPipeUnlessStopped(int pipe, Ipc::WaitHandle stop, std::uint32_t timeoutMs);
// Writes all bytes, resuming after partial writes. False and error set on failure.
bool WriteAll(int descriptor, const char* data, std::size_t count, int& error);
// WriteAll that gives up, with stopped set, once stop is readable while the
// descriptor takes nothing more (a pipe that nobody empties): what it takes is still
// written first. A negative stop is none. False and error set on failure.
bool WriteAllUnlessStopped(int descriptor, Ipc::WaitHandle stop, const char* data, std::size_t count, int& error,
                           bool& stopped);
// True when the descriptor is open in this process.
bool IsOpenDescriptor(int descriptor);

}  // namespace Platform::Process

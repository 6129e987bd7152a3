// Starting a service child, reading its start-up line, and the handle that stops it.
#include "Services/ServiceProcess.h"

#include "CommonBaseLib/Utf8Conversion.h"
#include "Platform/Process/PipedChild.h"
#include "Platform/Threads/SmallStackThread.h"
#include "ReaderStop.h"

#include <boost/log/trivial.hpp>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace Orlevant {

namespace {

// Once the stop has raised its signal, the readers take at most this much more
// from a pipe: what the ended child left there fits many times, and a process
// outside the child that keeps writing cannot hold the stop.
constexpr std::size_t MaxBytesReadAfterStop = 1 << 20;

// The most a pipe holds here (the system's largest pipe size by default).
constexpr std::size_t MaxPipeBytes = 1 << 20;

// The sink as both readers call it: one call at a time, on one object.
OutputSink OneCallAtATime(OutputSink sink) {
    if (!sink) {
        return {};
    }
    auto shared = std::make_shared<OutputSink>(std::move(sink));
    auto mutex = std::make_shared<std::mutex>();
    return [shared, mutex](const char* data, std::size_t count) {
        std::lock_guard lock(*mutex);
        (*shared)(data, count);
    };
}

thread_local Platform::Ipc::WaitHandle readerStopOfThisThread = -1;

}  // namespace

namespace detail {

Platform::Ipc::WaitHandle ReaderStopOfThisThread() noexcept {
    return readerStopOfThisThread;
}

ReaderStopScope::ReaderStopScope(Platform::Ipc::WaitHandle stop) noexcept {
    readerStopOfThisThread = stop;
}

ReaderStopScope::~ReaderStopScope() {
    readerStopOfThisThread = -1;
}

}  // namespace detail

struct ServiceProcessHandle::Impl {
    Platform::Process::PipedChild child;
    std::uint32_t exitWait = 0;  // milliseconds
    OutputSink output;
    // Raised by the stop once the child has ended: the readers then take what the
    // pipes hold and leave, whoever else still holds them open.
    Platform::Ipc::CancelSignal stopReading;
    Platform::Ipc::Descriptor laterOutput;  // the child's output after its start-up line
    // Held from a read to the sink's return, by a reader and by DeliverWrittenOutput:
    // whoever finds a pipe empty under it knows that every byte written to it before
    // has reached the sink.
    std::mutex reading;
    bool sinkFailureLogged = false;
    Platform::Threads::SmallStackThread reader;
    Platform::Threads::SmallStackThread outputReader;

    Impl(Platform::Process::PipedChild started, std::uint32_t exitWaitMs, OutputSink sink,
         Platform::Ipc::CancelSignal stop)
        : child(std::move(started)),
          exitWait(exitWaitMs),
          output(OneCallAtATime(std::move(sink))),
          stopReading(std::move(stop)) {
        reader = StartReader(child.ErrorOutput().Get());
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // A reader of one of the child's pipes: it reads into a buffer of 4 KiB.
    Platform::Threads::SmallStackThread StartReader(int pipe) {
        constexpr std::size_t kReaderStackBytes = 256 * 1024;
        return Platform::Threads::SmallStackThread([this, pipe] { ReadChildStandardError(pipe); }, kReaderStackBytes);
    }

    // Keeps draining the child's output once its start-up line has been read, into
    // the same sink as its error output: a child that logs there must neither die
    // of a closed pipe nor block on a full one. What the read of the line brought
    // after it (read first) goes to the sink first, before this returns. Throws
    // std::system_error when the thread cannot be started.
    void DrainLaterOutput(Platform::Ipc::Descriptor pipe, const std::string& readFirst) {
        {
            const std::lock_guard lock(reading);
            Deliver(readFirst.data(), readFirst.size());
        }
        laterOutput = std::move(pipe);
        outputReader = StartReader(laterOutput.Get());
    }

    // Reads on the calling thread what both pipes hold now and gives it to the sink.
    // A pipe is read until a read leaves it empty, or, from a child that keeps
    // writing, for as much as a pipe can hold.
    void DeliverWrittenOutput() {
        const std::lock_guard lock(reading);
        char buffer[4096];
        for (const int pipe : {child.ErrorOutput().Get(), laterOutput.Get()}) {
            std::size_t taken = 0;
            while (pipe >= 0 && taken < MaxPipeBytes) {
                const auto read = Platform::Process::ReadPipe(pipe, buffer, sizeof buffer, 0);
                Deliver(buffer, read.count);
                taken += read.count;
                if (read.count < sizeof buffer) {
                    break;
                }
            }
        }
    }

    // Closing the input asks the child to end; one that does not is killed. The
    // pipes are closed (with the child) only after the readers have left them.
    ~Impl() {
        child.Input().Close();
        int error = 0;
        if (child.Wait(exitWait, error) != Platform::Process::PipedWaitOutcome::Ended) {
            BOOST_LOG_TRIVIAL(warning) << "Child process [" << child.ProcessId()
                                       << "] didn't exit quickly - terminating it";
            if (!child.Kill(error)) {
                BOOST_LOG_TRIVIAL(error) << FormatSystemError("TerminateProcess", error);
            }
            child.Wait(Platform::Process::WaitWithoutLimit, error);
        } else {
            // A process the child left behind in its group may still hold the pipes.
            // The ended child is not reaped yet, so its group id is still ours to signal.
            child.Kill(error);
        }
        // One that left the group (a new session) is out of the kill's reach, and
        // would hold the readers for as long as it lives.
        stopReading.Raise();
        reader.Join();
        outputReader.Join();
    }

    bool IsRunning() const {
        int error = 0;
        switch (child.Wait(0, error)) {
        case Platform::Process::PipedWaitOutcome::Ended:
            return false;
        case Platform::Process::PipedWaitOutcome::TimedOut:
            return true;
        default:
            throw std::runtime_error(FormatSystemError("WaitForSingleObject", error));
        }
    }

    // Gives the sink bytes; called with reading held. A sink that throws must not end
    // the program: its first failure is logged and the draining goes on.
    void Deliver(const char* data, std::size_t count) {
        if (!output || count == 0) {
            return;
        }
        try {
            output(data, count);
        } catch (const std::exception& failure) {
            if (!sinkFailureLogged) {
                BOOST_LOG_TRIVIAL(error) << "Service child output sink failed: " << failure.what();
                sinkFailureLogged = true;
            }
        }
    }

    // Drains a pipe of the child to its end, or after the stop to what it holds. It
    // waits without holding reading, so that DeliverWrittenOutput may read meanwhile,
    // and reads only what the pipe holds once it has it.
    void ReadChildStandardError(int pipe) {
        const Platform::Ipc::WaitHandle stop = stopReading.Handle();
        const detail::ReaderStopScope sinkStop(stop);
        char buffer[1024];
        std::size_t readAfterStop = 0;
        for (;;) {
            const auto ready = Platform::Process::WaitPipeUnlessStopped(pipe, stop, Platform::Process::WaitWithoutLimit);
            if (ready.error != 0) {
                return;
            }
            const std::lock_guard lock(reading);
            const auto read = Platform::Process::ReadPipeUnlessStopped(pipe, stop, buffer, sizeof buffer, 0);
            if (read.timedOut) {
                continue;  // DeliverWrittenOutput took it first
            }
            if (read.count == 0) {
                return;
            }
            if (read.stopped && (readAfterStop += read.count) > MaxBytesReadAfterStop) {
                return;
            }
            Deliver(buffer, read.count);
        }
    }
};

ServiceProcessHandle::ServiceProcessHandle() noexcept = default;
ServiceProcessHandle::ServiceProcessHandle(ServiceProcessHandle&& other) noexcept = default;
ServiceProcessHandle& ServiceProcessHandle::operator=(ServiceProcessHandle&& other) noexcept = default;
ServiceProcessHandle::~ServiceProcessHandle() = default;

ServiceProcessHandle::ServiceProcessHandle(std::unique_ptr<Impl> started, const std::string& line)
    : state(std::move(started)) {
    if (line.empty()) {
        throw std::runtime_error("Child exited without output");
    }
    ServiceStartResult reply = ServiceStartResult::FromJsonLine(line);
    if (!reply.success) {
        throw std::runtime_error(Utf16ToUtf8(reply.message));
    }
    message = std::move(reply.message);
    token = std::move(reply.token);
}

bool ServiceProcessHandle::IsRunning() const {
    return state && state->IsRunning();
}

ServiceStartResult ServiceProcessHandle::GetStartResult() const {
    return {true, message, token};
}

void ServiceProcessHandle::DeliverWrittenOutput() {
    if (state) {
        state->DeliverWrittenOutput();
    }
}

std::uint32_t ServiceProcessHandle::GetProcessId() const noexcept {
    return state ? state->child.ProcessId() : 0;
}

namespace {

// The command line as one text for the log: arguments that are empty or hold
// blanks or quotes are quoted.
std::string JoinCommandLine(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty()) {
            text += ' ';
        }
        if (argument.empty() || argument.find_first_of(" \t\"") != std::string::npos) {
            text += '"';
            for (const char character : argument) {
                text += character == '"' ? std::string("\\\"") : std::string(1, character);
            }
            text += '"';
        } else {
            text += argument;
        }
    }
    return text;
}

// The start-up line carries a base URI and a bearer token, a few hundred bytes; a
// child that writes this much without a line end is broken, and is not allowed to
// make us hold whatever it writes.
constexpr std::size_t MaxStartupLineBytes = 64 * 1024;

// The bytes before the first CR LF of the child's output, and in after what the
// same read brought after it (the child's first log lines). Stops at the end of data
// or once the child has ended and the pipe holds nothing more (whoever else keeps
// it open), a failed read, the deadline or a line past MaxStartupLineBytes;
// outcome tells which.
enum class LineOutcome { Complete, Ended, TimedOut, TooLong };

LineOutcome ReadStartupLine(int output, Platform::Ipc::WaitHandle process, std::chrono::milliseconds deadline,
                            std::string& line, std::string& after) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    char buffer[1024];
    for (;;) {
        // Checked before every read: a child that keeps its output busy must not
        // carry the start past the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return LineOutcome::TimedOut;
        }
        const auto read = Platform::Process::ReadPipeUnlessStopped(output, process, buffer, sizeof buffer,
                                                                   static_cast<std::uint32_t>(left.count()));
        if (read.timedOut) {
            return LineOutcome::TimedOut;
        }
        if (read.count == 0) {
            return LineOutcome::Ended;
        }
        // A CR LF may straddle two reads, so the search starts one byte back.
        const std::size_t searchFrom = line.empty() ? 0 : line.size() - 1;
        line.append(buffer, read.count);
        if (const auto end = line.find("\r\n", searchFrom); end != std::string::npos) {
            after = line.substr(end + 2);
            line.resize(end);
            return end > MaxStartupLineBytes ? LineOutcome::TooLong : LineOutcome::Complete;
        }
        // Without a line end yet, the line is at least size - 1 bytes (the last one
        // may be the CR).
        if (line.size() > MaxStartupLineBytes + 1) {
            return LineOutcome::TooLong;
        }
    }
}

}  // namespace

ServiceProcessHandle StartServiceProcess(const std::vector<std::wstring>& commandLine,
                                         const std::map<std::wstring, std::wstring>& environment,
                                         std::chrono::milliseconds exitWait, OutputSink output,
                                         std::chrono::milliseconds startupDeadline) {
    if (commandLine.empty()) {
        throw std::invalid_argument("StartServiceProcess: empty command line");
    }
    std::vector<std::string> arguments;
    for (const std::wstring& argument : commandLine) {
        arguments.push_back(Utf16ToUtf8(argument));
    }
    BOOST_LOG_TRIVIAL(debug) << "StartServiceProcess: '" << JoinCommandLine(arguments) << "'";
    EnvironmentMap merged = GetCurrentEnvironment();
    MergeEnvironment(merged, environment);

    int error = 0;
    Platform::Ipc::CancelSignal stopReading = Platform::Ipc::CancelSignal::Create(error);
    if (!stopReading.IsValid()) {
        throw std::runtime_error(FormatSystemError("CreateEvent", error));
    }
    Platform::Process::PipedChild child;
    if (!child.Start(arguments.front(), arguments, BuildEnvironmentBlock(merged), error)) {
        throw std::runtime_error(FormatSystemError("CreateProcess", error));
    }
    const std::uint32_t processId = child.ProcessId();
    const Platform::Ipc::WaitHandle process = child.Handle();
    Platform::Ipc::Descriptor childOutput = std::move(child.Output());
    auto state = std::make_unique<ServiceProcessHandle::Impl>(
        std::move(child), static_cast<std::uint32_t>(exitWait.count()), std::move(output), std::move(stopReading));
    std::string line;
    std::string afterLine;
    const LineOutcome outcome = ReadStartupLine(childOutput.Get(), process, startupDeadline, line, afterLine);
    BOOST_LOG_TRIVIAL(debug) << "StartServiceProcess: [" << processId << "] child output: '"
                             << RedactStartupLine(line) << "'";
    if (outcome == LineOutcome::Complete) {
        state->DrainLaterOutput(std::move(childOutput), afterLine);
    }
    childOutput.Close();
    if (outcome == LineOutcome::TimedOut) {
        throw std::runtime_error("Child process [" + std::to_string(processId) +
                                 "] wrote no start-up line within " + std::to_string(startupDeadline.count()) +
                                 " ms");
    }
    if (outcome == LineOutcome::TooLong) {
        throw std::runtime_error("Child process [" + std::to_string(processId) +
                                 "] wrote a start-up line longer than " + std::to_string(MaxStartupLineBytes) +
                                 " bytes");
    }
    return ServiceProcessHandle(std::move(state), line);
}

}  // namespace Orlevant

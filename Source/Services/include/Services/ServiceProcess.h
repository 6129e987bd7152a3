// Service child processes: start one, read its start-up line, drain its error output, stop it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Orlevant {

// Receives the child's error output, and what it writes to its output after the
// start-up line, chunk by chunk (slices of the byte streams, not lines) on the
// reader threads, or on the caller's in ServiceProcessHandle::DeliverWrittenOutput,
// one call at a time. May be empty: the output is then read and dropped.
using OutputSink = std::function<void(const char* data, std::size_t count)>;

// Variables by name. The Linux environment is case-sensitive, so this is a plain map.
using EnvironmentMap = std::map<std::string, std::string>;

// The start-up reply a service child writes as its first line of standard output.
struct ServiceStartResult {
    bool success = false;
    std::wstring message;  // on success the service's base URI, else the reason
    std::wstring token;    // the bearer token requests must carry

    // line holds UTF-8 bytes. Throws std::range_error "bad conversion" for invalid
    // UTF-8 and web::json::json_exception for anything but an object with
    // "success" (boolean), "message" and "token" (strings).
    static ServiceStartResult FromJsonLine(const std::string& line);
    // The writer's side: the object with the three keys, no line end. Throws
    // std::range_error for texts that are no valid wide text.
    std::string ToJsonLine() const;
};

// The line as it may be logged: every member named "token" (in any letter case,
// at any depth, however often) replaced by "***"; a line that is no reply is
// shown only by its length, since it may hold a token. Never fails.
std::string RedactStartupLine(const std::string& line);

// Owns one running service child; destruction stops it: its standard input is
// closed, it gets exitWait to end, and is killed after that; whatever it left
// running in its process group is killed either way. Once the child has ended,
// the stop takes what its pipes hold and returns, even while a process that left
// the group (a new session) still holds them. Move-only.
class ServiceProcessHandle {
public:
    struct Impl;

    ServiceProcessHandle() noexcept;
    // Takes over a started child and checks its start-up line. Throws
    // std::runtime_error "Child exited without output" for an empty line, one with
    // the reply's message when it reports failure, and FromJsonLine's errors; the
    // child is stopped before any of these leaves.
    ServiceProcessHandle(std::unique_ptr<Impl> state, const std::string& line);
    ServiceProcessHandle(ServiceProcessHandle&& other) noexcept;
    ServiceProcessHandle& operator=(ServiceProcessHandle&& other) noexcept;
    ServiceProcessHandle(const ServiceProcessHandle&) = delete;
    ServiceProcessHandle& operator=(const ServiceProcessHandle&) = delete;
    ~ServiceProcessHandle();

    // False without a child. Throws std::runtime_error (FormatLastError of
    // "WaitForSingleObject") when the child cannot be waited on.
    bool IsRunning() const;
    // success true with copies of the reply's message and token.
    ServiceStartResult GetStartResult() const;
    // Gives the sink, on the calling thread and before it returns, what the child
    // has written to its pipes by now that the reader threads have not delivered:
    // what a child writes before it answers a request is delivered once the answer
    // is in. Nothing without a child; a throwing sink is logged as on the readers.
    void DeliverWrittenOutput();
    // The child's process id; 0 without a child.
    std::uint32_t GetProcessId() const noexcept;

private:
    std::unique_ptr<Impl> state;
    std::wstring message;
    std::wstring token;
};

// How long a child may take to write its start-up line before it is stopped.
constexpr std::chrono::milliseconds DefaultStartupDeadline{60'000};

// Starts commandLine[0] (a path: nothing is searched on PATH) with the arguments
// that follow, standard streams on pipes, this program's environment with the
// caller's variables laid over it, and no other descriptor inherited; reads its
// start-up line, which ends at the child's end even when another process holds its
// output open. Returns a handle whose child reported success. Throws
// std::invalid_argument for an empty command line, std::runtime_error with
// FormatLastError's text for "CreateEvent"/"CreatePipe"/"CreateProcess", a text naming the child
// and the deadline when no line arrives in time (however much it writes), one
// naming the child and the limit when its line runs past 64 KiB, and the handle
// constructor's errors; a child started by then is stopped first.
ServiceProcessHandle StartServiceProcess(const std::vector<std::wstring>& commandLine,
                                         const std::map<std::wstring, std::wstring>& environment,
                                         std::chrono::milliseconds exitWait, OutputSink output,
                                         std::chrono::milliseconds startupDeadline = DefaultStartupDeadline);

// The default sink: copies the bytes to this program's standard error; writes
// nothing when there is none. Throws std::runtime_error (FormatLastError of
// "WriteFile") when a write fails.
void WriteToStandardError(const char* data, std::size_t count);

// apiName, " failed with error ", the code and, when the system has a text for it,
// ": " and that text. FormatLastError reads the calling thread's errno. Never fail.
std::string FormatSystemError(const std::string& apiName, int code);
std::string FormatLastError(const std::string& apiName);

// This program's environment; the first of two entries with one name stays.
EnvironmentMap GetCurrentEnvironment();
// Lays the caller's variables over map (UTF-8); the caller's values win. Throws
// std::range_error for a text that is no valid wide text.
void MergeEnvironment(EnvironmentMap& map, const std::map<std::wstring, std::wstring>& callerMap);
// "NAME=value" entries in the map's order, as a child's whole environment.
std::vector<std::string> BuildEnvironmentBlock(const EnvironmentMap& map);

}  // namespace Orlevant

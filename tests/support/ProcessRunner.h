// Runs a program like a user would: arguments, standard input, environment.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace VxlTest {

struct ProcessResult {
    int exitStatus = -1;  // -1 when the process did not exit normally
    int termSignal = 0;
    bool timedOut = false;  // killed at the deadline; the output is what it wrote until then
    std::string standardOutput;
    std::string standardError;
};

struct ProcessOptions {
    std::string standardInput;
    // Variables to set (a value) or remove (no value) on top of the test's own environment.
    std::map<std::string, std::optional<std::string>> environment;
    // Standard output is captured unless it goes to this file instead (opened for
    // writing, as a shell's ">" would).
    std::string standardOutputFile{};
    // The standard descriptors the program starts without (0 input, 1 output, 2 error).
    std::set<int> closedDescriptors{};
    // A program still running after this long is killed with what it started, so that
    // a hung program fails its test instead of holding up the whole run.
    std::chrono::milliseconds deadline = std::chrono::minutes(2);
    // Standard input is read from this file instead (a named pipe the test writes
    // to while the program runs), as a shell's "<" would open it.
    std::string standardInputFile{};
    // The number of descriptors the program may have open, as a shell's "ulimit -n"
    // sets it (soft and hard limit).
    std::optional<int> descriptorLimit{};
    // The address space the program may map, in KiB, as a shell's "ulimit -v" sets it.
    std::optional<long> addressSpaceLimitKiB{};
    // The main thread's stack limit, in KiB, as a shell's "ulimit -s" sets it (the
    // soft limit): it is also the stack a thread started without a size of its own
    // reserves.
    std::optional<long> stackLimitKiB{};
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

}  // namespace VxlTest

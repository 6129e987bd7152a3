// RunProcess over a piped child of the platform layer, with a deadline.
#include "ProcessRunner.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "Platform/Process/PipedChild.h"

extern char** environ;

namespace VxlTest {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> MergedEnvironment(const ProcessOptions& options) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        variables[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
    }
    for (const auto& [name, value] : options.environment) {
        if (value) {
            variables[name] = *value;
        } else {
            variables.erase(name);
        }
    }
    std::vector<std::string> merged;
    for (const auto& [name, value] : variables) {
        merged.push_back(name + "=" + value);
    }
    return merged;
}

// The stop signals this process ignores, as the shell's trap names them. The child
// starts with every signal at its default; one the test ignores (as nohup does) is
// ignored again by the shell before the program starts.
std::string IgnoredStopSignals() {
    const std::pair<int, const char*> stopSignals[] = {{SIGHUP, "HUP"}, {SIGINT, "INT"}, {SIGQUIT, "QUIT"}, {SIGTERM, "TERM"}};
    std::string names;
    for (const auto& [number, name] : stopSignals) {
        struct sigaction action {};
        if (::sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
            names += std::string(" ") + name;
        }
    }
    return names;
}

// The command line that starts the program. Ignored stop signals, an input or output
// file, closed standard descriptors or a limit are set up by a shell, as a
// user would type them; the program then replaces the shell, so the process, its id
// and its exit status are the program's.
std::vector<std::string> CommandLine(const std::string& program, const std::vector<std::string>& arguments,
                                     const ProcessOptions& options) {
    std::vector<std::string> commandLine;
    const std::string ignored = IgnoredStopSignals();
    if (!ignored.empty() || !options.standardInputFile.empty() || !options.standardOutputFile.empty() ||
        !options.closedDescriptors.empty() || options.descriptorLimit || options.addressSpaceLimitKiB ||
        options.stackLimitKiB) {
        std::string limit =
            options.descriptorLimit ? "ulimit -n " + std::to_string(*options.descriptorLimit) + "; " : "";
        if (options.addressSpaceLimitKiB) {
            limit += "ulimit -v " + std::to_string(*options.addressSpaceLimitKiB) + "; ";
        }
        if (options.stackLimitKiB) {
            limit += "ulimit -S -s " + std::to_string(*options.stackLimitKiB) + "; ";
        }
        std::string script = (ignored.empty() ? "" : "trap ''" + ignored + "; ") + limit +
                             "input=$1; output=$2; shift 2; exec \"$@\"";
        if (!options.standardInputFile.empty()) {
            script += " <\"$input\"";
        }
        if (!options.standardOutputFile.empty()) {
            script += " >\"$output\"";
        }
        for (const int descriptor : options.closedDescriptors) {
            script += " " + std::to_string(descriptor) + ">&-";
        }
        commandLine = {"/bin/sh", "-c", script, "sh", options.standardInputFile, options.standardOutputFile};
    }
    commandLine.push_back(program);
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    return commandLine;
}

// The exit status or signal of the ended child, which stays unreaped (and its
// process id ours) until the child object reaps it.
void ReadEnding(const Platform::Process::PipedChild& child, ProcessResult& result) {
    siginfo_t ending{};
    while (::waitid(P_PID, static_cast<id_t>(child.ProcessId()), &ending, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error(std::string("waitid failed: ") + std::strerror(errno));
        }
    }
    if (ending.si_code == CLD_EXITED) {
        result.exitStatus = ending.si_status;
    } else {
        result.termSignal = ending.si_status;
    }
}

// Feeds standard input and drains standard output and error until both close or
// the deadline passes. False at the deadline.
bool Exchange(Platform::Process::PipedChild& child, const ProcessOptions& options, ProcessResult& result) {
    const Clock::time_point deadline = Clock::now() + options.deadline;
    size_t written = 0;
    if (options.standardInput.empty()) {
        child.Input().Close();
    }
    bool outputOpen = true, errorOpen = true;
    while (outputOpen || errorOpen) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        const int input = child.Input().IsOpen() ? child.Input().Get() : -1;
        pollfd fds[3] = {{child.Output().Get(), POLLIN, 0}, {child.ErrorOutput().Get(), POLLIN, 0}, {input, POLLOUT, 0}};
        if (::poll(fds, input >= 0 ? 3 : 2, static_cast<int>(left)) < 0 && errno != EINTR) {
            throw std::runtime_error(std::string("poll failed: ") + std::strerror(errno));
        }
        char buffer[65536];
        const auto drain = [&](pollfd& fd, std::string& into, bool& open) {
            if (open && (fd.revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t count = ::read(fd.fd, buffer, sizeof buffer);
                if (count > 0) {
                    into.append(buffer, static_cast<size_t>(count));
                } else if (count == 0 || errno != EINTR) {
                    open = false;
                }
            }
        };
        drain(fds[0], result.standardOutput, outputOpen);
        drain(fds[1], result.standardError, errorOpen);
        if (input >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t count = ::write(input, options.standardInput.data() + written,
                                          options.standardInput.size() - written);
            if (count > 0) {
                written += static_cast<size_t>(count);
            }
            if (count < 0 || written == options.standardInput.size()) {
                child.Input().Close();
            }
        }
    }
    return true;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
    const std::vector<std::string> commandLine = CommandLine(program, arguments, options);
    Platform::Process::PipedChild child;
    int error = 0;
    if (!child.Start(commandLine.front(), commandLine, MergedEnvironment(options), error)) {
        throw std::runtime_error("starting " + program + " failed: " + std::strerror(error));
    }
    // A program that ends before reading all of its input must not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    ProcessResult result;
    if (!Exchange(child, options, result)) {
        result.timedOut = true;
        child.Kill(error);
    }
    child.Input().Close();
    if (child.Wait(Platform::Process::WaitWithoutLimit, error) != Platform::Process::PipedWaitOutcome::Ended) {
        throw std::runtime_error("waiting for " + program + " failed: " + std::strerror(error));
    }
    ReadEnding(child, result);
    return result;
}

}  // namespace VxlTest

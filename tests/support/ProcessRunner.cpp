// RunProcess over posix_spawn with three pipes.
#include "ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace VxlTest {
namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe2 failed");
        }
        read = ends[0];
        write = ends[1];
    }
};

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

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
    Pipe input, output, error;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.read, 0);
    if (options.standardOutputFile.empty()) {
        posix_spawn_file_actions_adddup2(&actions, output.write, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, options.standardOutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    posix_spawn_file_actions_adddup2(&actions, error.write, 2);
    for (const int descriptor : options.closedDescriptors) {
        posix_spawn_file_actions_addclose(&actions, descriptor);
    }

    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = MergedEnvironment(options);
    auto argv = Pointers(argumentTexts);
    auto envp = Pointers(environmentTexts);

    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(input.read);
    ::close(output.write);
    ::close(error.write);
    if (spawned != 0) {
        ::close(input.write);
        ::close(output.read);
        ::close(error.read);
        throw std::runtime_error("posix_spawn of " + program + " failed: " + std::strerror(spawned));
    }

    ::signal(SIGPIPE, SIG_IGN);
    ProcessResult result;
    size_t written = 0;
    int inputFd = input.write;
    if (options.standardInput.empty()) {
        ::close(inputFd);
        inputFd = -1;
    }
    bool outputOpen = true, errorOpen = true;
    while (outputOpen || errorOpen) {
        pollfd fds[3] = {{output.read, POLLIN, 0}, {error.read, POLLIN, 0}, {inputFd, POLLOUT, 0}};
        if (::poll(fds, inputFd >= 0 ? 3 : 2, -1) < 0 && errno != EINTR) {
            break;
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
        if (inputFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t count = ::write(inputFd, options.standardInput.data() + written,
                                          options.standardInput.size() - written);
            if (count > 0) {
                written += static_cast<size_t>(count);
            }
            if (count < 0 || written == options.standardInput.size()) {
                ::close(inputFd);
                inputFd = -1;
            }
        }
    }
    if (inputFd >= 0) {
        ::close(inputFd);
    }
    ::close(output.read);
    ::close(error.read);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.termSignal = WTERMSIG(status);
    }
    return result;
}

}  // namespace VxlTest

// ChildProcesses: each /proc entry's parent and command line.
#include "ChildProcesses.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace VxlTest {
namespace {

// A process can end while its entry is read, and the read then fails with ESRCH:
// the stream's own read keeps that a failed read (istreambuf_iterator would throw).
std::string CommandLineOf(const std::filesystem::path& processEntry) {
    std::ifstream file(processEntry / "cmdline");
    std::string command;
    char chunk[4096];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        command.append(chunk, static_cast<size_t>(file.gcount()));
    }
    return command;
}

}  // namespace

std::vector<pid_t> ChildProcesses(pid_t parent, std::string_view nameInArguments) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The parent is the second field after the parenthesised command name.
        const auto close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(close + 2));
        std::string state;
        pid_t parentPid = 0;
        fields >> state >> parentPid;
        const std::string command = CommandLineOf(entry.path());
        if (parentPid == parent && command.find(nameInArguments) != std::string::npos) {
            children.push_back(static_cast<pid_t>(std::stol(pid)));
        }
    }
    return children;
}

}  // namespace VxlTest

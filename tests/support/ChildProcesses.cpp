// ChildProcesses: each /proc entry's parent and command line.
#include "ChildProcesses.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace VxlTest {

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
        std::ifstream commandLine(entry.path() / "cmdline");
        const std::string command((std::istreambuf_iterator<char>(commandLine)), std::istreambuf_iterator<char>());
        if (parentPid == parent && command.find(nameInArguments) != std::string::npos) {
            children.push_back(static_cast<pid_t>(std::stol(pid)));
        }
    }
    return children;
}

}  // namespace VxlTest

// The helpers a stand-in child leaves in sessions of their own: found in its error output and ended.
#pragma once

#include <signal.h>

#include <regex>
#include <string>

namespace VxlTest {

// Kills every helper that the error output names ("helper <pid>"): a stand-in
// leaves one in a session of its own, and none may outlive its test. Returns how
// many were named.
inline int EndSessionHelpers(const std::string& errorOutput) {
    static const std::regex named("helper ([0-9]+)");
    int count = 0;
    for (auto match = std::sregex_iterator(errorOutput.begin(), errorOutput.end(), named);
         match != std::sregex_iterator(); ++match) {
        ::kill(static_cast<pid_t>(std::stol((*match)[1].str())), SIGKILL);
        ++count;
    }
    return count;
}

}  // namespace VxlTest

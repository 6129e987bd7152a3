// The running children of a process, found through /proc.
#pragma once

#include <sys/types.h>

#include <string_view>
#include <vector>

namespace VxlTest {

// The children of parent whose command line holds nameInArguments; empty when none.
std::vector<pid_t> ChildProcesses(pid_t parent, std::string_view nameInArguments);

}  // namespace VxlTest

// The process's limit of open files (ulimit -n), and the failures that meet it.
#pragma once

#include <optional>
#include <string>

namespace Platform::Env {

// The most descriptors the process may have open at once; none when it has no limit
// or the limit cannot be read.
std::optional<long> OpenFileLimit();

// True when a failure's text shows that a call met the process's limit of open
// files: the system's text for it ("Too many open files"), or its error number as
// the program's own messages give it ("Error number 24", or ": 24" at the end).
bool TellsOfOpenFileLimit(const std::string& text);

}  // namespace Platform::Env

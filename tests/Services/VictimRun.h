// Runs one disabled test of this test binary in a child process, as the victim of another test.
#pragma once

#include "ProcessRunner.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace Orlevant::Testing {

// Runs the disabled test (its full name) in a child copy of this binary, with
// environment on top of ours; a child still running after deadline is killed.
VxlTest::ProcessResult RunVictim(const std::string& test,
                                 std::map<std::string, std::optional<std::string>> environment,
                                 std::chrono::milliseconds deadline = std::chrono::seconds(90));

}  // namespace Orlevant::Testing

// Runs one disabled test of this test binary in a child process, as the victim of another test.
#include "VictimRun.h"

#include <unistd.h>

#include <utility>

namespace Orlevant::Testing {

namespace {

std::string SelfPath() {
    char self[4096] = {};
    return ::readlink("/proc/self/exe", self, sizeof(self) - 1) > 0 ? self : "";
}

}  // namespace

VxlTest::ProcessResult RunVictim(const std::string& test,
                                 std::map<std::string, std::optional<std::string>> environment,
                                 std::chrono::milliseconds deadline) {
    VxlTest::ProcessOptions options;
    options.environment = std::move(environment);
    options.deadline = deadline;
    return VxlTest::RunProcess(SelfPath(), {"--gtest_also_run_disabled_tests", "--gtest_filter=" + test}, options);
}

}  // namespace Orlevant::Testing

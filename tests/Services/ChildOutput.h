// What a stand-in service child writes to its error output: collected, and the helpers it names ended.
#pragma once

#include "Services/ServiceProcess.h"

#include <signal.h>

#include <memory>
#include <mutex>
#include <regex>
#include <string>

namespace VxlTest {

// Collects what a sink receives; the reader thread writes while the test reads.
struct CollectingSink {
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::string> bytes = std::make_shared<std::string>();

    Orlevant::OutputSink Sink() const {
        return [mutex = mutex, bytes = bytes](const char* data, std::size_t count) {
            std::lock_guard lock(*mutex);
            bytes->append(data, count);
        };
    }
    std::string Text() const {
        std::lock_guard lock(*mutex);
        return *bytes;
    }
};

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

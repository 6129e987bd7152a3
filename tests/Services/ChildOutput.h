// What a service child writes to the sink, collected for a test to read.
#pragma once

#include "Services/ServiceProcess.h"

#include <memory>
#include <mutex>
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

}  // namespace VxlTest

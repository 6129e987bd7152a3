// Polling for a condition that another process brings about, with a generous limit.
#pragma once

#include <chrono>
#include <thread>

namespace VxlTest {

// True as soon as the condition holds; false when it still fails after five
// seconds (the children these tests wait for need far less).
template <typename Condition>
bool Eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace VxlTest

// Tick count from the monotonic clock.
#include "Platform/Time/TickCount.h"

#include <chrono>

namespace Platform::Time {

std::uint32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace Platform::Time

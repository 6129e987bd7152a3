// Local time through the reentrant C library call.
#include "Platform/Time/LocalTime.h"

namespace Platform::Time {

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return std::tm{};
    }
    return local;
}

}  // namespace Platform::Time

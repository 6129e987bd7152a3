// The local wall-clock time, broken down.
#pragma once

#include <ctime>

namespace Platform::Time {

// The local time now (time zone from TZ or the system); never fails: a clock or
// zone that cannot be read gives the broken-down epoch.
std::tm LocalTimeNow();

}  // namespace Platform::Time

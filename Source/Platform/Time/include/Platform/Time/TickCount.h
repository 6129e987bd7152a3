// Millisecond tick count for idle-time and freshness checks.
#pragma once

#include <cstdint>

namespace Platform::Time {

// Milliseconds since an arbitrary start, wrapping at 2^32 like the counter it
// replaces; compare ticks by unsigned subtraction.
std::uint32_t TickCount();

}  // namespace Platform::Time

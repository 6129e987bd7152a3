// The user's setting of the bridge's thread channel size, read at one place.
#pragma once

#include <cstdint>

namespace Orlevant {

// The environment variable that sets the size, in bytes, of every thread
// channel between the program and its ODBC servers.
inline constexpr const char* BridgeChannelVariable = "VXL_BRIDGE_CHANNEL_BYTES";

// The size of the thread channels a bridge makes: the variable's value, or
// ThreadChannelSize (16 MiB) where it is unset. A value that
// ParseThreadChannelSize refuses, the empty one among them, is never taken for
// the default: throws RefusedCallException (S1000) whose text names the
// variable, its value and the sizes it may have.
std::uint32_t BridgeChannelSize();

}  // namespace Orlevant

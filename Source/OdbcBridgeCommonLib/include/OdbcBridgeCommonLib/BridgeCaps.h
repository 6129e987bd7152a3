// BridgeCaps: the most the bridge carries of one value and of one statement text, on both sides.
#pragma once

#include <cstdint>
#include <limits>

namespace Orlevant {

// The most bytes of one value: as much as either database gives one value
// (PostgreSQL's fields and SQLite's values end at 1 GB), which bounds what a
// binding costs the server. The client refuses a longer input value before
// anything of it travels, and the server keeps no longer buffer.
inline constexpr std::int64_t BridgeValueMostBytes = std::int64_t{1} << 30;

// The most bytes of a statement text: a driver takes a text's length as an
// SQLINTEGER, and the i386 server has no room for more anyway.
inline constexpr std::uint64_t BridgeStatementTextMostBytes = std::numeric_limits<std::int32_t>::max();

}  // namespace Orlevant

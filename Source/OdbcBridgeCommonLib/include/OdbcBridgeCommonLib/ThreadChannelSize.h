// The sizes a thread channel may have, and the one reading of a size written as text.
#pragma once

#include "OdbcBridgeCommonLib/ChannelControl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Orlevant {

// The range of a thread channel's size. Below it a call's fixed part (a
// statement text piece is half a channel) leaves too little room for its
// values; above it a few threads' channels would fill the i386 server's
// address space.
constexpr std::uint32_t SmallestThreadChannelSize = 64 * 1024;
constexpr std::uint32_t LargestThreadChannelSize = 1024 * 1024 * 1024;

constexpr bool IsThreadChannelSize(std::uint32_t bytes) {
    return IsChannelSize(bytes) && bytes >= SmallestThreadChannelSize && bytes <= LargestThreadChannelSize;
}
static_assert(IsThreadChannelSize(ThreadChannelSize));

// The size that the text writes in decimal digits alone (no sign, space or
// other character); nothing for any other text, or a size IsThreadChannelSize
// refuses. The client reads its setting and the server its argument so.
std::optional<std::uint32_t> ParseThreadChannelSize(std::string_view text);

// What a thread channel's size must be, for the messages that refuse one:
// "a multiple of 64 bytes from 65536 to 1073741824".
std::string ThreadChannelSizeRule();

}  // namespace Orlevant

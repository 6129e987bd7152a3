// Reading a thread channel's size from its decimal text, and the rule it must meet.
#include "OdbcBridgeCommonLib/ThreadChannelSize.h"

#include <charconv>

namespace Orlevant {

std::optional<std::uint32_t> ParseThreadChannelSize(std::string_view text) {
    // from_chars alone would take a leading minus and stop at the first stray
    // character; a setting must be the number and nothing else.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint32_t bytes = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
    if (error != std::errc() || end != text.data() + text.size() || !IsThreadChannelSize(bytes)) {
        return std::nullopt;
    }
    return bytes;
}

std::string ThreadChannelSizeRule() {
    return "a multiple of " + std::to_string(ChannelControlSize) + " bytes from " +
           std::to_string(SmallestThreadChannelSize) + " to " + std::to_string(LargestThreadChannelSize);
}

}  // namespace Orlevant

// WrittenBytes: the mark before the driver writes and the extent of what it wrote.
#include "OdbcShmServer/WrittenBytes.h"

#include "OdbcBridgeCommonLib/VxOdbcTypes.h"

#include <algorithm>
#include <iterator>

namespace Orlevant {
namespace {

// A byte that no terminator and no cleared byte is.
constexpr std::uint8_t UnwrittenMark = 0x5A;

}  // namespace

void WrittenBytes::Mark(std::span<std::uint8_t> room) { std::fill(room.begin(), room.end(), UnwrittenMark); }

void WrittenBytes::Note(std::span<const std::uint8_t> room, SQLLEN indicator, SQLRETURN result,
                        std::uint32_t fixedSize) {
    const auto last = std::find_if(room.rbegin(), room.rend(), [](std::uint8_t byte) { return byte != UnwrittenMark; });
    changed_ = static_cast<SQLLEN>(room.rend() - last);
    warned_ = result == SQL_SUCCESS_WITH_INFO;
    if (fixedSize != 0 && indicator >= 0 && !FixedValue(indicator, static_cast<SQLLEN>(fixedSize))) {
        textSeen_ = true;
    }
}

bool WrittenBytes::FixedValue(SQLLEN indicator, SQLLEN fixedSize) const {
    return !textSeen_ && indicator == fixedSize && changed_ <= fixedSize && (changed_ > 0 || !warned_);
}

SQLLEN WrittenBytes::Extent(SQLLEN length, SQLLEN room, SQLLEN indicator, std::int16_t sqlType,
                            std::uint32_t fixedSize) const {
    const auto fixed = static_cast<SQLLEN>(fixedSize);
    if (fixed != 0 && FixedValue(indicator, fixed)) {
        return std::min(fixed, room);
    }
    const bool wholeWhenCut = FixedCTypeSize(DefaultCType(sqlType)) == 0;
    SQLLEN surely = 0;
    if (indicator >= 0 && indicator <= length) {
        surely = indicator;
    } else if ((indicator >= 0 || indicator == SQL_NO_TOTAL) && (wholeWhenCut || changed_ > 0)) {
        surely = length;
    }
    return std::min({std::max(surely, changed_), std::max(length, fixed), room});
}

}  // namespace Orlevant

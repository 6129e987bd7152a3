// ValueExtent: the bytes of a bound buffer that hold the driver's value.
#include "OdbcShmServer/ValueExtent.h"

#include "OdbcBridgeCommonLib/VxOdbcTypes.h"

#include <sqlucode.h>

#include <algorithm>
#include <cstring>

namespace Orlevant {
namespace {

// What a SQL_C_DEFAULT buffer holds within its length before the driver
// writes: any byte but the zero a driver clears with.
constexpr std::uint8_t UnwrittenByte = 0xA7;

// A binary value within a length, else the length: the driver cut it there.
SQLLEN BinaryExtent(SQLLEN length, SQLLEN indicator) {
    return indicator != SQL_NO_TOTAL && indicator <= length ? indicator : length;
}

// A text whose terminator (of width bytes) fits the length ends after it;
// one that does not is cut to the whole characters that do, the last of them
// the terminator. Nothing fits a length shorter than a character.
SQLLEN TextExtent(SQLLEN length, SQLLEN indicator, SQLLEN width) {
    if (indicator != SQL_NO_TOTAL && indicator + width <= length) {
        return indicator + width;
    }
    return length / width * width;
}

// The most zeros the driver wrote past a value that go along: a wide
// character's, as far as a terminator of either width reaches; the rest of a
// buffer a driver clears is left as ODBC leaves it, and rows stay short.
constexpr SQLLEN ClearedBytesCarried = sizeof(SQLWCHAR);

// The zeros the driver wrote from the value's end up to last, which the buffer
// held none of before (PrepareDefaultBuffer).
SQLLEN ClearedAfter(SQLLEN end, SQLLEN last, std::span<const std::uint8_t> written) {
    const auto until = static_cast<std::size_t>(std::clamp<SQLLEN>(last, 0, static_cast<SQLLEN>(written.size())));
    auto position = static_cast<std::size_t>(std::max<SQLLEN>(end, 0));
    while (position < until && written[position] == 0) {
        ++position;
    }
    return static_cast<SQLLEN>(position);
}

SQLLEN DefaultExtent(std::int16_t cType, SQLLEN length, SQLLEN indicator, std::span<const std::uint8_t> written) {
    if (const std::uint32_t fixedSize = FixedCTypeSize(cType); fixedSize != 0) {
        return fixedSize;
    }
    SQLLEN end = 0;
    switch (cType) {
    case SQL_C_WCHAR:
        end = TextExtent(length, indicator, sizeof(SQLWCHAR));
        break;
    case SQL_C_BINARY:
        end = BinaryExtent(length, indicator);
        break;
    default:
        end = TextExtent(length, indicator, 1);
        break;
    }
    return ClearedAfter(end, std::min<SQLLEN>(length, end + ClearedBytesCarried), written);
}

}  // namespace

void PrepareDefaultBuffer(std::span<std::uint8_t> room, SQLLEN length) {
    const auto within = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLLEN>(length, 0)), room.size());
    std::memset(room.data(), UnwrittenByte, within);
}

SQLLEN ValueExtent(const DriverBufferShape& shape, const DriverValueAnswer& answer,
                   std::span<const std::uint8_t> written) {
    if (!SQL_SUCCEEDED(answer.result) || (answer.indicator < 0 && answer.indicator != SQL_NO_TOTAL)) {
        return 0;
    }
    const SQLLEN length = std::clamp<SQLLEN>(shape.length, 0, std::max<SQLLEN>(shape.room, 0));
    if (shape.cType != SQL_C_DEFAULT) {
        // A number or date cut for a binary buffer: psqlODBC writes none of it.
        const bool cut = answer.indicator == SQL_NO_TOTAL || answer.indicator > length;
        return cut && FixedCTypeSize(DefaultCType(shape.sqlType)) != 0 ? 0 : BinaryExtent(length, answer.indicator);
    }
    if (!shape.written) {
        return 0;
    }
    const SQLLEN extent = DefaultExtent(shape.written->Value(), length, answer.indicator,
                                        written.first(std::min<std::size_t>(written.size(), static_cast<std::size_t>(length))));
    return std::min<SQLLEN>(extent, std::max<SQLLEN>(shape.room, 0));
}

}  // namespace Orlevant

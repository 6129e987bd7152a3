// Range-checked narrowing of the client's integers into the widths of the wire.
#pragma once

#include <cstdint>
#include <limits>

namespace Orlevant {

// The out-of-range failure, kept out of line: the checks run for every value
// of every fetched row, and only the throw needs the message's text.
[[noreturn]] void ThrowOutOfRange(std::int64_t value, bool below, std::int64_t bound);
[[noreturn]] void ThrowOutOfRange(std::uint64_t value, std::uint64_t bound);

namespace CheckedCastDetail {

template <class Target, class Source>
inline Target Checked(Source value) {
    using Limits = std::numeric_limits<Target>;
    if constexpr (std::numeric_limits<Source>::is_signed) {
        const auto lower = static_cast<std::int64_t>(Limits::min());
        if (static_cast<std::int64_t>(value) < lower) [[unlikely]] {
            ThrowOutOfRange(static_cast<std::int64_t>(value), true, lower);
        }
        if (value >= 0 && static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(Limits::max())) [[unlikely]] {
            ThrowOutOfRange(static_cast<std::int64_t>(value), false, static_cast<std::int64_t>(Limits::max()));
        }
    } else if (static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(Limits::max())) [[unlikely]] {
        ThrowOutOfRange(static_cast<std::uint64_t>(value), static_cast<std::uint64_t>(Limits::max()));
    }
    return static_cast<Target>(value);
}

}  // namespace CheckedCastDetail

// Each returns the value unchanged in the target type, or throws std::runtime_error
// "<value> is out of range: < <lower bound>" or "... > <upper bound>".
inline std::int16_t CheckedCastToInt16(std::int64_t value) { return CheckedCastDetail::Checked<std::int16_t>(value); }
inline std::int16_t CheckedCastToInt16(std::uint64_t value) { return CheckedCastDetail::Checked<std::int16_t>(value); }
inline std::uint16_t CheckedCastToUInt16(std::uint64_t value) { return CheckedCastDetail::Checked<std::uint16_t>(value); }
inline std::int32_t CheckedCastToInt32(std::int64_t value) { return CheckedCastDetail::Checked<std::int32_t>(value); }
inline std::uint32_t CheckedCastToUInt32(std::int64_t value) { return CheckedCastDetail::Checked<std::uint32_t>(value); }
inline std::uint32_t CheckedCastToUInt32(std::uint64_t value) { return CheckedCastDetail::Checked<std::uint32_t>(value); }
inline std::int64_t CheckedCastToInt64(std::uint64_t value) { return CheckedCastDetail::Checked<std::int64_t>(value); }
inline std::uint64_t CheckedCastToUnsigned(std::int32_t value) {
    if (value < 0) [[unlikely]] {
        ThrowOutOfRange(value, true, 0);
    }
    return static_cast<std::uint64_t>(value);
}

}  // namespace Orlevant

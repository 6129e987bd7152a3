// The guarded conversions and their one out-of-range message.
#include "OdbcBridgeCommonLib/CheckedCast.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace Orlevant {
namespace {

template <class Target, class Source>
Target Checked(Source value) {
    using Limits = std::numeric_limits<Target>;
    if constexpr (std::numeric_limits<Source>::is_signed) {
        const auto lower = static_cast<std::int64_t>(Limits::min());
        if (static_cast<std::int64_t>(value) < lower) {
            throw std::runtime_error(std::to_string(value) + " is out of range: < " +
                                     std::to_string(lower));
        }
        if (value >= 0 && static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(Limits::max())) {
            throw std::runtime_error(std::to_string(value) + " is out of range: > " +
                                     std::to_string(Limits::max()));
        }
    } else if (static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(Limits::max())) {
        throw std::runtime_error(std::to_string(value) + " is out of range: > " +
                                 std::to_string(Limits::max()));
    }
    return static_cast<Target>(value);
}

}  // namespace

std::int16_t CheckedCastToInt16(std::int64_t value) { return Checked<std::int16_t>(value); }
std::int16_t CheckedCastToInt16(std::uint64_t value) { return Checked<std::int16_t>(value); }
std::uint16_t CheckedCastToUInt16(std::uint64_t value) { return Checked<std::uint16_t>(value); }
std::int32_t CheckedCastToInt32(std::int64_t value) { return Checked<std::int32_t>(value); }
std::uint32_t CheckedCastToUInt32(std::int64_t value) { return Checked<std::uint32_t>(value); }
std::uint32_t CheckedCastToUInt32(std::uint64_t value) { return Checked<std::uint32_t>(value); }
std::int64_t CheckedCastToInt64(std::uint64_t value) { return Checked<std::int64_t>(value); }

std::uint64_t CheckedCastToUnsigned(std::int32_t value) {
    if (value < 0) {
        throw std::runtime_error(std::to_string(value) + " is out of range: < 0");
    }
    return static_cast<std::uint64_t>(value);
}

}  // namespace Orlevant

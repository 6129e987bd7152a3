// Range-checked narrowing of the client's integers into the widths of the wire.
#pragma once

#include <cstdint>

namespace Orlevant {

// Each returns the value unchanged in the target type, or throws std::runtime_error
// "<value> is out of range: < <lower bound>" or "... > <upper bound>".
std::int16_t CheckedCastToInt16(std::int64_t value);
std::int16_t CheckedCastToInt16(std::uint64_t value);
std::uint16_t CheckedCastToUInt16(std::uint64_t value);
std::int32_t CheckedCastToInt32(std::int64_t value);
std::uint32_t CheckedCastToUInt32(std::int64_t value);
std::uint32_t CheckedCastToUInt32(std::uint64_t value);
std::int64_t CheckedCastToInt64(std::uint64_t value);
std::uint64_t CheckedCastToUnsigned(std::int32_t value);

}  // namespace Orlevant

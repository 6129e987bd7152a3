// The one out-of-range message of the guarded conversions.
#include "OdbcBridgeCommonLib/CheckedCast.h"

#include <stdexcept>
#include <string>

namespace Orlevant {

// Turns a failed range check into a std::runtime_error naming the value and the bound it crossed,
// as in "300 is out of range: > 255"; the unsigned overload reports an upper bound only.
void ThrowOutOfRange(std::int64_t value, bool below, std::int64_t bound) {
    throw std::runtime_error(std::to_string(value) + " is out of range: " + (below ? "< " : "> ") +
                             std::to_string(bound));
}

void ThrowOutOfRange(std::uint64_t value, std::uint64_t bound) {
    throw std::runtime_error(std::to_string(value) + " is out of range: > " + std::to_string(bound));
}

}  // namespace Orlevant

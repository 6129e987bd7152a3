// ValueTravel: what a bound value's C type tells of the bytes it travels with, looked up once per binding.
#pragma once

#include "OdbcBridgeCommonLib/VxOdbcTypes.h"

#include <sqlext.h>

#include <algorithm>
#include <cstdint>

namespace Orlevant {

// The facts of a C type that BoundValueByteCount asks for every value. A
// writer of many rows looks them up once for each binding and hands them to
// each value (BoundValue::travel), rather than asking the type again per value.
struct ValueTravel {
    std::uint32_t fixedSize = 0;   // FixedCTypeSize
    std::uint32_t terminator = 0;  // the bytes of a character type's NUL
    bool measured = false;         // MeasuresDriverWrites
    bool chosenByDriver = false;   // SQL_C_DEFAULT: the driver chose the C type
};

inline ValueTravel TravelOf(std::int16_t cType) {
    const std::uint32_t terminator = cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : (cType == SQL_C_CHAR ? 1 : 0);
    return ValueTravel{FixedCTypeSize(cType), terminator, MeasuresDriverWrites(cType), cType == SQL_C_DEFAULT};
}

[[noreturn]] void ThrowNegativeValueLength(std::int64_t length);

// BoundValueByteCount for a value of a C type whose facts are known.
inline std::uint64_t BoundValueByteCount(const BoundValue& value, const ValueTravel& travel) {
    if (value.whole && value.buffer != nullptr) {
        return value.bufferLength;
    }
    if (value.buffer == nullptr || value.lengthIndicator == SQL_NULL_DATA ||
        value.lengthIndicator == SQL_DEFAULT_PARAM) {
        return 0;
    }
    if (value.lengthIndicator == SQL_NO_TOTAL || value.lengthIndicator == SQL_NTS || travel.chosenByDriver) {
        return value.bufferLength;
    }
    // A fixed-size value is its whole structure, whatever the indicator says
    // (psqlODBC sets it to 0 for an interval).
    if (travel.fixedSize != 0 && value.lengthIndicator >= 0) {
        return std::min<std::uint64_t>(value.bufferLength, travel.fixedSize);
    }
    if (value.lengthIndicator < 0) {
        ThrowNegativeValueLength(value.lengthIndicator);
    }
    return std::min(value.bufferLength, static_cast<std::uint64_t>(value.lengthIndicator) + travel.terminator);
}

}  // namespace Orlevant

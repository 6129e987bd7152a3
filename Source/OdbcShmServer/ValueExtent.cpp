// ValueExtent: the bytes of a bound buffer that hold the driver's value.
#include "OdbcShmServer/ValueExtent.h"

#include "OdbcBridgeCommonLib/VxOdbcTypes.h"

#include <algorithm>

namespace Orlevant {
namespace {

// The C type a value in a buffer of that shape has when it is not a fixed-size one.
std::int16_t VariableCType(const DriverBufferShape& shape) {
    if (shape.cType != SQL_C_DEFAULT) {
        return shape.cType;
    }
    const std::int16_t cType = DefaultCType(shape.sqlType);
    return cType == SQL_C_WCHAR || cType == SQL_C_BINARY ? cType : SQL_C_CHAR;
}

SQLLEN TerminatorSize(std::int16_t cType) {
    if (cType == SQL_C_BINARY) {
        return 0;
    }
    return cType == SQL_C_WCHAR ? SQLLEN{sizeof(SQLWCHAR)} : SQLLEN{1};
}

}  // namespace

std::uint32_t DefaultFixedSize(std::int16_t sqlType) { return FixedCTypeSize(DefaultCType(sqlType)); }

bool ShowsCut(std::int16_t cType, SQLLEN length, SQLLEN indicator) {
    if (cType != SQL_C_CHAR && cType != SQL_C_WCHAR && cType != SQL_C_BINARY) {
        return false;
    }
    return indicator == SQL_NO_TOTAL || (indicator >= 0 && indicator + TerminatorSize(cType) > length);
}

bool IsDefaultFixedValue(const DriverBufferShape& shape, const DriverValueAnswer& answer) {
    const std::uint32_t fixedSize = DefaultFixedSize(shape.sqlType);
    // A cut tells a text from a fixed-size value only where the length is
    // shorter than the fixed size: a text would be cut there, a fixed-size
    // value is written whole without a word.
    const bool cutHere = answer.cut && shape.length < static_cast<SQLLEN>(fixedSize);
    return shape.cType == SQL_C_DEFAULT && fixedSize != 0 && !shape.defaultReadAsText && !cutHere &&
           answer.indicator == static_cast<SQLLEN>(fixedSize);
}

SQLLEN ValueExtent(const DriverBufferShape& shape, const DriverValueAnswer& answer) {
    if (!SQL_SUCCEEDED(answer.result) || (answer.indicator < 0 && answer.indicator != SQL_NO_TOTAL)) {
        return 0;
    }
    if (IsDefaultFixedValue(shape, answer)) {
        return std::min<SQLLEN>(answer.indicator, shape.room);
    }
    const std::int16_t cType = VariableCType(shape);
    const SQLLEN length = std::min(shape.length, shape.room);
    if (answer.indicator != SQL_NO_TOTAL && answer.indicator <= length - TerminatorSize(cType)) {
        return answer.indicator + TerminatorSize(cType);
    }
    if (cType == SQL_C_BINARY && DefaultFixedSize(shape.sqlType) != 0) {
        return 0;
    }
    return cType == SQL_C_WCHAR ? length / 2 * 2 : length;
}

}  // namespace Orlevant

// ValueExtent: which bytes of a bound buffer hold the value the driver answered.
#pragma once

#include "OdbcShmServer/DefaultCTypes.h"

#include "OdbcDriverManager/IVxOdbcBackEnd.h"

#include <cstdint>
#include <optional>
#include <span>

namespace Orlevant {

// The driver's answers about one value at a fetch or an execution.
struct DriverValueAnswer {
    // The return code of the fetch or execution that wrote the value.
    SQLRETURN result = SQL_SUCCESS;
    SQLLEN indicator = 0;
};

// A bound buffer as the driver was given it.
struct DriverBufferShape {
    std::int16_t cType = 0;
    // The SQL type of the column or parameter as the driver describes it; 0 when not known.
    std::int16_t sqlType = 0;
    // The C type the driver writes; none while a SQL_C_DEFAULT column's is not known yet.
    std::optional<WrittenCType> written;
    // The buffer length the driver is given.
    SQLLEN length = 0;
    // The bytes the driver may write into.
    SQLLEN room = 0;
};

// Fills the length of a SQL_C_DEFAULT buffer before the driver writes with
// bytes that are never zero, so that ValueExtent sees where a driver cleared
// the bytes past a value (the SQLite driver clears the rest of a text's
// buffer). Only bytes past the value are ever looked at.
void PrepareDefaultBuffer(std::span<std::uint8_t> room, SQLLEN length);

// The bytes from the start of a SQL_C_BINARY or SQL_C_DEFAULT buffer that hold
// the value, by ODBC's rules for the C type the driver writes and its answers,
// never by the value's own bytes: nothing of a row that failed or of a NULL; a
// fixed-size value whole whatever the length; a text with its terminator, or
// cut to the length (whole characters of a wide one); a binary value's
// indicator within the length, else the length, but nothing of a number or
// date cut for a SQL_C_BINARY buffer, which ODBC leaves undefined. The zeros
// the driver wrote right after a SQL_C_DEFAULT text or binary value, as far as
// a wide terminator reaches (PrepareDefaultBuffer), go along, as in process;
// whatever else a driver writes ODBC leaves undefined: it is not the value's.
SQLLEN ValueExtent(const DriverBufferShape& shape, const DriverValueAnswer& answer,
                   std::span<const std::uint8_t> written);

}  // namespace Orlevant

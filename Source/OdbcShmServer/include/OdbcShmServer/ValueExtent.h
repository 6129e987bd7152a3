// ValueExtent: which bytes of a bound buffer hold the value the driver answered.
#pragma once

#include "OdbcDriverManager/IVxOdbcBackEnd.h"

#include <cstdint>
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
    // The buffer length the driver is given.
    SQLLEN length = 0;
    // The bytes the driver may write into.
    SQLLEN room = 0;
};

// Fills the room of a SQL_C_DEFAULT buffer of that length before the driver
// writes, so that ValueExtent sees in it what the driver wrote: no zero byte
// within the length (where a text's terminator goes), and past it bytes that
// differ from one position to the next (where only a fixed-size value goes).
void PrepareDefaultBuffer(std::span<std::uint8_t> room, SQLLEN length);

// The bytes from the start of a SQL_C_BINARY or SQL_C_DEFAULT buffer that hold
// the value: nothing of a row that failed or of a NULL. For SQL_C_BINARY, by
// ODBC's rules from the driver's answers: the indicator within the length, else
// the length; nothing of a number or date cut for a binary buffer, which ODBC
// leaves undefined. For SQL_C_DEFAULT, whose C type the driver chooses at each
// write, by what it wrote into the buffer PrepareDefaultBuffer filled (written,
// the room): a fixed-size value that reaches past the length, the indicator's
// bytes; a text whole or cut, up to its terminator (narrow or wide, and a zero
// the driver cleared after it); else the indicator within the length, or what
// the driver wrote of a value longer than the length. Whatever else a driver
// writes (the SQLite driver clears the rest of a binary buffer, and writes
// zeros for a NULL) ODBC leaves undefined: it is not the value's.
SQLLEN ValueExtent(const DriverBufferShape& shape, const DriverValueAnswer& answer,
                   std::span<const std::uint8_t> written);

}  // namespace Orlevant

// ValueExtent: which bytes of a bound buffer hold the value the driver answered.
#pragma once

#include "OdbcDriverManager/IVxOdbcBackEnd.h"

#include <cstdint>

namespace Orlevant {

// The driver's answers about one value at a fetch or an execution.
struct DriverValueAnswer {
    // The return code of the fetch or execution that wrote the value.
    SQLRETURN result = SQL_SUCCESS;
    SQLLEN indicator = 0;
    // A cut (01004) record names the value's column, or names none while the
    // fetch or execution warned.
    bool cut = false;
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
    // SQL_C_DEFAULT has shown itself to stand for a text or binary in this
    // result (the SQLite driver resolves it as the column is bound).
    bool defaultReadAsText = false;
};

// The size SQL_C_DEFAULT stands for with that SQL type: the size of the
// fixed-size C type ODBC gives it; 0 for a text or binary type.
std::uint32_t DefaultFixedSize(std::int16_t sqlType);

// Whether the driver's answers show the SQL_C_DEFAULT value to be of the
// fixed-size type of its SQL type: its indicator is that size and no cut names it.
bool IsDefaultFixedValue(const DriverBufferShape& shape, const DriverValueAnswer& answer);

// Whether a value's own answers show it cut: a text or binary value longer
// than its buffer holds, or of a length the driver does not tell.
bool ShowsCut(std::int16_t cType, SQLLEN length, SQLLEN indicator);

// The bytes from the start of a SQL_C_BINARY or SQL_C_DEFAULT buffer that hold
// the value, by ODBC's rules from the driver's answers alone: nothing of a row
// that failed or of a NULL; a fixed-size value's size; a text or binary value's
// indicator and a text's terminator within the length, else the length (a
// wide text's whole characters); nothing of a number or date cut for a binary
// buffer, which ODBC leaves undefined. Whatever else a driver writes (the
// SQLite driver clears the rest of a binary buffer, and writes zeros for a
// NULL) ODBC leaves undefined: it is not the value's.
SQLLEN ValueExtent(const DriverBufferShape& shape, const DriverValueAnswer& answer);

}  // namespace Orlevant

// ValueExtent: which bytes of a bound buffer hold the value the driver answered.
#pragma once

#include "OdbcBridgeCommonLib/VxOdbcTypes.h"
#include "OdbcDriverManager/IVxOdbcBackEnd.h"

#include <cstdint>
#include <span>

namespace Orlevant {

// The driver's answers about one value at a fetch or an execution.
struct DriverValueAnswer {
    // The return code of the fetch or execution that wrote the value.
    SQLRETURN result = SQL_SUCCESS;
    SQLLEN indicator = 0;
    // Whether the driver's answers leave open that the value was cut for its
    // buffer (MayHoldCutValue).
    bool mayBeCut = true;
};

// Whether the driver's answers at a fetch or an execution leave open that the
// value of that column or parameter was cut for its buffer: ODBC has a driver
// that cuts a value answer SQL_SUCCESS_WITH_INFO with a 01004 record, whose
// SQL_DIAG_COLUMN_NUMBER names the column or parameter where the driver names
// any. So a value answered with SQL_SUCCESS, or beside records none of which is
// a 01004 for it or for a column not named, was written whole.
bool MayHoldCutValue(SQLRETURN result, const RowDiagnostics& records, std::uint16_t number);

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
// the room): a value longer than a length of at least 1 that the driver did
// not cut is a fixed-size one written whole, the indicator's bytes, and so is
// one that reaches past the length where the driver's answers leave a cut open
// or the length is 0 (the SQLite driver cuts there without a warning); a text whole or cut, up to its terminator (narrow or wide, and a zero
// the driver cleared after it); else the indicator within the length, or what
// the driver wrote of a value longer than the length. Whatever else a driver
// writes (the SQLite driver clears the rest of a binary buffer, and writes
// zeros for a NULL) ODBC leaves undefined: it is not the value's.
SQLLEN ValueExtent(const DriverBufferShape& shape, const DriverValueAnswer& answer,
                   std::span<const std::uint8_t> written);

}  // namespace Orlevant

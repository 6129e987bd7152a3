// DefinedBytes: how many bytes of a binary or SQL_C_DEFAULT value ODBC defines, by the driver's answers.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "OdbcBridgeCommonLib/VxOdbcTypes.h"

namespace VxlTest {

// What the driver answered about one value at a fetch or an execution.
struct ValueAnswer {
    SQLRETURN result = SQL_SUCCESS;
    SQLLEN indicator = 0;
};

// The bytes from the start of a SQL_C_BINARY or SQL_C_DEFAULT buffer of that
// length that a differential compares once the driver answered so for a column
// or parameter of that SQL type (as the driver describes it): none of a call
// that failed or of a NULL.
// SQL_C_DEFAULT, whose C type the driver chooses at each write: the indicator's
// bytes and two more, where a text's terminator goes, narrow or wide (a
// fixed-size or binary value leaves them alone, the SQLite driver clears some
// after a binary value, and a text cut leaves every byte past the length); the
// length where the driver does not tell the value's.
// SQL_C_BINARY: the indicator within the length, else the length, but none of
// a number or date cut for a binary buffer (ODBC answers 22003 there and leaves
// the buffer undefined; the SQLite driver writes the start of its text,
// psqlODBC nothing). Whatever a driver writes after (the SQLite driver clears
// the rest of the buffer, and writes zeros for a NULL) ODBC leaves undefined.
inline std::size_t DefinedValueBytes(SQLSMALLINT cType, SQLSMALLINT sqlType, SQLLEN length, const ValueAnswer& answer) {
    if (!SQL_SUCCEEDED(answer.result) || (answer.indicator < 0 && answer.indicator != SQL_NO_TOTAL)) {
        return 0;
    }
    if (cType == SQL_C_DEFAULT) {
        return static_cast<std::size_t>(
            std::max<SQLLEN>(answer.indicator == SQL_NO_TOTAL ? length : answer.indicator + 2, 0));
    }
    if (answer.indicator != SQL_NO_TOTAL && answer.indicator <= length) {
        return static_cast<std::size_t>(answer.indicator);
    }
    if (Orlevant::FixedCTypeSize(Orlevant::DefaultCType(sqlType)) != 0) {
        return 0;
    }
    return static_cast<std::size_t>(std::max<SQLLEN>(length, 0));
}

// The SQL type the driver describes a result column with; 0 when it does not.
inline SQLSMALLINT DescribedType(SQLHSTMT statement, SQLUSMALLINT column) {
    SQLLEN type = 0;
    return SQL_SUCCEEDED(SQLColAttributesW(statement, column, SQL_COLUMN_TYPE, nullptr, 0, nullptr, &type))
               ? static_cast<SQLSMALLINT>(type)
               : SQLSMALLINT{0};
}

}  // namespace VxlTest

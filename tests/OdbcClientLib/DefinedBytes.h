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
    // The call's records hold a cut (01004).
    bool cut = false;
};

inline ValueAnswer AnswerOf(SQLRETURN result, const std::string& states, SQLLEN indicator) {
    return {result, indicator, states.find("01004") != std::string::npos};
}

// The bytes from the start of a SQL_C_BINARY or SQL_C_DEFAULT buffer of that
// length that ODBC defines once the driver answered so for a column or
// parameter of that SQL type (as the driver describes it): none of a call that
// failed or of a NULL; for SQL_C_DEFAULT, the default C type of the SQL type,
// of fixed size where the indicator is that size and no cut could be the
// value's (a text would be cut in a length shorter than that size); a text's
// or binary value's indicator and a text's terminator within the length, else
// the length (a wide text's whole characters); none of a number or date cut
// for a binary buffer (ODBC answers 22003 there and leaves the buffer
// undefined; the SQLite driver writes the start of its text, psqlODBC
// nothing). Whatever a driver writes after (the SQLite driver clears the rest
// of the buffer, and writes zeros for a NULL) ODBC leaves undefined.
inline std::size_t DefinedValueBytes(SQLSMALLINT cType, SQLSMALLINT sqlType, SQLLEN length, const ValueAnswer& answer) {
    if (!SQL_SUCCEEDED(answer.result) || (answer.indicator < 0 && answer.indicator != SQL_NO_TOTAL)) {
        return 0;
    }
    const std::int16_t defaultCType = Orlevant::DefaultCType(sqlType);
    const auto fixedSize = static_cast<SQLLEN>(Orlevant::FixedCTypeSize(defaultCType));
    if (cType == SQL_C_DEFAULT && fixedSize != 0 && answer.indicator == fixedSize &&
        !(answer.cut && length < fixedSize)) {
        return static_cast<std::size_t>(fixedSize);
    }
    SQLLEN terminator = 1;
    if (cType == SQL_C_BINARY || (cType == SQL_C_DEFAULT && defaultCType == SQL_C_BINARY)) {
        terminator = 0;
    } else if (defaultCType == SQL_C_WCHAR) {
        terminator = 2;
    }
    if (answer.indicator != SQL_NO_TOTAL && answer.indicator + terminator <= length) {
        return static_cast<std::size_t>(answer.indicator + terminator);
    }
    if (cType == SQL_C_BINARY && fixedSize != 0) {
        return 0;
    }
    return static_cast<std::size_t>(std::max<SQLLEN>(terminator == 2 ? length / 2 * 2 : length, 0));
}

// The SQL type the driver describes a result column with; 0 when it does not.
inline SQLSMALLINT DescribedType(SQLHSTMT statement, SQLUSMALLINT column) {
    SQLLEN type = 0;
    return SQL_SUCCEEDED(SQLColAttributesW(statement, column, SQL_COLUMN_TYPE, nullptr, 0, nullptr, &type))
               ? static_cast<SQLSMALLINT>(type)
               : SQLSMALLINT{0};
}

}  // namespace VxlTest

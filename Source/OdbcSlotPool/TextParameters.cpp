// TextParameters: input parameters bound as text.
#include "OdbcSlotPool/TextParameters.h"

#include <sqlext.h>

#include <algorithm>

namespace Orlevant {

SQLRETURN TextParameters::Bind(SQLHSTMT statement, int number, const CString& text, SQLSMALLINT sqlType) {
    BoundText& bound = texts_.emplace_back(BoundText{text.str(), 0});
    bound.length = static_cast<SQLLEN>(bound.value.size());
    // A zero column size is refused by some drivers: an empty text is declared as one character.
    const SQLULEN columnSize = std::max<SQLULEN>(bound.value.size(), 1);
    return SQLBindParameter(statement, static_cast<SQLUSMALLINT>(number), SQL_PARAM_INPUT, SQL_C_CHAR, sqlType,
                            columnSize, 0, bound.value.data(), bound.length, &bound.length);
}

}  // namespace Orlevant

// TextParameters: texts a statement holder binds as input parameters, kept where the driver was told they are.
#pragma once

#include <sql.h>

#include <list>
#include <string>

#include "Platform/Mfc/CString.h"

namespace Orlevant {

// The values reach the driver as data, never as statement text, so no setting of
// the server can read a character of them as SQL. Each text stays in place until
// Clear, for the executions that follow its binding; the holder that owns this
// object unbinds the parameters (SQL_RESET_PARAMS) before it clears them.
class TextParameters {
public:
    // Binds text as input parameter number (from 1) of statement, declared as
    // sqlType: SQL_VARCHAR, or SQL_WVARCHAR where the server must take the text as
    // Unicode. Returns the driver's answer.
    SQLRETURN Bind(SQLHSTMT statement, int number, const CString& text, SQLSMALLINT sqlType);
    void Clear() { texts_.clear(); }

private:
    struct BoundText {
        std::string value;
        SQLLEN length = 0;
    };
    // A list: a text keeps its address while more are bound.
    std::list<BoundText> texts_;
};

}  // namespace Orlevant

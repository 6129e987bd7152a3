// DiagnosticFields: which fields of a diagnostic record are texts.
#pragma once

#include <sql.h>

namespace Orlevant {

// Whether the diagnostic field is a text, whose buffer length counts.
inline bool IsTextDiagnosticField(SQLSMALLINT field) {
    switch (field) {
    case SQL_DIAG_SQLSTATE:
    case SQL_DIAG_MESSAGE_TEXT:
    case SQL_DIAG_CLASS_ORIGIN:
    case SQL_DIAG_SUBCLASS_ORIGIN:
    case SQL_DIAG_CONNECTION_NAME:
    case SQL_DIAG_SERVER_NAME:
    case SQL_DIAG_DYNAMIC_FUNCTION:
        return true;
    default:
        return false;
    }
}

}  // namespace Orlevant

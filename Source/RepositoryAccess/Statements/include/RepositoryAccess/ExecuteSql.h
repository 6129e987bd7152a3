// ExecuteSql: runs one statement text on an ODBC statement handle.
#pragma once

#include <sql.h>

#include "Platform/Mfc/CString.h"

// The driver's result of SQLExecDirect with the text, NUL-terminated.
inline SQLRETURN ExecuteSql(SQLHSTMT statement, const CString& sql) {
    // The call-level interface takes a writable text; a copy keeps the caller's.
    CString text = sql;
    return SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.GetBuffer()), SQL_NTS);
}

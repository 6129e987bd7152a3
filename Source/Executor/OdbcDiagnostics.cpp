// The executor's one reader of driver diagnostics.
#include "Executor/OdbcDiagnostics.h"

#include "CommonNonMfcLib/Utf8Text.h"

OdbcDiagnostic ReadOdbcDiagnostic(const OdbcCallHandles& handles) {
    OdbcDiagnostic diagnostic;
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLError(handles.environment, handles.connection, handles.statement, diagnostic.state, &native,
             diagnostic.message, DiagnosticMessageBytes, &length);
    Orlevant::Utf8EndCutBufferOnBoundary(reinterpret_cast<char*>(diagnostic.message), length,
                                         DiagnosticMessageBytes);
    return diagnostic;
}

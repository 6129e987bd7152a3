// The executor's one reader of driver diagnostics.
#include "Executor/OdbcDiagnostics.h"

#include "OdbcClientLib/DiagnosticRecord.h"

OdbcDiagnostic ReadOdbcDiagnostic(const OdbcCallHandles& handles) {
    OdbcDiagnostic diagnostic;
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    Orlevant::ReadDiagnosticRecord(handles, Orlevant::NextDiagnosticRecord,
                                   {reinterpret_cast<char*>(diagnostic.state), &native,
                                    reinterpret_cast<char*>(diagnostic.message), DiagnosticMessageBytes, &length});
    return diagnostic;
}

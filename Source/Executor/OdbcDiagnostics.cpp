// The executor's one reader of driver diagnostics.
#include "Executor/OdbcDiagnostics.h"

#include <cstring>
#include <string>

#include "OdbcClientLib/DiagnosticRecord.h"

OdbcDiagnostic ReadOdbcDiagnostic(const OdbcCallHandles& handles) {
    OdbcDiagnostic diagnostic;
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    Orlevant::ReadDiagnosticRecord(handles, Orlevant::NextDiagnosticRecord,
                                   {reinterpret_cast<char*>(diagnostic.state), &native,
                                    reinterpret_cast<char*>(diagnostic.message), DiagnosticMessageBytes, &length});
    // A database's message may hold line breaks of its author's (a raised exception's
    // text); on one line it cannot pass for a line of the report. It only shortens.
    const std::string oneLine = OnOneLine(reinterpret_cast<const char*>(diagnostic.message));
    std::memcpy(diagnostic.message, oneLine.c_str(), oneLine.size() + 1);
    return diagnostic;
}

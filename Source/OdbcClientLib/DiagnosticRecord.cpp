// DiagnosticRecord: one record read through the call-level interface, cut on a character boundary.
#include "OdbcClientLib/DiagnosticRecord.h"

#include <sqlext.h>

#include "CommonNonMfcLib/Utf8Text.h"

namespace Orlevant {

// Reads one diagnostic record into the caller's buffers, the next one through SQLError or a
// numbered one of the statement through SQLGetDiagRec, and then trims a message that the buffer
// cut short so that it does not end inside a UTF-8 character.
SQLRETURN ReadDiagnosticRecord(const DiagnosticHandles& handles, SQLSMALLINT record,
                               const DiagnosticBuffers& buffers) {
    auto* const state = reinterpret_cast<SQLCHAR*>(buffers.state);
    auto* const message = reinterpret_cast<SQLCHAR*>(buffers.message);
    const SQLRETURN rc =
        record == NextDiagnosticRecord
            ? SQLError(handles.environment, handles.connection, handles.statement, state, buffers.nativeError,
                       message, buffers.messageBytes, buffers.messageLength)
            : SQLGetDiagRec(SQL_HANDLE_STMT, handles.statement, record, state, buffers.nativeError, message,
                            buffers.messageBytes, buffers.messageLength);
    // The trim needs a length the driver manager has written, so a failed call or SQL_NO_DATA
    // skips it. The length is that of the whole message and can exceed messageBytes.
    if (SQL_SUCCEEDED(rc)) {
        Utf8EndCutBufferOnBoundary(buffers.message, *buffers.messageLength,
                                   static_cast<size_t>(buffers.messageBytes));
    }
    return rc;
}

}  // namespace Orlevant

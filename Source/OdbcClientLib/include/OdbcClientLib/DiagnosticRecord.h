// DiagnosticRecord: the one reader of the driver's diagnostic records.
#pragma once

#include <sql.h>

namespace Orlevant {

// The handles a failed call was made on; the innermost one given is read.
struct DiagnosticHandles {
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
};

// The caller's buffers for one record. The sizes are the caller's: they decide
// where a long message is cut.
struct DiagnosticBuffers {
    // At least SQL_SQLSTATE_SIZE + 1 bytes.
    char* state;
    SQLINTEGER* nativeError;
    char* message;
    SQLSMALLINT messageBytes;
    // The message's whole length as the driver reports it, also when it was cut.
    SQLSMALLINT* messageLength;
};

// The record number that asks for the next record SQLError hands out.
constexpr SQLSMALLINT NextDiagnosticRecord = 0;

// Reads one diagnostic record into buffers; a message that did not fit is ended
// before a character the cut left incomplete. With NextDiagnosticRecord the next
// record SQLError hands out for the handles, each record once; with a number from
// 1 that record of the statement, which stays for later reads. The driver's
// result: the buffers hold the record only when it succeeded.
SQLRETURN ReadDiagnosticRecord(const DiagnosticHandles& handles, SQLSMALLINT record,
                               const DiagnosticBuffers& buffers);

}  // namespace Orlevant

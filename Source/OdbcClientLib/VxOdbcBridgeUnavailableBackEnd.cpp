// VxOdbcBridgeUnavailableBackEnd: answers every connect with the bridge's absence.
#include "OdbcClientLib/VxOdbcBridgeUnavailableBackEnd.h"

#include <type_traits>

#include "OdbcClientLib/OdbcText.h"

namespace Orlevant {

namespace {

// ODBC 2.x and 3.x agree on this state: the client could not establish the connection.
const char* const UnavailableState = "08001";
// The text is plain ASCII, which lets ReportDiagnostic widen it one character at a time without a
// code page.
const char* const UnavailableMessage =
    "[VxlSQL] The 32-bit ODBC bridge is not available in this build; connect with architecture \"64\"";

}  // namespace

// The architecture is kept just to be reported back; no call below branches on it.
VxOdbcBridgeUnavailableBackEnd::VxOdbcBridgeUnavailableBackEnd(OdbcArchitecture architecture)
    : architecture_(architecture) {}

OdbcArchitecture VxOdbcBridgeUnavailableBackEnd::GetArchitecture() const { return architecture_; }

// An empty optional, unlike a zero, tells the caller that there is no figure to plan with. The
// column count makes no difference.
std::optional<std::uint64_t> VxOdbcBridgeUnavailableBackEnd::GetMaxRowSize(SQLUSMALLINT) const { return std::nullopt; }

// Registers a new handle with an empty diagnostics list. Numbers come from a counter that moves up
// and are not handed out again after a free, so a stale handle stays unknown instead of naming a
// newer object. SQLErrorW and SQLErrorA read 0 as "no connection given", so the counter must not
// yield 0. The output pointer is written unchecked and must not be null.
SQLRETURN VxOdbcBridgeUnavailableBackEnd::Allocate(Kind kind, VxOdbcHandle* handle) {
    // One lock covers both the counter and the insertion, so two threads cannot receive the same
    // number.
    std::lock_guard lock(mutex_);
    *handle = nextHandle_++;
    handles_.emplace(*handle, HandleRecord{kind, {}});
    return SQL_SUCCESS;
}

// Erasing the record also drops the diagnostics stored in it, so a caller has to read them before
// freeing the handle. A second free of the same number erases nothing and gives
// SQL_INVALID_HANDLE.
SQLRETURN VxOdbcBridgeUnavailableBackEnd::Free(VxOdbcHandle handle) {
    std::lock_guard lock(mutex_);
    return handles_.erase(handle) == 1 ? SQL_SUCCESS : SQL_INVALID_HANDLE;
}

// The shared answer of the calls that cannot work without a bridge: it stores the reason on the
// handle and fails, and the caller then fetches the text through the diagnostic calls. An unknown
// handle has no list to store it in, so SQL_INVALID_HANDLE is all the caller gets.
SQLRETURN VxOdbcBridgeUnavailableBackEnd::Refuse(VxOdbcHandle handle) {
    std::lock_guard lock(mutex_);
    const auto found = handles_.find(handle);
    if (found == handles_.end()) {
        return SQL_INVALID_HANDLE;
    }
    // Records are appended, not replaced. A refused SQLConnectW followed by a refused
    // SQLDisconnect on one connection leaves two records, unless the first was removed in between.
    found->second.diagnostics.push_back({UnavailableState, UnavailableMessage});
    return SQL_ERROR;
}

// Copies one record out while the lock is held, so that ReportDiagnostic can format its copy
// without the lock. An unknown handle and a record number out of range both give false and leave
// the output as it was.
bool VxOdbcBridgeUnavailableBackEnd::ReadDiagnostic(VxOdbcHandle handle, SQLSMALLINT record, bool remove,
                                                    Diagnostic& diagnostic) {
    std::lock_guard lock(mutex_);
    const auto found = handles_.find(handle);
    if (found == handles_.end() || record < 1) {
        return false;
    }
    auto& diagnostics = found->second.diagnostics;
    // Callers count records from 1 and the vector from 0. With two records stored, record 2
    // becomes index 1 and is found, while record 3 becomes index 2 and is past the end.
    const auto index = static_cast<std::size_t>(record - 1);
    if (index >= diagnostics.size()) {
        return false;
    }
    // The copy has to come before the erase, which destroys this element or overwrites it with the
    // next one.
    diagnostic = diagnostics[index];
    if (remove) {
        // Later records move up by one, so a caller that keeps asking for record 1 with removal
        // sees them in the order they were added.
        diagnostics.erase(diagnostics.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return true;
}

// One body serves the ANSI and the wide calls, with the character type deduced from the caller's
// buffers. When no record is found, an unknown handle included, the answer is SQL_NO_DATA and no
// output is written. With remove set, the record is already gone when its text is written out, so
// a message that was cut cannot be fetched again through the same call.
template <typename Character>
SQLRETURN VxOdbcBridgeUnavailableBackEnd::ReportDiagnostic(VxOdbcHandle handle, SQLSMALLINT record, bool remove,
                                                           Character* state, SQLINTEGER* nativeError,
                                                           Character* message, SQLSMALLINT bufferLength,
                                                           SQLSMALLINT* textLength) {
    Diagnostic diagnostic;
    if (!ReadDiagnostic(handle, record, remove, diagnostic)) {
        return SQL_NO_DATA;
    }
    bool cut = false;
    // The branch is chosen at compile time because the two sides pass different string and buffer
    // types; the side not chosen is not instantiated.
    if constexpr (std::is_same_v<Character, SQLWCHAR>) {
        const SqlWString wideMessage(diagnostic.message.begin(), diagnostic.message.end());
        // An SQLSTATE has five characters, so the state buffer must hold six with the terminator.
        // The result is not kept, since the stored state fits exactly; only a cut message affects
        // the return code.
        WriteOutputText(SqlWString(diagnostic.state.begin(), diagnostic.state.end()), state, SQL_SQLSTATE_SIZE + 1);
        cut = WriteOutputText(wideMessage, message, bufferLength);
    } else {
        WriteOutputText(diagnostic.state, state, SQL_SQLSTATE_SIZE + 1);
        cut = WriteOutputText(diagnostic.message, message, bufferLength);
    }
    if (nativeError != nullptr) {
        *nativeError = 0;
    }
    // The full length is reported even when the message was cut, so the caller can tell how large
    // a buffer it needs. It counts characters without the terminator and is the same for both
    // forms, because widening maps one character to one.
    if (textLength != nullptr) {
        *textLength = static_cast<SQLSMALLINT>(diagnostic.message.size());
    }
    // SQL_SUCCESS_WITH_INFO is the sign that the message did not fit its buffer.
    return cut ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLAllocEnv(VxOdbcHandle* environment) {
    return Allocate(Kind::Environment, environment);
}

// A connection can be made only from a live environment handle. Passing a connection's number
// fails the kind test, although both kinds share one map.
SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLAllocConnect(VxOdbcHandle environment, VxOdbcHandle* connection) {
    {
        // The inner block ends this lock before Allocate takes the same mutex; holding it across
        // that call would lock the mutex twice on one thread.
        std::lock_guard lock(mutex_);
        const auto found = handles_.find(environment);
        if (found == handles_.end() || found->second.kind != Kind::Environment) {
            return SQL_INVALID_HANDLE;
        }
    }
    return Allocate(Kind::Connection, connection);
}

// The data source, user and password are ignored and nothing is attempted. The caller learns the
// reason from the record that Refuse leaves on the connection.
SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLConnectW(VxOdbcHandle connection, const SQLWCHAR*, const SQLWCHAR*,
                                                      const SQLWCHAR*) {
    return Refuse(connection);
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLFreeEnv(VxOdbcHandle environment) { return Free(environment); }

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLFreeConnect(VxOdbcHandle connection) { return Free(connection); }

// Accepted so that a login timeout replayed at connect does not hide the reason
// the connect fails.
SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLSetConnectOptionW(VxOdbcHandle connection, SQLUSMALLINT, SQLULEN) {
    std::lock_guard lock(mutex_);
    // The value is dropped and no diagnostic is added, so this call puts no record ahead of the
    // one a later SQLConnectW leaves.
    return handles_.contains(connection) ? SQL_SUCCESS : SQL_INVALID_HANDLE;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLErrorW(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle,
                                                    SQLWCHAR* state, SQLINTEGER* nativeError, SQLWCHAR* message,
                                                    SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    // A nonzero connection wins over the environment: with environment 1 and connection 2, handle
    // 2 is asked. Record 1 is read and removed, so repeated calls walk through the list until
    // SQL_NO_DATA. The statement is ignored, as no statement has records here.
    return ReportDiagnostic(connection != 0 ? connection : environment, 1, true, state, nativeError, message,
                            bufferLength, textLength);
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLErrorA(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle,
                                                    SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* message,
                                                    SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    // The same choice and removal as in SQLErrorW; the SQLCHAR buffers select the narrow branch of
    // ReportDiagnostic.
    return ReportDiagnostic(connection != 0 ? connection : environment, 1, true, state, nativeError, message,
                            bufferLength, textLength);
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLGetDiagRecW(SQLSMALLINT, VxOdbcHandle handle, SQLSMALLINT record,
                                                         SQLWCHAR* state, SQLINTEGER* nativeError, SQLWCHAR* message,
                                                         SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    // Unlike SQLErrorW, this leaves the record in place, so it can be read again, for instance
    // with a larger buffer. The handle type is not needed, because one counter numbers
    // environments and connections alike.
    return ReportDiagnostic(handle, record, false, state, nativeError, message, bufferLength, textLength);
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLGetDiagRecA(SQLSMALLINT, VxOdbcHandle handle, SQLSMALLINT record,
                                                         SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* message,
                                                         SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    return ReportDiagnostic(handle, record, false, state, nativeError, message, bufferLength, textLength);
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLGetDiagFieldW(SQLSMALLINT handleType, VxOdbcHandle handle,
                                                           SQLSMALLINT record, SQLSMALLINT diagnosticId,
                                                           SQLPOINTER value, SQLSMALLINT bufferLength,
                                                           SQLSMALLINT* length) {
    // The one field served is an integer, which has the same form in both variants, so there is no
    // text to widen.
    return SQLGetDiagFieldA(handleType, handle, record, diagnosticId, value, bufferLength, length);
}

// Only the record count is kept as a field; the texts are read with SQLGetDiagRec.
SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLGetDiagFieldA(SQLSMALLINT, VxOdbcHandle handle, SQLSMALLINT,
                                                           SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT,
                                                           SQLSMALLINT*) {
    // The field is tested before the handle, so an unsupported field on an unknown handle gives
    // SQL_ERROR and not SQL_INVALID_HANDLE. No diagnostic is added.
    if (diagnosticId != SQL_DIAG_NUMBER) {
        return SQL_ERROR;
    }
    std::lock_guard lock(mutex_);
    const auto found = handles_.find(handle);
    if (found == handles_.end()) {
        return SQL_INVALID_HANDLE;
    }
    // The value must point to a whole SQLINTEGER. The count falls as SQLErrorW or SQLErrorA
    // removes records; a null pointer turns the call into a mere check that the handle exists.
    if (value != nullptr) {
        *static_cast<SQLINTEGER*>(value) = static_cast<SQLINTEGER>(found->second.diagnostics.size());
    }
    return SQL_SUCCESS;
}

// SQL_NO_DATA on the very first call reads as an empty list, so an enumerating caller stops
// without an error. The output buffers are not written.
SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLDataSourcesW(VxOdbcHandle, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                                          SQLSMALLINT*, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*) {
    return SQL_NO_DATA;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLDriversW(VxOdbcHandle, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                                      SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*) {
    return SQL_NO_DATA;
}

// Zero is FALSE, the installer's sign of failure. SQLInstallerErrorW below has no record to
// explain it.
BOOL VxOdbcBridgeUnavailableBackEnd::SQLConfigDataSourceW(HWND, WORD, LPCWSTR, LPCWSTR) { return BOOL{0}; }

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLInstallerErrorW(WORD, DWORD*, LPWSTR, WORD, WORD*) { return SQL_NO_DATA; }

// Only the connection and transaction calls can reach a handle of this back end.

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLDisconnect(VxOdbcHandle connection) { return Refuse(connection); }

// The output handle is left untouched, so the caller must not use it after the failure.
SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLAllocStmt(VxOdbcHandle connection, VxOdbcHandle*) {
    return Refuse(connection);
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLGetInfoA(VxOdbcHandle connection, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT,
                                                      SQLSMALLINT*) {
    return Refuse(connection);
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLGetInfoW(VxOdbcHandle connection, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT,
                                                      SQLSMALLINT*) {
    return Refuse(connection);
}

// The handle may be an environment or a connection. Refuse searches the map that holds both, so
// the handle type is not needed.
SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLEndTran(SQLSMALLINT, VxOdbcHandle handle, SQLSMALLINT) {
    return Refuse(handle);
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLGetConnectAttrW(VxOdbcHandle connection, SQLINTEGER, SQLPOINTER,
                                                             SQLINTEGER, SQLINTEGER*) {
    return Refuse(connection);
}

// Unlike SQLSetConnectOptionW, which accepts its option silently, this call fails and leaves a
// record on the connection.
SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLSetConnectAttrW(VxOdbcHandle connection, SQLINTEGER, SQLPOINTER,
                                                             SQLINTEGER) {
    return Refuse(connection);
}

// No statement is ever allocated here.

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLFreeStmt(VxOdbcHandle, SQLUSMALLINT) { return SQL_INVALID_HANDLE; }

// The answer does not depend on the argument, so neither the map nor the mutex is touched. The
// statement calls below work the same way and leave their output parameters unwritten.
SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLFetch(VxOdbcHandle) { return SQL_INVALID_HANDLE; }

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLRowCount(VxOdbcHandle, SQLLEN*) { return SQL_INVALID_HANDLE; }

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLMoreResults(VxOdbcHandle) { return SQL_INVALID_HANDLE; }

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLCancel(VxOdbcHandle) { return SQL_INVALID_HANDLE; }

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLNumResultCols(VxOdbcHandle, SQLSMALLINT*) { return SQL_INVALID_HANDLE; }

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLExecDirectA(VxOdbcHandle, SQLCHAR*, SQLINTEGER) {
    return SQL_INVALID_HANDLE;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLExecDirectW(VxOdbcHandle, SQLWCHAR*, SQLINTEGER) {
    return SQL_INVALID_HANDLE;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLBindCol(VxOdbcHandle, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN,
                                                     SQLLEN*) {
    return SQL_INVALID_HANDLE;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLBindParameter(VxOdbcHandle, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT,
                                                           SQLSMALLINT, SQLULEN, SQLSMALLINT, SQLPOINTER, SQLLEN,
                                                           SQLLEN*) {
    return SQL_INVALID_HANDLE;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLColumnsW(VxOdbcHandle, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                                      SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT) {
    return SQL_INVALID_HANDLE;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLColumnsA(VxOdbcHandle, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
                                                      SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT) {
    return SQL_INVALID_HANDLE;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLDescribeParam(VxOdbcHandle, SQLUSMALLINT, SQLSMALLINT*, SQLULEN*,
                                                           SQLSMALLINT*, SQLSMALLINT*) {
    return SQL_INVALID_HANDLE;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLPrepareW(VxOdbcHandle, SQLWCHAR*, SQLINTEGER) {
    return SQL_INVALID_HANDLE;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLColAttributesW(VxOdbcHandle, SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER,
                                                            SQLSMALLINT, SQLSMALLINT*, SQLLEN*) {
    return SQL_INVALID_HANDLE;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLDescribeColA(VxOdbcHandle, SQLUSMALLINT, SQLCHAR*, SQLSMALLINT,
                                                          SQLSMALLINT*, SQLSMALLINT*, SQLULEN*, SQLSMALLINT*,
                                                          SQLSMALLINT*) {
    return SQL_INVALID_HANDLE;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLDescribeColW(VxOdbcHandle, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                                          SQLSMALLINT*, SQLSMALLINT*, SQLULEN*, SQLSMALLINT*,
                                                          SQLSMALLINT*) {
    return SQL_INVALID_HANDLE;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLTablesW(VxOdbcHandle, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                                     SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT) {
    return SQL_INVALID_HANDLE;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLSetStmtAttrW(VxOdbcHandle, SQLINTEGER, SQLPOINTER, SQLINTEGER) {
    return SQL_INVALID_HANDLE;
}

SQLRETURN VxOdbcBridgeUnavailableBackEnd::SQLNumParams(VxOdbcHandle, SQLSMALLINT*) { return SQL_INVALID_HANDLE; }
}  // namespace Orlevant

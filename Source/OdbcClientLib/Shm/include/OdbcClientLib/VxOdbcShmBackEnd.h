// VxOdbcShmBackEnd: the back end that runs every ODBC call in the ODBC server process of its architecture.
#pragma once

#include <memory>

#include "OdbcDriverManager/IVxOdbcBackEnd.h"
#include "OdbcClientLib/ShmServerProcess.h"

namespace Orlevant {

// Architecture "32" (and "64" through VxOdbcShmServer64 when asked for): each
// operation narrows its handles to the server's i32 handles, sends one request on
// the calling thread's channel and copies the reply into the caller's buffers.
// Bound buffers stay here; the server sends their values with each execute and
// fetch. Rows arrive in batches and SQLFetch hands them out one by one.
//
// Every failure is an exception, which the dispatcher turns into its fatal stop:
// a value outside its wire range (std::runtime_error "<v> is out of range: ..."),
// an unsupported option, attribute or parameter type, a text longer than the
// caller's buffer or a malformed reply (std::logic_error "Precondition failed at
// ..."), and the exchange's own failures (SharedMemoryBufferClient::ServerException,
// SendCanceledException, "Error waiting for response: "). Failures of the driver
// are return codes, and so is a statement without client state (freed or
// disconnected, perhaps by another thread during the call): SQL_INVALID_HANDLE.
// A call the bridge refuses itself throws RefusedCallException, which the
// call-level interface posts as the handle's record with SQL_ERROR: among them a
// reply overdue by the calling thread's BridgeAnswerBound (S1T00; the server is
// ended and the next call starts another) and a call on a handle of a server
// ended so (08S01; nothing is sent). Freeing or disconnecting such a handle
// succeeds, and its connection reads as dead (SQL_ATTR_CONNECTION_DEAD).
class VxOdbcShmBackEnd final : public IVxOdbcBackEnd {
public:
    // A null factory means ProcessFactory. Creates the management channel and
    // starts no server; throws what the server connection's construction throws.
    VxOdbcShmBackEnd(OdbcArchitecture architecture, std::unique_ptr<IShmServerFactory> factory);
    // Cancels the calls in flight, waits until they have left, ends the server
    // process and drops the client state. A call that comes meanwhile fails with
    // the closing error (SendCanceledException).
    ~VxOdbcShmBackEnd() override;
    VxOdbcShmBackEnd(const VxOdbcShmBackEnd&) = delete;
    VxOdbcShmBackEnd& operator=(const VxOdbcShmBackEnd&) = delete;

    // Whether the factory can start a server of this architecture; starts none.
    bool ServerExists() const;

    OdbcArchitecture GetArchitecture() const override;
    // The room for one row's column data in one fetch reply: the channel less the
    // reply frame, a row's return code and item count, and each item's header.
    std::optional<std::uint64_t> GetMaxRowSize(SQLUSMALLINT columnCount) const override;
    SQLRETURN SQLFreeEnv(VxOdbcHandle environment) override;
    SQLRETURN SQLFreeConnect(VxOdbcHandle connection) override;
    SQLRETURN SQLAllocEnv(VxOdbcHandle* environment) override;
    SQLRETURN SQLAllocConnect(VxOdbcHandle environment, VxOdbcHandle* connection) override;
    SQLRETURN SQLConnectW(VxOdbcHandle connection, const SQLWCHAR* dataSource, const SQLWCHAR* user,
                          const SQLWCHAR* password) override;
    SQLRETURN SQLDisconnect(VxOdbcHandle connection) override;
    SQLRETURN SQLFreeStmt(VxOdbcHandle statement, SQLUSMALLINT option) override;
    SQLRETURN SQLDataSourcesW(VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* name,
                              SQLSMALLINT nameBufferLength, SQLSMALLINT* nameLength, SQLWCHAR* description,
                              SQLSMALLINT descriptionBufferLength, SQLSMALLINT* descriptionLength) override;
    SQLRETURN SQLAllocStmt(VxOdbcHandle connection, VxOdbcHandle* statement) override;
    SQLRETURN SQLFetch(VxOdbcHandle statement) override;
    SQLRETURN SQLRowCount(VxOdbcHandle statement, SQLLEN* rowCount) override;
    SQLRETURN SQLMoreResults(VxOdbcHandle statement) override;
    SQLRETURN SQLCancel(VxOdbcHandle statement) override;
    SQLRETURN SQLNumResultCols(VxOdbcHandle statement, SQLSMALLINT* columnCount) override;
    SQLRETURN SQLSetConnectOptionW(VxOdbcHandle connection, SQLUSMALLINT option, SQLULEN value) override;
    SQLRETURN SQLErrorW(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement, SQLWCHAR* state,
                        SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                        SQLSMALLINT* textLength) override;
    SQLRETURN SQLErrorA(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement, SQLCHAR* state,
                        SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                        SQLSMALLINT* textLength) override;
    SQLRETURN SQLExecDirectA(VxOdbcHandle statement, SQLCHAR* text, SQLINTEGER length) override;
    SQLRETURN SQLExecDirectW(VxOdbcHandle statement, SQLWCHAR* text, SQLINTEGER length) override;
    SQLRETURN SQLBindCol(VxOdbcHandle statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer,
                         SQLLEN bufferLength, SQLLEN* indicator) override;
    SQLRETURN SQLBindParameter(VxOdbcHandle statement, SQLUSMALLINT number, SQLSMALLINT inputOutputType,
                               SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits,
                               SQLPOINTER value, SQLLEN bufferLength, SQLLEN* indicator) override;
    SQLRETURN SQLGetInfoA(VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength,
                          SQLSMALLINT* length) override;
    SQLRETURN SQLGetInfoW(VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength,
                          SQLSMALLINT* length) override;
    SQLRETURN SQLColumnsW(VxOdbcHandle statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength, SQLWCHAR* schema,
                          SQLSMALLINT schemaLength, SQLWCHAR* table, SQLSMALLINT tableLength, SQLWCHAR* column,
                          SQLSMALLINT columnLength) override;
    SQLRETURN SQLColumnsA(VxOdbcHandle statement, SQLCHAR* catalog, SQLSMALLINT catalogLength, SQLCHAR* schema,
                          SQLSMALLINT schemaLength, SQLCHAR* table, SQLSMALLINT tableLength, SQLCHAR* column,
                          SQLSMALLINT columnLength) override;
    SQLRETURN SQLDescribeParam(VxOdbcHandle statement, SQLUSMALLINT number, SQLSMALLINT* sqlType, SQLULEN* size,
                               SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    SQLRETURN SQLPrepareW(VxOdbcHandle statement, SQLWCHAR* text, SQLINTEGER length) override;
    SQLRETURN SQLColAttributesW(VxOdbcHandle statement, SQLUSMALLINT column, SQLUSMALLINT field,
                                SQLPOINTER textAttribute, SQLSMALLINT bufferLength, SQLSMALLINT* length,
                                SQLLEN* numericAttribute) override;
    SQLRETURN SQLDescribeColA(VxOdbcHandle statement, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT bufferLength,
                              SQLSMALLINT* nameLength, SQLSMALLINT* sqlType, SQLULEN* columnSize,
                              SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    SQLRETURN SQLDescribeColW(VxOdbcHandle statement, SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT bufferLength,
                              SQLSMALLINT* nameLength, SQLSMALLINT* sqlType, SQLULEN* columnSize,
                              SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    SQLRETURN SQLTablesW(VxOdbcHandle statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength, SQLWCHAR* schema,
                         SQLSMALLINT schemaLength, SQLWCHAR* table, SQLSMALLINT tableLength, SQLWCHAR* tableType,
                         SQLSMALLINT tableTypeLength) override;
    SQLRETURN SQLGetDiagRecW(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record, SQLWCHAR* state,
                             SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                             SQLSMALLINT* textLength) override;
    SQLRETURN SQLGetDiagRecA(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record, SQLCHAR* state,
                             SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                             SQLSMALLINT* textLength) override;
    SQLRETURN SQLGetDiagFieldW(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                               SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                               SQLSMALLINT* length) override;
    SQLRETURN SQLGetDiagFieldA(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                               SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                               SQLSMALLINT* length) override;
    SQLRETURN SQLSetStmtAttrW(VxOdbcHandle statement, SQLINTEGER attribute, SQLPOINTER value,
                              SQLINTEGER stringLength) override;
    // Answered here: no drivers, no installer.
    SQLRETURN SQLDriversW(VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* description,
                          SQLSMALLINT descriptionBufferLength, SQLSMALLINT* descriptionLength, SQLWCHAR* attributes,
                          SQLSMALLINT attributesBufferLength, SQLSMALLINT* attributesLength) override;
    BOOL SQLConfigDataSourceW(HWND parent, WORD request, LPCWSTR driver, LPCWSTR attributes) override;
    SQLRETURN SQLInstallerErrorW(WORD errorIndex, DWORD* errorCode, LPWSTR message, WORD bufferLength,
                                 WORD* messageLength) override;
    SQLRETURN SQLEndTran(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT completionType) override;
    SQLRETURN SQLGetConnectAttrW(VxOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER bufferLength, SQLINTEGER* length) override;
    SQLRETURN SQLSetConnectAttrW(VxOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER stringLength) override;
    // SQL_ERROR: the bridge does not count parameters.
    SQLRETURN SQLNumParams(VxOdbcHandle statement, SQLSMALLINT* parameterCount) override;
    // The records of a row handed out by a fetch stand for the statement's
    // diagnostics until the next call on it.
    void BeginStatementCall(VxOdbcHandle statement) noexcept override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Orlevant

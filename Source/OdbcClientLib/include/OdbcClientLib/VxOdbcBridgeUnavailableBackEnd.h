// VxOdbcBridgeUnavailableBackEnd: stands for the out-of-process bridge until it is built.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "OdbcClientLib/IVxOdbcBackEnd.h"

namespace Orlevant {

// Holds the place of the 32-bit bridge: environments and connections can be made,
// connect options are accepted, and every connect answers SQL_ERROR with SQLSTATE
// "08001" and a diagnostic saying that the bridge is not available. No statement
// can exist, so statement operations answer SQL_INVALID_HANDLE.
class VxOdbcBridgeUnavailableBackEnd final : public IVxOdbcBackEnd {
public:
    // The architecture is fixed here for the life of the object. The dispatcher picks a back end
    // by architecture, in list order, so this argument decides which connects end up being refused
    // here.
    explicit VxOdbcBridgeUnavailableBackEnd(OdbcArchitecture architecture);

    OdbcArchitecture GetArchitecture() const override;
    // Takes no connection: the dispatcher resolves its connection id to a back end before asking,
    // so the answer can depend only on this object and the column count. An empty optional is a
    // possible answer that callers have to handle.
    std::optional<std::uint64_t> GetMaxRowSize(SQLUSMALLINT columnCount) const override;
    // The dispatcher shares one back-end environment among several connections and gives it back
    // after the last of them detaches. When it detaches a connection it frees that connection
    // first and the environment second.
    SQLRETURN SQLFreeEnv(VxOdbcHandle environment) override;
    SQLRETURN SQLFreeConnect(VxOdbcHandle connection) override;
    SQLRETURN SQLAllocEnv(VxOdbcHandle* environment) override;
    SQLRETURN SQLAllocConnect(VxOdbcHandle environment, VxOdbcHandle* connection) override;
    // The refusal is stored on the connection handle, so that handle has to outlive the failed
    // call: the caller reads the "08001" record from it afterwards and still has to free it.
    SQLRETURN SQLConnectW(VxOdbcHandle connection, const SQLWCHAR* dataSource, const SQLWCHAR* user,
                          const SQLWCHAR* password) override;
    SQLRETURN SQLDisconnect(VxOdbcHandle connection) override;
    SQLRETURN SQLFreeStmt(VxOdbcHandle statement, SQLUSMALLINT option) override;
    SQLRETURN SQLDataSourcesW(VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* name,
                              SQLSMALLINT nameBufferLength, SQLSMALLINT* nameLength, SQLWCHAR* description,
                              SQLSMALLINT descriptionBufferLength, SQLSMALLINT* descriptionLength) override;
    // Unlike the other statement calls this one is given a connection handle, which may well be a
    // live one. The handle table has no kind for statements, so no statement could be recorded for
    // it.
    SQLRETURN SQLAllocStmt(VxOdbcHandle connection, VxOdbcHandle* statement) override;
    SQLRETURN SQLFetch(VxOdbcHandle statement) override;
    SQLRETURN SQLRowCount(VxOdbcHandle statement, SQLLEN* rowCount) override;
    SQLRETURN SQLMoreResults(VxOdbcHandle statement) override;
    SQLRETURN SQLCancel(VxOdbcHandle statement) override;
    SQLRETURN SQLNumResultCols(VxOdbcHandle statement, SQLSMALLINT* columnCount) override;
    // Options set before a connection has a back end are kept by the dispatcher for replay at
    // connect time. Accepting them here lets the caller see the connect's own diagnostic instead
    // of a failure over an option.
    SQLRETURN SQLSetConnectOptionW(VxOdbcHandle connection, SQLUSMALLINT option, SQLULEN value) override;
    // SQLError consumes what it reads: the record is taken off the handle, so with one record
    // stored a second call finds none. SQLGetDiagRec, by contrast, leaves the record in place and
    // can be repeated.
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
    // The caller chooses the record by number, counting from 1, and reading does not use it up. A
    // statement handle type can never match anything, because only environments and connections
    // are recorded.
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
    SQLRETURN SQLDriversW(VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* description,
                          SQLSMALLINT descriptionBufferLength, SQLSMALLINT* descriptionLength, SQLWCHAR* attributes,
                          SQLSMALLINT attributesBufferLength, SQLSMALLINT* attributesLength) override;
    // The dispatcher sends data source configuration and installer errors to the in-process back
    // end only, and answers FALSE or SQL_NO_DATA itself when there is none. This override and the
    // next exist because the interface demands them.
    BOOL SQLConfigDataSourceW(HWND parent, WORD request, LPCWSTR driver, LPCWSTR attributes) override;
    SQLRETURN SQLInstallerErrorW(WORD errorIndex, DWORD* errorCode, LPWSTR message, WORD bufferLength,
                                 WORD* messageLength) override;
    SQLRETURN SQLEndTran(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT completionType) override;
    SQLRETURN SQLGetConnectAttrW(VxOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER bufferLength, SQLINTEGER* length) override;
    SQLRETURN SQLSetConnectAttrW(VxOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER stringLength) override;
    SQLRETURN SQLNumParams(VxOdbcHandle statement, SQLSMALLINT* parameterCount) override;

private:
    // Text is kept narrow, once, whichever call reads it later; the wide entry points need it
    // converted to SQLWCHAR on the way out. There is no field for a native error code, so that
    // output cannot come from the record.
    struct Diagnostic {
        std::string state;
        std::string message;
    };
    // There is deliberately no room for a third value without further work: a statement kind would
    // make statement handles valid, and the statement operations rely on there being none.
    enum class Kind { Environment, Connection };
    // A connection's record does not name its environment, so the table alone cannot tell which
    // connections belong to an environment that is being freed.
    struct HandleRecord {
        Kind kind;
        // Kept in order, with record 1 at index 0. Taking record 1 off moves the former record 2
        // into its place, so a caller that removes as it reads keeps asking for record 1.
        std::vector<Diagnostic> diagnostics;
    };

    // The kind is stored with the new handle, since environments and connections share one number
    // range and the number itself does not tell them apart.
    SQLRETURN Allocate(Kind kind, VxOdbcHandle* handle);
    // Receives no kind, so by its signature it cannot tell whether the caller meant to free an
    // environment or a connection.
    SQLRETURN Free(VxOdbcHandle handle);
    // Records the bridge's diagnostic on the handle: SQL_ERROR, or SQL_INVALID_HANDLE
    // for a handle this back end never gave out.
    SQLRETURN Refuse(VxOdbcHandle handle);
    // The diagnostic of that record number (1 first), or none; with remove set it is
    // taken off the handle as SQLError does.
    bool ReadDiagnostic(VxOdbcHandle handle, SQLSMALLINT record, bool remove, Diagnostic& diagnostic);
    // Character is SQLWCHAR for the W calls and SQLCHAR for the A calls, and remove separates
    // SQLError from SQLGetDiagRec. As only the declaration stands here, the body must be visible
    // wherever the template is instantiated.
    template <typename Character>
    SQLRETURN ReportDiagnostic(VxOdbcHandle handle, SQLSMALLINT record, bool remove, Character* state,
                               SQLINTEGER* nativeError, Character* message, SQLSMALLINT bufferLength,
                               SQLSMALLINT* textLength);

    // Never changes after construction, so it can be read without the mutex.
    const OdbcArchitecture architecture_;
    // Needed although the dispatcher has a mutex of its own: that one is released before a
    // back-end call, so several threads can be in this object at once. It covers nextHandle_ and
    // handles_, and it makes the class impossible to copy or move.
    std::mutex mutex_;
    // Starts at 1 because the dispatcher's records use 0 for "no back-end handle". These are plain
    // numbers, not addresses as in the in-process back end, and must never be turned into
    // pointers.
    VxOdbcHandle nextHandle_ = 1;
    // Holds the live handles only; a number that is not a key here is what SQL_INVALID_HANDLE
    // reports. Inserting leaves references to other records valid, but erasing a record ends any
    // reference to it, so none may be used once the mutex is released.
    std::unordered_map<VxOdbcHandle, HandleRecord> handles_;
};

}  // namespace Orlevant

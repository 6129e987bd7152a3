// VxOdbcDirectBackEnd: the in-process back end over unixODBC loaded at run time.
#pragma once

#include <memory>

#include "OdbcDriverManager/IVxOdbcBackEnd.h"

namespace Orlevant {

// Runs the operations of IVxOdbcBackEnd in the calling process, on the driver manager's own
// handles. Handles come out of the allocation calls from the top down, environment, then
// connection, then statement, and go back in the reverse order. Calls reach the driver manager
// through the functions held in api_, so an operation depends on what the constructor loaded. Text
// answers that carry user data take a detour: they are read narrow and whole first, and cut for
// the caller's buffer afterwards. The two structs are only declared, which keeps their definitions
// out of the files that include this header.
struct OdbcDriverManagerApi;
struct WholeTextAnswer;

// Architecture "64": every operation calls the driver manager's function of the
// same name in this process; its handles are the driver manager's own. Texts that
// carry user data cross as UTF-8 through the narrow entry points: the connect goes
// to SQLConnect, a wide statement is converted and executed narrow (one that is no
// valid UTF-16 goes wide as it stands), and diagnostics and column names are read
// narrow and whole, then cut on a character boundary for the caller's buffer, narrow
// or wide, with the whole length. A function that neither module exports throws
// std::runtime_error when its operation is called.
class VxOdbcDirectBackEnd final : public IVxOdbcBackEnd {
public:
    // Loads the driver manager and installer; throws std::runtime_error
    // "Error loading <module>: <loader text>".
    VxOdbcDirectBackEnd();
    // The same with other module names, so that a missing module can be tested.
    VxOdbcDirectBackEnd(const char* driverManagerModule, const char* installerModule);
    // Declared here and defined where OdbcDriverManagerApi is complete: std::unique_ptr cannot
    // delete an incomplete type, so a default destructor in this header would not compile for its
    // includers.
    ~VxOdbcDirectBackEnd() override;

    OdbcArchitecture GetArchitecture() const override;
    std::optional<std::uint64_t> GetMaxRowSize(SQLUSMALLINT columnCount) const override;
    SQLRETURN SQLFreeEnv(VxOdbcHandle environment) override;
    // ODBC refuses to free a connection that is still connected, so SQLDisconnect comes first; an
    // environment in turn must have no connections left.
    SQLRETURN SQLFreeConnect(VxOdbcHandle connection) override;
    SQLRETURN SQLAllocEnv(VxOdbcHandle* environment) override;
    SQLRETURN SQLAllocConnect(VxOdbcHandle environment, VxOdbcHandle* connection) override;
    SQLRETURN SQLConnectW(VxOdbcHandle connection, const SQLWCHAR* dataSource, const SQLWCHAR* user,
                          const SQLWCHAR* password) override;
    // With a manual-commit transaction still open, ODBC answers SQLSTATE 25000 and stays
    // connected; SQLEndTran has to end the transaction first.
    SQLRETURN SQLDisconnect(VxOdbcHandle connection) override;
    // Only SQL_DROP ends the handle. SQL_CLOSE, SQL_UNBIND and SQL_RESET_PARAMS leave it usable.
    SQLRETURN SQLFreeStmt(VxOdbcHandle statement, SQLUSMALLINT option) override;
    // The position of the listing belongs to the environment, so two listings interleaved on one
    // environment disturb each other. Both buffer lengths count characters.
    SQLRETURN SQLDataSourcesW(VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* name,
                              SQLSMALLINT nameBufferLength, SQLSMALLINT* nameLength, SQLWCHAR* description,
                              SQLSMALLINT descriptionBufferLength, SQLSMALLINT* descriptionLength) override;
    SQLRETURN SQLAllocStmt(VxOdbcHandle connection, VxOdbcHandle* statement) override;
    SQLRETURN SQLFetch(VxOdbcHandle statement) override;
    SQLRETURN SQLRowCount(VxOdbcHandle statement, SQLLEN* rowCount) override;
    SQLRETURN SQLMoreResults(VxOdbcHandle statement) override;
    // ODBC lets another thread cancel a statement while a call on it is running, so this must not
    // wait for that call to end.
    SQLRETURN SQLCancel(VxOdbcHandle statement) override;
    SQLRETURN SQLNumResultCols(VxOdbcHandle statement, SQLSMALLINT* columnCount) override;
    SQLRETURN SQLSetConnectOptionW(VxOdbcHandle connection, SQLUSMALLINT option, SQLULEN value) override;
    // SQLError moves to the next record with each call, so a text cut by a short buffer cannot be
    // asked from it again. TakeError therefore takes the text from SQLGetDiagRec, which addresses
    // records by number and can be repeated.
    SQLRETURN SQLErrorW(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement, SQLWCHAR* state,
                        SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                        SQLSMALLINT* textLength) override;
    SQLRETURN SQLErrorA(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement, SQLCHAR* state,
                        SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                        SQLSMALLINT* textLength) override;
    SQLRETURN SQLExecDirectA(VxOdbcHandle statement, SQLCHAR* text, SQLINTEGER length) override;
    // The caller's length counts UTF-16 units and cannot serve for the converted text: "é" is one
    // unit but two bytes in UTF-8.
    SQLRETURN SQLExecDirectW(VxOdbcHandle statement, SQLWCHAR* text, SQLINTEGER length) override;
    SQLRETURN SQLBindCol(VxOdbcHandle statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer,
                         SQLLEN bufferLength, SQLLEN* indicator) override;
    // The value is read when the statement executes, not here, so it must still be alive and
    // filled in by then.
    SQLRETURN SQLBindParameter(VxOdbcHandle statement, SQLUSMALLINT number, SQLSMALLINT inputOutputType,
                               SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits,
                               SQLPOINTER value, SQLLEN bufferLength, SQLLEN* indicator) override;
    SQLRETURN SQLGetInfoA(VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength,
                          SQLSMALLINT* length) override;
    SQLRETURN SQLGetInfoW(VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength,
                          SQLSMALLINT* length) override;
    // A null name and an empty one differ: null does not restrict the search, while an empty
    // catalog or schema asks for tables that have none.
    SQLRETURN SQLColumnsW(VxOdbcHandle statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength, SQLWCHAR* schema,
                          SQLSMALLINT schemaLength, SQLWCHAR* table, SQLSMALLINT tableLength, SQLWCHAR* column,
                          SQLSMALLINT columnLength) override;
    SQLRETURN SQLColumnsA(VxOdbcHandle statement, SQLCHAR* catalog, SQLSMALLINT catalogLength, SQLCHAR* schema,
                          SQLSMALLINT schemaLength, SQLCHAR* table, SQLSMALLINT tableLength, SQLCHAR* column,
                          SQLSMALLINT columnLength) override;
    SQLRETURN SQLDescribeParam(VxOdbcHandle statement, SQLUSMALLINT number, SQLSMALLINT* sqlType, SQLULEN* size,
                               SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    SQLRETURN SQLPrepareW(VxOdbcHandle statement, SQLWCHAR* text, SQLINTEGER length) override;
    // bufferLength counts bytes here but characters in SQLDescribeColW: a buffer of 10 two-byte
    // units is passed as 20 here and as 10 there.
    SQLRETURN SQLColAttributesW(VxOdbcHandle statement, SQLUSMALLINT column, SQLUSMALLINT field,
                                SQLPOINTER textAttribute, SQLSMALLINT bufferLength, SQLSMALLINT* length,
                                SQLLEN* numericAttribute) override;
    // For the name "né", three bytes in UTF-8, a buffer of 3 leaves two bytes beside the NUL. The
    // "é" would not fit whole, so the caller gets "n" with a nameLength of 3.
    SQLRETURN SQLDescribeColA(VxOdbcHandle statement, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT bufferLength,
                              SQLSMALLINT* nameLength, SQLSMALLINT* sqlType, SQLULEN* columnSize,
                              SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    SQLRETURN SQLDescribeColW(VxOdbcHandle statement, SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT bufferLength,
                              SQLSMALLINT* nameLength, SQLSMALLINT* sqlType, SQLULEN* columnSize,
                              SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    SQLRETURN SQLTablesW(VxOdbcHandle statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength, SQLWCHAR* schema,
                         SQLSMALLINT schemaLength, SQLWCHAR* table, SQLSMALLINT tableLength, SQLWCHAR* tableType,
                         SQLSMALLINT tableTypeLength) override;
    // Records count from 1, and reading one does not use it up, unlike SQLErrorW.
    SQLRETURN SQLGetDiagRecW(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record, SQLWCHAR* state,
                             SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                             SQLSMALLINT* textLength) override;
    SQLRETURN SQLGetDiagRecA(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record, SQLCHAR* state,
                             SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                             SQLSMALLINT* textLength) override;
    // Record 0 addresses the header. For texts bufferLength counts bytes, while SQLGetDiagRecW
    // counts characters; AskDiagnosticField converts between them when it falls back to the
    // record, so 512 bytes become 256 two-byte units.
    SQLRETURN SQLGetDiagFieldW(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                               SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                               SQLSMALLINT* length) override;
    SQLRETURN SQLGetDiagFieldA(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                               SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                               SQLSMALLINT* length) override;
    // Depending on the attribute, value is the number itself or a pointer, so it must not be
    // dereferenced without checking which.
    SQLRETURN SQLSetStmtAttrW(VxOdbcHandle statement, SQLINTEGER attribute, SQLPOINTER value,
                              SQLINTEGER stringLength) override;
    SQLRETURN SQLDriversW(VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* description,
                          SQLSMALLINT descriptionBufferLength, SQLSMALLINT* descriptionLength, SQLWCHAR* attributes,
                          SQLSMALLINT attributesBufferLength, SQLSMALLINT* attributesLength) override;
    // Works without any handle and answers only TRUE or FALSE; the reason for a failure is read
    // through SQLInstallerErrorW, before another installer call replaces it.
    BOOL SQLConfigDataSourceW(HWND parent, WORD request, LPCWSTR driver, LPCWSTR attributes) override;
    SQLRETURN SQLInstallerErrorW(WORD errorIndex, DWORD* errorCode, LPWSTR message, WORD bufferLength,
                                 WORD* messageLength) override;
    // With an environment handle the completion applies to all its connected connections, not to
    // one.
    SQLRETURN SQLEndTran(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT completionType) override;
    SQLRETURN SQLGetConnectAttrW(VxOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER bufferLength, SQLINTEGER* length) override;
    SQLRETURN SQLSetConnectAttrW(VxOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER stringLength) override;
    SQLRETURN SQLNumParams(VxOdbcHandle statement, SQLSMALLINT* parameterCount) override;

private:
    // The next record of SQLError with the text that SQLGetDiagRec gives for it; its
    // SQLSTATE goes to state (six bytes) when the result succeeded.
    WholeTextAnswer TakeError(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement,
                              SQLCHAR* state, SQLINTEGER* nativeError);

    // Sole owner, so the back end cannot be copied. A function that was not found must stay
    // recognisable as absent, since its operation reports that only when called.
    std::unique_ptr<OdbcDriverManagerApi> api_;
};

}  // namespace Orlevant

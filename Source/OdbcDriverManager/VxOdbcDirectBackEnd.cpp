// VxOdbcDirectBackEnd: the operations that pass their arguments to the driver manager unchanged.
#include "OdbcDriverManager/VxOdbcDirectBackEnd.h"

#include "DriverManagerCall.h"

namespace Orlevant {

using namespace DriverManagerCall;

// Forwards ODBC calls to the driver manager, translating only the handles: Env, Dbc, Stmt and
// AnyHandle turn a VxOdbcHandle into the driver manager's own type, and ToVxOdbcHandle turns a new
// one back. Buffers, lengths and options go through as given, and the result code comes back
// uninterpreted, so diagnostics must be fetched by the caller. The calls rely on ODBC's own order:
// environment, connection, statement, then release in reverse. Cursor position, bindings and
// transactions live behind the handles, not in this class.
VxOdbcDirectBackEnd::VxOdbcDirectBackEnd() : VxOdbcDirectBackEnd("libodbc.so.2", "libodbcinst.so.2") {}

// The default constructor delegates here, so api_ is created in one place and exists before any
// operation can run.
VxOdbcDirectBackEnd::VxOdbcDirectBackEnd(const char* driverManagerModule, const char* installerModule)
    : api_(std::make_unique<OdbcDriverManagerApi>(driverManagerModule, installerModule)) {}

// Defined out of line so that deleting the OdbcDriverManagerApi held by api_ is compiled here,
// where make_unique needs the complete type anyway.
VxOdbcDirectBackEnd::~VxOdbcDirectBackEnd() = default;

// A constant; the loaded library is not asked.
OdbcArchitecture VxOdbcDirectBackEnd::GetArchitecture() const { return OdbcArchitecture::Bits64; }

// Empty for every argument, which is why the parameter has no name. Callers must treat it as "no
// limit given", not as a limit of 0.
std::optional<std::uint64_t> VxOdbcDirectBackEnd::GetMaxRowSize(SQLUSMALLINT) const { return std::nullopt; }

SQLRETURN VxOdbcDirectBackEnd::SQLAllocEnv(VxOdbcHandle* environment) {
    // The driver manager writes its own handle type, so a local receives it before conversion.
    SQLHENV allocated = SQL_NULL_HENV;
    const SQLRETURN result = VX_ODBC_CALL(SQLAllocEnv, &allocated);
    // SQL_SUCCEEDED accepts 0 and 1 (SQL_SUCCESS_WITH_INFO). On SQL_ERROR (-1) the caller's
    // variable keeps its old value, so the result must be checked before the handle is used.
    if (SQL_SUCCEEDED(result)) {
        *environment = ToVxOdbcHandle(allocated);
    }
    return result;
}

// Stores the new handle only on success, as SQLAllocEnv does. The connection is allocated but not
// yet open.
SQLRETURN VxOdbcDirectBackEnd::SQLAllocConnect(VxOdbcHandle environment, VxOdbcHandle* connection) {
    SQLHDBC allocated = SQL_NULL_HDBC;
    const SQLRETURN result = VX_ODBC_CALL(SQLAllocConnect, Env(environment), &allocated);
    if (SQL_SUCCEEDED(result)) {
        *connection = ToVxOdbcHandle(allocated);
    }
    return result;
}

// ODBC requires the connection to be open already, not merely allocated.
SQLRETURN VxOdbcDirectBackEnd::SQLAllocStmt(VxOdbcHandle connection, VxOdbcHandle* statement) {
    SQLHSTMT allocated = SQL_NULL_HSTMT;
    const SQLRETURN result = VX_ODBC_CALL(SQLAllocStmt, Dbc(connection), &allocated);
    if (SQL_SUCCEEDED(result)) {
        *statement = ToVxOdbcHandle(allocated);
    }
    return result;
}

// ODBC refuses this while connections are still allocated on the environment. The handle comes by
// value, so the caller's copy is stale after success and must be dropped.
SQLRETURN VxOdbcDirectBackEnd::SQLFreeEnv(VxOdbcHandle environment) {
    return VX_ODBC_CALL(SQLFreeEnv, Env(environment));
}

// The connection must have been disconnected first, or ODBC reports a sequence error and keeps the
// handle.
SQLRETURN VxOdbcDirectBackEnd::SQLFreeConnect(VxOdbcHandle connection) {
    return VX_ODBC_CALL(SQLFreeConnect, Dbc(connection));
}

// Closes the session but keeps the connection handle, which can connect again or go to
// SQLFreeConnect. Statements still allocated on it are freed with the session, so their handles
// must not be used afterwards.
SQLRETURN VxOdbcDirectBackEnd::SQLDisconnect(VxOdbcHandle connection) {
    return VX_ODBC_CALL(SQLDisconnect, Dbc(connection));
}

// The option decides whether the handle survives: SQL_CLOSE, SQL_UNBIND and SQL_RESET_PARAMS keep
// the statement for reuse, while SQL_DROP ends it.
SQLRETURN VxOdbcDirectBackEnd::SQLFreeStmt(VxOdbcHandle statement, SQLUSMALLINT option) {
    return VX_ODBC_CALL(SQLFreeStmt, Stmt(statement), option);
}

// An enumeration whose position is kept with the environment: SQL_FETCH_FIRST restarts it,
// SQL_FETCH_NEXT advances, and SQL_NO_DATA ends it. Two interleaved loops on one environment would
// disturb each other.
SQLRETURN VxOdbcDirectBackEnd::SQLDataSourcesW(VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* name,
                                               SQLSMALLINT nameBufferLength, SQLSMALLINT* nameLength,
                                               SQLWCHAR* description, SQLSMALLINT descriptionBufferLength,
                                               SQLSMALLINT* descriptionLength) {
    return VX_ODBC_CALL(SQLDataSourcesW, Env(environment), direction, name, nameBufferLength, nameLength, description,
                        descriptionBufferLength, descriptionLength);
}

// Fills the buffers registered through SQLBindCol. The end of the rows is SQL_NO_DATA (100), which
// fails SQL_SUCCEEDED although it is no error.
SQLRETURN VxOdbcDirectBackEnd::SQLFetch(VxOdbcHandle statement) { return VX_ODBC_CALL(SQLFetch, Stmt(statement)); }

// The count can be -1 where the driver does not know it, for example after a SELECT.
SQLRETURN VxOdbcDirectBackEnd::SQLRowCount(VxOdbcHandle statement, SQLLEN* rowCount) {
    return VX_ODBC_CALL(SQLRowCount, Stmt(statement), rowCount);
}

SQLRETURN VxOdbcDirectBackEnd::SQLMoreResults(VxOdbcHandle statement) {
    return VX_ODBC_CALL(SQLMoreResults, Stmt(statement));
}

// ODBC allows this from another thread while the statement is still executing, so callers must not
// wait for that call to finish first.
SQLRETURN VxOdbcDirectBackEnd::SQLCancel(VxOdbcHandle statement) { return VX_ODBC_CALL(SQLCancel, Stmt(statement)); }

// Gives 0 for a statement without a result set, which tells an update from a query.
SQLRETURN VxOdbcDirectBackEnd::SQLNumResultCols(VxOdbcHandle statement, SQLSMALLINT* columnCount) {
    return VX_ODBC_CALL(SQLNumResultCols, Stmt(statement), columnCount);
}

// The value holds a number or a pointer to text, depending on the option.
SQLRETURN VxOdbcDirectBackEnd::SQLSetConnectOptionW(VxOdbcHandle connection, SQLUSMALLINT option, SQLULEN value) {
    return VX_ODBC_CALL(SQLSetConnectOptionW, Dbc(connection), option, value);
}

// Only the addresses are registered here. The buffer and indicator must stay alive until the
// column is unbound, since each later SQLFetch writes to them; a null buffer unbinds the column.
SQLRETURN VxOdbcDirectBackEnd::SQLBindCol(VxOdbcHandle statement, SQLUSMALLINT column, SQLSMALLINT cType,
                                          SQLPOINTER buffer, SQLLEN bufferLength, SQLLEN* indicator) {
    return VX_ODBC_CALL(SQLBindCol, Stmt(statement), column, cType, buffer, bufferLength, indicator);
}

// The value and indicator are read at execution, not now, so both must outlive it and may be
// changed between executions.
SQLRETURN VxOdbcDirectBackEnd::SQLBindParameter(VxOdbcHandle statement, SQLUSMALLINT number,
                                                SQLSMALLINT inputOutputType, SQLSMALLINT cType, SQLSMALLINT sqlType,
                                                SQLULEN columnSize, SQLSMALLINT decimalDigits, SQLPOINTER value,
                                                SQLLEN bufferLength, SQLLEN* indicator) {
    return VX_ODBC_CALL(SQLBindParameter, Stmt(statement), number, inputOutputType, cType, sqlType, columnSize,
                        decimalDigits, value, bufferLength, indicator);
}

SQLRETURN VxOdbcDirectBackEnd::SQLGetInfoA(VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value,
                                           SQLSMALLINT bufferLength, SQLSMALLINT* length) {
    return VX_ODBC_CALL(SQLGetInfoA, Dbc(connection), infoType, value, bufferLength, length);
}

// The buffer length counts bytes even for wide text: room for 128 two-byte units is passed as 256.
SQLRETURN VxOdbcDirectBackEnd::SQLGetInfoW(VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value,
                                           SQLSMALLINT bufferLength, SQLSMALLINT* length) {
    return VX_ODBC_CALL(SQLGetInfoW, Dbc(connection), infoType, value, bufferLength, length);
}

SQLRETURN VxOdbcDirectBackEnd::SQLColumnsA(VxOdbcHandle statement, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                           SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                                           SQLSMALLINT tableLength, SQLCHAR* column, SQLSMALLINT columnLength) {
    return VX_ODBC_CALL(SQLColumnsA, Stmt(statement), catalog, catalogLength, schema, schemaLength, table, tableLength,
                        column, columnLength);
}

SQLRETURN VxOdbcDirectBackEnd::SQLDescribeParam(VxOdbcHandle statement, SQLUSMALLINT number, SQLSMALLINT* sqlType,
                                                SQLULEN* size, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    return VX_ODBC_CALL(SQLDescribeParam, Stmt(statement), number, sqlType, size, decimalDigits, nullable);
}

SQLRETURN VxOdbcDirectBackEnd::SQLColAttributesW(VxOdbcHandle statement, SQLUSMALLINT column, SQLUSMALLINT field,
                                                 SQLPOINTER textAttribute, SQLSMALLINT bufferLength,
                                                 SQLSMALLINT* length, SQLLEN* numericAttribute) {
    return VX_ODBC_CALL(SQLColAttributesW, Stmt(statement), column, field, textAttribute, bufferLength, length,
                        numericAttribute);
}

// AnyHandle is needed because only handleType tells what kind of handle this is; the two must
// agree.
SQLRETURN VxOdbcDirectBackEnd::SQLGetDiagFieldW(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                                                SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                                                SQLSMALLINT* length) {
    return VX_ODBC_CALL(SQLGetDiagFieldW, handleType, AnyHandle(handle), record, diagnosticId, value, bufferLength,
                        length);
}

// The value may be an integer carried in the pointer or an address that later fetches write to,
// such as SQL_ATTR_ROWS_FETCHED_PTR, which must then stay valid.
SQLRETURN VxOdbcDirectBackEnd::SQLSetStmtAttrW(VxOdbcHandle statement, SQLINTEGER attribute, SQLPOINTER value,
                                               SQLINTEGER stringLength) {
    return VX_ODBC_CALL(SQLSetStmtAttrW, Stmt(statement), attribute, value, stringLength);
}

// The attributes come as several NUL-terminated strings in a row, so reading up to the first NUL
// yields only the first pair.
SQLRETURN VxOdbcDirectBackEnd::SQLDriversW(VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* description,
                                           SQLSMALLINT descriptionBufferLength, SQLSMALLINT* descriptionLength,
                                           SQLWCHAR* attributes, SQLSMALLINT attributesBufferLength,
                                           SQLSMALLINT* attributesLength) {
    return VX_ODBC_CALL(SQLDriversW, Env(environment), direction, description, descriptionBufferLength,
                        descriptionLength, attributes, attributesBufferLength, attributesLength);
}

// The result is a BOOL and must not be tested with SQL_SUCCEEDED: FALSE is 0 and TRUE is 1, and
// both would pass. Failure details come from SQLInstallerErrorW.
BOOL VxOdbcDirectBackEnd::SQLConfigDataSourceW(HWND parent, WORD request, LPCWSTR driver, LPCWSTR attributes) {
    return VX_ODBC_CALL(SQLConfigDataSourceW, parent, request, driver, attributes);
}

SQLRETURN VxOdbcDirectBackEnd::SQLInstallerErrorW(WORD errorIndex, DWORD* errorCode, LPWSTR message, WORD bufferLength,
                                                  WORD* messageLength) {
    return VX_ODBC_CALL(SQLInstallerErrorW, errorIndex, errorCode, message, bufferLength, messageLength);
}

// With SQL_HANDLE_DBC one transaction ends; with SQL_HANDLE_ENV, those of all the environment's
// connections.
SQLRETURN VxOdbcDirectBackEnd::SQLEndTran(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT completionType) {
    return VX_ODBC_CALL(SQLEndTran, handleType, AnyHandle(handle), completionType);
}

SQLRETURN VxOdbcDirectBackEnd::SQLGetConnectAttrW(VxOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                                  SQLINTEGER bufferLength, SQLINTEGER* length) {
    return VX_ODBC_CALL(SQLGetConnectAttrW, Dbc(connection), attribute, value, bufferLength, length);
}

SQLRETURN VxOdbcDirectBackEnd::SQLSetConnectAttrW(VxOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                                  SQLINTEGER stringLength) {
    return VX_ODBC_CALL(SQLSetConnectAttrW, Dbc(connection), attribute, value, stringLength);
}

// Counts parameter markers, so the statement must have been prepared first.
SQLRETURN VxOdbcDirectBackEnd::SQLNumParams(VxOdbcHandle statement, SQLSMALLINT* parameterCount) {
    return VX_ODBC_CALL(SQLNumParams, Stmt(statement), parameterCount);
}
}  // namespace Orlevant

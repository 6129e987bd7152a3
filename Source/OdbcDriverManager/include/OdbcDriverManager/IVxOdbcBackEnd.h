// IVxOdbcBackEnd: what the handle dispatcher calls to reach a real ODBC implementation.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>

#include <cstdint>
#include <optional>

#include "CommonBaseLib/OdbcArchitecture.h"

namespace Orlevant {

// A back end's own handle; only the back end that issued it interprets it. 0 is none.
using VxOdbcHandle = std::uint64_t;

// Every ODBC operation takes back-end handles in place of ODBC handles and answers
// as the ODBC function of the same name would, writing the caller's outputs itself.
// Operations may throw: the call-level interface turns any exception into its fatal
// report (InvalidHandleException into SQL_INVALID_HANDLE). Implementations guard
// their own shared state; the dispatcher calls them from any thread, without locks.
// Later back ends rely on the order of the operations below: keep it.
class IVxOdbcBackEnd {
public:
    virtual ~IVxOdbcBackEnd() = default;

    // Constant for the back end's lifetime; the dispatcher chooses back ends by it.
    virtual OdbcArchitecture GetArchitecture() const = 0;
    // The largest row, in bytes, that one fetch can carry for that many columns;
    // empty means no limit. Asked only for an attached connection.
    virtual std::optional<std::uint64_t> GetMaxRowSize(SQLUSMALLINT columnCount) const = 0;

    virtual SQLRETURN SQLFreeEnv(VxOdbcHandle environment) = 0;
    virtual SQLRETURN SQLFreeConnect(VxOdbcHandle connection) = 0;
    // An allocation that returns SQL_SUCCESS or SQL_SUCCESS_WITH_INFO has stored a
    // handle through its output; any other result made none.
    virtual SQLRETURN SQLAllocEnv(VxOdbcHandle* environment) = 0;
    virtual SQLRETURN SQLAllocConnect(VxOdbcHandle environment, VxOdbcHandle* connection) = 0;
    // Three NUL-terminated texts, no lengths.
    virtual SQLRETURN SQLConnectW(VxOdbcHandle connection, const SQLWCHAR* dataSource, const SQLWCHAR* user,
                                  const SQLWCHAR* password) = 0;
    // After success the connection's statements are gone: the dispatcher forgets
    // them without freeing them one by one.
    virtual SQLRETURN SQLDisconnect(VxOdbcHandle connection) = 0;
    virtual SQLRETURN SQLFreeStmt(VxOdbcHandle statement, SQLUSMALLINT option) = 0;
    virtual SQLRETURN SQLDataSourcesW(VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* name,
                                      SQLSMALLINT nameBufferLength, SQLSMALLINT* nameLength, SQLWCHAR* description,
                                      SQLSMALLINT descriptionBufferLength, SQLSMALLINT* descriptionLength) = 0;
    virtual SQLRETURN SQLAllocStmt(VxOdbcHandle connection, VxOdbcHandle* statement) = 0;
    virtual SQLRETURN SQLFetch(VxOdbcHandle statement) = 0;
    virtual SQLRETURN SQLRowCount(VxOdbcHandle statement, SQLLEN* rowCount) = 0;
    virtual SQLRETURN SQLMoreResults(VxOdbcHandle statement) = 0;
    virtual SQLRETURN SQLCancel(VxOdbcHandle statement) = 0;
    virtual SQLRETURN SQLNumResultCols(VxOdbcHandle statement, SQLSMALLINT* columnCount) = 0;
    virtual SQLRETURN SQLSetConnectOptionW(VxOdbcHandle connection, SQLUSMALLINT option, SQLULEN value) = 0;
    // Exactly one of the three handles is not 0.
    virtual SQLRETURN SQLErrorW(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement,
                                SQLWCHAR* state, SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                                SQLSMALLINT* textLength) = 0;
    virtual SQLRETURN SQLErrorA(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement,
                                SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                                SQLSMALLINT* textLength) = 0;
    virtual SQLRETURN SQLExecDirectA(VxOdbcHandle statement, SQLCHAR* text, SQLINTEGER length) = 0;
    virtual SQLRETURN SQLExecDirectW(VxOdbcHandle statement, SQLWCHAR* text, SQLINTEGER length) = 0;
    // Buffers and indicators stay the caller's and stay valid until unbound or freed.
    virtual SQLRETURN SQLBindCol(VxOdbcHandle statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer,
                                 SQLLEN bufferLength, SQLLEN* indicator) = 0;
    virtual SQLRETURN SQLBindParameter(VxOdbcHandle statement, SQLUSMALLINT number, SQLSMALLINT inputOutputType,
                                       SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize,
                                       SQLSMALLINT decimalDigits, SQLPOINTER value, SQLLEN bufferLength,
                                       SQLLEN* indicator) = 0;
    virtual SQLRETURN SQLGetInfoA(VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value,
                                  SQLSMALLINT bufferLength, SQLSMALLINT* length) = 0;
    virtual SQLRETURN SQLGetInfoW(VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value,
                                  SQLSMALLINT bufferLength, SQLSMALLINT* length) = 0;
    virtual SQLRETURN SQLColumnsW(VxOdbcHandle statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength,
                                  SQLWCHAR* schema, SQLSMALLINT schemaLength, SQLWCHAR* table, SQLSMALLINT tableLength,
                                  SQLWCHAR* column, SQLSMALLINT columnLength) = 0;
    virtual SQLRETURN SQLColumnsA(VxOdbcHandle statement, SQLCHAR* catalog, SQLSMALLINT catalogLength, SQLCHAR* schema,
                                  SQLSMALLINT schemaLength, SQLCHAR* table, SQLSMALLINT tableLength, SQLCHAR* column,
                                  SQLSMALLINT columnLength) = 0;
    virtual SQLRETURN SQLDescribeParam(VxOdbcHandle statement, SQLUSMALLINT number, SQLSMALLINT* sqlType, SQLULEN* size,
                                       SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) = 0;
    virtual SQLRETURN SQLPrepareW(VxOdbcHandle statement, SQLWCHAR* text, SQLINTEGER length) = 0;
    virtual SQLRETURN SQLColAttributesW(VxOdbcHandle statement, SQLUSMALLINT column, SQLUSMALLINT field,
                                        SQLPOINTER textAttribute, SQLSMALLINT bufferLength, SQLSMALLINT* length,
                                        SQLLEN* numericAttribute) = 0;
    virtual SQLRETURN SQLDescribeColA(VxOdbcHandle statement, SQLUSMALLINT column, SQLCHAR* name,
                                      SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* sqlType,
                                      SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) = 0;
    virtual SQLRETURN SQLDescribeColW(VxOdbcHandle statement, SQLUSMALLINT column, SQLWCHAR* name,
                                      SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* sqlType,
                                      SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) = 0;
    virtual SQLRETURN SQLTablesW(VxOdbcHandle statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength, SQLWCHAR* schema,
                                 SQLSMALLINT schemaLength, SQLWCHAR* table, SQLSMALLINT tableLength,
                                 SQLWCHAR* tableType, SQLSMALLINT tableTypeLength) = 0;
    // Never receives the record number -1 (the dispatcher asks SQLErrorW instead).
    virtual SQLRETURN SQLGetDiagRecW(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record, SQLWCHAR* state,
                                     SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                                     SQLSMALLINT* textLength) = 0;
    virtual SQLRETURN SQLGetDiagRecA(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record, SQLCHAR* state,
                                     SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                                     SQLSMALLINT* textLength) = 0;
    virtual SQLRETURN SQLGetDiagFieldW(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                                       SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                                       SQLSMALLINT* length) = 0;
    virtual SQLRETURN SQLGetDiagFieldA(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                                       SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                                       SQLSMALLINT* length) = 0;
    virtual SQLRETURN SQLSetStmtAttrW(VxOdbcHandle statement, SQLINTEGER attribute, SQLPOINTER value,
                                      SQLINTEGER stringLength) = 0;
    virtual SQLRETURN SQLDriversW(VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* description,
                                  SQLSMALLINT descriptionBufferLength, SQLSMALLINT* descriptionLength,
                                  SQLWCHAR* attributes, SQLSMALLINT attributesBufferLength,
                                  SQLSMALLINT* attributesLength) = 0;
    // Asked only of the in-process back end.
    virtual BOOL SQLConfigDataSourceW(HWND parent, WORD request, LPCWSTR driver, LPCWSTR attributes) = 0;
    virtual SQLRETURN SQLInstallerErrorW(WORD errorIndex, DWORD* errorCode, LPWSTR message, WORD bufferLength,
                                         WORD* messageLength) = 0;
    virtual SQLRETURN SQLEndTran(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT completionType) = 0;
    virtual SQLRETURN SQLGetConnectAttrW(VxOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                         SQLINTEGER bufferLength, SQLINTEGER* length) = 0;
    virtual SQLRETURN SQLSetConnectAttrW(VxOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                         SQLINTEGER stringLength) = 0;
    virtual SQLRETURN SQLNumParams(VxOdbcHandle statement, SQLSMALLINT* parameterCount) = 0;
    // A call on the statement begins, any but a diagnostics call: what the back
    // end keeps in place of the driver's diagnostics of the statement's last
    // call goes, as the driver manager clears them. A back end that answers
    // every diagnostics call from the driver has nothing to do; never throws.
    virtual void BeginStatementCall(VxOdbcHandle statement) noexcept { (void)statement; }
};

}  // namespace Orlevant

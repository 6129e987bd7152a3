// OdbcDriverManagerApi: the driver manager's and installer's functions, loaded by name.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>

#include "Platform/Dynlib/DynamicLibrary.h"

namespace Orlevant {

// Every function the in-process back end may call, in lookup order.
// clang-format off
#define VX_ODBC_DRIVER_MANAGER_FUNCTIONS(X) \
    X(SQLAllocConnect) \
    X(SQLAllocEnv) \
    X(SQLAllocStmt) \
    X(SQLBindCol) \
    X(SQLBindParameter) \
    X(SQLCancel) \
    X(SQLColAttributesW) \
    X(SQLColumnsA) \
    X(SQLColumnsW) \
    X(SQLConfigDataSourceW) \
    X(SQLConnectA) \
    X(SQLConnectW) \
    X(SQLDataSourcesA) \
    X(SQLDataSourcesW) \
    X(SQLDescribeColA) \
    X(SQLDescribeColW) \
    X(SQLDescribeParam) \
    X(SQLDriversW) \
    X(SQLDisconnect) \
    X(SQLDriverConnectW) \
    X(SQLEndTran) \
    X(SQLErrorA) \
    X(SQLErrorW) \
    X(SQLExecDirectA) \
    X(SQLExecDirectW) \
    X(SQLFetch) \
    X(SQLFreeConnect) \
    X(SQLFreeEnv) \
    X(SQLFreeHandle) \
    X(SQLFreeStmt) \
    X(SQLGetConnectAttrW) \
    X(SQLGetDiagFieldA) \
    X(SQLGetDiagFieldW) \
    X(SQLGetDiagRecA) \
    X(SQLGetDiagRecW) \
    X(SQLGetInfoA) \
    X(SQLGetInfoW) \
    X(SQLInstallerErrorW) \
    X(SQLMoreResults) \
    X(SQLNumParams) \
    X(SQLNumResultCols) \
    X(SQLPrepareA) \
    X(SQLPrepareW) \
    X(SQLRowCount) \
    X(SQLSetConnectAttrW) \
    X(SQLSetConnectOptionW) \
    X(SQLSetStmtAttrW) \
    X(SQLTablesA) \
    X(SQLTablesW)
// clang-format on

// Loads "libodbc.so.2" and "libodbcinst.so.2" with local binding, so that neither
// they nor the drivers they load ever bind to the program's own functions of the
// same names. Each entry comes from the driver manager when it exports the name,
// else from the installer; a name neither exports stays null.
struct OdbcDriverManagerApi {
    // Throws std::runtime_error "Error loading <module>: <loader text>"; when the
    // installer fails, the driver manager is unloaded again first.
    OdbcDriverManagerApi();
    OdbcDriverManagerApi(const char* driverManagerModule, const char* installerModule);

#define VX_ODBC_DECLARE_ENTRY(name) decltype(&::name) name = nullptr;
    VX_ODBC_DRIVER_MANAGER_FUNCTIONS(VX_ODBC_DECLARE_ENTRY)
#undef VX_ODBC_DECLARE_ENTRY

    // Destroyed in reverse order: the driver manager is unloaded before the installer.
    Platform::Dynlib::DynamicLibrary installer;
    Platform::Dynlib::DynamicLibrary driverManager;
};

}  // namespace Orlevant

// MockBackEnd: a gmock back end for the dispatcher's unit tests.
#pragma once

#include <gmock/gmock.h>

#include "OdbcDriverManager/IVxOdbcBackEnd.h"

namespace VxlTest {

// Lets a test script every answer of an IVxOdbcBackEnd and check which calls reach it, with no
// driver or data source behind it. Each method records its arguments, compares them with the
// expectations set through EXPECT_CALL and runs the action chosen there; expectations must be in
// place before the calls are made. The methods share no state, so a handle or binding passed to
// one means nothing to another unless the test's actions connect them. Without an action a method
// returns the zero value of its type, which for SQLRETURN is SQL_SUCCESS, and writes to no output
// pointer.
class MockBackEnd : public Orlevant::IVxOdbcBackEnd {
public:
    MOCK_METHOD(Orlevant::OdbcArchitecture, GetArchitecture, (), (const, override));
    // The default answer is an empty optional, which differs from one holding 0, so a test that
    // needs a limit has to return a number.
    MOCK_METHOD(std::optional<std::uint64_t>, GetMaxRowSize, (SQLUSMALLINT), (const, override));
    MOCK_METHOD(SQLRETURN, SQLFreeEnv, (Orlevant::VxOdbcHandle), (override));
    MOCK_METHOD(SQLRETURN, SQLFreeConnect, (Orlevant::VxOdbcHandle), (override));
    // By default this reports success yet leaves the handle unwritten. SetArgPointee<0> supplies
    // one; in SQLAllocConnect and SQLAllocStmt the new handle is argument 1.
    MOCK_METHOD(SQLRETURN, SQLAllocEnv, (Orlevant::VxOdbcHandle*), (override));
    MOCK_METHOD(SQLRETURN, SQLAllocConnect, (Orlevant::VxOdbcHandle, Orlevant::VxOdbcHandle*), (override));
    // No lengths accompany the three strings. An expectation given a plain pointer compares
    // addresses, so matching the text takes a string matcher.
    MOCK_METHOD(SQLRETURN, SQLConnectW, (Orlevant::VxOdbcHandle, const SQLWCHAR*, const SQLWCHAR*, const SQLWCHAR*),
                (override));
    MOCK_METHOD(SQLRETURN, SQLDisconnect, (Orlevant::VxOdbcHandle), (override));
    // The option changes what the call means: SQL_DROP (1) ends the handle, while SQL_CLOSE (0),
    // SQL_UNBIND (2) and SQL_RESET_PARAMS (3) keep it. Match argument 1 to tell them apart.
    MOCK_METHOD(SQLRETURN, SQLFreeStmt, (Orlevant::VxOdbcHandle, SQLUSMALLINT), (override));
    MOCK_METHOD(SQLRETURN, SQLDataSourcesW,
                (Orlevant::VxOdbcHandle, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLWCHAR*, SQLSMALLINT,
                 SQLSMALLINT*),
                (override));
    MOCK_METHOD(SQLRETURN, SQLAllocStmt, (Orlevant::VxOdbcHandle, Orlevant::VxOdbcHandle*), (override));
    // A loop that fetches until SQL_NO_DATA (100) would not end on the default 0. For two rows,
    // script 0, 0, then 100.
    MOCK_METHOD(SQLRETURN, SQLFetch, (Orlevant::VxOdbcHandle), (override));
    MOCK_METHOD(SQLRETURN, SQLRowCount, (Orlevant::VxOdbcHandle, SQLLEN*), (override));
    MOCK_METHOD(SQLRETURN, SQLMoreResults, (Orlevant::VxOdbcHandle), (override));
    MOCK_METHOD(SQLRETURN, SQLCancel, (Orlevant::VxOdbcHandle), (override));
    MOCK_METHOD(SQLRETURN, SQLNumResultCols, (Orlevant::VxOdbcHandle, SQLSMALLINT*), (override));
    MOCK_METHOD(SQLRETURN, SQLSetConnectOptionW, (Orlevant::VxOdbcHandle, SQLUSMALLINT, SQLULEN), (override));
    // ODBC removes a record once SQLError has returned it, so a faithful script answers one call
    // with the record and the next with SQL_NO_DATA.
    MOCK_METHOD(SQLRETURN, SQLErrorW,
                (Orlevant::VxOdbcHandle, Orlevant::VxOdbcHandle, Orlevant::VxOdbcHandle, SQLWCHAR*, SQLINTEGER*,
                 SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*),
                (override));
    MOCK_METHOD(SQLRETURN, SQLErrorA,
                (Orlevant::VxOdbcHandle, Orlevant::VxOdbcHandle, Orlevant::VxOdbcHandle, SQLCHAR*, SQLINTEGER*,
                 SQLCHAR*, SQLSMALLINT, SQLSMALLINT*),
                (override));
    MOCK_METHOD(SQLRETURN, SQLExecDirectA, (Orlevant::VxOdbcHandle, SQLCHAR*, SQLINTEGER), (override));
    MOCK_METHOD(SQLRETURN, SQLExecDirectW, (Orlevant::VxOdbcHandle, SQLWCHAR*, SQLINTEGER), (override));
    // Nothing links this to SQLFetch. To put a value in the bound buffer, an action here must save
    // the pointers and the SQLFetch action must write through them.
    MOCK_METHOD(SQLRETURN, SQLBindCol, (Orlevant::VxOdbcHandle, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*),
                (override));
    MOCK_METHOD(SQLRETURN, SQLBindParameter,
                (Orlevant::VxOdbcHandle, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT,
                 SQLPOINTER, SQLLEN, SQLLEN*),
                (override));
    // The value pointer is void, so SetArgPointee<2> does not compile; an action has to cast it to
    // the type that the information code calls for.
    MOCK_METHOD(SQLRETURN, SQLGetInfoA, (Orlevant::VxOdbcHandle, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*),
                (override));
    MOCK_METHOD(SQLRETURN, SQLGetInfoW, (Orlevant::VxOdbcHandle, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*),
                (override));
    MOCK_METHOD(SQLRETURN, SQLColumnsW,
                (Orlevant::VxOdbcHandle, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                 SQLWCHAR*, SQLSMALLINT),
                (override));
    MOCK_METHOD(SQLRETURN, SQLColumnsA,
                (Orlevant::VxOdbcHandle, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                 SQLSMALLINT),
                (override));
    MOCK_METHOD(SQLRETURN, SQLDescribeParam,
                (Orlevant::VxOdbcHandle, SQLUSMALLINT, SQLSMALLINT*, SQLULEN*, SQLSMALLINT*, SQLSMALLINT*), (override));
    MOCK_METHOD(SQLRETURN, SQLPrepareW, (Orlevant::VxOdbcHandle, SQLWCHAR*, SQLINTEGER), (override));
    MOCK_METHOD(SQLRETURN, SQLColAttributesW,
                (Orlevant::VxOdbcHandle, SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*, SQLLEN*),
                (override));
    MOCK_METHOD(SQLRETURN, SQLDescribeColA,
                (Orlevant::VxOdbcHandle, SQLUSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*, SQLULEN*,
                 SQLSMALLINT*, SQLSMALLINT*),
                (override));
    MOCK_METHOD(SQLRETURN, SQLDescribeColW,
                (Orlevant::VxOdbcHandle, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*, SQLULEN*,
                 SQLSMALLINT*, SQLSMALLINT*),
                (override));
    MOCK_METHOD(SQLRETURN, SQLTablesW,
                (Orlevant::VxOdbcHandle, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                 SQLWCHAR*, SQLSMALLINT),
                (override));
    // The handle is argument 1 here, after its type. Records are numbered from 1 and reading does
    // not remove them, so an action can choose its answer by argument 2.
    MOCK_METHOD(SQLRETURN, SQLGetDiagRecW,
                (SQLSMALLINT, Orlevant::VxOdbcHandle, SQLSMALLINT, SQLWCHAR*, SQLINTEGER*, SQLWCHAR*, SQLSMALLINT,
                 SQLSMALLINT*),
                (override));
    MOCK_METHOD(SQLRETURN, SQLGetDiagRecA,
                (SQLSMALLINT, Orlevant::VxOdbcHandle, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*, SQLSMALLINT,
                 SQLSMALLINT*),
                (override));
    MOCK_METHOD(SQLRETURN, SQLGetDiagFieldW,
                (SQLSMALLINT, Orlevant::VxOdbcHandle, SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*),
                (override));
    MOCK_METHOD(SQLRETURN, SQLGetDiagFieldA,
                (SQLSMALLINT, Orlevant::VxOdbcHandle, SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*),
                (override));
    MOCK_METHOD(SQLRETURN, SQLSetStmtAttrW, (Orlevant::VxOdbcHandle, SQLINTEGER, SQLPOINTER, SQLINTEGER), (override));
    MOCK_METHOD(SQLRETURN, SQLDriversW,
                (Orlevant::VxOdbcHandle, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLWCHAR*, SQLSMALLINT,
                 SQLSMALLINT*),
                (override));
    // The default 0 is FALSE here, which means failure, unlike the SQLRETURN methods.
    MOCK_METHOD(BOOL, SQLConfigDataSourceW, (HWND, WORD, LPCWSTR, LPCWSTR), (override));
    MOCK_METHOD(SQLRETURN, SQLInstallerErrorW, (WORD, DWORD*, LPWSTR, WORD, WORD*), (override));
    // The first argument says whether the handle is an environment or a connection; the last is
    // SQL_COMMIT (0) or SQL_ROLLBACK (1).
    MOCK_METHOD(SQLRETURN, SQLEndTran, (SQLSMALLINT, Orlevant::VxOdbcHandle, SQLSMALLINT), (override));
    MOCK_METHOD(SQLRETURN, SQLGetConnectAttrW,
                (Orlevant::VxOdbcHandle, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*), (override));
    MOCK_METHOD(SQLRETURN, SQLSetConnectAttrW, (Orlevant::VxOdbcHandle, SQLINTEGER, SQLPOINTER, SQLINTEGER),
                (override));
    MOCK_METHOD(SQLRETURN, SQLNumParams, (Orlevant::VxOdbcHandle, SQLSMALLINT*), (override));
};

}  // namespace VxlTest

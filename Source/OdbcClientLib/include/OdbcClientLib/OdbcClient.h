// The program's ODBC call-level interface: the ODBC functions of sql.h, sqlext.h and
// odbcinst.h that the program uses, defined by this library, plus its extensions.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommonNonMfcLib/OdbcArchitecture.h"

// Every function ODBC's headers declare and this library defines follows one rule: a
// handle it does not hold (0 included) gives SQL_INVALID_HANDLE; misuse of the
// interface (an unsupported option or field, a statement or GetInfo on a connection
// without back end) writes "An internal error has occurred and this application
// will exit." and the reason to standard error and aborts the process; everything
// else is the back end's own result. A failure to load the driver manager at the
// first call leaves that call as a std::runtime_error.

extern "C" {
// The ANSI twin of SQLSetStmtAttrW, which the program does not offer: it reads no
// arguments and always ends the process with "not implemented".
SQLRETURN SQL_API SQLSetStmtAttrA();
}

namespace Orlevant::OdbcClient {

using TextPairs = std::vector<std::pair<std::wstring, std::wstring>>;

// How long a login may take. A server that accepts the connection and never
// answers it would otherwise keep its caller for ever, so a login always has one:
// whole seconds, as drivers take their login timeout, and at least one.
class LoginBound {
public:
    explicit LoginBound(std::chrono::milliseconds bound);
    std::chrono::seconds Seconds() const { return seconds_; }

private:
    std::chrono::seconds seconds_;
};

// The only way to open a connection: attaches the back end of the data source's
// architecture ("32" the bridge, "64" in process), replays the options set before,
// then connects with the three NUL-terminated texts. The driver is given the bound
// as its login timeout; through the bridge the wait for the ODBC server's answer
// ends a grace after it too, for a driver that does not keep its timeout (the
// server is ended then, BridgeAnswerBound). A rejected option or connect returns
// the back end's result with its diagnostics on the connection. An architecture
// without back end, or a back end that cannot allocate an environment, ends the
// process.
SQLRETURN Connect(SQLHDBC connection, const wchar_t* dataSource, const wchar_t* user, const wchar_t* password,
                  OdbcArchitecture architecture, LoginBound bound);

// The largest result row in bytes that the connection's back end can carry for that
// many columns; empty means no limit. Throws VxOdbcDispatcher::InvalidHandleException
// for a handle not held, std::logic_error for a connection without back end.
std::optional<std::uint64_t> GetMaxRowSize(SQLHDBC connection, SQLUSMALLINT columnCount);

// Architecture of the in-process back end ("64").
OdbcArchitecture GetInProcessArchitecture();

// (driver description, first driver attribute) pairs of the back end of that
// architecture; empty when it cannot allocate an environment. Throws
// std::runtime_error for an architecture without back end.
TextPairs ListDrivers(OdbcArchitecture architecture);
// (data source name, driver description) pairs, as ListDrivers.
TextPairs ListDataSources(OdbcArchitecture architecture);

}  // namespace Orlevant::OdbcClient

// Repository connection of the executor.
#include "Executor/RepositoryConnection.h"

#include "Executor/ExecutorRunState.h"
#include "Executor/RunLog.h"

// This build carries no ODBC client yet, so every connection attempt fails and is
// reported like any other connection error.
bool ConnectODBCDW() {
    LogMessage("Starting ConnectODBCDW", 9);
    LogMessage("Allocating Environment", 9);
    LogFormat(4, "Data Warehouse Connection: Connecting to %s as user %s", RunState.dataSourceName.GetString(),
              RunState.user.GetString());
    LogFormat(2, "ODBC Connection Error. %s. %s", "IM003", "The ODBC client library is not available");
    RunState.resultCode = ResultFailure;
    return false;
}

bool DisconnectODBCDW() { return true; }

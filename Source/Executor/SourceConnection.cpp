// Reading and opening the source connection.
#include "Executor/SourceConnection.h"

#include <sqlext.h>
#include <sys/types.h>

#include <chrono>

#include "Executor/ExecutorRunState.h"
#include "Executor/OdbcDiagnostics.h"
#include "Executor/OdbcSession.h"
#include "Executor/RunLog.h"
#include "TargetAccess/EmptyViewBase.h"
#include "_COMMON/VxlConnection.h"

namespace {

// A repository value longer than its field is refused, never cut.
bool Fits(const CString& value, int capacity, const char* what) {
    // A value exactly at the capacity passes: with a capacity of 8, length 8 is accepted and
    // length 9 refused.
    if (value.GetLength() > capacity) {
        LogFormat(LogLevel::Error, "%s is too long; maximum allowed length is %zd.", what,
                  static_cast<ssize_t>(capacity));
        return false;
    }
    return true;
}

}  // namespace

// Needs RunState.meta, which ConnectODBCDW creates, and must run before ConnectODBCSource, which
// logs in with the values stored here. All checks come before the first assignment, so a refused
// connection leaves the source fields and the work directory in RunState as they were.
bool ReadSourceConnection() {
    structVxlConnection connection;
    connection.connectKey = RunState.connectionKey;
    if (!RunState.meta->GetConnection(connection, false)) {
        LogMessage("Connection not found", LogLevel::Error);
        // The reason becomes the run's result message.
        if (!RunState.meta->lastError.IsEmpty()) {
            // Line breaks in the reason collapse to one space: "login\r\nfailed" is logged as
            // "login failed".
            LogMessage(OnOneLine(RunState.meta->lastError.GetString()).c_str(), LogLevel::Error);
        }
        return false;
    }
    const structVxlConnectionCredentials& credentials = connection.credentials;
    // A work directory already set for the run wins over the one stored with the connection.
    CString workDirectory = RunState.workDirectory.IsEmpty() ? connection.workDir : RunState.workDirectory;
    // Paths are joined with "/"; there are no short path forms to fall back to.
    if (!workDirectory.IsEmpty() && workDirectory.Right(1) != "/") {
        // "/data" becomes "/data/", while an empty directory stays empty, since a lone slash would
        // mean the root. The added slash counts towards the length checked below.
        workDirectory += "/";
    }
    // The checks stop at the first refusal, so only one value is reported even when several are
    // unfit.
    if (!Fits(connection.odbcSource, RunCapacity::SourceDataSourceName, "Source data source name") ||
        !Fits(credentials.connectUser, RunCapacity::SourceUser, "Source user name") ||
        !Fits(credentials.connectPassword, RunCapacity::SourcePassword, "Source password") ||
        !Fits(workDirectory, RunCapacity::WorkDirectory, "Work directory") ||
        !CheckConnectionTexts({"Source data source name", "Source user name", "Source password"},
                              connection.odbcSource, credentials.connectUser, credentials.connectPassword)) {
        return false;
    }
    RunState.workDirectory = workDirectory;
    RunState.sourceDataSourceName = connection.odbcSource;
    RunState.sourceUser = credentials.connectUser;
    RunState.sourcePassword = credentials.connectPassword;
    RunState.sourceArchitecture = static_cast<int>(connection.attributes.odbcDsnArch);

    // From here on LogMessage filters by this connection's level; earlier messages were filtered
    // by the level set before.
    RunState.eventLevel = RunState.meta->GetConnectionLogLevel(connection);
    if (RunState.eventLevel >= LogLevel::Trace) {
        LogMessage("FULL Logging Requested", LogLevel::Error);
    }
    return true;
}

bool ConnectODBCSource() {
    LogMessage("Starting ConnectODBCSource", LogLevel::Trace);
    LogMessage("Allocating Source Environemnt", LogLevel::Trace);
    // The session has to hold its connection handle before the login can use it. Emplacing also
    // destroys any session still held from before.
    RunState.sourceHandles.emplace(RunState.sourceEnvironment).AddConnection(RunState.sourceConnection);
    LogFormat(LogLevel::ConnectionProgress, "Source Connection: Connecting to %s as user %s",
              RunState.sourceDataSourceName.GetString(), RunState.sourceUser.GetString());
    // The source is a target database: its login waits as long as a target connection's.
    const SQLRETURN rc = ConnectDataSource(
        RunState.sourceConnection, RunState.sourceDataSourceName, RunState.sourceUser, RunState.sourcePassword,
        RunState.sourceArchitecture,
        Orlevant::OdbcClient::LoginBound(std::chrono::seconds(Orlevant::TargetAccess::SilentViewLoginTimeoutSeconds)));
    // A failed login leaves the session in place; the run's cleanup releases it through
    // DisconnectODBCSource.
    if (!CheckOdbcResult(rc, LogLevel::Error, {RunState.sourceEnvironment, RunState.sourceConnection},
                         "ODBC Connection Error. %s. %s")) {
        return false;
    }
    LogMessage("Source Connection: Connected (1)...", LogLevel::Trace);
    return true;
}

// Resetting an empty session does nothing, so this may also be called when the run ended before
// the source was opened.
bool DisconnectODBCSource() {
    RunState.sourceHandles.reset();
    return true;
}

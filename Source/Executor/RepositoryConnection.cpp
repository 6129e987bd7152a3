// The executor's own repository connections and the detection of the repository type.
#include "Executor/RepositoryConnection.h"

#include <sqlext.h>

#include "CommonNonMfcLib/Utf8Text.h"
#include "Executor/ExecutorRunState.h"
#include "Executor/OdbcDiagnostics.h"
#include "Executor/OdbcStatement.h"
#include "Executor/RunLog.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "TargetAccess/EmptyViewBase.h"
#include "_COMMON/MetaGlobals.h"

namespace {

constinit Orlevant::TargetAccess::EmptyViewBase SilentView;

// Each driver and database text is read into this many bytes, its terminator included.
constexpr int kInfoTextBytes = 128;
// The DB2 server name: at most 64 characters.
constexpr int kServerNameBytes = 65;

bool ContainsAny(const CString& text, std::initializer_list<const char*> markers) {
    for (const char* marker : markers) {
        if (text.Find(marker) >= 0) {
            return true;
        }
    }
    return false;
}

OdbcCallHandles OnConnection(SQLHDBC connection, SQLHSTMT statement = nullptr) {
    return {RunState.repositoryEnvironment, connection, statement};
}

// The executor logs in before its repository-access object exists, with the bound
// that object's own logins take until a setting changes it: a repository server
// that accepts the connection and never answers ends the run at that bound.
Orlevant::OdbcClient::LoginBound RepositoryLogin() {
    return Orlevant::OdbcClient::LoginBound(CVxlMetaCom::AnswerBoundOf(CVxlMetaCom::DefaultLockWait));
}

// A failed login names the repository and the bound it was given, before the
// driver's reason, which the run's result carries.
bool ConnectRepository(SQLHDBC connection, const char* failureFormat) {
    const Orlevant::OdbcClient::LoginBound bound = RepositoryLogin();
    const SQLRETURN rc = ConnectDataSource(connection, RunState.dataSourceName, RunState.user, RunState.password,
                                           RunState.architecture, bound);
    if (!SQL_SUCCEEDED(rc)) {
        LogFormat(LogLevel::Error, "The login to the repository %s as user %s failed; a login waits at most %lld s.",
                  RunState.dataSourceName.GetString(), RunState.user.GetString(),
                  static_cast<long long>(bound.Seconds().count()));
    }
    return CheckOdbcResult(rc, LogLevel::Error, OnConnection(connection), failureFormat);
}

// The connect step ends the run itself: a run that never reached the repository
// is failed before its caller looks.
bool FailConnect() {
    AbortRun();
    return false;
}

CString GetInfoText(SQLUSMALLINT infoType) {
    char text[kInfoTextBytes] = {};
    SQLSMALLINT length = 0;
    SQLGetInfo(RunState.repositoryConnection1, infoType, text, sizeof text, &length);
    Orlevant::Utf8EndCutBufferOnBoundary(text, length, sizeof text);
    return text;
}

// DB2 repositories name their server; the run cannot go on without it.
bool ReadDb2Server() {
    const OdbcStatement statement(RunState.repositoryConnection1);
    const OdbcCallHandles handles = OnConnection(RunState.repositoryConnection1, statement.Handle());
    if (!CheckOdbcResult(ExecuteSql(statement.Handle(), "Select CURRENT SERVER from sysibm.sysdummy1"),
                         LogLevel::Error, handles, "Server lookup error. %s. %s")) {
        return false;
    }
    char server[kServerNameBytes] = {};
    SQLLEN indicator = 0;
    SQLBindCol(statement.Handle(), 1, SQL_C_CHAR, server, sizeof server, &indicator);
    const SQLRETURN fetched = SQLFetch(statement.Handle());
    if (fetched == SQL_NO_DATA) {
        LogMessage("Server not found", LogLevel::Error);
        return false;
    }
    if (!CheckOdbcResult(fetched, LogLevel::Error, handles, "Server fetch error. %s. %s")) {
        return false;
    }
    Orlevant::Utf8EndCutBufferOnBoundary(server, indicator, sizeof server);
    RunState.serverName = indicator == SQL_NULL_DATA ? "" : server;
    LogFormat(LogLevel::Trace, "Data Warehouse Connection: Database Server %s", RunState.serverName.GetString());
    if (RunState.serverName.IsEmpty()) {
        LogMessage("Failed to determine server. Aborted", LogLevel::Error);
        return false;
    }
    return true;
}

void CreateRepositoryObjects() {
    RunState.meta = std::make_unique<CVxlMetaCom>();
    RunState.targetOperations = std::make_unique<Orlevant::TargetAccess::TargetOperations>(&SilentView);
    RunState.meta->targetOperations = RunState.targetOperations.get();
    RunState.targetOperations->repositoryAccess = RunState.meta.get();
}

}  // namespace

bool ConnectODBCDW() {
    LogMessage("Starting ConnectODBCDW", LogLevel::Trace);
    LogMessage("Allocating Environment", LogLevel::Trace);
    RunState.serverName.Empty();
    RunState.sqlServerSeen = RunState.oracleSeen = RunState.db2Seen = false;

    // The schema goes verbatim in front of every repository table name.
    if (!IsValidSchemaPrefix(RunState.schema)) {
        LogFormat(LogLevel::Error, "Meta schema %s is not a valid schema name.", RunState.schema.GetString());
        return FailConnect();
    }
    if (!CheckConnectionTexts({"Connection name", "User name", "Password"}, RunState.dataSourceName, RunState.user,
                              RunState.password)) {
        return FailConnect();
    }

    OdbcSession& handles = RunState.repositoryHandles.emplace(RunState.repositoryEnvironment);
    handles.AddConnection(RunState.repositoryConnection1);
    LogFormat(LogLevel::ConnectionProgress, "Data Warehouse Connection: Connecting to %s as user %s",
              RunState.dataSourceName.GetString(), RunState.user.GetString());
    if (!ConnectRepository(RunState.repositoryConnection1, "ODBC Connection Error. %s. %s")) {
        return FailConnect();
    }
    LogMessage("Data Warehouse Connection: Connected (1)...", LogLevel::Trace);
    handles.AddConnection(RunState.repositoryConnection2);
    LogFormat(LogLevel::ConnectionProgress, "Data Warehouse Connection: Second Connection to %s as user %s",
              RunState.dataSourceName.GetString(), RunState.user.GetString());
    if (!ConnectRepository(RunState.repositoryConnection2, "ODBC Connection Error on second connection. %s. %s")) {
        return FailConnect();
    }
    LogMessage("Data Warehouse Connection: Connected (2)...", LogLevel::Trace);

    RunState.driverText = GetInfoText(SQL_DRIVER_NAME) + GetInfoText(SQL_DRIVER_VER);
    const CString productText = GetInfoText(SQL_DBMS_NAME) + GetInfoText(SQL_DBMS_VER);
    RunState.databaseText = GetInfoText(SQL_DATABASE_NAME) + productText;
    // Markers are looked for in what the driver says of the product, never in the
    // database name: a file or database called "Oracle" must not switch dialects.
    RunState.oracleSeen = productText.Find("Oracle") >= 0;
    RunState.sqlServerSeen = ContainsAny(productText, {"Sql Server", "SQL SERVER", "SQL Server", "SQLS"});
    RunState.db2Seen = ContainsAny(productText, {"DB2", "Db2", "db2", "IBM"}) ||
                       ContainsAny(RunState.driverText, {"DB2", "Db2", "db2", "IBM"});
    LogMessage(RunState.databaseText, LogLevel::Trace);
    LogMessage(RunState.driverText, LogLevel::Trace);

    CreateRepositoryObjects();
    // Any other product gets Teradata's code, as the repository SQL expects.
    RunState.repositoryDatabaseType = RunState.sqlServerSeen ? DbSqlServer
                                      : RunState.oracleSeen  ? DbOracle
                                      : RunState.db2Seen     ? DbDb2
                                                             : DbTeradata;
    CString database = RunState.schema;
    database.Trim();
    if (database.Right(1) == ".") {
        database = database.Left(database.GetLength() - 1);
    }
    InitializeMetaGlobals(RunState.dataSourceName, RunState.user, RunState.password, database, RunState.schema,
                          RunState.user, RunState.repositoryDatabaseType, RunState.architecture);
    return !RunState.db2Seen || ReadDb2Server() || FailConnect();
}

bool DisconnectODBCDW() {
    RunState.repositoryHandles.reset();
    return true;
}

// The executor's own repository connections and the detection of the repository type.
#include "Executor/RepositoryConnection.h"

#include <sqlext.h>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "CommonNonMfcLib/Utf8Text.h"
#include "CommonNonMfcLib/WideString.h"
#include "Executor/ExecutorRunState.h"
#include "Executor/OdbcDiagnostics.h"
#include "Executor/RunLog.h"
#include "OdbcClientLib/OdbcClient.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "TargetAccess/EmptyViewBase.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

constinit Orlevant::TargetAccess::EmptyViewBase SilentView;

bool ContainsAny(const CString& text, std::initializer_list<const char*> markers) {
    for (const char* marker : markers) {
        if (text.Find(marker) >= 0) {
            return true;
        }
    }
    return false;
}

SQLRETURN ConnectRepository(SQLHDBC connection) {
    return Orlevant::OdbcClient::Connect(
        connection, Orlevant::Utf8ToUtf16(RunState.dataSourceName.str()).c_str(),
        Orlevant::Utf8ToUtf16(RunState.user.str()).c_str(), Orlevant::Utf8ToUtf16(RunState.password.str()).c_str(),
        static_cast<Orlevant::OdbcArchitecture>(RunState.architecture));
}

void LogConnectionError(SQLHSTMT statement, SQLHDBC connection, const char* format) {
    LogOdbcDiagnostics(2, format, RunState.repositoryEnvironment, connection, statement);
}

CString GetInfoText(SQLUSMALLINT infoType) {
    char text[128] = {};
    SQLSMALLINT length = 0;
    SQLGetInfo(RunState.repositoryConnection1, infoType, text, sizeof text, &length);
    Orlevant::Utf8EndCutBufferOnBoundary(text, length, sizeof text);
    return text;
}

// DB2 repositories name their server; the run cannot go on without it.
bool ReadDb2Server() {
    SQLHSTMT statement = nullptr;
    SQLAllocStmt(RunState.repositoryConnection1, &statement);
    if (!SQL_SUCCEEDED(ExecuteSql(statement, "Select CURRENT SERVER from sysibm.sysdummy1"))) {
        LogConnectionError(statement, RunState.repositoryConnection1, "Server lookup error. %s. %s");
        SQLFreeStmt(statement, SQL_DROP);
        return false;
    }
    char server[65] = {};
    SQLLEN indicator = 0;
    SQLBindCol(statement, 1, SQL_C_CHAR, server, sizeof server, &indicator);
    const SQLRETURN fetched = SQLFetch(statement);
    if (fetched == SQL_NO_DATA) {
        LogMessage("Server not found", 2);
        SQLFreeStmt(statement, SQL_DROP);
        return false;
    }
    if (!SQL_SUCCEEDED(fetched)) {
        LogConnectionError(statement, RunState.repositoryConnection1, "Server fetch error. %s. %s");
        SQLFreeStmt(statement, SQL_DROP);
        return false;
    }
    Orlevant::Utf8EndCutBufferOnBoundary(server, indicator, sizeof server);
    RunState.serverName = indicator == SQL_NULL_DATA ? "" : server;
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_DROP);
    LogFormat(9, "Data Warehouse Connection: Database Server %s", RunState.serverName.GetString());
    if (RunState.serverName.IsEmpty()) {
        RunState.resultMessage = "Failed to determine server. Aborted";
        RunState.resultCode = ResultFailure;
        LogMessage(RunState.resultMessage, 2);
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
    LogMessage("Starting ConnectODBCDW", 9);
    LogMessage("Allocating Environment", 9);
    RunState.serverName.Empty();
    RunState.sqlServerSeen = RunState.oracleSeen = RunState.db2Seen = false;

    // The schema goes verbatim in front of every repository table name.
    if (!IsValidSchemaPrefix(RunState.schema)) {
        LogFormat(2, "Meta schema %s is not a valid schema name.", RunState.schema.GetString());
        RunState.resultCode = ResultFailure;
        return false;
    }

    SQLAllocEnv(&RunState.repositoryEnvironment);
    SQLAllocConnect(RunState.repositoryEnvironment, &RunState.repositoryConnection1);
    LogFormat(4, "Data Warehouse Connection: Connecting to %s as user %s", RunState.dataSourceName.GetString(),
              RunState.user.GetString());
    if (!SQL_SUCCEEDED(ConnectRepository(RunState.repositoryConnection1))) {
        LogConnectionError(nullptr, RunState.repositoryConnection1, "ODBC Connection Error. %s. %s");
        RunState.resultCode = ResultFailure;
        return false;
    }
    LogMessage("Data Warehouse Connection: Connected (1)...", 9);
    SQLAllocConnect(RunState.repositoryEnvironment, &RunState.repositoryConnection2);
    LogFormat(4, "Data Warehouse Connection: Second Connection to %s as user %s",
              RunState.dataSourceName.GetString(), RunState.user.GetString());
    if (!SQL_SUCCEEDED(ConnectRepository(RunState.repositoryConnection2))) {
        LogConnectionError(nullptr, RunState.repositoryConnection2, "ODBC Connection Error on second connection. %s. %s");
        RunState.resultCode = ResultFailure;
        return false;
    }
    LogMessage("Data Warehouse Connection: Connected (2)...", 9);

    RunState.driverText = GetInfoText(SQL_DRIVER_NAME) + GetInfoText(SQL_DRIVER_VER);
    const CString productText = GetInfoText(SQL_DBMS_NAME) + GetInfoText(SQL_DBMS_VER);
    RunState.databaseText = GetInfoText(SQL_DATABASE_NAME) + productText;
    // Markers are looked for in what the driver says of the product, never in the
    // database name: a file or database called "Oracle" must not switch dialects.
    RunState.oracleSeen = productText.Find("Oracle") >= 0;
    RunState.sqlServerSeen = ContainsAny(productText, {"Sql Server", "SQL SERVER", "SQL Server", "SQLS"});
    RunState.db2Seen = ContainsAny(productText, {"DB2", "Db2", "db2", "IBM"}) ||
                       ContainsAny(RunState.driverText, {"DB2", "Db2", "db2", "IBM"});
    LogMessage(RunState.databaseText, 9);
    LogMessage(RunState.driverText, 9);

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
    return !RunState.db2Seen || ReadDb2Server();
}

bool DisconnectODBCDW() {
    for (SQLHDBC* connection : {&RunState.repositoryConnection1, &RunState.repositoryConnection2}) {
        SQLDisconnect(*connection);
        SQLFreeConnect(*connection);
        *connection = nullptr;
    }
    SQLFreeEnv(RunState.repositoryEnvironment);
    RunState.repositoryEnvironment = nullptr;
    return true;
}

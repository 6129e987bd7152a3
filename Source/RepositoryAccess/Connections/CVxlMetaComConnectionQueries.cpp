// Questions about connections: the repository's database name, Hive and QRA links, a test connect.
#include <sqlext.h>

#include <optional>

#include "OdbcClientLib/OdbcClient.h"
#include "OdbcClientLib/ScopeExit.h"
#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/TargetConnectionServices.h"
#include "RepositoryAccess/TargetStatement.h"
#include "RepositoryAccess/TestOdbcConnect.h"
#include "RepositoryAccess/WideConnectTexts.h"
#include "WrittenTexts.h"
#include "_COMMON/ConnectionTypes.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/VxlConnection.h"

// Just the Teradata case assigns the database. For other types the caller's text stays as it was
// and the result is still true, so a caller should set its own default first.
bool CVxlMetaCom::GetMetaDatabaseName(CString& database, int dbType) {
    if (dbType == DbTeradata) {
        database = MetaDatabase;
    }
    return true;
}

// Loads the connection by its key and asks the target services for its details, of which the
// database alone is passed on. When the connection cannot be loaded, the result is false and the
// caller's text is untouched.
bool CVxlMetaCom::GetConnectionDatabase(int connectKey, CString& database) {
    structVxlConnection connection;
    connection.connectKey = connectKey;
    if (!GetConnection(connection, false)) {
        return false;
    }
    CString server, port, user, password;
    // The services pointer may be null, in which case the short circuit avoids the call and the
    // answer is false.
    return targetOperations != nullptr &&
           targetOperations->GetConnectionDetails(connection, server, port, database, user, password);
}

// The query selects a constant because the existence of a first row is the whole answer. False
// also covers a statement that could not be acquired and a query that failed, so it does not prove
// that no Hive target exists.
bool CVxlMetaCom::IsThereAnyHiveTargetConnection() {
    CString sql;
    sql.Format("SELECT 1 FROM %svx_dbc_connect\nJOIN %svx_dbc_target ON dt_connect_key = dc_obj_key\n"
               "WHERE dc_db_type_ind = %d%s",
               MetaSchema.GetString(), MetaSchema.GetString(), DbHive, MetaTerminator.GetString());
    MetaStatement statement(*this);
    const MetaCheck check{.ignoreNative100 = true};
    const CString message = "Attempt to find Hive target connections has failed!\n";
    return statement.Acquired() && ReadFirstRow(statement, sql, message, message, check) == FetchResult::Row;
}

// Picks a connection for the object from three SELECTs joined by UNION ALL, taking the first row
// whose key is above zero. False means either that no such row was found or that the query failed.
// In both cases the outputs stay at 0 and false.
bool CVxlMetaCom::GetQraConnectionKey(int objectKey, int& connectKey, bool& isHive) {
    connectKey = 0;
    isHive = false;
    const char* schema = MetaSchema.GetString();
    const CString hadoop = ConnectionTypeCode(ConnHadoop);
    CString sql;
    // First case: a load of type 'A' whose source is a Hive database or a Hadoop connection
    // answers with the source connection. The target is joined with LEFT JOIN so that a load
    // without a target still gives its source key. Its target type is then NULL, and the CASE
    // yields 0, so isHive becomes false.
    sql.Format(" SELECT src_con.dc_obj_key, CASE WHEN tgt_con.dc_db_type_ind = %d THEN 1 ELSE 0 END"
               " FROM %svx_load_tab"
               " JOIN %svx_dbc_connect src_con ON lt_connect_key = src_con.dc_obj_key"
               " JOIN %svx_obj_object ON lt_obj_key = oo_obj_key"
               " LEFT JOIN %svx_dbc_target ON oo_target_key = dt_target_key"
               " LEFT JOIN %svx_dbc_connect tgt_con ON dt_connect_key = tgt_con.dc_obj_key"
               " WHERE lt_obj_key = %d"
               " AND (lt_type = 'A' AND (src_con.dc_db_type_ind = %d OR src_con.dc_type = '%s'))",
               DbHive, schema, schema, schema, schema, schema, objectKey, DbHive, hadoop.GetString());
    // Second case: a load table with a Hive target that the first case did not take; the NOT
    // repeats that condition to keep the two apart. A load of type 'F' into target connection 12
    // gives the row (12, 1), while a type outside 'A', 'F' and 'D' gives (0, 1), which the fetch
    // loop passes over.
    sql.AppendFormat(" UNION ALL"
                     " SELECT CASE WHEN lt_type IN ('A','F','D') THEN tgt_con.dc_obj_key ELSE 0 END, 1"
                     " FROM %svx_load_tab"
                     " JOIN %svx_dbc_connect src_con ON lt_connect_key = src_con.dc_obj_key"
                     " JOIN %svx_obj_object ON lt_obj_key = oo_obj_key"
                     " JOIN %svx_dbc_target ON oo_target_key = dt_target_key"
                     " JOIN %svx_dbc_connect tgt_con ON dt_connect_key = tgt_con.dc_obj_key"
                     " WHERE lt_obj_key = %d"
                     " AND NOT (lt_type = 'A' AND (src_con.dc_db_type_ind = %d OR src_con.dc_type = '%s'))"
                     " AND tgt_con.dc_db_type_ind = %d",
                     schema, schema, schema, schema, schema, objectKey, DbHive, hadoop.GetString(), DbHive);
    // Third case: objects other than load tables answer with their Hive target connection, except
    // exports of type 'S'. The terminator is appended here because this SELECT ends the whole
    // statement.
    sql.AppendFormat(" UNION ALL"
                     " SELECT tgt_con.dc_obj_key, 1"
                     " FROM %svx_obj_object"
                     " JOIN %svx_dbc_target ON oo_target_key = dt_target_key"
                     " JOIN %svx_dbc_connect tgt_con ON dt_connect_key = tgt_con.dc_obj_key"
                     " WHERE oo_obj_key = %d"
                     " AND oo_type_key <> %d"
                     " AND NOT (oo_type_key = %d AND (SELECT et_type from %svx_export_tab WHERE et_obj_key = "
                     "oo_obj_key) = 'S')"
                     " AND tgt_con.dc_db_type_ind = %d%s",
                     schema, schema, schema, objectKey, static_cast<int>(Orlevant::ObjectType::LoadTable),
                     static_cast<int>(Orlevant::ObjectType::Export), schema, DbHive,
                     MetaTerminator.GetString());
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn key, hive;
    statement.Bind(1, key);
    statement.Bind(2, hive);
    const MetaCheck check{.appendDriverText = true};
    if (!statement.Execute(sql, "Attempt to get QRA connection key has failed!", check)) {
        return false;
    }
    for (FetchResult fetched; (fetched = statement.Fetch("Attempt to get QRA connection key has failed!", check)) !=
                              FetchResult::End;) {
        if (fetched == FetchResult::Failed) {
            return false;
        }
        // A key of 0 marks a load type that has no usable connection, so the loop goes on to the
        // next row and does not report success.
        if (key.Value() > 0) {
            connectKey = key.Value();
            isHive = hive.Value() != 0;
            return true;
        }
    }
    return false;
}

// Returns the database name that the driver reports after a trial login. An empty text stands for
// a failed step, but also for a login that worked with a driver that gave no name. The reason for
// a refusal or failure is not passed on.
CString TestOdbcConnect(const char* dsn, const char* user, const char* password, Orlevant::OdbcArchitecture arch) {
    CString refusal;
    const std::optional<WideConnectTexts> texts = WidenConnectTexts(dsn, user, password, refusal);
    if (!texts) {
        return CString();
    }
    // Each guard below is created after its own step has succeeded, so an early return undoes just
    // the steps already taken.
    SQLHENV environment = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocEnv(&environment))) {
        return CString();
    }
    // Handles are freed in reverse order on every way out.
    const auto freeEnvironment = Orlevant::MakeScopeExitThatSwallowsExceptions([environment] { SQLFreeEnv(environment); });
    SQLHDBC connection = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocConnect(environment, &connection))) {
        return CString();
    }
    const auto freeConnection =
        Orlevant::MakeScopeExitThatSwallowsExceptions([connection] { SQLFreeConnect(connection); });
    // The time limit of the login is derived from the default lock wait, since no repository
    // connection takes part in this call that could supply its own.
    if (!SQL_SUCCEEDED(Orlevant::OdbcClient::Connect(connection, texts->dataSource.c_str(), texts->user.c_str(),
                                                     texts->password.c_str(), arch,
                                                     Orlevant::OdbcClient::LoginBound(
                                                         CVxlMetaCom::AnswerBoundOf(CVxlMetaCom::DefaultLockWait))))) {
        return CString();
    }
    // Declared last and therefore run first: ODBC refuses to free a connection handle that is
    // still connected.
    const auto disconnect = Orlevant::MakeScopeExitThatSwallowsExceptions([connection] { SQLDisconnect(connection); });
    // The driver ends the name with a NUL inside the buffer. A name longer than 511 bytes comes
    // back cut with SQL_SUCCESS_WITH_INFO, which still counts as success here.
    char name[512] = {};
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(connection, SQL_DATABASE_NAME, name, sizeof name, &length)) && length > 0) {
        return CString(name);
    }
    return CString();
}

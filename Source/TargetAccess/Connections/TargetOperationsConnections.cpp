// Connection details, credentials and database comparisons of target objects.
#include <sqlext.h>

#include <optional>

#include "OdbcSlotPool/ServerNameRules.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// Types whose objects are told apart by target, schema and database.
bool ComparesSchemas(int dbType) {
    switch (dbType) {
        case DbSqlServer:
        case DbOracle:
        case DbNetezza:
        case DbGreenplum:
        case DbHive:
        case DbPdw:
        case DbTabular:
        case DbCustom: return true;
        default: return false;
    }
}

// SQL_SERVER_NAME and SQL_DATABASE_NAME are read into buffers of this size.
constexpr SQLSMALLINT kConnectionInfoBufferLength = 512;

bool DiffersNoCase(const CString& a, const CString& b) { return a.CompareNoCase(b) != 0; }

}  // namespace

// Fills the outputs from the connection record, then asks the live server for the server or
// database name that is still blank. True means both are known; port, user and password are passed
// on as stored, even when empty.
bool TargetOperations::GetConnectionDetails(structVxlConnection& connection, CString& server, CString& port,
                                            CString& database, CString& user, CString& password) {
    // Tested before an output is written, so the caller's strings keep their values on this
    // failure.
    if (connection.odbcSource.IsEmpty()) {
        lastError = "No ODBC source string set";
        return false;
    }
    server = connection.attributes.dbServer;
    port = connection.attributes.dbPort;
    database = connection.databaseId;
    user = connection.credentials.plainExtractUser;
    password = connection.credentials.plainExtractPassword;
    // Hive is answered from the record alone. For another type, a server "S1" with a blank
    // database fails this test and goes on to connect.
    if (connection.dbType == DbHive || (!server.IsEmpty() && !database.IsEmpty())) {
        return !server.IsEmpty() && !database.IsEmpty();
    }
    const TargetStatement target(*this, connection.connectKey);
    if (target.Acquired()) {
        const auto fill = [handle = target.Connection()](CString& text, SQLUSMALLINT infoType) {
            if (!text.IsEmpty()) {
                return;
            }
            char value[kConnectionInfoBufferLength] = {};
            SQLSMALLINT length = 0;
            // A failed or empty answer leaves the text blank, which the final return then reports
            // as false.
            if (SQL_SUCCEEDED(SQLGetInfo(handle, infoType, value, sizeof value, &length)) && length > 0) {
                text = value;
            }
        };
        fill(server, SQL_SERVER_NAME);
        fill(database, SQL_DATABASE_NAME);
    }
    return !server.IsEmpty() && !database.IsEmpty();
}

bool TargetOperations::GetConnectionCredentials(int connectKey, CString& user, CString& password,
                                                CString& dataSource, int& dbType, int& architecture) {
    return ReadConnectValues(connectKey, user, password, dataSource, dbType, architecture);
}

// Goes from the cheapest evidence to the dearest: type, shared target, schema, database names, and
// the two connection records last. Names are compared without regard to case.
bool TargetOperations::IsInDifferentDatabase(const structVxlObject& first, const structVxlObject& second) {
    if (first.effectiveDbType != second.effectiveDbType) {
        return true;
    }
    const int dbType = first.effectiveDbType;
    if (dbType == DbTeradata) {
        // Works on a copy, since the default database is filled in and second is const.
        structVxlObject other = second;
        if (other.database.IsEmpty()) {
            repositoryAccess->GetTeradataDefaultDatabase(other);
        }
        return DiffersNoCase(first.database, other.database);
    }
    if (!ComparesSchemas(dbType)) {
        return false;
    }
    // Two objects that both hold target key 0 do not count as sharing a target; they go on to the
    // schema comparison.
    if (first.targetKey >= 1 && first.targetKey == second.targetKey) {
        return false;
    }
    CString secondSchema = second.schema;
    // On SQL Server a first schema "DBO" against a blank one compares equal through "dbo". On
    // Greenplum the blank stays blank, so a named first schema differs from it.
    if (secondSchema.IsEmpty() && !first.schema.IsEmpty()) {
        secondSchema = dbType == DbSqlServer ? CString("dbo") : dbType == DbOracle ? MetaUserName : CString();
    }
    if (DiffersNoCase(first.schema, secondSchema)) {
        return true;
    }
    // Two given names settle the question without reading the connections.
    if (!first.database.IsEmpty() && !second.database.IsEmpty()) {
        return DiffersNoCase(first.database, second.database);
    }
    structVxlConnection connections[2];
    const structVxlObject* objects[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        connections[i].connectKey = objects[i]->connectKey;
        if (!repositoryAccess->GetConnection(connections[i], false)) {
            lastError.Format("Failed to retrieve info for connection %d.", objects[i]->connectKey);
            view->ShowErrorMessage(lastError);
            return false;
        }
    }
    if (connections[0].attributes.dataWarehouse == connections[1].attributes.dataWarehouse) {
        return false;
    }
    // At least one object has no database name here, so its connection's databaseId stands in:
    // "Sales" against a blank with databaseId "sales" gives false.
    const CString firstDatabase = first.database.IsEmpty() ? connections[0].databaseId : first.database;
    const CString secondDatabase = second.database.IsEmpty() ? connections[1].databaseId : second.database;
    return DiffersNoCase(firstDatabase, secondDatabase);
}

bool TargetOperations::SetOracleCurrentSchema(int /*connectKey*/, int slot, SQLHENV /*environment*/,
                                              SQLHDBC connection, SQLHSTMT statement, structVxlObject object) {
    // The slot is held already: the names are judged first by the documented rules, and
    // the schema is written through the door of the server on the held connection.
    if (!NamesFitStatements(object, {}, false)) {
        return false;
    }
    // The reason for a missing answer is not used: the documented rules take over, so an
    // unanswered question does not stop the switch.
    CString unasked;
    const std::optional<NameRules> asked = AskServerNameRules(connection, object.effectiveDbType, unasked);
    const NameDoor door(asked ? *asked : DocumentedNameRules(object.effectiveDbType));
    const std::optional<DoorName> schema = StatementName(door, object, object.schema);
    if (!schema) {
        return false;
    }
    // The schema is joined as a DoorName, already written by the door's rules, and not as the
    // object's raw text.
    const CString sql = "ALTER SESSION SET CURRENT_SCHEMA = " + *schema;
    const SQLRETURN rc = ExecuteSql(statement, sql);
    // ReportOdbcError answers true when there was an error, hence the negation.
    return !ReportOdbcError(slot, rc, sql, "Attempt to set schema has failed!\n", true, true, true, true, true);
}

}  // namespace Orlevant::TargetAccess

// The storage locations a target connection offers: filegroups, partition schemes, tablespaces, databases.
#include <sqlext.h>

#include <vector>

#include "CatalogTextRefusal.h"
#include "CommonNonMfcLib/Utf8Text.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// The query of the type; empty for a type without storage locations. The partition
// column has passed the door, which refuses the one text no literal carries.
CString StorageLocationsQuery(int dbType, bool partitionSchemes, const CString& partitionColumn) {
    CString sql;
    switch (dbType) {
    case DbSqlServer:
        if (partitionSchemes && !partitionColumn.IsEmpty()) {
            // Each answer is "ps(col)", the place of a table or index partitioned by the column.
            sql = "SELECT DISTINCT name + " + NameLiteral("(" + partitionColumn + ")", DbSqlServer) +
                  " FROM sys.partition_schemes ORDER BY 1;";
        } else {
            sql = "SELECT DISTINCT groupname FROM dbo.sysfilegroups WHERE UPPER(groupname) <> 'PRIMARY' ORDER BY 1;";
        }
        break;
    case DbDb2:
        sql = "SELECT DISTINCT tbspace FROM syscat.tablespaces WHERE datatype IN ('A','L') ORDER BY tbspace;";
        break;
    case DbTeradata:
        sql = "SELECT DISTINCT databasename FROM dbc.databases WHERE DBKind IN ('D','U') "
              "AND databasename NOT IN ('All','console','Crashdumps','DBC','DBCMANAGER','PUBLIC','dbcmngr',"
              "'dbqrymgr','SysAdmin','SystemFe','Sys_Calendar','TDPUSER') ORDER BY DatabaseName;";
        break;
    case DbOracle: sql = "SELECT DISTINCT tablespace_name FROM user_tablespaces ORDER BY tablespace_name"; break;
    case DbGreenplum:
    case DbParAccel: sql = "SELECT DISTINCT spcname FROM pg_catalog.pg_tablespace ORDER BY spcname;"; break;
    default: break;
    }
    return sql;
}

}  // namespace

bool TargetOperations::GetStorageLocations(int connectKey, int dbType, bool partitionSchemes,
                                           const CString& partitionColumn, int& count, CStringArray& names) {
    if (dbType == DbSqlServer && partitionSchemes && !partitionColumn.IsEmpty()) {
        structVxlObject place;
        place.connectKey = connectKey;
        place.effectiveDbType = place.dbType = dbType;
        place.typeName = "The partition schemes of connection";
        place.name.Format("%d", connectKey);
        if (!ColumnNamesFitStatements(place, std::vector<CString>{partitionColumn})) {
            return false;
        }
    }
    const CString sql = StorageLocationsQuery(dbType, partitionSchemes, partitionColumn);
    if (sql.IsEmpty()) {
        return false;
    }
    TargetStatement target(*this, connectKey);
    if (!target.Acquired()) {
        return false;
    }
    lastRetCode = ExecuteSql(target.Handle(), sql);
    // Each location is a name of the server's; a partition scheme's comes with the
    // column in parentheses after it.
    int width = IdentifierLimitOf(dbType, false).most;
    if (dbType == DbSqlServer && partitionSchemes && !partitionColumn.IsEmpty()) {
        width += static_cast<int>(Utf8CharacterCount(partitionColumn.str())) + 2;
    }
    TextColumn location{width + 1};
    target.Bind(1, location);
    CStringArray read;
    // A driver tells a value it had to cut with success and a warning.
    while (SQL_SUCCEEDED(lastRetCode = SQLFetch(target.Handle()))) {
        CString what;
        what.Format("A storage location of connection %d", connectKey);
        if (ReportCatalogRefusal(*this, target.Handle(), sql, CatalogTextRefusal(location, what))) {
            return false;
        }
        if (!location.Value().IsEmpty()) {
            read.Add(location.Value());
        }
    }
    names.Append(read);
    count += static_cast<int>(read.GetSize());
    return true;
}

}  // namespace Orlevant::TargetAccess

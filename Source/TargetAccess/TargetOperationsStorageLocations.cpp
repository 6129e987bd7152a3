// The storage locations a target connection offers: filegroups, partition schemes, tablespaces, databases.
#include <sqlext.h>

#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/SqlLiterals.h"

namespace Orlevant::TargetAccess {
namespace {

constexpr int kLocationBufferSize = 65;

// The query of the type; empty for a type without storage locations.
CString StorageLocationsQuery(int dbType, bool partitionSchemes, const CString& partitionColumn) {
    CString sql;
    switch (dbType) {
    case DbSqlServer:
        if (partitionSchemes && !partitionColumn.IsEmpty()) {
            sql.Format("SELECT DISTINCT name + '(%s)' FROM sys.partition_schemes ORDER BY 1;",
                       SqlQuotesDoubled(partitionColumn).GetString());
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
    const CString sql = StorageLocationsQuery(dbType, partitionSchemes, partitionColumn);
    if (sql.IsEmpty()) {
        return false;
    }
    TargetStatement target(*this, connectKey);
    if (!target.Acquired()) {
        return false;
    }
    lastRetCode = ExecuteSql(target.Handle(), sql);
    TextColumn location{kLocationBufferSize};
    target.Bind(1, location);
    while (SQL_SUCCEEDED(lastRetCode = SQLFetch(target.Handle()))) {
        if (!location.Value().IsEmpty()) {
            names.Add(location.Value());
            ++count;
        }
    }
    return true;
}

}  // namespace Orlevant::TargetAccess

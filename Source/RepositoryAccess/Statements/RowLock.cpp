// Locking one repository row for the rest of a writer's transaction.
#include "RowLock.h"

#include "RepositoryAccess/DbmsName.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

bool LockRow(MetaStatement& statement, const char* table, const char* keyColumn, int key, bool& found,
             const CString& failureMessage) {
    const CString dbms = DbmsName(statement.Connection());
    const char* schema = MetaSchema.GetString();
    const char* terminator = MetaTerminator.GetString();
    CString sql;
    // The test repositories run as a Teradata repository on SQLite or PostgreSQL:
    // their driver, not the repository type, tells which form the product takes.
    if (dbms == "SQLite") {
        sql.Format("SELECT %s FROM %s%s WHERE %s = %d%s", keyColumn, schema, table, keyColumn, key, terminator);
    } else if (dbms != "PostgreSQL" && MetaDatabaseType == DbSqlServer) {
        sql.Format("SELECT %s FROM %s%s WITH (UPDLOCK, ROWLOCK) WHERE %s = %d%s", keyColumn, schema, table,
                   keyColumn, key, terminator);
    } else if (dbms != "PostgreSQL" && MetaDatabaseType == DbTeradata) {
        sql.Format("LOCKING ROW FOR WRITE SELECT %s FROM %s%s WHERE %s = %d%s", keyColumn, schema, table, keyColumn,
                   key, terminator);
    } else {
        sql.Format("SELECT %s FROM %s%s WHERE %s = %d FOR UPDATE%s", keyColumn, schema, table, keyColumn, key,
                   terminator);
    }
    IntColumn locked;
    statement.Bind(1, locked);
    const FetchResult fetched = ReadFirstRow(statement, sql, failureMessage, failureMessage);
    if (fetched == FetchResult::Failed) {
        return false;
    }
    found = fetched == FetchResult::Row;
    statement.Reset();
    return true;
}

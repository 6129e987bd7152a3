// The schema and database an object takes from its target when the repository names none.
#include <sqlext.h>

#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "RepositoryAccess/TargetConnectionServices.h"
#include "RepositoryAccess/TargetStatement.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlObject.h"

namespace {

// The most characters a name of dbType holds, whatever unit the server counts it in:
// no character takes less than one byte or one UTF-16 unit.
int TargetNameCapacity(int dbType) { return IdentifierLimitOf(dbType, false).most; }

// Runs a one-column text query on a pooled target connection; every row fetched
// sets value, so the last row wins; its trailing blanks are shed only where dbType's
// catalogs pad names (CatalogPadsNames), for elsewhere they are part of the name. False,
// with value unchanged but right-trimmed, when there is no connection or the query
// fails; failures are not reported. A
// name longer than dbType's names can be is no name of its: it is refused, what
// naming it, with lastError set and value unchanged, rather than handed on cut.
// answered tells whether a row set value.
bool ReadTargetText(CVxlMetaCom& meta, int dbType, int connectKey, const CString& sql, const CString& what,
                    CString& value, bool& answered) {
    answered = false;
    Orlevant::TargetAccess::TargetConnectionServices* target = meta.targetOperations;
    if (target == nullptr) {
        return false;
    }
    Orlevant::TargetAccess::TargetStatement statement(*target, connectKey);
    if (!statement.Acquired()) {
        return false;
    }
    TextColumn text(TargetNameCapacity(dbType) + 1);
    statement.Bind(1, text);
    const bool executed = SQL_SUCCEEDED(ExecuteSql(statement.Handle(), sql));
    CString read = value;
    bool rowRead = false;
    if (executed) {
        while (SQL_SUCCEEDED(SQLFetch(statement.Handle()))) {
            if (ReportRefusal(meta, CutTextRefusal(text, what))) {
                return false;
            }
            read = text.Value();
            rowRead = true;
        }
    }
    answered = rowRead;
    value = read;
    // The caller's own value is right-trimmed as it always was.
    if (!rowRead || CatalogPadsNames(dbType)) {
        value.TrimRight();
    }
    return executed;
}

// How the current schema of the connection is named when it is refused.
CString CurrentSchemaWhat(int connectKey) {
    CString what;
    what.Format("The current schema of connection %d", connectKey);
    return what;
}

// The current schema the target answers, as a name that its statements read back as
// that schema: the catalog spells it, and a bare "Lc6Sch" would name lc6sch.
bool ReadCatalogSchema(CVxlMetaCom& meta, int dbType, int connectKey, const char* query, CString& schema) {
    bool answered = false;
    const bool read = ReadTargetText(meta, dbType, connectKey, query + MetaTerminator, CurrentSchemaWhat(connectKey),
                                     schema, answered);
    if (answered) {
        schema = CatalogAnswerAsName(schema, dbType);
    }
    return read;
}

}  // namespace

bool CVxlMetaCom::GetCurrentSchema(CString& schema, int dbType, int connectKey) {
    switch (dbType) {
        case DbSqlServer: schema = "dbo"; return true;
        case DbDb2:
        case DbTeradata: schema = MetaDatabase; return true;
        case DbOracle: schema = MetaIdentifierUser; return true;
        case DbHive: schema = "default"; return true;
        case DbGreenplum: return ReadCatalogSchema(*this, dbType, connectKey, "SELECT current_schema ", schema);
        case DbPdw: return ReadCatalogSchema(*this, dbType, connectKey, "SELECT SCHEMA_NAME() ", schema);
        default: return false;
    }
}

bool CVxlMetaCom::GetTeradataDefaultDatabase(structVxlObject& object) {
    if (object.effectiveDbType != DbTeradata) {
        return true;
    }
    CString sql;
    sql.Format("SELECT CASE WHEN DefaultDataBase IS NULL THEN UserName ELSE DefaultDataBase END "
               "FROM DBC.Users where UserName = ? %s",
               MetaTerminator.GetString());
    if (targetOperations == nullptr) {
        return false;
    }
    Orlevant::TargetAccess::TargetStatement statement(*targetOperations, object.connectKey);
    if (!statement.Acquired()) {
        return false;
    }
    // The user name comes from the command line: a value, never statement text.
    statement.BindParameters({MetaUserName}, SQL_VARCHAR);
    const SQLRETURN rc = ExecuteSql(statement.Handle(), sql);
    if (!statement.Failed(rc, sql, "Attempt to find default database has failed!\n",
                          {.appendDriverText = false, .ignoreNative100 = false})) {
        TextColumn database(TargetNameCapacity(DbTeradata) + 1);
        statement.Bind(1, database);
        CString what;
        what.Format("The default database of connection %d", object.connectKey);
        CString read = object.database;
        while (SQL_SUCCEEDED(SQLFetch(statement.Handle()))) {
            // Cut, it would name another database for every statement of the object.
            if (ReportRefusal(*this, CutTextRefusal(database, what))) {
                return false;
            }
            read = database.Value();
        }
        // A user's name comes from the command line as written; the catalog's answer is
        // a name as the catalog spells it.
        read.TrimRight();
        object.database = read.IsEmpty() ? MetaUserName : CatalogAnswerAsName(read, DbTeradata);
        object.database.TrimRight();
    }
    return true;
}

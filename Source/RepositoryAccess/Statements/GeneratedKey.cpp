// Reading back the key the repository generated for a new row.
#include "GeneratedKey.h"

#include <sqlext.h>

#include "RepositoryAccess/DbmsName.h"
#include "MetaChecks.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// The single integer of the first row sql gives.
bool ReadKey(MetaStatement& statement, const CString& sql, const CString& message, int& key) {
    IntColumn value;
    statement.Bind(1, value);
    switch (ReadFirstRow(statement, sql, message, message, FullMetaCheck)) {
        case FetchResult::Failed: return false;
        case FetchResult::End: break;
        case FetchResult::Row:
            if (!value.IsNull()) {
                key = value.Value();
                return true;
            }
            break;
    }
    statement.Meta().lastError = message;
    return false;
}

}  // namespace

void AppendGeneratedKeyColumn(const GeneratedKeySource& source, CString& columns, CString& values) {
    if (MetaDatabaseType == DbTeradata) {
        columns.AppendFormat("%s, ", source.keyColumn);
        values += "NULL, ";
    } else if (MetaDatabaseType == DbOracle) {
        columns.AppendFormat("%s, ", source.keyColumn);
        values.AppendFormat("%s.nextval, ", source.sequence);
    }
}

bool InsertWithGeneratedKey(MetaStatement& statement, const CString& insertSql, const GeneratedKeySource& source,
                            const NewRowIdentity& identity, const CString& failureMessage, const CString& keyMessage,
                            int& key) {
    const CString dbms = DbmsName(statement.Connection());
    if (dbms == "PostgreSQL") {
        CString sql;
        sql.Format("%s RETURNING %s%s", insertSql.GetString(), source.keyColumn, MetaTerminator.GetString());
        return ReadKey(statement, sql, failureMessage, key);
    }
    if (!statement.Execute(insertSql + MetaTerminator, failureMessage, FullMetaCheck)) {
        return false;
    }
    statement.Reset();
    if (dbms == "SQLite") {
        return ReadKey(statement, "SELECT last_insert_rowid()" + MetaTerminator, keyMessage, key);
    }
    // SQL Server's SCOPE_IDENTITY() answers NULL in a batch of its own, and the
    // other engines' session values depend on how the sequence or identity is
    // reached; the row itself, seen from inside the transaction that wrote it, is
    // certain. The newest of two rows of one name is the one just written.
    CString sql;
    sql.Format("SELECT MAX(%s) FROM %s%s WHERE %s = %d AND %s = ?%s", source.keyColumn, MetaSchema.GetString(),
               identity.table, identity.ownerColumn, identity.ownerKey, identity.nameColumn,
               MetaTerminator.GetString());
    statement.BindText(1, identity.name);
    return ReadKey(statement, sql, keyMessage, key);
}

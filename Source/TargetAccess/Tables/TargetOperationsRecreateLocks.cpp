// What a table re-created with its rows holds off while it runs and what its drop takes with it.
#include <sqlext.h>

#include <optional>

#include "CatalogNameCondition.h"
#include "CatalogRows.h"
#include "CatalogTextRefusal.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

constexpr int kDependentKindWidth = 16;
constexpr int kDependentNameWidth = 512;
const char kDependentsFailed[] = "Attempt to read what the drop of the table removes has failed!\n";

// The objects of the PostgreSQL family that "DROP TABLE ... CASCADE" removes besides
// the table's own columns and constraints: views over it, other tables' foreign keys
// to it, and its indexes that no constraint of the table's definition makes (those
// the new table's CREATE makes again). The table's name is a parameter at each place.
CatalogQuery CascadeDependentsQuery(const structVxlObject& object) {
    const CatalogQuery table = "CAST(CAST(" + CatalogValue(object.qualifiedName, object.effectiveDbType) +
                               " AS text) AS regclass)";
    return "SELECT kind, name FROM ("
           "SELECT DISTINCT 'view' AS kind, v.oid::regclass::text AS name "
           "FROM pg_depend d JOIN pg_rewrite r ON r.oid = d.objid JOIN pg_class v ON v.oid = r.ev_class "
           "WHERE d.classid = 'pg_rewrite'::regclass AND d.refobjid = " +
           table + " AND v.oid <> " + table +
           " UNION ALL "
           "SELECT 'foreign key', c.conname || ' of ' || c.conrelid::regclass::text FROM pg_constraint c "
           "WHERE c.contype = 'f' AND c.confrelid = " +
           table + " AND c.conrelid <> c.confrelid UNION ALL "
                   "SELECT 'index', i.indexrelid::regclass::text FROM pg_index i WHERE i.indrelid = " +
           table + " AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid)"
                   ") AS removed ORDER BY 1, 2";
}

// The statement that keeps other sessions from writing to the table until the
// transaction ends while they may still read it, as each type documents it; empty
// for a type without one. SQL Server takes its table lock with the count that reads
// the table, held to the transaction's end; ParAccel's LOCK takes the one lock it has.
// table: the object's SQL name as the door wrote it.
CString WritersLockStatement(int dbType, const DoorName& table) {
    switch (dbType) {
    case DbGreenplum:
    case DbDb2:
    case DbNetezza: return "LOCK TABLE " + table + " IN EXCLUSIVE MODE";
    case DbParAccel: return "LOCK " + table;
    case DbSqlServer: return "SELECT COUNT(1) FROM " + table + " WITH (TABLOCKX, HOLDLOCK)";
    default: return CString();
    }
}

// Whether the type has a statement that locks writers out (WritersLockStatement).
bool LocksOutWriters(int dbType) {
    return dbType == DbGreenplum || dbType == DbDb2 || dbType == DbNetezza || dbType == DbParAccel ||
           dbType == DbSqlServer;
}

}  // namespace

bool TargetOperations::LockTableAgainstWriters(const structVxlObject& object, bool& locked) {
    locked = false;
    if (!LocksOutWriters(object.effectiveDbType)) {
        return true;
    }
    const std::optional<DoorName> table = StatementName(object, object.sqlName, NameKind::Table);
    if (!table) {
        return false;
    }
    const CString sql = WritersLockStatement(object.effectiveDbType, *table);
    locked = RunLoggedStatements(object, {sql + object.terminator},
                                 "Attempt to lock the table against writers has failed!\n");
    return locked;
}

bool TargetOperations::ReportCascadeDependents(const structVxlObject& object) {
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    TextColumn kind(kDependentKindWidth);
    TextColumn name(kDependentNameWidth);
    target.Bind(1, kind);
    target.Bind(2, name);
    const CatalogQuery query = CascadeDependentsQuery(object);
    const CString& sql = query.text;
    BindCatalogValues(target, query, object.effectiveDbType);
    caption = sql;
    lastRetCode = ExecuteSql(target.Handle(), sql);
    if (target.Failed(lastRetCode, sql, kDependentsFailed)) {
        return false;
    }
    for (;;) {
        const FetchResult fetched = FetchCatalogRow(*this, target, kDependentsFailed);
        if (fetched == FetchResult::Failed) {
            return false;
        }
        if (fetched == FetchResult::End) {
            return true;
        }
        // A cut name would tell of another object than the one the drop removes.
        if (ReportCatalogRefusal(*this, target.Handle(), sql,
                                 CatalogTextRefusal({{kind, "The kind"}, {name, "The name"}},
                                                    "an object the drop of " + object.qualifiedName + " removes"))) {
            return false;
        }
        CString notice;
        notice.Format("Dropping %s with CASCADE removes the %s %s.", object.qualifiedName.GetString(),
                      kind.Value().GetString(), name.Value().GetString());
        view->ShowInformation(notice);
    }
}

}  // namespace Orlevant::TargetAccess

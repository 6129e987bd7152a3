// Re-creating a table from its repository definition while keeping its rows.
#include <vector>

#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// A database with this many copies left behind needs a person, not another name.
constexpr int kCopyNamesTried = 100;

// The copy statement: the repository columns that the table has, in repository order.
CString CopyRowsStatement(const structVxlObject& copy, const structVxlObject& existing,
                          const structVxlColumnList& databaseColumns, const structVxlColumnList& repositoryColumns,
                          const std::vector<int>& repositoryMatches) {
    CString into;
    CString from;
    for (int i = 1; i < static_cast<int>(repositoryMatches.size()); ++i) {
        const int partner = repositoryMatches[static_cast<std::size_t>(i)];
        if (partner == 0) {
            continue;
        }
        const bool first = into.IsEmpty();
        into += (first ? "( " : ", ") + repositoryColumns.columns[i].colName;
        from += (first ? " " : ", ") + databaseColumns.columns[partner].colName;
    }
    CString sql;
    sql.Format("INSERT INTO %s %s) SELECT %s FROM %s ", copy.qualifiedName.GetString(), into.GetString(),
               from.GetString(), existing.qualifiedName.GetString());
    return sql;
}

}  // namespace

bool TargetOperations::FindFreeCopyName(const structVxlObject& object, structVxlObject& copy) {
    for (int number = 1; number <= kCopyNamesTried; ++number) {
        copy = object;
        CString name;
        name.Format("wc_copy_%d", number);
        SetObjectTableName(copy, name);
        copy.existsInTarget = -1;
        if (!CheckTableExists(copy)) {
            return false;
        }
        if (copy.existsInTarget == 0) {
            return true;
        }
    }
    lastError.Format("No free name for a copy of %s was found: wc_copy_1 to wc_copy_%d exist.",
                     object.qualifiedName.GetString(), kCopyNamesTried);
    view->ShowErrorMessage(lastError);
    return false;
}

void TargetOperations::RunUnchecked(const structVxlObject& object, const CString& sql) {
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return;
    }
    lastRetCode = ExecuteSql(target.Handle(), sql);
}

bool TargetOperations::RecreateTableWithData(structVxlObject object, bool execute, bool force) {
    structVxlObject copy;
    if (!FindFreeCopyName(object, copy)) {
        return false;
    }
    auto databaseColumns = MakeColumnList();
    auto repositoryColumns = MakeColumnList();
    if (!ReadBothColumnLists(object, *databaseColumns, *repositoryColumns)) {
        return false;
    }
    std::vector<int> databaseMatches;
    std::vector<int> repositoryMatches;
    MatchColumns(object.effectiveDbType, *databaseColumns, *repositoryColumns, databaseMatches, repositoryMatches);

    statementLog.Empty();
    if (!CreateTable(copy, execute, false, false, force, 1, false)) {
        return false;
    }
    const bool identityInsert = object.effectiveDbType == DbSqlServer && !object.artificialKeyColumn.IsEmpty();
    CString sql;
    if (object.effectiveDbType == DbNetezza) {
        sql.Format("ALTER TABLE %s SET PRIVILEGES TO %s", copy.sqlName.GetString(), object.sqlName.GetString());
    } else if (identityInsert) {
        sql.Format("SET IDENTITY_INSERT %s ON", copy.sqlName.GetString());
    }
    if (execute && !sql.IsEmpty()) {
        RunUnchecked(copy, sql);
    }
    sql = CopyRowsStatement(copy, object, *databaseColumns, *repositoryColumns, repositoryMatches);
    if (execute && !RunLoggedStatements(copy, {sql}, "Attempt to run Copy SQL has failed!\n")) {
        return false;
    }
    if (execute && identityInsert) {
        sql.Format("SET IDENTITY_INSERT %s OFF", copy.sqlName.GetString());
        RunUnchecked(copy, sql);
    }
    if (!DropTable(object, execute)) {
        return false;
    }
    return RenameTable(copy, object, execute);
}

}  // namespace Orlevant::TargetAccess

// Teradata: dropping every statistics definition that includes one column of a table.
#include <sqlext.h>

#include <optional>

#include "CatalogNameCondition.h"
#include "CatalogTextRefusal.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// The characters of a ColumnName value of dbc.StatsV, a list of up to 64 names.
constexpr int kStatsColumnsWidth = 4002;

const char kNothingToDrop[] = "No Statistics on table to drop.";

// The column: the last blank-separated word of the text.
CString LastWord(CString text) {
    text.TrimRight();
    const int blank = text.ReverseFind(' ');
    CString word = blank < 0 ? text : text.Mid(blank + 1);
    return word.Trim();
}

// Whether one of the comma-separated names is the column, in any letter case.
bool ListsColumn(const CString& names, const CString& column) {
    int start = 0;
    while (start <= names.GetLength()) {
        int end = names.Find(',', start);
        if (end < 0) {
            end = names.GetLength();
        }
        CString name = names.Mid(start, end - start);
        if (name.Trim().CompareNoCase(column) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The catalog's comma-separated names, each as the identifier that reaches it.
CString ListOfIdentifiers(const CString& names) {
    CString list;
    for (int start = 0; start <= names.GetLength();) {
        int end = names.Find(',', start);
        if (end < 0) {
            end = names.GetLength();
        }
        CString name = names.Mid(start, end - start);
        list += (start == 0 ? "" : ",") + CatalogNameAsIdentifier(name.Trim(), DbTeradata);
        start = end + 1;
    }
    return list;
}

}  // namespace

bool TargetOperations::DropColumnStatistics(structVxlObject& object, CString columnText, bool execute) {
    CString resultText;
    StartMaintenance(resultText);
    if (!NamesFitStatements(object, {}, execute)) {
        return false;
    }
    if (!TableIsThere(object, execute, resultText)) {
        // A failed test has been reported already; a missing table has not.
        if (object.existsInTarget == 0) {
            view->ShowErrorMessage(lastError);
        }
        return false;
    }
    const CString column = LastWord(columnText);
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    std::vector<CString> collected;
    if (!ReadColumnStatistics(target, object, column, collected)) {
        return false;
    }
    if (collected.empty()) {
        lastError = kNothingToDrop;
        view->ShowErrorMessage(lastError);
        return false;
    }
    // The table as the writer writes its database and name; the columns as the catalog spells them.
    std::optional<DoorName> database;
    if (!object.database.IsEmpty() && !(database = StatementName(object, object.database, NameKind::Any, execute))) {
        return false;
    }
    const std::optional<DoorName> table = StatementName(object, object.name, NameKind::Table, execute);
    if (!table) {
        return false;
    }
    const CString on = database ? *database + "." + *table : table->Text();
    for (const CString& columns : collected) {
        const CString sql = "DROP STATS COLUMN(" + ListOfIdentifiers(columns) + ") ON " + on + MetaTerminator;
        statementLog += sql + statementSeparator;
        if (execute) {
            lastRetCode = ExecuteSql(target.Handle(), sql);
            if (target.Failed(lastRetCode, sql,
                                "Attempt to drop STATISTICS failed, cannot drop STATISTICS!\n")) {
                return false;
            }
        }
        SQLFreeStmt(target.Handle(), SQL_CLOSE);
    }
    return true;
}

// Every ColumnName of the table's statistics that lists the column, in the order read.
// False after a reported failure, or when the statistics view is missing or a list
// cannot be read whole (shown).
bool TargetOperations::ReadColumnStatistics(TargetStatement& target, const structVxlObject& object,
                                            const CString& column, std::vector<CString>& collected) {
    const CString probe = "SELECT count(*) FROM dbc.TablesV WHERE UPPER(DatabaseName) = 'DBC' "
                          "AND UPPER(TableName) = 'STATSV'" + MetaTerminator;
    const char probeFailed[] = "Query to test for existence of DBC.StatsV failed, cannot test for STATISTICS!\n";
    lastRetCode = ExecuteSql(target.Handle(), probe);
    if (target.Failed(lastRetCode, probe, probeFailed)) {
        return false;
    }
    SQLINTEGER count = 0;
    SQLLEN countIndicator = 0;
    SQLBindCol(target.Handle(), 1, SQL_C_SLONG, &count, 0, &countIndicator);
    int statsViews = 0;
    for (SQLRETURN rc = SQLFetch(target.Handle()); rc != SQL_NO_DATA; rc = SQLFetch(target.Handle())) {
        if (target.Failed(rc, probe, probeFailed)) {
            return false;
        }
        statsViews = countIndicator == SQL_NULL_DATA ? 0 : count;
    }
    if (statsViews == 0) {
        lastError = kNothingToDrop;
        view->ShowErrorMessage(lastError);
        return false;
    }
    SQLFreeStmt(target.Handle(), SQL_UNBIND);
    SQLFreeStmt(target.Handle(), SQL_CLOSE);

    // The names are the query's parameters, as the catalog keeps them.
    const CatalogQuery query = "SELECT ColumnName FROM dbc.StatsV WHERE " +
                               CatalogNameCondition("DatabaseName", object.database, DbTeradata) + " AND " +
                               CatalogNameCondition("TableName", object.name, DbTeradata) + MetaTerminator;
    const CString& sql = query.text;
    BindCatalogValues(target, query, DbTeradata);
    lastRetCode = ExecuteSql(target.Handle(), sql);
    if (target.Failed(lastRetCode, sql, "Attempt to read Stats Columns has failed!\n")) {
        return false;
    }
    TextColumn names(kStatsColumnsWidth + 1);
    target.Bind(1, names);
    CString what;
    what.Format("A statistics column list of %s.%s", object.database.GetString(), object.name.GetString());
    for (SQLRETURN rc = SQLFetch(target.Handle()); rc != SQL_NO_DATA; rc = SQLFetch(target.Handle())) {
        if (target.Failed(rc, sql, "Attempt to fetch Stats Columns has failed!\n")) {
            return false;
        }
        // A cut list would drop some other definition, or none: nothing is dropped then.
        const CString refusal = CatalogTextRefusal(names, what);
        if (!refusal.IsEmpty()) {
            lastError = refusal;
            view->ShowErrorMessage(lastError);
            return false;
        }
        CString value = names.Value();
        if (!value.Trim().IsEmpty() && ListsColumn(value, column)) {
            collected.push_back(value);
        }
    }
    SQLFreeStmt(target.Handle(), SQL_UNBIND);
    SQLFreeStmt(target.Handle(), SQL_CLOSE);
    // The drops that follow on this statement take no parameters.
    BindCatalogValues(target, {}, DbTeradata);
    return true;
}

}  // namespace Orlevant::TargetAccess

// Row counts of target tables, the pre-load action of load tables and renaming an object's table.
#include <sqlext.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/StatementNameWriter.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// Teradata's native error for a table that a load utility holds.
constexpr SQLINTEGER kTeradataTableBeingLoaded = -2652;

// Kinds of the view's action results.
constexpr int kActionReported = 2;
// Reported when the truncate is skipped because a load utility holds the table; unlike a failed
// truncate, this does not fail the action.
constexpr int kActionWarning = 4;

}  // namespace

// Counts the rows with the custom type's own statement or a generated SELECT COUNT(1). Returns -1
// when no count could be had, so 0 always means a count was read. Some -1 paths leave no error
// text, which is why CopyHoldsEveryRow supplies its own when lastError is empty.
int TargetOperations::GetRowCount(structVxlObject object) {
    ClearDiagnostics();
    // Only a known 0 in existsInTarget stops the count here; -1, the unchecked state
    // FindFreeCopyName sets, still goes to the server.
    if (object.effectiveDbType == DbTabular || object.existsInTarget == 0 || !NamesFitStatements(object)) {
        return -1;
    }
    CString sql;
    if (object.effectiveDbType == DbCustom &&
        !CustomAttributeStatement(object, &structVxlConnectionAttributes::rowCountSql, sql)) {
        return -1;
    }
    // A custom type whose row count attribute yields no text falls through to the general count.
    // The object's terminator is added only to the generated statement.
    if (sql.IsEmpty()) {
        const std::optional<DoorName> table = StatementName(object, object.qualifiedName, NameKind::Table);
        if (!table) {
            return -1;
        }
        sql = "SELECT COUNT(1) FROM " + *table + " " + object.terminator;
    }
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return -1;
    }
    SQLINTEGER count = 0;
    SQLLEN indicator = 0;
    // The driver writes into count and indicator during the fetch, so they are bound before it and
    // must outlive it.
    SQLBindCol(target.Handle(), 1, SQL_C_SLONG, &count, sizeof count, &indicator);
    const SQLRETURN fetched = ExecuteAndFetchOnce(target, sql, "Attempt to count rows has failed!\n");
    if (fetched == SQL_ERROR || fetched == SQL_NO_DATA) {
        return -1;
    }
    // A NULL leaves count without a value of its own, so the indicator decides: a NULL result
    // counts as 0 rows.
    return indicator == SQL_NULL_DATA ? 0 : static_cast<int>(count);
}

// Only the first character of actionCode matters: T truncates, E runs the pre-load SQL, B does
// both in that order. An empty or other code does nothing and succeeds. Each failure puts -2 and a
// message in the caller's context before returning false.
bool TargetOperations::PerformPreLoadAction(structVxlObject object, structVxlTaskContext& context,
                                            CString actionCode, CString preStatement, CString truncateOption) {
    const char action = actionCode.IsEmpty() ? '\0' : actionCode.GetAt(0);
    const auto report = [&](int kind, const CString& message) {
        view->ReportActionResult(kind, object.objKey, object.name, "Load", message, message, context.extraValue);
    };
    if (action == 'T' || action == 'B') {
        CString message;
        // Checked before the truncate so that a held table gives a warning instead of a failure.
        // With B the pre-load SQL still runs afterwards.
        if (IsTableLoaded(object)) {
            message.Format("Truncate was not completed as table %s is being loaded. Do restart.\n",
                           object.qualifiedName.GetString());
            report(kActionWarning, message);
        } else if (!TruncateTable(object, truncateOption, true)) {
            context.resultCode = -2;
            context.resultMessage = "Table Truncate Failed.\n";
            return false;
        } else {
            message.Format("Truncated table %s. \n", object.qualifiedName.GetString());
            report(kActionReported, message);
        }
    }
    if (action == 'E' || action == 'B') {
        // Trimmed first so that a statement of nothing but blanks is refused as missing.
        preStatement.Trim();
        if (preStatement.IsEmpty()) {
            context.resultCode = -2;
            context.resultMessage = "No Pre-SQL exists for load table!\n";
            report(kActionReported, context.resultMessage);
            return false;
        }
        if (!ExecuteSqlBlockForObject(object, preStatement, &context, true)) {
            context.resultCode = -2;
            context.resultMessage = "Attempt to execute Pre-SQL for load table has failed!\n";
            report(kActionReported, context.resultMessage);
            return false;
        }
        CString message;
        message.Format("Table %s PreSQL Executed.\n", object.qualifiedName.GetString());
        report(kActionReported, message);
        const structVxlTaskContext& run = repositoryAccess->taskContext;
        message.Format("Executed PreSQL %s.\n", preStatement.GetString());
        view->WriteAuditMessage("I", run.jobName, run.taskName, run.sequence, message, "", "", run.taskKey,
                                run.jobKey);
    }
    return true;
}

// Probes a Teradata table with a one-row SELECT and tells whether it failed because a load utility
// holds it. Every other outcome gives false, so PerformPreLoadAction goes on to the truncate.
bool TargetOperations::IsTableLoaded(const structVxlObject& object) {
    // A name that may not enter a statement leaves the table to the truncate, which refuses it.
    bool reported = false;
    if (object.effectiveDbType != DbTeradata || NameRefusal(object, {}, true, reported)) {
        return false;
    }
    // Written through the door, and as quietly refused: the truncate reports it.
    CString why;
    std::optional<DoorName> table;
    if (!WithNameDoor(object, true,
                      [&](const NameDoor& door) { table = door.Name(object.qualifiedName, NameKind::Table, why); }) ||
        !table) {
        return false;
    }
    const TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    const CString sql = "SELECT TOP 1 1 FROM " + *table + object.terminator;
    const SQLRETURN result = ExecuteSql(target.Handle(), sql);
    // Execution alone answers the question: no row is fetched, so an empty table counts as
    // readable too.
    if (SQL_SUCCEEDED(result)) {
        return false;
    }
    // Must come before the comparison, which needs the native error of this probe rather than that
    // of an earlier statement.
    ReadStatementDiagnostics(target.Slot());
    return lastNativeError == kTeradataTableBeingLoaded;
}

// Gives the object a new table name in its three composed forms and in name, changing the caller's
// object. For example, dbo.load_x becomes dbo.wc_copy_1. An empty form stays empty.
CString TargetOperations::SetObjectTableName(structVxlObject& object, CString newName) {
    const int dbType = object.effectiveDbType;
    // Each form is made from its parts, the new name its last: a text replaced inside the
    // form would change a schema or database whose name holds the table's.
    for (CString* form : {&object.qualifiedName, &object.sqlName, &object.schemaQualifiedName}) {
        CString text = *form;
        text.TrimRight();
        if (text.IsEmpty()) {
            continue;
        }
        std::vector<CString> parts = StatementNameParts(text, dbType);
        CString& last = parts.back();
        // A form that quotes the name where the record does not keeps its quotes around the new one.
        if (last != object.name && IdentifierText(last, dbType) != last) {
            const CString close = last.Right(1);
            CString inside = newName;
            // A closing quote inside the new name is doubled so it cannot end the name early:
            // [load_x] renamed to a]b becomes [a]]b].
            inside.Replace(close, close + close);
            last = last.Left(1) + inside + close;
        } else {
            last = newName;
        }
        *form = parts.front();
        for (std::size_t i = 1; i < parts.size(); ++i) {
            *form += "." + parts[i];
        }
    }
    // Set only after the loop, which compares each form's last part with the old name to see
    // whether the form adds quotes.
    object.name = newName;
    return object.name;
}

}  // namespace Orlevant::TargetAccess

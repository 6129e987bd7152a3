// Dropping and emptying an object's table on its target, by type: SQL, QRA service or tabular tool.
#include <sqlext.h>

#include <optional>

#include "QraActions.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "TargetAccess/VxlTabLauncher.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// The name a type's own truncate names the table by: DB2 and Teradata delete its rows
// by its qualified name, the others truncate it by its SQL name.
const CString& TruncatedName(const structVxlObject& object) {
    // The choice must agree with BuiltInTruncate, which writes a DELETE for these same two types.
    const int dbType = object.effectiveDbType;
    return dbType == DbDb2 || dbType == DbTeradata ? object.qualifiedName : object.sqlName;
}

// table: TruncatedName as the door wrote it.
CString BuiltInTruncate(int dbType, const DoorName& table, const CString& option) {
    // The option reaches only the default form: with "REUSE STORAGE" it gives TRUNCATE TABLE, the
    // name and then those words. DB2 and Teradata ignore it. Custom types without a statement of
    // their own also take the default form.
    switch (dbType) {
    case DbDb2: return "DELETE FROM " + table + " ";
    case DbTeradata: return "DELETE FROM " + table + " ALL";
    default: return "TRUNCATE TABLE " + table + " " + option;
    }
}

}  // namespace

bool TargetOperations::DropTable(structVxlObject& object, bool execute) {
    ClearDiagnostics();
    if (!NamesFitStatements(object, {}, execute) || !CheckTableExists(object)) {
        return false;
    }
    // A missing table counts as a successful drop: the result is true although lastError holds a
    // message, so callers must go by the return value. A preview goes on and shows the statement
    // even if the table is missing.
    if (object.existsInTarget == 0 && execute) {
        lastError.Format("%s %s does not exist.", object.typeName.GetString(), object.qualifiedName.GetString());
        return true;
    }
    const int dbType = object.effectiveDbType;
    // The tool's actions have no statement to show: a preview only must not run them.
    if (dbType == DbTabular) {
        // The action clears existsInTarget itself, so this branch can return without reaching the
        // end of the method.
        return !execute || RunTabularTableAction(object, "--drop-table");
    }
    if (dbType == DbHive) {
        // Executing hands the drop to the service and logs no statement here. A preview asks the
        // service for its statements and logs them without running the job.
        if (execute) {
            if (!RunQraJobAndLog(object.connectKey, object.objKey, QraAction::Drop)) {
                return false;
            }
        } else {
            std::vector<CString> statements;
            if (!GetQraDropDdlAndLog(object, object.objKey, statements)) {
                return false;
            }
            for (const CString& statement : statements) {
                statementLog += statement + statementSeparator;
            }
        }
    } else {
        const std::optional<DoorName> table = StatementName(object, object.sqlName, NameKind::Table);
        if (!table) {
            return false;
        }
        // The view goes first, because Oracle refuses DROP TABLE on a table that belongs to a
        // materialized view.
        if (dbType == DbOracle && IsObjectType(object.objType, ObjectType::Aggregate)) {
            const CString viewDrop = "DROP MATERIALIZED VIEW " + *table + " " + object.terminator;
            statementLog += viewDrop + statementSeparator;
            if (execute) {
                const TargetStatement target(*this, object.connectKey);
                // A missing materialized view is no reason to keep the table.
                if (target.Acquired() && !SQL_SUCCEEDED(ExecuteSql(target.Handle(), viewDrop))) {
                    view->SetCaption(viewDrop);
                }
            }
        }
        // An empty text means that the built-in DROP is to be used. That holds for all types but
        // custom, and for a custom connection that has no drop statement of its own.
        CString sql;
        if (dbType == DbCustom && !CustomAttributeStatement(object, &structVxlConnectionAttributes::dropTableSql, sql)) {
            return false;
        }
        if (sql.IsEmpty()) {
            sql = "DROP TABLE " + *table;
            if (dbType == DbGreenplum) {
                // CASCADE also drops the objects that depend on the table, such as views; without
                // it they would block the drop.
                sql += " CASCADE";
            }
            if (dbType == DbOracle && !AppendOraclePurge(object, sql)) {
                return false;
            }
        }
        sql += object.terminator;
        statementLog += sql + statementSeparator;
        if (execute && !RunLoggedStatements(object, {sql}, "Drop failed!\n")) {
            return false;
        }
    }
    // Reached only when the drop succeeded, so a failed one leaves the mark as CheckTableExists
    // set it.
    if (execute) {
        object.existsInTarget = 0;
    }
    return true;
}

// The object is taken by value, and that matters for tabular tables: RunTabularTableAction clears
// existsInTarget after a truncate too, and the copy keeps this from the caller, whose table still
// exists. Unlike DropTable, this does not check first that the table is there.
bool TargetOperations::TruncateTable(structVxlObject object, CString option, bool execute) {
    ClearDiagnostics();
    if (!NamesFitStatements(object, {}, execute)) {
        return false;
    }
    const int dbType = object.effectiveDbType;
    if (dbType == DbTabular) {
        return !execute || RunTabularTableAction(object, "--truncate-table");
    }
    std::vector<CString> statements;
    if (dbType == DbHive) {
        // An execution ends here with the job's result. Only a preview goes on to fetch the
        // statements and log them below.
        if (execute) {
            return RunQraJobAndLog(object.connectKey, object.objKey, QraAction::Truncate);
        }
        if (!repositoryAccess->GetQraTruncateDdl(object.connectKey, object.objKey, lastError, statements)) {
            LogQraError();
            return false;
        }
    } else {
        CString sql;
        if (dbType == DbCustom && !CustomAttributeStatement(object, &structVxlConnectionAttributes::truncateSql, sql)) {
            return false;
        }
        // The table's name is put to the door only when the built-in text is needed; a custom
        // statement names the table in its own way.
        if (sql.IsEmpty()) {
            const std::optional<DoorName> table = StatementName(object, TruncatedName(object), NameKind::Table);
            if (!table) {
                return false;
            }
            sql = BuiltInTruncate(dbType, *table, option);
        }
        statements.push_back(sql + object.terminator);
    }
    for (const CString& statement : statements) {
        statementLog += statement + statementSeparator;
    }
    return !execute || RunLoggedStatements(object, statements, "Truncate failed!\n");
}

// Returns 1 or -1 when the tool answered and nullopt when the target could not be read, the run
// did not finish or another code came back. Callers should test for a value, not for a particular
// code.
std::optional<int> TargetOperations::RunTabularTool(structVxlObject& object, const char* action, bool reportAnswer) {
    structVxlTarget target;
    target.targetKey = object.targetKey;
    if (!repositoryAccess->GetTarget(target)) {
        lastError = "Failed to get target info";
        return std::nullopt;
    }
    VxlTabLauncher launcher = MakeTabularLauncher(&object, &target);
    const int runResult = launcher.Run(action, TabularRunTimeoutMs);
    // A result code of -1 means there was nothing to do: no table to drop, test or empty.
    const bool answered = runResult == TabularRunDone && (launcher.resultCode == 1 || launcher.resultCode == -1);
    // A failure is reported in any case; reportAnswer adds a report for a run that succeeded.
    if (!answered || reportAnswer) {
        ReportTabularResult(runResult, launcher);
    }
    return answered ? std::optional<int>(launcher.resultCode) : std::nullopt;
}

// The mark is cleared after any action that was answered, including a -1 for nothing to do. A
// caller whose table survives the action must therefore pass a copy.
bool TargetOperations::RunTabularTableAction(structVxlObject& object, const char* action) {
    if (!RunTabularTool(object, action, true)) {
        return false;
    }
    object.existsInTarget = 0;
    return true;
}

// Oracle 10 and later keep a dropped table in the recycle bin unless told to purge it.
bool TargetOperations::AppendOraclePurge(const structVxlObject& object, CString& statement) {
    // The version is kept per connection slot, so a connection must be acquired before it can be
    // read. Without one the statement stays as it was and the drop is given up.
    const TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    CString version = slotDbmsVersion[target.Slot()];
    version.MakeUpper();
    // The test looks for the old versions, not the new ones. A text with "ORACLE9" gets no PURGE,
    // while "ORACLE19" does not contain "ORACLE9" and gets it, as does a version text that is
    // empty.
    if (version.Find("ORACLE8") < 0 && version.Find("ORACLE9") < 0) {
        statement += " PURGE";
    }
    return true;
}

// Runs the statements in order on one acquired connection and stops at the first failure; those
// already run are not undone here. It does not write to statementLog, so callers add the
// statements themselves.
bool TargetOperations::RunLoggedStatements(const structVxlObject& object, const std::vector<CString>& statements,
                                           const CString& message) {
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    for (const CString& statement : statements) {
        // Set before the run, so that the caption names the statement in progress and, after a
        // failure, the one that failed.
        caption = statement;
        lastRetCode = ExecuteSql(target.Handle(), statement);
        if (target.Failed(lastRetCode, statement, message)) {
            return false;
        }
    }
    return true;
}

// pick selects the connection attribute, so dropping and truncating share this method. True with
// an empty statement means that the connection has none and the caller should use the built-in
// text; false means that the lookup or the substitution failed.
bool TargetOperations::CustomAttributeStatement(const structVxlObject& object,
                                                CString structVxlConnectionAttributes::*pick, CString& statement) {
    if (!ConnectionStatement(object.connectKey, pick, statement)) {
        return false;
    }
    return statement.IsEmpty() || TokensSubstituted(object, statement);
}

bool TargetOperations::ConnectionStatement(int connectKey, CString structVxlConnectionAttributes::*pick,
                                           CString& statement) {
    structVxlConnection connection;
    connection.connectKey = connectKey;
    if (!repositoryAccess->GetConnection(connection, true)) {
        lastError = "Failed to retrieve Connection info.";
        view->ShowErrorMessage(lastError);
        return false;
    }
    statement = connection.attributes.*pick;
    if (!statement.IsEmpty()) {
        // Comments are removed before the parameters are filled, so a parameter named only in a
        // comment is never looked up.
        statement = repositoryAccess->SubstituteParameters(repositoryAccess->StripSqlComments(statement));
    }
    return true;
}

}  // namespace Orlevant::TargetAccess

// Re-creating a table from its repository definition while keeping its rows.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// A database with this many copies left behind needs a person, not another name.
constexpr int kCopyNamesTried = 100;

// The copy statement: the repository columns that the table has, in repository order,
// between the tables' names, every name as the statement writer writes it.
CString CopyRowsStatement(const DoorName& copyName, const DoorName& existingName, const std::vector<DoorName>& into,
                          const std::vector<DoorName>& from) {
    CString intoList;
    CString fromList;
    for (std::size_t i = 0; i < into.size(); ++i) {
        intoList += (i == 0 ? "( " : ", ") + into[i];
        fromList += (i == 0 ? " " : ", ") + from[i];
    }
    return "INSERT INTO " + copyName + " " + intoList + ") SELECT " + fromList + " FROM " + existingName + " ";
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

bool TargetOperations::RecreationCanFinish(structVxlObject& object) {
    // The copy takes the table's place by a rename: where none can be done, the
    // table would be dropped for nothing.
    CString reason;
    if (!CanRenameTable(object, object, reason)) {
        lastError.Format("%s cannot be re-created with its rows: %s", object.qualifiedName.GetString(),
                         reason.GetString());
        view->ShowErrorMessage(lastError);
        return false;
    }
    if (!CheckTableExists(object)) {
        return false;
    }
    if (object.existsInTarget == 0) {
        lastError.Format("%s %s does not exist.", object.typeName.GetString(), object.qualifiedName.GetString());
        view->ShowErrorMessage(lastError);
        return false;
    }
    return true;
}

bool TargetOperations::RecreateTableWithData(structVxlObject object, bool execute, bool force) {
    if (!NamesFitStatements(object, {}, execute) || !RecreationCanFinish(object)) {
        return false;
    }
    structVxlObject copy;
    if (!FindFreeCopyName(object, copy)) {
        return false;
    }
    auto databaseColumns = MakeColumnList();
    auto repositoryColumns = MakeColumnList();
    // A name the server would cut makes a copy without the column's values.
    if (!ReadBothColumnLists(object, *databaseColumns, *repositoryColumns) ||
        !NamesWithinServerLimit(object, {object.name, copy.name}, repositoryColumns.get(), execute)) {
        return false;
    }
    std::vector<int> databaseMatches;
    std::vector<int> repositoryMatches;
    MatchColumns(object.effectiveDbType, *databaseColumns, *repositoryColumns, databaseMatches, repositoryMatches);
    // The copy's names and the table's, and the columns both have (the repository's name
    // of each and the catalog's, quoted as read), through one door of the table's server.
    std::optional<CString> copyStatement;
    if (!WithNameDoor(object, execute, [&](const NameDoor& door) {
            const std::optional<DoorName> copyName = StatementName(door, copy, copy.qualifiedName, NameKind::Table);
            const std::optional<DoorName> existingName =
                copyName ? StatementName(door, object, object.qualifiedName, NameKind::Table) : std::nullopt;
            if (!existingName) {
                return;
            }
            std::vector<DoorName> into;
            std::vector<DoorName> from;
            for (int i = 1; i < static_cast<int>(repositoryMatches.size()); ++i) {
                const int partner = repositoryMatches[static_cast<std::size_t>(i)];
                if (partner == 0) {
                    continue;
                }
                std::optional<DoorName> repositoryName =
                    StatementName(door, object, repositoryColumns->columns[i].colName, NameKind::Column);
                std::optional<DoorName> databaseName =
                    repositoryName ? StatementName(door, object, databaseColumns->columns[partner].colName,
                                                   NameKind::Column)
                                   : std::nullopt;
                if (!databaseName) {
                    return;
                }
                into.push_back(std::move(*repositoryName));
                from.push_back(std::move(*databaseName));
            }
            copyStatement = CopyRowsStatement(*copyName, *existingName, into, from);
        }) ||
        !copyStatement) {
        return false;
    }

    statementLog.Empty();
    if (!execute) {
        return CreateTable(copy, false, false, false, force, 1, false) && DropTable(object, false) &&
               RenameTable(copy, object, false);
    }
    // Every step in one transaction where the target takes DDL in one: a failure
    // anywhere leaves the table as it was, and no writer gets between the copy and
    // the drop.
    bool inTransaction = false;
    if (!BeginTargetTransaction(object.connectKey, inTransaction)) {
        return false;
    }
    struct TransactionEnd {
        TargetOperations& operations;
        ~TransactionEnd() { operations.EndTargetTransaction(); }
    } const transactionEnd{*this};
    bool writersLockedOut = false;
    if (inTransaction && !LockTableAgainstWriters(object, writersLockedOut)) {
        return false;
    }
    if (!CreateTable(copy, true, false, false, force, 1, false)) {
        return false;
    }
    if (!CopyRowsAndReplaceTable(object, copy, *copyStatement, writersLockedOut, inTransaction) ||
        (inTransaction && !CommitTargetTransaction())) {
        NameLeftoverCopy(object, copy, inTransaction);
        return false;
    }
    if (inTransaction) {
        // The creation's timestamps, held back until the transaction was committed.
        repositoryAccess->UpdateMetaTimestamps(copy);
    }
    return true;
}

bool TargetOperations::CopyRowsAndReplaceTable(structVxlObject& object, structVxlObject& copy,
                                               const CString& copyStatement, bool writersLockedOut,
                                               bool inTransaction) {
    const bool identityInsert = object.effectiveDbType == DbSqlServer && !object.artificialKeyColumn.IsEmpty();
    const bool netezza = object.effectiveDbType == DbNetezza;
    std::optional<DoorName> copyName;
    std::optional<DoorName> tableName;
    if (netezza || identityInsert) {
        copyName = StatementName(copy, copy.sqlName, NameKind::Table);
        tableName = copyName ? StatementName(object, object.sqlName, NameKind::Table) : std::nullopt;
        if (!tableName) {
            return false;
        }
    }
    if (netezza) {
        RunUnchecked(copy, "ALTER TABLE " + *copyName + " SET PRIVILEGES TO " + *tableName);
    } else if (identityInsert) {
        RunUnchecked(copy, "SET IDENTITY_INSERT " + *copyName + " ON");
    }
    if (!RunLoggedStatements(copy, {copyStatement}, "Attempt to run Copy SQL has failed!\n")) {
        return false;
    }
    if (identityInsert) {
        RunUnchecked(copy, "SET IDENTITY_INSERT " + *copyName + " OFF");
    }
    // Rows another session wrote after the copy read the table would go with the drop.
    if (!writersLockedOut && !CopyHoldsEveryRow(object, copy)) {
        return false;
    }
    // Outside a transaction the catalog could change before the drop: only what the
    // drop removes under the lock is worth telling.
    if (inTransaction && object.effectiveDbType == DbGreenplum && !ReportCascadeDependents(object)) {
        return false;
    }
    return DropTable(object, true) && RenameTable(copy, object, true);
}

bool TargetOperations::CopyHoldsEveryRow(const structVxlObject& object, const structVxlObject& copy) {
    const int copied = GetRowCount(copy);
    const int held = copied < 0 ? -1 : GetRowCount(object);
    if (held < 0) {
        if (lastError.IsEmpty()) {
            lastError.Format("The rows of %s and %s could not be counted.", object.qualifiedName.GetString(),
                             copy.qualifiedName.GetString());
            view->ShowErrorMessage(lastError);
        }
        return false;
    }
    if (copied != held) {
        lastError.Format("%s holds %d rows but %d were copied to %s: another session wrote to it meanwhile.",
                         object.qualifiedName.GetString(), held, copied, copy.qualifiedName.GetString());
        view->ShowErrorMessage(lastError);
        return false;
    }
    return true;
}

void TargetOperations::NameLeftoverCopy(const structVxlObject& object, const structVxlObject& copy,
                                        bool inTransaction) {
    CString note;
    if (inTransaction) {
        note.Format("Every step was undone: %s is as it was and no copy is left.", object.qualifiedName.GetString());
    } else if (object.existsInTarget == 0) {
        note.Format("%s was dropped: its rows are in %s.", object.qualifiedName.GetString(),
                    copy.qualifiedName.GetString());
    } else {
        note.Format("%s keeps its rows; the copy %s is left in place.", object.qualifiedName.GetString(),
                    copy.qualifiedName.GetString());
    }
    lastError += lastError.IsEmpty() ? note : "\n" + note;
    view->ShowErrorMessage(note);
}

}  // namespace Orlevant::TargetAccess

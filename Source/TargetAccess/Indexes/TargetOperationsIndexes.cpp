// Creating and dropping one index on its table's target: built-in statements, QRA service or template.
#include <sqlext.h>

#include <optional>
#include <vector>

#include "IndexDefinition.h"
#include "QraActions.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/TargetOperations.h"
#include "TargetAccess/StatementNameDoor.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/OperationType.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// Template usages of an index's create and drop statements (kind object, codes '7' and '8').
constexpr std::uint32_t kCreateIndexUsage = 0x10037;
constexpr std::uint32_t kDropIndexUsage = 0x10038;

}  // namespace

// Reads the header row and applies the refusals in order: no row, inactive, Teradata primary
// index, unfit name. object is both input and output: if the row names another owner, it becomes
// that table. Callers must therefore read effectiveDbType and the names only after this call.
bool TargetOperations::ReadIndexForTarget(structVxlObject& object, int indexKey, const IndexRefusals& refusals,
                                          IndexDefinition& index) {
    bool found = false;
    if (!ReadIndexHeader(*repositoryAccess, indexKey, refusals.part, object.effectiveDbType, index, found)) {
        CopyRepositoryDiagnostics();
        return false;
    }
    // CreateIndex leaves missing empty and so passes here without a row; the checks below that ask
    // for found are then skipped. DropIndex fills it and stops here.
    if (!found && !refusals.missing.IsEmpty()) {
        lastError = refusals.missing;
        view->ShowErrorMessage(lastError);
        return false;
    }
    // The caller may have passed the index itself or another object. The statements need the
    // owning table's names, connection and database type, so the record is looked up again under
    // the owner's key.
    if (found && index.ownerKey != object.objKey) {
        object.objKey = index.ownerKey;
        if (repositoryAccess->LookupObject(object, false, false) != ObjectLookupResult::Found) {
            return false;
        }
        if (object.effectiveDbType == DbNetezza) {
            return RefuseIndex(refusals.netezza);
        }
    }
    // Only an exact N counts as inactive; an empty or other value lets the index through.
    if (found && index.active == "N") {
        return RefuseIndex(refusals.inactive);
    }
    // On Teradata the primary index belongs to the table's own definition, so it cannot be made or
    // dropped by an index statement of its own.
    if (found && IsPrimaryIndex(index) && object.effectiveDbType == DbTeradata) {
        return RefuseIndex(refusals.primary);
    }
    // Held to the live server's limit where the statement is to run (CreateIndex, DropIndex).
    if (found && !NamesFitStatements(object, {index.name}, false)) {
        return false;
    }
    if (!index.partitionType.IsEmpty() && object.effectiveDbType == DbOracle) {
        int count = 0;
        CStringArray names;
        // A false result has two meanings: with lastError empty the table has no partitions, with
        // a text the reading failed. This relies on CreateIndex and DropIndex clearing the
        // diagnostics first, or an older text would pass for a failure.
        index.partitioned = GetOraclePartitionNames(object, count, names);
        // Without its partitions' names the index would be made unpartitioned.
        if (!index.partitioned && !lastError.IsEmpty()) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            index.partitionNames.push_back(names.GetAt(i));
        }
    }
    return true;
}

// The result is false in every case, so that a check can return this call directly. The text is
// shown as information, not as an error, because the index was left alone on purpose.
bool TargetOperations::RefuseIndex(const CString& text) {
    lastError = text;
    view->ShowInformation(lastError);
    return false;
}

// Makes the record a template is run for: the table's copy keeps its other fields, but key and
// type become the index's and the table moves to the parent. For table key 10 and index key 42,
// objKey is 42 and parentKey is 10.
structVxlObject TargetOperations::IndexTemplateRecord(const structVxlObject& table, int indexKey) {
    structVxlObject record = table;
    record.objKey = indexKey;
    record.objType = static_cast<int>(ObjectType::Index);
    record.parentKey = table.objKey;
    record.parentType = table.objType;
    return record;
}

// Runs one statement on the table's connection. message is the text for a failure; an empty
// progress means that no progress display is opened or closed.
bool TargetOperations::RunIndexStatement(const structVxlObject& object, const CString& statement,
                                         const CString& message, const CString& progress) {
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    if (!progress.IsEmpty()) {
        view->BeginProgress(progress, false);
    }
    lastRetCode = ExecuteSql(target.Handle(), statement);
    // Closed before the result is judged, so the display ends on failure as well as on success.
    if (!progress.IsEmpty()) {
        view->EndProgress();
    }
    if (target.Failed(lastRetCode, statement, message)) {
        return false;
    }
    return true;
}

void TargetOperations::WriteIndexAuditRow(const CString& message) {
    const structVxlTaskContext& context = repositoryAccess->taskContext;
    view->WriteAuditRow("I", context.jobName, context.taskName, context.sequence, message, "", "", context.taskKey,
                        context.jobKey, "");
}

// Creates one index by one of three ways: the QRA service for Hive, a linked template for a custom
// database, or the built-in statements. FinishCreatedIndex runs only when the chosen way
// succeeded.
bool TargetOperations::CreateIndex(structVxlObject& object, int indexKey, bool execute) {
    ClearDiagnostics();
    IndexDefinition index;
    if (!ReadIndexForTarget(object, indexKey,
                            {IndexHeaderPart::Create, "Indexes are not supported on the target database!\n",
                             "Index is flagged as Inactive so will not be created!\n",
                             "Index is flagged as a Primary Index so will not be created!\n"},
                            index) ||
        !NamesWithinServerLimit(object, {index.name}, nullptr, execute)) {
        return false;
    }
    // Read only now, because ReadIndexForTarget may have replaced object with the owning table.
    const int dbType = object.effectiveDbType;
    if (dbType == DbHive) {
        return CreateIndexThroughQra(object, indexKey, index, execute) && FinishCreatedIndex(indexKey, index, execute);
    }
    CString statement;
    if (dbType == DbCustom) {
        OperationType language('0');
        // False with an empty lastError is no failure: the template gave no text, statement stays
        // empty and the built-in generator below takes over. Only false with an error text ends
        // the operation.
        if (!GenerateFromLinkedTemplate(IndexTemplateRecord(object, indexKey), kCreateIndexUsage, statement,
                                        language) &&
            !lastError.IsEmpty()) {
            return false;
        }
    }
    std::vector<CString> followUps;
    // A template's text skips this call, so no columns are read and there are no follow-up
    // statements.
    if (statement.IsEmpty() && !GenerateIndexStatements(object, indexKey, execute, index, statement, followUps)) {
        return false;
    }
    return RunIndexCreation(object, index, statement, followUps, execute) &&
           FinishCreatedIndex(indexKey, index, execute);
}

// Hive indexes go through the QRA service. Without execute its statements are only fetched and
// logged; with execute the service runs the job itself, and no statement is added to the log here.
bool TargetOperations::CreateIndexThroughQra(const structVxlObject& object, int indexKey, const IndexDefinition& index,
                                             bool execute) {
    if (!execute) {
        std::vector<CString> statements;
        if (!GetQraCreateDdlAndLog(object, indexKey, false, false, statements)) {
            return false;
        }
        for (const CString& statement : statements) {
            statementLog += statement + statementSeparator;
        }
        return true;
    }
    CString progress;
    progress.Format("Creating Index %s.", index.name.GetString());
    view->BeginProgress(progress, false);
    const bool ran = RunQraJobAndLog(object.connectKey, indexKey, QraAction::Create);
    view->EndProgress();
    // The progress display is already closed at this point, so the error message does not appear
    // over a running one.
    if (!ran) {
        view->ShowErrorMessage(lastError);
    }
    return ran;
}

// Builds the create statement and its follow-ups without running anything. The order matters: the
// columns are read first, then the texts are judged, and only then are the names written by the
// door.
bool TargetOperations::GenerateIndexStatements(const structVxlObject& object, int indexKey, bool execute,
                                               IndexDefinition& index, CString& statement,
                                               std::vector<CString>& followUps) {
    const int dbType = object.effectiveDbType;
    // Only SQL Server keeps include columns apart from the key columns, so the second read is left
    // out for the other types and includeColumns stays as it was.
    if (!ReadIndexColumnNames(*repositoryAccess, indexKey, dbType, false, index.columns) ||
        (dbType == DbSqlServer &&
         !ReadIndexColumnNames(*repositoryAccess, indexKey, dbType, true, index.includeColumns))) {
        CopyRepositoryDiagnostics();
        return false;
    }
    if (!IndexTextsFitStatements(object, index, execute)) {
        return false;
    }
    // The location is written as a name once its parameters are filled, as it was judged.
    index.tablespace = repositoryAccess->SubstituteParameters(index.tablespace);
    CString why;
    bool built = false;
    std::optional<std::vector<CString>> written;
    if (!WithNameDoor(object, execute, [&](const NameDoor& door) {
            built = BuildCreateIndexText(object, index, door, statement, why);
            // Follow-ups are asked for only once the create text exists, so why belongs to
            // whichever of the two was refused first.
            written = built ? IndexFollowUpTexts(object, index, door, why) : std::nullopt;
        })) {
        return false;  // reported by the pool, in lastError
    }
    // An empty why means there was nothing to build from, neither columns nor a function text nor
    // a clustered index; this is no refused name, so no message about one is shown.
    if (!built) {
        if (!why.IsEmpty()) {
            RefuseIndexName(object, index, why);
        }
        return false;
    }
    // The terminator is appended before the substitution, so parameters inside it are filled too.
    statement = repositoryAccess->SubstituteParameters(statement + object.terminator);
    // A refused follow-up stops the whole creation before anything is sent; otherwise the index
    // would be made without the step that completes it.
    if (!written) {
        return RefuseIndexName(object, index, why);
    }
    followUps = *written;
    return true;
}

// Judges the texts of the index other than its own name, which ReadIndexForTarget has checked:
// columns, location, Teradata hash lists, option words and partition names. It must run after the
// column lists and partition names are filled, or it would pass over them.
bool TargetOperations::IndexTextsFitStatements(const structVxlObject& object, const IndexDefinition& index,
                                               bool execute) {
    const int dbType = object.effectiveDbType;
    if (!ColumnListFitsStatements(object, index.columns) || !ColumnListFitsStatements(object, index.includeColumns) ||
        !StorageLocationFitsStatements(object, index.tablespace, execute)) {
        return false;
    }
    for (const CString& list : HashIndexColumnLists(dbType, index)) {
        if (!ColumnListFitsStatements(object, list)) {
            return false;
        }
    }
    // The refusal is the end of a sentence. For a compression X on index IX the message starts
    // "Index IX of", names the table and goes on "has the data compression X, which is none of SQL
    // Server's".
    if (const CString why = IndexWordRefusal(dbType, index); !why.IsEmpty()) {
        lastError.Format("Index %s of %s %s has %s; nothing was changed", index.name.GetString(),
                         object.typeName.GetString(), object.name.GetString(), why.GetString());
        view->ShowErrorMessage(lastError);
        return false;
    }
    // Oracle's partition names come from its catalog as they were made.
    for (const CString& partition : index.partitionNames) {
        if (!NamesFitStatements(object, {partition})) {
            return false;
        }
    }
    return true;
}

// why must complete the words "has a name that is". Like RefuseIndex it returns false, but the
// text is shown as an error.
bool TargetOperations::RefuseIndexName(const structVxlObject& table, const IndexDefinition& index, const CString& why) {
    lastError.Format("Index %s of %s %s has a name that is %s; nothing was changed", index.name.GetString(),
                     table.typeName.GetString(), table.name.GetString(), why.GetString());
    view->ShowErrorMessage(lastError);
    return false;
}

// Logs and, with execute, runs the create and then the follow-ups in order, stopping at the first
// failure. If a follow-up fails, the index already exists on the target although the result is
// false.
bool TargetOperations::RunIndexCreation(const structVxlObject& object, const IndexDefinition& index,
                                        const CString& statement, const std::vector<CString>& followUps,
                                        bool execute) {
    statementLog += statement + statementSeparator;
    CString message;
    message.Format("Attempt to create index %s on %s %s has failed.\n", index.name.GetString(),
                   object.typeName.GetString(), object.qualifiedName.GetString());
    CString progress;
    progress.Format("Creating Index  %s.", index.name.GetString());
    if (execute && !RunIndexStatement(object, statement, message, progress)) {
        return false;
    }
    // The message is refilled because a failing follow-up concerns an index that has been made: it
    // reports altering, not creating.
    message.Format("Attempt to alter index %s on %s %s has failed.\n", index.name.GetString(),
                   object.typeName.GetString(), object.qualifiedName.GetString());
    for (const CString& followUp : followUps) {
        statementLog += followUp + statementSeparator;
        if (execute && !RunIndexStatement(object, followUp, message, "")) {
            return false;
        }
    }
    return true;
}

// Returns true in every case, so that CreateIndex can chain it with && after the step that made
// the index.
bool TargetOperations::FinishCreatedIndex(int indexKey, const IndexDefinition& index, bool execute) {
    // The timestamps record a build on the target, so they are left alone when the statements were
    // only generated.
    if (execute) {
        structVxlObject rebuilt;
        rebuilt.objKey = indexKey;
        rebuilt.objType = static_cast<int>(ObjectType::Index);
        repositoryAccess->UpdateMetaTimestamps(rebuilt);
    }
    CString message;
    message.Format("%s created.", index.name.GetString());
    WriteIndexAuditRow(message);
    return true;
}

// Drops one index: Hive through the QRA service, a custom database through its template if that
// gives a text, and the rest by BuildDropIndexText. Without execute the statements are only
// logged.
bool TargetOperations::DropIndex(structVxlObject& object, int indexKey, bool execute) {
    ClearDiagnostics();
    IndexDefinition index;
    // Without its header row there is no name to drop: a statement would drop nothing
    // and still count as done.
    CString missing;
    // Handing this text over as missing turns a lacking header row into an error in
    // ReadIndexForTarget. For key 42 it reads "Index 42 has no header row so will not be
    // dropped!".
    missing.Format("Index %d has no header row so will not be dropped!\n", indexKey);
    if (!ReadIndexForTarget(object, indexKey,
                            {IndexHeaderPart::Drop, "Indexes are not supported on the index target database!\n",
                             "Index is flagged as Inactive so will not be dropped!\n",
                             "Index is flagged as a Primary Index so will not be dropped!\n", missing},
                            index) ||
        // The server would cut a longer name and drop the index it names.
        !NamesWithinServerLimit(object, {index.name}, nullptr, execute)) {
        return false;
    }
    const int dbType = object.effectiveDbType;
    std::vector<CString> statements;
    // With execute the service does the drop itself, so statements stays empty and nothing is
    // logged here; the branch below only fetches the texts for the log.
    if (dbType == DbHive && execute) {
        if (!RunQraJobAndLog(object.connectKey, indexKey, QraAction::Drop)) {
            return false;
        }
    } else if (dbType == DbHive) {
        if (!GetQraDropDdlAndLog(object, indexKey, statements)) {
            return false;
        }
        for (const CString& statement : statements) {
            statementLog += statement + statementSeparator;
        }
    } else {
        CString statement;
        OperationType language('0');
        // As in CreateIndex, false without an error text means there is no template text, and the
        // built-in drop statement is used.
        if (dbType == DbCustom &&
            !GenerateFromLinkedTemplate(IndexTemplateRecord(object, indexKey), kDropIndexUsage, statement, language) &&
            !lastError.IsEmpty()) {
            return false;
        }
        // Reached with an empty statement by the types that use no template, and by a custom
        // database whose template gave nothing.
        if (statement.IsEmpty()) {
            CString why;
            std::optional<CString> drop;
            if (!WithNameDoor(object, execute,
                              [&](const NameDoor& door) { drop = BuildDropIndexText(object, index, door, why); })) {
                return false;  // reported by the pool, in lastError
            }
            // An empty drop means the door refused a name, and why says which rule it broke;
            // nothing has been logged or sent yet.
            if (!drop) {
                return RefuseIndexName(object, index, why);
            }
            statement = repositoryAccess->SubstituteParameters(*drop + object.terminator);
        }
        statementLog += statement + statementSeparator;
        CString message;
        message.Format("Attempt to drop index %s on %s %s has failed.\n", index.name.GetString(),
                       object.typeName.GetString(), object.qualifiedName.GetString());
        // A failed run returns before the audit row below, so no row claims a drop that the target
        // rejected.
        if (execute && !RunIndexStatement(object, statement, message, "")) {
            return false;
        }
    }
    CString message;
    message.Format("%s dropped.", index.name.GetString());
    WriteIndexAuditRow(message);
    return true;
}

}  // namespace Orlevant::TargetAccess

// Creating an object's table: from stored DDL, a linked template, the QRA service, the tabular tool or generated text.
#include "TargetAccess/TargetOperations.h"

#include <optional>
#include <vector>

#include "QraActions.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/TableAttributeRequest.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "CreateTableClauses.h"
#include "TargetAccess/CreateTableText.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/StatementNameDoor.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/OperationType.h"
#include "_COMMON/ScriptKinds.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlStorage.h"

namespace Orlevant::TargetAccess {
namespace {

// Creates an object's table on its target, or only builds and logs the statement when nothing is
// to be executed. CreateTable prefers stored DDL, then a linked template, and otherwise has the
// text generated from the repository's columns and storage, while tabular objects go to their tool
// and Hive objects largely to the QRA service. Generated text has its names written by the door
// before it is logged and run, and the type's follow-up statements come after the table.
// FinishCreateTable comes last and marks the object as existing, so a failed step on the way
// leaves that mark unset.
std::uint32_t CreateTableTemplateUsage() {
    return MakeTemplateUsage(L'3', TemplateUsage::KindProcedureOrScript).Packed();
}

}  // namespace

// With execute false the statement is added to statementLog but not run, and FinishCreateTable is
// not reached. ignoreStoredDdl passes over the stored text, and tokens asks for generated text
// with placeholders left in it. force has two effects: it tolerates a failed existence check when
// executing, and it keeps a preview's parameters unfilled.
bool TargetOperations::CreateTable(structVxlObject& object, bool execute, bool ignoreStoredDdl, bool tokens,
                                   bool force, int storageOption, bool columnComments) {
    ClearDiagnostics();
    // The owner is written through the door, which quotes a role that is no plain name.
    if (!NamesFitStatements(object, {}, execute) ||
        (!CreatedTableOwner(object).IsEmpty() && !StatementName(object, object.owner, NameKind::Any, execute))) {
        return false;
    }
    const int dbType = object.effectiveDbType;
    if (execute) {
        // force excuses only a check that could not be made. A table marked as existing is refused
        // below with or without it.
        if (!CheckTableExists(object) && !force) {
            return false;
        }
        if (object.existsInTarget == 1) {
            lastError.Format("%s %s already exists.", object.typeName.GetString(), object.qualifiedName.GetString());
            return false;
        }
    }
    // The tool creates the table itself, so there is no statement to log or show as a caption, and
    // a preview succeeds without doing anything. RunTabularTool returns an optional, so the test
    // asks whether the tool answered; a result code of -1 passes just as 1 does.
    if (dbType == DbTabular) {
        if (execute && !RunTabularTool(object, "--create-or-recreate-table", true)) {
            return false;
        }
        return !execute || FinishCreateTable(object, CString(), false);
    }

    CString statement;
    if (!ignoreStoredDdl && !ReadStoredTableDdl(object, statement)) {
        return false;
    }
    // Noted before a template can fill the statement, because the Hive branch below treats stored
    // text and template text differently.
    const bool storedDdl = !statement.IsEmpty();
    if (statement.IsEmpty() && execute) {
        OperationType language('0');
        // False with lastError empty means there was no template text to use, and generation takes
        // over. Only a reported error stops the creation.
        if (!GenerateFromLinkedTemplate(object, CreateTableTemplateUsage(), statement, language) &&
            !lastError.IsEmpty()) {
            return false;
        }
    }
    // For Hive only template text goes on to be run as SQL. With stored DDL, or with no text at
    // all, the service creates the table from the object's key, and the stored text serves just as
    // the caption. A preview passes this branch and shows its text.
    if (dbType == DbHive && execute && (storedDdl || statement.IsEmpty())) {
        return RunQraJobAndLog(object.connectKey, object.objKey, QraAction::Create) &&
               FinishCreateTable(object, statement, true);
    }
    structVxlStorage storage;
    // Taken before the call below fills the statement. It decides later whether names are checked
    // against the server's limit and whether follow-ups run; stored DDL gets neither.
    const bool generated = statement.IsEmpty();
    // The call fills storage as well as the statement, and the follow-ups further down read the
    // same record.
    if (generated && !GenerateCreateTable(object, storage, statement, execute, tokens, storageOption, columnComments)) {
        return false;
    }
    if (generated && execute && !GeneratedNamesWithinServerLimit(object)) {
        return false;
    }
    // Parameters stay unfilled in one case only: a preview with force. An execution fills them
    // with or without force, as the server could not read them.
    if ((execute || !force) && !TokensSubstituted(object, statement, execute)) {
        return false;
    }
    // Logged before it is run, so a statement that fails is in the log too.
    statementLog += statement + statementSeparator;
    if (execute) {
        structVxlTaskContext context = view->GetTaskContext(object);
        view->SetCaption(statement);
        if (!ExecuteSqlBlockForObject(object, statement, &context, false)) {
            CString nativeText;
            nativeText.Format("%d", static_cast<int>(lastNativeError));
            // The audit row draws on two contexts: the job, task and sequence come from the
            // repository's running task, while the result message comes from the context handed to
            // the execution above.
            const structVxlTaskContext& run = repositoryAccess->taskContext;
            view->WriteAuditRow("E", run.jobName, run.taskName, run.sequence, context.resultMessage, nativeText,
                                lastErrorMessage, run.taskKey, run.jobKey, "");
            return false;
        }
    }
    // The follow-ups belong to a table that already stands, so they come after the CREATE TABLE.
    if (generated && !RunCreateTableFollowUps(object, storage, execute, tokens)) {
        return false;
    }
    return !execute || FinishCreateTable(object, statement, true);
}

// Builds the text without running it, from a linked template, the QRA service for Hive, or the
// repository's columns, in that order. The text is emptied first, so a failure before any source
// has delivered leaves nothing from an earlier call. With columnsOnly the template is passed over,
// since it would give a whole statement.
bool TargetOperations::BuildCreateTableText(const structVxlObject& object, const structVxlStorage& storage,
                                            CString& text, bool tokens, bool columnsOnly, bool columnComments) {
    text.Empty();
    if (!NamesFitStatements(object) ||
        (!CreatedTableOwner(object).IsEmpty() && !StatementName(object, object.owner, NameKind::Any))) {
        return false;
    }
    if (!columnsOnly) {
        OperationType language('0');
        // A template that rendered to nothing leaves the statement to the generation below.
        if (GenerateFromLinkedTemplate(object, CreateTableTemplateUsage(), text, language) && !text.IsEmpty()) {
            return true;
        }
        // The error text decides, not the return value: no template and an empty rendering both go
        // on to generation, and a template that failed does not.
        if (!lastError.IsEmpty()) {
            return false;
        }
    }
    if (object.effectiveDbType == DbHive) {
        std::vector<CString> statements;
        if (!GetQraCreateDdlAndLog(object, object.objKey, tokens, columnsOnly, statements)) {
            return false;
        }
        for (const CString& statement : statements) {
            // The separator goes between statements only. Two statements give the first, the
            // separator and the second; CreateTable adds the closing one when it logs the text.
            text += text.IsEmpty() ? statement : statementSeparator + statement;
        }
        return true;
    }
    auto columns = MakeColumnList();
    // The columns must be read before their source comments can be checked. The storage record is
    // judged only when its clauses will be written.
    if (!ReadRepositoryColumns(object, *columns) ||
        (!columnsOnly && !StorageNamesFitStatements(object, storage)) ||
        (columnComments && !SourceCommentsFitLines(object, *columns))) {
        return false;
    }
    CreateTableShape shape;
    shape.tokens = tokens;
    shape.columnsOnly = columnsOnly;
    shape.columnComments = columnComments;
    shape.maxLineLength = maxLineLength;
    shape.columnsPerLine = columnsPerLine;
    shape.blockSeparator = repositoryAccess->GetStatementSeparator();
    // Two failures are kept apart. WithNameDoor returns false when the door could not be had, and
    // lastError is then already set. If it succeeds but written is still empty, a name was
    // refused, and the message is made here from why.
    std::optional<CString> written;
    CString why;
    if (!WithNameDoor(object, true, [&](const NameDoor& door) {
            written = CreateTableTextThrough(door, object, storage, *columns, shape, why);
        })) {
        return false;  // reported by the pool, in lastError
    }
    if (!written) {
        lastError.Format("%s %s has a name that is %s; nothing was changed", object.typeName.GetString(),
                         object.name.GetString(), why.GetString());
        view->ShowErrorMessage(lastError);
        return false;
    }
    text = *written;
    return true;
}

std::optional<CString> TargetOperations::CreateTableTextThrough(const NameDoor& door, const structVxlObject& object,
                                                               const structVxlStorage& storage,
                                                               const structVxlColumnList& columns,
                                                               const CreateTableShape& shape, CString& why) {
    // The locations are written as names once their parameters are filled, as they were
    // judged; a location the door keeps as it is keeps its tokens for the substitution
    // of the whole statement.
    const auto writtenLocation = [&](CString& location) {
        const CString filled = repositoryAccess->SubstituteParameters(location);
        const std::optional<DoorName> name = door.StorageLocation(filled, why);
        // If the door returns the filled text unchanged, the location keeps its parameter for the
        // later substitution. If it returns another form, such as the same text in quotes, that
        // form replaces the location with the parameter already filled.
        if (name && name->Text() != filled) {
            location = name->Text();
        }
        return name.has_value();
    };
    structVxlObject located = object;
    structVxlStorage locatedStorage = storage;
    // Empty locations are passed over. With tokens the placeholders must survive, and column lines
    // alone hold no location, so both forms skip this step. The changes go to the copies, not to
    // the caller's records.
    if (!shape.columnsOnly && !shape.tokens &&
        ((!located.tablespace.IsEmpty() && !writtenLocation(located.tablespace)) ||
         (!locatedStorage.indexSpace.IsEmpty() && !writtenLocation(locatedStorage.indexSpace)))) {
        return std::nullopt;
    }
    return CreateTableText(located, locatedStorage, columns, shape, door, why);
}

// The columns are read again because BuildCreateTableText keeps its list to itself. A failed read
// counts as a failed check, so the table is not created with unchecked names.
bool TargetOperations::GeneratedNamesWithinServerLimit(const structVxlObject& object) {
    auto columns = MakeColumnList();
    return ReadRepositoryColumns(object, *columns) && NamesWithinServerLimit(object, {object.name}, columns.get(), true);
}

bool TargetOperations::SourceCommentsFitLines(const structVxlObject& object, const structVxlColumnList& columns) {
    for (int i = 1; i <= columns.count; ++i) {
        const structVxlColumn& column = columns.columns[i];
        // Each column's source is written after "--", which a line end closes in every
        // type's lexer: what followed it would be read as the statement's own text.
        for (const CString* text : {&column.srcTable, &column.srcColumn}) {
            if (text->FindOneOf("\r\n") >= 0) {
                lastError.Format("%s %s has a column whose source %s.%s holds a line break, which would end its "
                                 "comment in the statement; nothing was changed",
                                 object.typeName.GetString(), object.name.GetString(), column.srcTable.GetString(),
                                 column.srcColumn.GetString());
                view->ShowErrorMessage(lastError);
                return false;
            }
        }
    }
    return true;
}

bool TargetOperations::StorageNamesFitStatements(const structVxlObject& object, const structVxlStorage& storage) {
    // The clauses write some words of the storage record as stored: each must be one of its clause's.
    if (const CString why = StorageWordRefusal(object.effectiveDbType, storage); !why.IsEmpty()) {
        lastError.Format("%s %s has %s; nothing was changed", object.typeName.GetString(), object.name.GetString(),
                         why.GetString());
        view->ShowErrorMessage(lastError);
        return false;
    }
    // Here the names are judged, after the words above, which are matched against fixed lists. The
    // first check that fails ends the chain.
    return NamesFitStatements(object, {storage.indexName}) && ColumnListFitsStatements(object, storage.indexColumns) &&
           ColumnListFitsStatements(object, storage.distributionColumns) &&
           ColumnListFitsStatements(object, storage.organizeColumns) &&
           StorageLocationFitsStatements(object, object.tablespace) &&
           StorageLocationFitsStatements(object, storage.indexSpace);
}

// The object's stored DDL text (trimmed), or empty when none is stored; false
// when it cannot be read, so a table is never made from another text instead.
bool TargetOperations::ReadStoredTableDdl(const structVxlObject& object, CString& statement) {
    // The return value tells whether the read worked and found whether there was a text, so a
    // missing text is no error.
    int found = 0;
    if (!repositoryAccess->GetTableAttribute(object.objKey, RequestTargetText, statement, found)) {
        lastError = repositoryAccess->lastError;
        view->ShowErrorMessage(lastError);
        return false;
    }
    statement.Trim();
    // Without a stored text the statement is emptied, so the caller needs only IsEmpty. Stored
    // text made of blanks alone is trimmed to nothing and counts as none.
    if (found == 0) {
        statement.Empty();
    }
    return true;
}

bool TargetOperations::GenerateCreateTable(const structVxlObject& object, structVxlStorage& storage,
                                           CString& statement, bool execute, bool tokens, int storageOption,
                                           bool columnComments) {
    // These three fields say whose storage is wanted and must be set before the record is read.
    storage.dbType = object.effectiveDbType;
    storage.objKey = object.objKey;
    storage.objType = object.objType;
    if (!repositoryAccess->GetTableStorageProperties(storage, storageOption != 0)) {
        lastError = repositoryAccess->lastError;
        return false;
    }
    // The text first: names it refuses must stop the creation before the partitions are made.
    return BuildCreateTableText(object, storage, statement, tokens, false, columnComments) &&
           (object.effectiveDbType != DbSqlServer || storage.partFunction.IsEmpty() || storage.partScheme.IsEmpty() ||
            CreateSqlServerPartitions(object, storage, execute));
}

bool TargetOperations::RunCreateTableFollowUps(const structVxlObject& object, const structVxlStorage& storage,
                                               bool execute, bool tokens) {
    bool noLogging = false;
    if (object.effectiveDbType == DbOracle && IsObjectType(object.objType, ObjectType::LoadTable)) {
        CString postFix = storage.postFix;
        postFix.MakeLower();
        // The search for "logging" also finds "nologging", so either word in the postfix settles
        // the matter and the user is not asked. A postfix such as "PCTFREE 5" holds neither and
        // leads to the question.
        if (postFix.Find("logging") < 0) {
            const std::optional<std::int32_t> choice = view->GetNoLoggingChoice();
            // No answer counts as no: only a choice of 1 turns logging off.
            noLogging = choice.has_value() && *choice == 1;
        }
    }
    CString why;
    std::optional<std::vector<CreateTableFollowUp>> followUps;
    if (!WithNameDoor(object, execute, [&](const NameDoor& door) {
            followUps = CreateTableFollowUps(object, storage, tokens, noLogging, door, why);
        })) {
        return false;  // reported by the pool, in lastError
    }
    if (!followUps) {
        lastError.Format("%s %s has a name that is %s; nothing was changed", object.typeName.GetString(),
                         object.name.GetString(), why.GetString());
        view->ShowErrorMessage(lastError);
        return false;
    }
    // Each follow-up is logged just before it runs, and the first failure ends the loop, so the
    // log stops at the failed statement. A preview logs them all.
    for (const CreateTableFollowUp& followUp : *followUps) {
        statementLog += followUp.statement + statementSeparator;
        if (execute && !RunLoggedStatements(object, {followUp.statement}, followUp.message)) {
            return false;
        }
    }
    return true;
}

// Call this only after the creation succeeded. It returns true in every case, because the outcome
// of the timestamp update is not looked at. showCaption is false where there is no statement to
// show, as for the tabular tool.
bool TargetOperations::FinishCreateTable(structVxlObject& object, const CString& statement, bool showCaption) {
    if (showCaption) {
        view->SetCaption(statement);
    }
    object.existsInTarget = 1;
    // The table stands; timestamps that cannot be written do not undo it. Inside a
    // transaction on the table's connection they wait for its commit: a repository in
    // the target's own database would wait for the transaction's locks, and a creation
    // that is undone made nothing.
    if (!transactionKey || *transactionKey != object.connectKey) {
        repositoryAccess->UpdateMetaTimestamps(object);
    }
    return true;
}

}  // namespace Orlevant::TargetAccess

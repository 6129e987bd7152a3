// Statistics commands: the stored ones of an object or the site, or those generated per database type.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "StatisticsCommandText.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SchedulerActions.h"
#include "_COMMON/SqlLiterals.h"

namespace {

using Orlevant::ObjectType;

// The field of the stored command of the action (Analyze, Quick Analyze, Statistics,
// Quick Statistics) in a table's row, or in the default row's index commands; any
// other action reads the "Statistics" one. The table's columns, and the last of the
// index commands, hold the texts of attribute requests 5 to 8 and 10.
const StoredTextField& CommandField(bool indexDefault, int action) {
    static const StoredTextField* const kTableCommands[] = {
        StoredText::AttributeRequestText(5), StoredText::AttributeRequestText(6),
        StoredText::AttributeRequestText(7), StoredText::AttributeRequestText(8)};
    static const StoredTextField* const kIndexDefaultCommands[] = {
        &StoredText::IndexAnalyzeCommand, &StoredText::IndexQuickAnalyzeCommand, &StoredText::IndexStatisticsCommand,
        StoredText::AttributeRequestText(10)};
    const int offset =
        action >= ActionAnalyze && action <= ActionQuickStats ? action - ActionAnalyze : ActionStats - ActionAnalyze;
    return *(indexDefault ? kIndexDefaultCommands : kTableCommands)[offset];
}

// The stored command of the object key's 'S' row in field, trimmed; empty when
// there is none. False after a failure the check reported, or with the refusal of
// a command stored longer than its field in lastError.
bool ReadStoredCommand(CVxlMetaCom& meta, int objectKey, const StoredTextField& field, CString& command) {
    CString sql;
    sql.Format("SELECT %s FROM %svx_table_attributes WHERE ta_obj_key = %d AND ta_type = 'S' %s", field.column,
               MetaSchema.GetString(), objectKey, MetaTerminator.GetString());
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    // A command cut at its width would run as though whole.
    StoredTextColumn text(field);
    text.BindTo(statement, 1);
    const FetchResult fetched = ReadFirstRow(statement, sql, "Attempt to find object stats has failed!\n",
                                             "Attempt to read object stats has failed!\n");
    if (fetched == FetchResult::Failed) {
        return false;
    }
    command.Empty();
    if (fetched == FetchResult::Row) {
        CString what;
        if (objectKey > 0) {
            what.Format("The statistics command in %s of object %d", field.column, objectKey);
        } else {
            what.Format("The default statistics command in %s", field.column);
        }
        if (ReportRefusal(meta, text.Read(command, what))) {
            return false;
        }
    }
    command.Trim();
    return true;
}

}  // namespace

bool CVxlMetaCom::GetStatisticsCommand(structVxlObject object, int action, CString& command, const NameRules* rules) {
    command.Empty();
    const bool isIndex = IsObjectType(object.objType, ObjectType::Index);
    if (object.objKey > 0 && !ReadStoredCommand(*this, object.objKey, CommandField(false, action), command)) {
        return false;
    }
    if (command.IsEmpty() && !ReadStoredCommand(*this, 0, CommandField(isIndex, action), command)) {
        return false;
    }
    structVxlObject table = object;
    if (isIndex && !GetIndexOwner(table)) {
        return false;
    }
    if (!command.IsEmpty()) {
        if (isIndex) {
            object.schema = table.schema;
        }
        // The refusal is in lastError; the command keeps its tokens and must not run.
        if (!StringSubstitutions(object, command, false)) {
            return false;
        }
    } else {
        CString refusal;
        const NameRules documented = DocumentedNameRules(object.effectiveDbType);
        if (!GenerateStatisticsCommand(object, table, action, rules != nullptr ? *rules : documented, command,
                                       refusal)) {
            lastError = refusal;
            return false;
        }
    }
    if (object.effectiveDbType == DbDb2 && !command.IsEmpty()) {
        const std::optional<CString> literal = SqlTextLiteralOf(command, DbDb2);
        if (!literal) {
            lastError = SqlTextLiteralRefusal(command, DbDb2, {}, "The statistics command");
            return false;
        }
        command = "CALL SYSPROC.ADMIN_CMD(" + *literal + ")";
    }
    return true;
}

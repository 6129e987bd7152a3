// Statistics commands: the stored ones of an object or the site, or those generated per database type.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "StatisticsCommandText.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SchedulerActions.h"
#include "_COMMON/SqlLiterals.h"

namespace {

using Orlevant::ObjectType;

// The first of the four stored-command columns (Analyze, Quick Analyze, Statistics,
// Quick Statistics) of a table's row and of the default row's index commands.
constexpr int kTableCommandColumn = 5;
constexpr int kIndexDefaultCommandColumn = 9;

// The column of the action among the four from first on; any other action reads
// the "Statistics" column.
CString CommandColumn(int firstColumn, int action) {
    const int offset =
        action >= ActionAnalyze && action <= ActionQuickStats ? action - ActionAnalyze : ActionStats - ActionAnalyze;
    CString column;
    column.Format("ta_text_%d ", firstColumn + offset);
    return column;
}

// The stored command of the object key's 'S' row in column, trimmed; empty when
// there is none. False after a failure the check reported.
bool ReadStoredCommand(CVxlMetaCom& meta, int objectKey, const CString& column, CString& command) {
    CString sql;
    sql.Format("SELECT %sFROM %svx_table_attributes WHERE ta_obj_key = %d AND ta_type = 'S' %s", column.GetString(),
               MetaSchema.GetString(), objectKey, MetaTerminator.GetString());
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    TextColumn text(ColumnWidth::LongText + 1);
    statement.Bind(1, text);
    const FetchResult fetched = ReadFirstRow(statement, sql, "Attempt to find object stats has failed!\n",
                                             "Attempt to read object stats has failed!\n");
    if (fetched == FetchResult::Failed) {
        return false;
    }
    command = fetched == FetchResult::Row ? text.Value() : CString();
    command.Trim();
    return true;
}

}  // namespace

bool CVxlMetaCom::GetStatisticsCommand(structVxlObject object, int action, CString& command) {
    command.Empty();
    const bool isIndex = IsObjectType(object.objType, ObjectType::Index);
    if (object.objKey > 0 && !ReadStoredCommand(*this, object.objKey, CommandColumn(kTableCommandColumn, action),
                                                command)) {
        return false;
    }
    const int defaultColumn = isIndex ? kIndexDefaultCommandColumn : kTableCommandColumn;
    if (command.IsEmpty() && !ReadStoredCommand(*this, 0, CommandColumn(defaultColumn, action), command)) {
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
        if (!GenerateStatisticsCommand(object, table, action, command, refusal)) {
            lastError = refusal;
            return false;
        }
    }
    if (object.effectiveDbType == DbDb2 && !command.IsEmpty()) {
        command = "CALL SYSPROC.ADMIN_CMD('" + SqlQuotesDoubled(command) + "')";
    }
    return true;
}

// The column level of table validation: repository columns against target columns, as change-list entries.
#include "TargetAccess/TableColumnComparison.h"

#include <vector>

#include "TableChangeEntries.h"
#include "TargetAccess/TargetColumnFields.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/VxlColumn.h"

namespace Orlevant::TargetAccess {
namespace {

// Compares a table's repository columns with its target columns and records the differences as
// change-list entries. CompareTableColumns has MatchColumns pair the two lists, walks the
// repository columns first and then the target columns left without a partner. For a pair,
// CompareColumns yields flags, kind and description, and the flags decide which statements are
// made. An entry is written only when there is a description. Columns count from 1, so a partner
// of 0 means none, and recreateTable, once set, stays set for the columns that follow.
CString WithoutEnclosingParentheses(const CString& text) {
    if (text.GetLength() >= 2 && text.GetAt(0) == '(' && text.GetAt(text.GetLength() - 1) == ')') {
        return text.Mid(1, text.GetLength() - 2);
    }
    return text;
}

bool DiffersIgnoringCase(const CString& a, const CString& b) { return a.CompareNoCase(b) != 0; }

// A target column's name as its catalog spells it, for the texts a user reads: the
// list holds a name read from the catalog as the identifier the statements use,
// quoted; the quotes belong to the statements only.
CString ShownName(const CString& identifier, int dbType) { return IdentifierText(identifier, dbType); }

// Expects kind as TableChangeNone and an empty description. The name test assigns kind while the
// type, null and default tests add to it, so it has to stay first or it would wipe out what they
// added.
ColumnChange CompareColumns(const ColumnComparisonTable& table, const structVxlColumn& repository,
                            const structVxlColumn& target, unsigned int& kind, CString& description,
                            bool& recreateTable) {
    ColumnChange change;
    if (!SameCatalogName(repository.colName, target.colName, table.dbType)) {
        change.name = true;
        kind = TableChangeColumnName;
        AppendDifference(description, " name from " + ShownName(target.colName, table.dbType));
    }
    if (!TargetOperations::IsSameDataType(table.dbType, repository.dataType, target.dataType, LengthOf(target),
                                          PrecisionOf(target), ScaleOf(target))) {
        change.type = true;
        kind += TableChangeColumnType;
        AppendDifference(description, " data type to " + repository.dataType);
    }
    // For Hive the partitioning is compared in place of nullability. A difference overwrites the
    // kind collected so far, and nothing is added to it later, because the normalized default for
    // Hive equals the repository's.
    if (table.dbType == DbHive) {
        if (repository.partitionFlag != target.partitionFlag) {
            AppendDifference(description, CString(" partitioning to '") + (repository.partitionFlag ? "" : "not ") +
                                              "partitioned'");
            kind = TableChangeRecreateTable;
            recreateTable = true;
        }
    } else if (DiffersIgnoringCase(repository.nullsFlag, target.nullsFlag)) {
        change.nulls = true;
        kind += TableChangeColumnNulls;
        AppendDifference(description, CString(" nulls to ") + TrueFalse(repository.nullsFlag == "Y"));
    }
    const CString normalized = NormalizedTargetDefault(table.dbType, repository, target.defaultValue);
    // Matching either the raw or the normalized target default is enough. Repository "0" against
    // target "((0))" differs as read but agrees once normalized, so no change is reported.
    if (DiffersIgnoringCase(repository.defaultValue, target.defaultValue) &&
        DiffersIgnoringCase(repository.defaultValue, normalized)) {
        change.defaultValue = true;
        kind += TableChangeColumnDefault;
        AppendDifference(description, " default to " + repository.defaultValue);
    }
    return change;
}

// Hive has no statement to drop a single column, so REPLACE COLUMNS lists the columns that remain,
// such as "a INT, b STRING". That is why one entry stands for all dropped names. With recreation
// already due, the entry carries no statement.
void WriteHiveDroppedColumns(const ColumnComparisonTable& table, const structVxlColumnList& repository,
                             const CString& droppedNames, bool recreateTable, structVxlTableChangeList& list) {
    CString statements;
    if (!recreateTable) {
        CString columns;
        for (int i = 1; i <= repository.count; ++i) {
            columns += (i > 1 ? ", " : "") + repository.columns[i].colName + " " + repository.columns[i].dataType;
        }
        AppendChangeStatement(statements, "ALTER TABLE " + table.sqlName + " REPLACE COLUMNS (" + columns + ")");
    }
    AddTableChange(list, table.targetPartitioned ? TableChangeRecreateTable : TableChangeDropColumn, table.objectKey,
                   DroppedColumnKey, table.objectName + " - " + droppedNames, "Drop Column(s) " + droppedNames,
                   statements);
}

}  // namespace

CString NormalizedTargetDefault(int dbType, const structVxlColumn& repository, const CString& targetDefault) {
    switch (dbType) {
    case DbSqlServer:
    // SQL Server stores defaults in parentheses, numbers in two pairs: "((0))" becomes "(0)" and
    // then "0". For "(getdate())" the second call finds no opening parenthesis and leaves
    // "getdate()".
    case DbPdw: return WithoutEnclosingParentheses(WithoutEnclosingParentheses(targetDefault));
    case DbTeradata:
    // A target default of NULL means the same as none, which the repository holds as an empty
    // text.
    case DbOracle: return targetDefault.CompareNoCase("NULL") == 0 ? CString() : targetDefault;
    case DbNetezza:
    case DbGreenplum:
    case DbParAccel: {
        CString type = repository.dataType;
        // The default of a serial column is the sequence call the database made itself, so it
        // counts as no default.
        if (dbType == DbGreenplum && type.MakeUpper().Find("SERIAL") >= 0) {
            return CString();
        }
        // The catalog appends a cast to literals: "'x'::character varying" is cut to "'x'".
        const int cast = targetDefault.Find("::");
        return cast >= 0 ? targetDefault.Left(cast) : targetDefault;
    }
    // Gives back the repository's own value, so a default never counts as a difference for Hive.
    case DbHive: return repository.defaultValue;
    default: return targetDefault;
    }
}

ColumnComparisonOutcome CompareTableColumns(const ColumnComparisonTable& table, const structVxlColumnList& target,
                                            const structVxlColumnList& repository, structVxlTableChangeList& list) {
    std::vector<int> targetMatches;
    std::vector<int> repositoryMatches;
    TargetOperations::MatchColumns(table.dbType, target, repository, targetMatches, repositoryMatches);
    ColumnComparisonOutcome outcome;
    bool recreateTable = false;
    for (int i = 1; i < static_cast<int>(repositoryMatches.size()); ++i) {
        const structVxlColumn& column = repository.columns[i];
        const int partner = repositoryMatches[static_cast<std::size_t>(i)];
        unsigned int kind = TableChangeNone;
        CString description;
        ColumnStatements statements;
        if (partner != 0) {
            // Set as soon as one pair sits at different positions, as with a, b against b, a. It
            // is reported through the outcome alone and makes no entry.
            outcome.orderDiffers = outcome.orderDiffers || partner != i;
            const structVxlColumn& existing = target.columns[partner];
            const ColumnChange change = CompareColumns(table, column, existing, kind, description, recreateTable);
            ChangedColumnStatements(table, column, existing, change, statements);
        } else {
            kind = TableChangeAddColumn;
            description = "Add Column " + column.colName;
            NewColumnStatements(table, column, statements);
        }
        // These two tests override the kind from the comparison, and recreation comes second so
        // that it wins.
        if (statements.throughTemporaryColumn) {
            kind = TableChangeTypeThroughTemporaryColumn;
        }
        if (statements.needsRecreation) {
            kind = TableChangeRecreateTable;
            recreateTable = true;
        }
        // No description means the pair is equal. Leaving only here keeps orderDiffers and
        // recreateTable up to date for equal columns too.
        if (description.IsEmpty()) {
            continue;
        }
        // Once recreation is due, this and later repository columns are filed under it; entries
        // written earlier keep their kind.
        AddTableChange(list, recreateTable ? TableChangeRecreateTable : kind, table.objectKey,
                       static_cast<unsigned int>(column.colKey), table.objectName + " - " + column.colName,
                       description + ".", statements.text);
        outcome.differences = true;
    }
    CString hiveDropped;
    for (int j = 1; j < static_cast<int>(targetMatches.size()); ++j) {
        if (targetMatches[static_cast<std::size_t>(j)] != 0) {
            continue;
        }
        const structVxlColumn& dropped = target.columns[j];
        const CString shown = ShownName(dropped.colName, table.dbType);
        outcome.differences = true;
        if (table.dbType == DbHive) {
            hiveDropped += (hiveDropped.IsEmpty() ? "" : ", ") + shown;
            continue;
        }
        // A dropped column has no repository column to take a key from, hence the fixed
        // DroppedColumnKey.
        AddTableChange(list, TableChangeDropColumn, table.objectKey, DroppedColumnKey, table.objectName + " - " + shown,
                       "Drop Column " + shown + ".", DroppedColumnStatements(table, dropped));
    }
    // Waits for the end of the loop because the single entry needs the complete list of names.
    if (!hiveDropped.IsEmpty()) {
        WriteHiveDroppedColumns(table, repository, hiveDropped, recreateTable, list);
    }
    return outcome;
}

}  // namespace Orlevant::TargetAccess

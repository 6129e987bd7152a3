// Creating and dropping a view or dimension view on its target.
#include <sqlext.h>

#include <optional>
#include <utility>
#include <vector>

#include "QraActions.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "RepositoryAccess/TargetStatement.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "RepositoryAccess/VxlViewInfo.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "ViewStatementTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/OperationType.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// Builds, logs and, on request, runs the SQL that creates or drops one view. A create takes its
// text from the first source that supplies it: a stored complete statement, a linked template, the
// QRA service for Hive, or the generator here. The generator reads the repository's columns,
// collects their source tables and joins column list, lock lines, select list and FROM into one
// text. SQL texts go to statementLog with a separator after each, and the caller's existsInTarget
// changes only once an executed statement or job has succeeded.
const char* const kNoSourceTables = "The specified view had no src tables defined. Aborting...";

// Works on its own copy, so the stored text keeps its case and leading blanks.
bool StartsWithFrom(CString text) {
    text.TrimLeft();
    text.MakeLower();
    return text.Left(4) == "from";
}

// Each line brings its own leading line break, so an empty result leaves no gap between AS and
// SELECT. With mode ACCESS and tables db.a and db.b it gives "LOCK TABLE db.a FOR ACCESS" and
// "LOCK TABLE db.b FOR ACCESS" on two lines; the row lock names no table and is written once.
CString TeradataLockLines(int dbType, const CString& lockMode, const std::vector<ViewSourceTable>& tables) {
    if (dbType != DbTeradata || lockMode.IsEmpty()) {
        return "";
    }
    if (lockMode == TeradataRowAccessLock) {
        return "\n" + lockMode;
    }
    CString lines;
    for (const ViewSourceTable& table : tables) {
        lines += "\nLOCK TABLE " + table.fromName + " FOR " + lockMode;
    }
    return lines;
}

// What follows the view's column list: the user's definition, the select list with
// the user's own FROM, or the select list from the source tables; nullopt when the
// source tables the text needs are missing.
std::optional<CString> ViewQueryText(int dbType, const structVxlViewInfo& info,
                                     const std::vector<ViewSourceTable>& tables, const CString& selectList) {
    const CString distinct = info.distinct != 0 ? "DISTINCT " : "";
    const CString lockLines = TeradataLockLines(dbType, info.lockMode, tables);
    // The definition is taken as the whole query, so neither DISTINCT nor the lock lines are added
    // and no source table is required.
    if (info.userDefined != 0) {
        return ") \nAS\n" + info.definition;
    }
    // A stored text that brings its own FROM names its tables itself, so an empty table list is
    // accepted here, except on Teradata, where it is refused whatever the lock mode.
    if (StartsWithFrom(info.viewWhere)) {
        if (dbType == DbTeradata && tables.empty()) {
            return std::nullopt;
        }
        return ")\nAS" + lockLines + "\nSELECT " + distinct + "\n" + selectList + " \n" + info.viewWhere;
    }
    if (tables.empty()) {
        return std::nullopt;
    }
    CString fromList;
    for (const ViewSourceTable& table : tables) {
        if (!fromList.IsEmpty()) {
            fromList += "\n   , ";
        }
        // The short name follows as an alias because the select list qualifies columns with it.
        // Two tables give "db.orders orders" and, after a comma on the next line, "db.customers
        // customers".
        fromList += table.fromName + " " + table.name + " ";
    }
    CString text = ") \nAS " + lockLines + "\nSELECT " + distinct + "\n" + selectList + " \nFROM " + fromList;
    // Appended without a keyword, so the stored text has to start with its own WHERE or other
    // clause.
    if (!info.viewWhere.IsEmpty()) {
        text += " \n" + info.viewWhere;
    }
    return text;
}

}  // namespace

bool TargetOperations::CreateView(structVxlObject& viewObject, structVxlViewInfo& info, bool execute, bool regenerate,
                                  bool preview) {
    ClearDiagnostics();
    if (!NamesFitStatements(viewObject, {}, execute)) {
        return false;
    }
    // The lock mode is copied into the statement as it stands, so an unknown one is refused before
    // the target is asked anything.
    if (viewObject.effectiveDbType == DbTeradata && !IsTeradataLockMode(info.lockMode)) {
        lastError.Format("%s %s has the lock mode %s, which is none of Teradata's; nothing was changed",
                         viewObject.typeName.GetString(), viewObject.name.GetString(), info.lockMode.GetString());
        view->ShowErrorMessage(lastError);
        return false;
    }
    // The existence test runs only for an execution, and its failure stops the call unless this is
    // also a preview. Without execute, the state already in viewObject decides between the create
    // and the replace form.
    if (execute && !CheckTableExists(viewObject) && !preview) {
        return false;
    }
    // Replacing an existing view needs info.replace; merely logging the statement does not.
    if (viewObject.existsInTarget == 1 && info.replace == 0 && execute) {
        lastError.Format("%s %s already exists.", viewObject.typeName.GetString(),
                         viewObject.qualifiedName.GetString());
        return false;
    }
    // Clears the caller's own record, not a copy: the stored definition is gone from info
    // afterwards, and the text has to come from a template, QRA or the columns.
    if (regenerate) {
        info.userDefined = 0;
        info.completeStatement = 0;
        info.definition.Empty();
    }
    // False only for a preview that does not execute. Such a preview gets the plain create form
    // and skips the token step below, so generated text is logged with $OBJECT$ still in it.
    const bool existingForm = execute || !preview;
    CString sql;
    if (info.completeStatement != 0) {
        sql = info.definition;
    } else {
        OperationType language = OperationType::None();
        // A false result has two meanings, told apart by lastError: empty means that no template
        // applies and the next source is tried, non-empty means that the lookup or the engine
        // failed.
        if (!GenerateFromLinkedTemplate(viewObject, ViewCreateTemplateUsage, sql, language) && !lastError.IsEmpty()) {
            return false;
        }
        // Hive leaves here on every path. An execution hands the object's key to a QRA job, which
        // needs no SQL text from this method; otherwise the DDL that QRA returns is logged
        // statement by statement.
        if (sql.IsEmpty() && viewObject.effectiveDbType == DbHive) {
            if (execute) {
                if (!RunQraJobAndLog(viewObject.connectKey, viewObject.objKey, QraAction::Create)) {
                    return false;
                }
                viewObject.existsInTarget = 1;
                repositoryAccess->UpdateMetaTimestamps(viewObject);
                return true;
            }
            std::vector<CString> statements;
            if (!GetQraCreateDdlAndLog(viewObject, viewObject.objKey, false, false, statements)) {
                return false;
            }
            for (const CString& statement : statements) {
                statementLog += statement + statementSeparator;
            }
            return true;
        }
        // The live server's limit first: it names the column it refuses in the words of
        // every operation that makes an object, which the writer's documented rules cannot.
        if (sql.IsEmpty() && ((execute && !GeneratedNamesWithinServerLimit(viewObject)) ||
                              !GenerateViewStatement(viewObject, info, existingForm, sql))) {
            return false;
        }
    }
    if (existingForm && !TokensSubstituted(viewObject, sql)) {
        return false;
    }
    // The separator lets GetNextLogStatement take the statements off the log one at a time.
    statementLog += sql + statementSeparator;
    if (!execute) {
        return true;
    }
    structVxlTaskContext context = view->GetTaskContext(viewObject);
    view->SetCaption(sql);
    if (!ExecuteSqlBlockForObject(viewObject, sql, &context, false)) {
        return false;
    }
    // Set only after the block has run, so a failed create leaves the object's previous state and
    // timestamps alone.
    viewObject.existsInTarget = 1;
    repositoryAccess->UpdateMetaTimestamps(viewObject);
    return true;
}

// The order of steps matters: the tables are collected under their raw names, looked up by those
// names, and only then rewritten as statement text. A lookup after the rewriting would search for
// the written form instead. The caller's statement is assigned at the very end, so a failure
// leaves it as it was.
bool TargetOperations::GenerateViewStatement(const structVxlObject& viewObject, const structVxlViewInfo& info,
                                             bool existingForm, CString& statement) {
    const int dbType = viewObject.effectiveDbType;
    CString sql = ViewStatementStart(dbType, viewObject.existsInTarget, existingForm, false) + "$OBJECT$(\n";
    auto columns = MakeColumnList();
    if (!ReadRepositoryColumns(viewObject, *columns)) {
        return false;
    }
    std::vector<ViewSourceTable> tables;
    if (!AppendViewColumnNames(viewObject, *columns, sql, tables)) {
        return false;
    }
    NameSourceTablesAsTheRepositoryKnowsThem(tables);
    if (!WriteViewSourceTableNames(viewObject, tables)) {
        return false;
    }
    const std::optional<CString> selectList = ViewSelectList(viewObject, *columns);
    if (!selectList) {
        return false;
    }
    const std::optional<CString> query = ViewQueryText(dbType, info, tables, *selectList);
    if (!query) {
        lastError = kNoSourceTables;
        return false;
    }
    statement = sql + *query;
    return true;
}

// Fills two results in one pass over the columns: the names inside the view's parentheses and the
// distinct source tables in order of first use. Columns from T1, T1 and T2 leave two tables.
bool TargetOperations::AppendViewColumnNames(const structVxlObject& viewObject, const structVxlColumnList& columns,
                                             CString& sql, std::vector<ViewSourceTable>& tables) {
    // The view's column list names its columns as the door writes a column's name.
    std::vector<DoorName> names;
    // A refused name can only end the callback, not this method, so the list stays shorter than
    // the column count; the size test after the call turns that into a failure.
    if (!WithNameDoor(viewObject, true, [&](const NameDoor& door) {
            for (int i = 1; i <= columns.count; ++i) {
                std::optional<DoorName> name = StatementName(door, viewObject, columns.columns[i].colName,
                                                             NameKind::Column);
                if (!name) {
                    return;
                }
                names.push_back(std::move(*name));
            }
        }) ||
        static_cast<int>(names.size()) < columns.count) {
        return false;
    }
    for (int i = 1; i <= columns.count; ++i) {
        const structVxlColumn& column = columns.columns[i];
        if (i > 1) {
            sql += ", \n";
        }
        sql += names[static_cast<std::size_t>(i - 1)];
        // A column without a source table counts as known and adds no table. Names are compared
        // without regard to case, so "Orders" and "ORDERS" give one entry, spelled as first met.
        bool known = column.srcTable.IsEmpty();
        for (const ViewSourceTable& table : tables) {
            known = known || table.name.CompareNoCase(column.srcTable) == 0;
        }
        if (!known) {
            // Both names start as the column's spelling; fromName keeps it when the repository
            // lookup finds no single match.
            tables.push_back({column.srcTable, column.srcTable});
        }
    }
    return true;
}

// A table that is not found is no error, since a view may select from one the repository does not
// hold.
void TargetOperations::NameSourceTablesAsTheRepositoryKnowsThem(std::vector<ViewSourceTable>& tables) {
    for (ViewSourceTable& table : tables) {
        structVxlObject found;
        found.name = table.name;
        structVxlObjectLookup lookup;
        lookup.quiet = true;
        lookup.resolveDatabase = MetaDatabaseType == DbSqlServer;
        ObjectLookupResult result;
        if (repositoryAccess->GetObject(result, found, lookup) == ObjectLookupResult::Found) {
            table.fromName = found.qualifiedName;
        }
    }
}

bool TargetOperations::WriteViewSourceTableNames(const structVxlObject& viewObject,
                                                 std::vector<ViewSourceTable>& tables) {
    // The select list names each source table as its columns name it, the from list and
    // Teradata's lock lines by the name the repository knows it by, where it does.
    for (ViewSourceTable& table : tables) {
        if (!NamesFitStatements(viewObject, {table.name, table.fromName})) {
            return false;
        }
        // ViewSelectList writes its qualifiers through the same call with the same name kind. The
        // two must stay alike, or the select list would refer to an alias that the FROM list does
        // not define.
        const std::optional<DoorName> name = StatementName(viewObject, table.name, NameKind::Table);
        // Tried only when the short name was accepted, so the single test of from below covers
        // both.
        const std::optional<DoorName> from =
            name ? StatementName(viewObject, table.fromName, NameKind::Table) : std::nullopt;
        if (!from) {
            return false;
        }
        table.name = name->Text();
        table.fromName = from->Text();
    }
    return true;
}

// Walks the columns in the same order as AppendViewColumnNames, which pairs the nth expression
// with the nth name in the view's column list. Nullopt means that a table name was refused.
std::optional<CString> TargetOperations::ViewSelectList(const structVxlObject& viewObject,
                                                        const structVxlColumnList& columns) {
    // A column's source is its table's name as the column writes it and its source
    // column, which may be an expression, as it stands.
    const int dbType = viewObject.effectiveDbType;
    CString selectList;
    for (int i = 1; i <= columns.count; ++i) {
        const structVxlColumn& column = columns.columns[i];
        if (i > 1) {
            selectList += ", \n";
        }
        // A transform is the complete expression, so no table qualifier or title is put around it.
        if (!column.transformCode.IsEmpty()) {
            selectList += column.transformCode;
            continue;
        }
        if (!column.srcTable.IsEmpty()) {
            const std::optional<DoorName> srcTable = StatementName(viewObject, column.srcTable, NameKind::Table);
            if (!srcTable) {
                return std::nullopt;
            }
            selectList += *srcTable + ".";
        }
        // On Teradata, source table orders, source column amount and display name Total give
        // "orders.amount (TITLE 'Total') ".
        selectList += column.srcColumn + TeradataTitle(dbType, column, true);
    }
    return selectList;
}

bool TargetOperations::DropView(structVxlObject& viewObject, bool execute) {
    ClearDiagnostics();
    // Existence is tested even when the drop is only logged, so a failed test also prevents the
    // log entry.
    if (!NamesFitStatements(viewObject, {}, execute) || !CheckTableExists(viewObject)) {
        return false;
    }
    // An absent view counts as success although lastError is filled, so callers must judge by the
    // return value. Without execute the drop is still logged.
    if (viewObject.existsInTarget == 0 && execute) {
        lastError.Format("%s %s does not exist.", viewObject.typeName.GetString(),
                         viewObject.qualifiedName.GetString());
        return true;
    }
    const int dbType = viewObject.effectiveDbType;
    if (dbType == DbHive) {
        if (execute) {
            if (!RunQraJobAndLog(viewObject.connectKey, viewObject.objKey, QraAction::Drop)) {
                return false;
            }
        } else {
            std::vector<CString> statements;
            if (!GetQraDropDdlAndLog(viewObject, viewObject.objKey, statements)) {
                return false;
            }
            for (const CString& statement : statements) {
                statementLog += statement + statementSeparator;
            }
        }
    } else {
        CString custom;
        // Only the custom type reads a drop statement from its connection; for the others custom
        // stays empty and the standard text is used.
        if (dbType == DbCustom && !ConnectionStatement(viewObject.connectKey, &structVxlConnectionAttributes::dropViewSql,
                                                       custom)) {
            return false;
        }
        CString sql = DropViewStatement(dbType, custom, viewObject.terminator);
        if (!TokensSubstituted(viewObject, sql)) {
            return false;
        }
        statementLog += sql + statementSeparator;
        if (execute) {
            TargetStatement target(*this, viewObject.connectKey);
            if (!target.Acquired()) {
                return false;
            }
            // A pooled slot may stand in another database, so PDW is switched to the view's own
            // before the drop runs.
            if (dbType == DbPdw && !UseDatabase(target.Slot(), viewObject.database)) {
                return false;
            }
            lastRetCode = ExecuteSql(target.Handle(), sql);
            if (target.Failed(lastRetCode, sql, "Drop view failed!\n")) {
                return false;
            }
        }
    }
    // Reached by Hive and the other types alike once their step succeeded; a drop that was only
    // logged leaves the state unchanged.
    if (execute) {
        viewObject.existsInTarget = 0;
    }
    return true;
}

}  // namespace Orlevant::TargetAccess

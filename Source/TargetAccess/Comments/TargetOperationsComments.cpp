// The repository's descriptions of an object and its columns written to the target as comments.
#include <sqlext.h>

#include <optional>
#include <utility>
#include <vector>

#include "QraActions.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/DbmsName.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// SQL Server: the extended property exists already, so it is to be updated.
constexpr SQLINTEGER kPropertyExists = 15233;

// Views of the other database types are commented through COMMENT ON TABLE, which CommentOn falls
// back to when this gives false.
bool TakesCommentOnView(const structVxlObject& object) {
    const int dbType = object.effectiveDbType;
    return IsViewObjectType(object.objType) &&
           (dbType == DbTeradata || dbType == DbNetezza || dbType == DbGreenplum || dbType == DbParAccel);
}

// Every level name is a name the procedure takes as it stands, not SQL: each is the
// name itself (brackets or quotes removed) as a literal of SQL Server's own (N'...', so
// that a name outside the server's code page is kept, with its line continuation
// undone). procedure: sp_addextendedproperty, or sp_updateextendedproperty for a
// comment that exists.
CString SqlServerComment(const char* procedure, const structVxlObject& object, const CString& columnName,
                         const CString& literal) {
    // The literal is built from the bare name, so a bracketed [My Col] is looked up as My Col;
    // brackets left in would be taken as part of the name.
    const auto level = [](const CString& name) { return NameLiteral(IdentifierText(name, DbSqlServer), DbSqlServer); };
    // The procedure takes levels from the outside in, so the schema is always given and an empty
    // one becomes dbo. Table T1 with column c and no schema ends in: N'schema' , N'dbo', N'table'
    // ,N'T1', N'column', N'c'.
    const CString schema = object.schema.IsEmpty() ? CString("dbo") : object.schema;
    CString sql = CString("EXECUTE ") + procedure + " N'Comment', " + literal + " , N'schema' , " + level(schema) +
                  (IsViewObjectType(object.objType) ? ", N'view' " : ", N'table' ") + "," + level(object.name);
    // Without a column level the property belongs to the table or view itself.
    if (!columnName.IsEmpty()) {
        sql += ", N'column', " + level(columnName);
    }
    return sql;
}

// table and column: the object's SQL name and the column's name (empty for the
// object's own comment) as the statement name writer wrote them.
CString CommentOn(const structVxlObject& object, const DoorName& table, const DoorName* column,
                  const CString& literal) {
    // The text is no parameter here: the statement is also written to the log.
    CString sql;
    if (column != nullptr) {
        sql = "COMMENT ON COLUMN " + table + "." + *column;
    } else {
        sql = (TakesCommentOnView(object) ? "COMMENT ON VIEW " : "COMMENT ON TABLE ") + table;
    }
    // The trailing blank keeps the terminator that ApplyComment appends apart from the literal, as
    // in COMMENT ON COLUMN s.t.c IS 'x' followed by the terminator.
    return sql + " IS " + literal + " ";
}

// How a refusal names the comment.
CString CommentWhat(const structVxlObject& object, const CString& columnName) {
    CString what;
    if (columnName.IsEmpty()) {
        what.Format("The comment of %s %s", object.typeName.GetString(), object.name.GetString());
    } else {
        what.Format("The comment of column %s of %s %s", columnName.GetString(), object.typeName.GetString(),
                    object.name.GetString());
    }
    return what;
}

}  // namespace

// Works in two passes: every text is first tried as a literal, then each is written through
// ApplyComment, so a text that cannot be written stops the run before the target is changed. The
// result tells whether the repository could be read; a comment that ApplyComment could not write
// shows only in the flag and the count. With execute false the statements are only logged, and the
// outputs count those.
bool TargetOperations::ApplyObjectComments(structVxlObject object, bool execute, bool* tableCommented,
                                           int* columnsCommented) {
    bool commentedTable = false;
    int commentedColumns = 0;
    // Either output pointer may be null when the caller doesn't need that value.
    const auto giveOutputs = [&] {
        if (tableCommented != nullptr) {
            *tableCommented = commentedTable;
        }
        if (columnsCommented != nullptr) {
            *columnsCommented = commentedColumns;
        }
    };
    // A type without comments is a success with nothing done, not an error.
    if (!SupportsObjectComments(object.effectiveDbType, object.objType)) {
        giveOutputs();
        return true;
    }
    if (object.effectiveDbType == DbHive) {
        return ApplyHiveObjectComments(object, execute);
    }
    // Only the object's own names are checked here; each column name is checked by ApplyComment
    // when its turn comes.
    if (!NamesFitStatements(object, {}, execute)) {
        giveOutputs();
        return false;
    }
    CString description;
    if (!repositoryAccess->GetObjectDescription(object, description)) {
        CopyRepositoryDiagnostics();
        return false;
    }
    std::vector<std::pair<CString, CString>> comments;
    const bool read = repositoryAccess->GetColumnComments(object, comments);
    // A text that no literal carries is refused before any comment is written.
    CString literal;
    // The literal made here is thrown away, as only the refusal matters; ApplyComment builds its
    // own again.
    for (const auto& [columnName, comment] : comments) {
        if (!comment.IsEmpty() && !CommentLiteral(object, columnName, comment, literal)) {
            giveOutputs();
            return false;
        }
    }
    if (!description.IsEmpty() && !CommentLiteral(object, CString(), description, literal)) {
        giveOutputs();
        return false;
    }
    // An empty description writes nothing, so a comment already on the target is left as it is.
    // The same holds for the columns below.
    commentedTable = !description.IsEmpty() && ApplyComment(object, CString(), description, execute);
    // The columns read before a failed read are still commented; the failure is the answer.
    for (const auto& [columnName, comment] : comments) {
        if (!comment.IsEmpty() && ApplyComment(object, columnName, comment, execute)) {
            ++commentedColumns;
        }
    }
    // Copied after the loop because each ApplyComment call clears the diagnostics first, which
    // would lose the reason for the failed read.
    if (!read) {
        CopyRepositoryDiagnostics();
    }
    giveOutputs();
    return read;
}

// Hive comments are not built here: a job writes them when execute is set, otherwise their DDL is
// fetched and logged.
bool TargetOperations::ApplyHiveObjectComments(const structVxlObject& object, bool execute) {
    if (execute) {
        return RunQraJobAndLog(object.connectKey, object.objKey, QraAction::Comment);
    }
    std::vector<CString> statements;
    const bool fetched = GetQraCommentDdlAndLog(object, object.objKey, statements);
    // Statements that arrived before a failed fetch are logged too; the result still reports the
    // failure.
    for (const CString& statement : statements) {
        statementLog += statement + statementSeparator;
    }
    return fetched;
}

// Writes one comment, the object's own when columnName is empty. The statement enters the log
// before it runs, so a preview and a failed run both leave it there.
bool TargetOperations::ApplyComment(structVxlObject object, CString columnName, CString comment, bool execute) {
    if (!SupportsObjectComments(object.effectiveDbType, object.objType)) {
        return true;
    }
    ClearDiagnostics();
    const int dbType = object.effectiveDbType;
    // ApplyObjectComments sends Hive elsewhere before it gets here, so only a direct call meets
    // this refusal.
    if (dbType == DbHive) {
        return false;
    }
    if (dbType == DbCustom) {
        lastError.Format("Comments are not supported for custom databases (%s)", DatabaseTypeName(dbType).GetString());
        return false;
    }
    if (!NamesFitStatements(object, {columnName}, execute)) {
        return false;
    }
    CString literal;
    if (!CommentLiteral(object, columnName, comment, literal)) {
        return false;
    }
    CString sql;
    if (dbType == DbSqlServer) {
        sql = SqlServerComment("sp_addextendedproperty", object, columnName, literal);
    } else {
        const std::optional<DoorName> table = StatementName(object, object.sqlName, NameKind::Table, execute);
        // When the table name failed or there is no column, this repeats the table's result, so
        // the one test below covers both names. The column name is asked for only after the table
        // name succeeded.
        const std::optional<DoorName> column =
            !table || columnName.IsEmpty() ? table : StatementName(object, columnName, NameKind::Column, execute);
        if (!column) {
            return false;
        }
        sql = CommentOn(object, *table, columnName.IsEmpty() ? nullptr : &*column, literal);
    }
    sql += object.terminator;
    statementLog += sql + statementSeparator;
    if (!execute) {
        return true;
    }
    // Stays empty for the other types, which tells RunComment that there is no second statement to
    // try.
    const CString update = dbType == DbSqlServer
                               ? SqlServerComment("sp_updateextendedproperty", object, columnName, literal) +
                                     object.terminator
                               : CString();
    return RunComment(object, sql, update);
}

// Gives the comment as a literal of the target's type, or reports why it can't be one and returns
// false with literal unchanged.
bool TargetOperations::CommentLiteral(const structVxlObject& object, const CString& columnName,
                                      const CString& comment, CString& literal) {
    const int dbType = object.effectiveDbType;
    CString product;
    // The product name is asked of the connection only when the literal's form depends on it, so
    // other texts need no connection at this point.
    if (LiteralFormNeedsProduct(comment, dbType)) {
        TargetStatement target(*this, object.connectKey);
        if (!target.Acquired()) {
            return false;
        }
        product = DbmsName(target.Connection());
    }
    // The refusal has to be tested first: the literal below is dereferenced unchecked, relying on
    // an empty refusal to mean that there is one.
    const CString refusal = SqlTextLiteralRefusal(comment, dbType, product.GetString(), CommentWhat(object, columnName));
    if (!refusal.IsEmpty()) {
        lastError = refusal;
        view->ShowErrorMessage(lastError);
        return false;
    }
    literal = *SqlTextLiteralOf(comment, dbType, product.GetString());
    return true;
}

// Tries the add first and turns to the update only when the server answers that the property
// exists, so no query is needed beforehand to find out.
bool TargetOperations::RunComment(const structVxlObject& object, const CString& statement, const CString& update) {
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    // Holds whichever statement ran last, so the caption after a failure shows the one that
    // failed.
    CString sql = statement;
    lastRetCode = ExecuteSql(target.Handle(), sql);
    if (!SQL_SUCCEEDED(lastRetCode)) {
        // Must come before the test below, which reads the native error of this failure.
        ReadStatementDiagnostics(target.Slot());
        if (!update.IsEmpty() && lastNativeError == kPropertyExists) {
            sql = update;
            // ApplyComment logged only the add, so the update is logged here, and only if it is
            // really run.
            statementLog += sql + statementSeparator;
            lastRetCode = ExecuteSql(target.Handle(), sql);
        }
    }
    if (SQL_SUCCEEDED(lastRetCode)) {
        return true;
    }
    caption = sql;
    view->SetCaption(sql);
    return false;
}

}  // namespace Orlevant::TargetAccess

// Replicas of a view on further targets, databases or schemas, as vx_view_repl lists them.
#include <sqlext.h>

#include <optional>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/TargetStatement.h"
#include "RepositoryAccess/ViewReplicationRows.h"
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
#include "_COMMON/VxlViewReplication.h"

namespace Orlevant::TargetAccess {
namespace {

// Splits at the separator, leaving out parts of nothing but white space.
std::vector<CString> SplitAt(const CString& text, const CString& separator) {
    // Parts keep their own white space; only the copy in blank is trimmed for the test. With ";"
    // as separator, "A; ;B;" gives "A" and "B": the blank middle and the empty rest after the last
    // separator are left out.
    std::vector<CString> parts;
    int start = 0;
    for (;;) {
        const int at = text.Find(separator, start);
        CString part = at < 0 ? text.Mid(start) : text.Mid(start, at - start);
        CString blank = part;
        blank.Trim();
        if (!blank.IsEmpty()) {
            parts.push_back(part);
        }
        if (at < 0) {
            return parts;
        }
        // The search moves on by the separator's length, so the separator must not be empty.
        start = at + separator.GetLength();
    }
}

// The database and schema a replica is placed in, each written as one identifier.
std::vector<CString> ReplicaPlaces(const structVxlObject& replica) { return {replica.database, replica.schema}; }

}  // namespace

bool TargetOperations::ReadViewReplications(int sourceKey, std::vector<structVxlViewReplication>& rows) {
    // The repository access keeps its own error text, which is copied here because callers look
    // for the reason in this object's lastError.
    if (!ReadViewReplicationRows(*repositoryAccess, sourceKey, rows)) {
        lastError = repositoryAccess->lastError;
        return false;
    }
    return true;
}

// Starts from a full copy of the source, so that type, key and terminator carry over, then
// replaces name, place and connection. A true result means only that the existence test worked;
// its answer is in replica.existsInTarget.
bool TargetOperations::PlaceViewReplica(const structVxlObject& source, const structVxlViewReplication& row,
                                        structVxlObject& replica) {
    replica = source;
    replica.name = row.viewName;
    const int dbType = replica.effectiveDbType;
    // A row with a target key brings its own place. Otherwise the type decides: SQL Server gets
    // MetaSchema and "dbo", Teradata MetaSchema as database only, Oracle MetaUser as schema only,
    // and other types get neither.
    if (row.targetKey > 0) {
        replica.database = row.database;
        replica.schema = row.schema;
    } else {
        replica.database = dbType == DbSqlServer || dbType == DbTeradata ? MetaSchema : CString();
        replica.schema = dbType == DbOracle ? MetaUser : dbType == DbSqlServer ? CString("dbo") : CString();
    }
    replica.connectKey = row.connectKey;
    // The copied flag answers for the source, so it is reset before CheckTableExists asks about
    // the replica.
    replica.existsInTarget = -1;
    // The existence test and the tokens must name the replica, not the source it was
    // copied from. Its name stands after its place's dot as one identifier: a path
    // would reach another schema's view, asked about or not.
    repositoryAccess->ResetObjectQualifiedNames(replica);
    return OneNamesFitStatements(replica, {replica.name}) && CheckTableExists(replica);
}

// Handles the rows one after another and stops at the first failure. With execute, replicas
// created for earlier rows are not taken back here, and the log keeps their statements.
bool TargetOperations::ReplicateViews(structVxlObject& source, bool execute, bool preview) {
    ClearDiagnostics();
    if (!NamesFitStatements(source, {}, execute) || !CheckTableExists(source)) {
        return false;
    }
    // The replica's statement names the source view, so running it needs a source that exists.
    // Without execute the statements are still written for a source that is missing.
    if (execute && source.existsInTarget != 1) {
        lastError.Format("%s %s does not exist.", source.typeName.GetString(), source.qualifiedName.GetString());
        return false;
    }
    auto columns = MakeColumnList();
    if (!ReadRepositoryColumns(source, *columns)) {
        return false;
    }
    std::vector<structVxlViewReplication> rows;
    if (!ReadViewReplications(source.objKey, rows)) {
        return false;
    }
    // False only for a preview that is not executed; ReplicaCreateStatement then leaves the tokens
    // in the text unsubstituted.
    const bool existingForm = execute || !preview;
    for (const structVxlViewReplication& row : rows) {
        structVxlObject replica;
        std::vector<CString> statements;
        CString sql;
        // The order matters: the later steps need the placed replica, and a USE statement must
        // enter the list before the CREATE text. The names are checked before that text is built.
        if (!PlaceViewReplica(source, row, replica) || !ReplicaUseStatement(source, replica, row, statements) ||
            !ReplicaFitsStatements(source, replica, row, *columns, execute) ||
            !ReplicaCreateStatement(source, replica, row, *columns, existingForm, sql)) {
            return false;
        }
        statements.push_back(sql);
        // Logging comes before running, so a statement that fails is in the log as well.
        for (const CString& statement : statements) {
            statementLog += statement + statementSeparator;
        }
        if (execute && !RunReplicaStatements(source, replica, statements)) {
            return false;
        }
    }
    return true;
}

// Adds at most one statement, and only for a SQL Server source without a target key whose replica
// has a database. In the other cases true means that no switch is needed.
bool TargetOperations::ReplicaUseStatement(const structVxlObject& source, const structVxlObject& replica,
                                           const structVxlViewReplication& row, std::vector<CString>& statements) {
    if (source.effectiveDbType != DbSqlServer || source.targetKey >= 1 || replica.database.IsEmpty()) {
        return true;
    }
    // The name stands bare in the USE statement, so only an identifier may stand there.
    if (!IsPlainIdentifier(replica.database)) {
        lastError.Format("Invalid database name '%s' for view %s.", replica.database.GetString(),
                         row.viewName.GetString());
        view->ShowErrorMessage(lastError);
        return false;
    }
    const std::optional<DoorName> database = StatementName(replica, replica.database);
    if (!database) {
        return false;
    }
    statements.push_back("USE " + *database + " " + source.terminator);
    return true;
}

bool TargetOperations::ReplicaFitsStatements(const structVxlObject& source, const structVxlObject& replica,
                                             const structVxlViewReplication& row, const structVxlColumnList& columns,
                                             bool execute) {
    // The replica names the source's columns on its own connection, held to that
    // server's limit; its database and schema each stand as one identifier (after
    // USE, before the dot of "<place>.<view>").
    if (!NamesFitStatements(replica, {}, execute) ||
        !OneNamesFitStatements(replica, ReplicaPlaces(replica), execute) ||
        !NamesWithinServerLimit(replica, {}, &columns, execute)) {
        return false;
    }
    // The lock mode is checked for Teradata alone; for other types the row may hold any value.
    if (source.effectiveDbType == DbTeradata && !IsTeradataLockMode(row.lockMode)) {
        lastError.Format("View replica %s has the lock mode %s, which is none of Teradata's; nothing was changed",
                         row.viewName.GetString(), row.lockMode.GetString());
        view->ShowErrorMessage(lastError);
        return false;
    }
    return true;
}

bool TargetOperations::ReplicaCreateStatement(const structVxlObject& source, const structVxlObject& replica,
                                              const structVxlViewReplication& row, const structVxlColumnList& columns,
                                              bool existingForm, CString& sql) {
    // A replica's templates are looked up as those of a view alias keyed by its replication.
    structVxlObject alias = source;
    // The keys are changed on a copy, because the source is used again for the remaining rows.
    alias.parentKey = row.replKey;
    alias.parentType = static_cast<int>(ObjectType::ViewAlias);
    OperationType language = OperationType::None();
    // False has two meanings, told apart by lastError: empty means that there is no template to
    // use, filled means a failure. An older message left in lastError would therefore stop the
    // replica; ReplicateViews clears the diagnostics before its loop.
    if (GenerateFromLinkedTemplate(alias, ViewCreateTemplateUsage, sql, language)) {
        // Template text carries the repository's separator. It is exchanged for this object's own,
        // at which RunReplicaStatements later splits.
        sql.Replace(repositoryAccess->GetStatementSeparator(), statementSeparator);
    } else if (!lastError.IsEmpty()) {
        return false;
    }
    // A template that yields empty text also ends up here, with the built-in statement.
    if (sql.IsEmpty()) {
        std::optional<ReplicaViewNames> names = WrittenReplicaNames(source, replica, columns);
        if (!names) {
            return false;
        }
        sql = ReplicaViewStatement(source, replica, row, columns, *names, existingForm);
    }
    return !existingForm || TokensSubstituted(replica, sql);
}

// Expects one or two statements, the last being the CREATE text. Two mean that ReplicaUseStatement
// put a USE in front, which runs first and is not split.
bool TargetOperations::RunReplicaStatements(const structVxlObject& source, const structVxlObject& replica,
                                            const std::vector<CString>& statements) {
    CString failure;
    failure.Format("Create %s %s has failed.\n", source.typeName.GetString(), source.qualifiedName.GetString());
    const bool useFirst = statements.size() == 2;
    std::vector<CString> runs;
    if (useFirst) {
        runs.push_back(statements.front());
    }
    CString body = statements.back();
    if (source.effectiveDbType == DbSqlServer || source.effectiveDbType == DbTeradata) {
        // Carriage returns go first so that existing pairs are not doubled: "a\r\nb\n" becomes
        // "a\nb\n" and then "a\r\nb\r\n". Without this step the first line would end in "\r\r\n".
        body.Remove('\r');
        body.Replace("\n", "\r\n");
    }
    // The text may hold several statements, for instance from a template, and each is sent to the
    // server by itself.
    for (const CString& part : SplitAt(body, statementSeparator)) {
        runs.push_back(part);
    }
    return RunOnReplicaConnection(replica, runs, failure, useFirst);
}

std::optional<ReplicaViewNames> TargetOperations::WrittenReplicaNames(const structVxlObject& source,
                                                                      const structVxlObject& replica,
                                                                      const structVxlColumnList& columns) {
    // The replica's statement runs on its own connection, of the source's type: every
    // name is written as that type writes it. Its place and name were judged one
    // identifier each, and written so they join as "<place>.<view>".
    const CString& place = replica.effectiveDbType == DbTeradata ? replica.database : replica.schema;
    // Stays empty unless every name could be written. The callback has no result of its own, so
    // its early returns reach the caller as this empty value.
    std::optional<ReplicaViewNames> names;
    if (!WithNameDoor(replica, true, [&](const NameDoor& door) {
            const std::optional<DoorName> replicaName = StatementName(door, replica, replica.name, NameKind::Table);
            const std::optional<DoorName> placeName =
                place.IsEmpty() || !replicaName ? std::nullopt : StatementName(door, replica, place, NameKind::Any);
            // An empty placeName can mean either that there is no place or that writing it failed.
            // Only the first may go on, hence the second look at place.
            const std::optional<DoorName> from =
                replicaName && (place.IsEmpty() || placeName)
                    ? StatementName(door, replica, source.qualifiedName, NameKind::Table)
                    : std::nullopt;
            if (!from) {
                return;
            }
            ReplicaViewNames written;
            // With place S and view V this gives the written forms of both, joined as "S.V";
            // without a place the view's name stands alone.
            written.view = place.IsEmpty() ? replicaName->Text() : *placeName + "." + *replicaName;
            written.source = from->Text();
            // Column lists count from 1. One column that cannot be written gives up the whole set,
            // so no statement is built with a column missing.
            for (int i = 1; i <= columns.count; ++i) {
                const std::optional<DoorName> column =
                    StatementName(door, replica, columns.columns[i].colName, NameKind::Column);
                if (!column) {
                    return;
                }
                written.columns.push_back(column->Text());
            }
            names = written;
        })) {
        return std::nullopt;  // reported by the pool, in lastError
    }
    return names;
}

bool TargetOperations::DropReplicatedViews(structVxlObject& source, bool execute) {
    const int dbType = source.effectiveDbType;
    // Hive reports success without reading the replications or writing a statement.
    if (dbType == DbHive) {
        return true;
    }
    if (!NamesFitStatements(source, {}, execute)) {
        return false;
    }
    CString custom;
    // A custom type has no fixed drop syntax here, so its statement text is read from the source's
    // connection attributes, once for all replicas.
    if (dbType == DbCustom &&
        !ConnectionStatement(source.connectKey, &structVxlConnectionAttributes::dropViewSql, custom)) {
        return false;
    }
    ClearDiagnostics();
    std::vector<structVxlViewReplication> rows;
    if (!ReadViewReplications(source.objKey, rows)) {
        return false;
    }
    for (const structVxlViewReplication& row : rows) {
        structVxlObject replica;
        if (!PlaceViewReplica(source, row, replica)) {
            return false;
        }
        // Missing replicas are passed over only when executing. Without execute their drop
        // statement is still logged, so the script covers every replication row.
        if (replica.existsInTarget == 0 && execute) {
            continue;
        }
        if (!NamesFitStatements(replica, {}, execute) ||
            !OneNamesFitStatements(replica, ReplicaPlaces(replica), execute)) {
            return false;
        }
        // The statement is built without a view name as argument; TokensSubstituted then completes
        // it from the replica, whose qualified names PlaceViewReplica has reset.
        CString sql = DropViewStatement(dbType, custom, replica.terminator);
        if (!TokensSubstituted(replica, sql)) {
            return false;
        }
        statementLog += sql + statementSeparator;
        if (execute && !RunOnReplicaConnection(replica, {sql}, "Drop view failed!\n", false)) {
            return false;
        }
    }
    return true;
}

// Runs the statements in order on one connection, which lets a leading USE act on those after it.
// It stops at the first failure, and message introduces the error. Once the connection is
// acquired, each way out must release it.
bool TargetOperations::RunOnReplicaConnection(const structVxlObject& replica, const std::vector<CString>& statements,
                                              const CString& message, bool switchedByFirst) {
    TargetStatement target(*this, replica.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    // PDW is switched to the replica's database by a separate call, since ReplicaUseStatement adds
    // a USE for SQL Server only. If the switch fails nothing is run, as the statements would
    // otherwise act on another database.
    if (!switchedByFirst && replica.effectiveDbType == DbPdw && !UseDatabase(target.Slot(), replica.database)) {
        ReleaseTargetConnection(target.Slot());
        return false;
    }
    for (const CString& statement : statements) {
        caption = statement;
        lastRetCode = ExecuteSql(target.Handle(), statement);
        if (target.Failed(lastRetCode, statement, message)) {
            ReleaseTargetConnection(target.Slot());
            return false;
        }
    }
    // A replica's connection may have been switched to another database: it is not handed out again.
    ReleaseTargetConnection(target.Slot());
    return true;
}

}  // namespace Orlevant::TargetAccess

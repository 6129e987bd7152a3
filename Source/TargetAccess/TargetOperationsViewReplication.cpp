// Replicas of a view on further targets, databases or schemas, as vx_view_repl lists them.
#include <sqlext.h>

#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/TargetOperations.h"
#include "ViewStatementTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/OperationType.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlViewReplication.h"

namespace Orlevant::TargetAccess {
namespace {

// "The <what> of view replica <key>", how a refusal names a text of a replica's row.
CString ReplicaTextWhat(const char* what, int replicaKey) {
    CString text;
    text.Format("The %s of view replica %d", what, replicaKey);
    return text;
}

// Splits at the separator, leaving out parts of nothing but white space.
std::vector<CString> SplitAt(const CString& text, const CString& separator) {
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
        start = at + separator.GetLength();
    }
}

}  // namespace

bool TargetOperations::ReadViewReplications(int sourceKey, std::vector<structVxlViewReplication>& rows) {
    const char* const prefix = MetaSchema.GetString();
    CString source;
    source.Format("FROM %svx_view_repl LEFT JOIN %svx_dbc_target "
                  "ON dt_target_key = vr_target_key LEFT JOIN %svx_dbc_connect ON dc_obj_key = dt_connect_key  "
                  "WHERE vr_obj_key = %d ORDER BY vr_order, vr_view_name, vr_repl_key %s",
                  prefix, prefix, prefix, sourceKey, MetaTerminator.GetString());
    const CString sql = "SELECT vr_repl_key, vr_view_name, vr_target_key, vr_database, vr_schema, vr_description"
                        ", vr_active, vr_order, vr_view_where, vr_type_ind, vr_attributes, vr_lock_mode, dc_obj_key "
                        ", dt_database, dt_schema " + source;
    MetaStatement statement(*repositoryAccess);
    if (!statement.Acquired()) {
        lastError = repositoryAccess->lastError;
        return false;
    }
    // A text its driver would cut at a NUL, or a key it would read as another
    // number, is refused before the rows are read.
    std::vector<StoredColumn> checked;
    for (const char* key : {"vr_repl_key", "vr_target_key", "dc_obj_key"}) {
        checked.push_back({key, StoredForm::WholeNumber});
    }
    for (const char* text : {"vr_view_name", "vr_database", "vr_schema", "vr_description", "vr_active",
                             "vr_view_where", "vr_type_ind", "vr_attributes", "vr_lock_mode", "dt_database",
                             "dt_schema"}) {
        checked.push_back({text, StoredForm::Text});
    }
    StoredValueCheck stored(std::move(checked), source);
    if (!RefuseStoredValueFaults(statement, stored, "Attempt to fetch Views has failed!\n")) {
        lastError = repositoryAccess->lastError;
        return false;
    }
    IntColumn key, targetKey, order, connectKey;
    // Each text goes into the replica's statements: cut, it names another view,
    // database or schema, or creates the view otherwise.
    StoredTextColumn viewName(StoredText::ViewReplicaName), database(StoredText::ViewReplicaDatabase);
    StoredTextColumn schema(StoredText::ViewReplicaSchema), description(StoredText::ViewReplicaDescription);
    StoredTextColumn active(StoredText::ViewReplicaActive), viewWhere(StoredText::ViewReplicaWhere);
    StoredTextColumn typeInd(StoredText::ViewReplicaTypeIndicator), attributes(StoredText::ViewReplicaAttributes);
    StoredTextColumn lockMode(StoredText::ViewReplicaLockMode);
    StoredTextColumn targetDatabase(StoredText::TargetDatabase), targetSchema(StoredText::TargetSchema);
    statement.Bind(1, key);
    viewName.BindTo(statement, 2);
    statement.Bind(3, targetKey);
    database.BindTo(statement, 4);
    schema.BindTo(statement, 5);
    description.BindTo(statement, 6);
    active.BindTo(statement, 7);
    statement.Bind(8, order);
    viewWhere.BindTo(statement, 9);
    typeInd.BindTo(statement, 10);
    attributes.BindTo(statement, 11);
    lockMode.BindTo(statement, 12);
    statement.Bind(13, connectKey);
    targetDatabase.BindTo(statement, 14);
    targetSchema.BindTo(statement, 15);
    std::vector<structVxlViewReplication> read;
    CString refusal;
    const bool fetched = ReadRows(
        statement, sql, "Attempt to find Views has failed!\n", "Attempt to fetch Views has failed!\n", [&] {
            if (!refusal.IsEmpty()) {
                return;
            }
            structVxlViewReplication row;
            row.replKey = key.IsNull() ? -1 : key.Value();
            row.targetKey = targetKey.Value();
            CString localDatabase, localSchema, readTargetDatabase, readTargetSchema, activeFlag;
            const int replica = row.replKey;
            refusal = ReadStoredTexts(
                {{viewName, row.viewName, ReplicaTextWhat("view name", replica)},
                 {database, localDatabase, ReplicaTextWhat("database", replica)},
                 {schema, localSchema, ReplicaTextWhat("schema", replica)},
                 {description, row.description, ReplicaTextWhat("description", replica)},
                 {active, activeFlag, ReplicaTextWhat("active flag", replica)},
                 {viewWhere, row.viewWhere, ReplicaTextWhat("where clause", replica)},
                 {typeInd, row.typeInd, ReplicaTextWhat("type indicator", replica)},
                 {attributes, row.attributes, ReplicaTextWhat("attribute text", replica)},
                 {lockMode, row.lockMode, ReplicaTextWhat("lock mode", replica)},
                 {targetDatabase, readTargetDatabase, ReplicaTextWhat("target database", replica)},
                 {targetSchema, readTargetSchema, ReplicaTextWhat("target schema", replica)}});
            if (!refusal.IsEmpty()) {
                return;
            }
            row.database = row.targetKey > 0 ? readTargetDatabase : localDatabase;
            row.schema = row.targetKey > 0 ? readTargetSchema : localSchema;
            row.active = activeFlag == "N" ? 0 : 1;
            row.order = order.Value();
            row.connectKey = connectKey.Value();
            read.push_back(row);
        });
    // Some replicas without the others would pass for all of them.
    if (!fetched || ReportRefusal(*repositoryAccess, refusal)) {
        lastError = repositoryAccess->lastError;
        return false;
    }
    rows.insert(rows.end(), read.begin(), read.end());
    return true;
}

bool TargetOperations::PlaceViewReplica(const structVxlObject& source, const structVxlViewReplication& row,
                                        structVxlObject& replica) {
    replica = source;
    replica.name = row.viewName;
    const int dbType = replica.effectiveDbType;
    if (row.targetKey > 0) {
        replica.database = row.database;
        replica.schema = row.schema;
    } else {
        replica.database = dbType == DbSqlServer || dbType == DbTeradata ? MetaSchema : CString();
        replica.schema = dbType == DbOracle ? MetaUser : dbType == DbSqlServer ? CString("dbo") : CString();
    }
    replica.connectKey = row.connectKey;
    replica.existsInTarget = -1;
    // The existence test and the tokens must name the replica, not the source it was copied from.
    repositoryAccess->ResetObjectQualifiedNames(replica);
    return CheckTableExists(replica);
}

bool TargetOperations::ReplicateViews(structVxlObject& source, bool execute, bool preview) {
    ClearDiagnostics();
    if (!NamesFitStatements(source, {}, execute) || !CheckTableExists(source)) {
        return false;
    }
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
    const bool existingForm = execute || !preview;
    for (const structVxlViewReplication& row : rows) {
        structVxlObject replica;
        if (!PlaceViewReplica(source, row, replica)) {
            return false;
        }
        std::vector<CString> statements;
        if (source.effectiveDbType == DbSqlServer && source.targetKey < 1 && !replica.database.IsEmpty()) {
            // The name stands bare in the USE statement, so only an identifier may stand there.
            if (!IsPlainIdentifier(replica.database)) {
                lastError.Format("Invalid database name '%s' for view %s.", replica.database.GetString(),
                                 row.viewName.GetString());
                view->ShowErrorMessage(lastError);
                return false;
            }
            statements.push_back("USE " + replica.database + " " + source.terminator);
        }
        if (!NamesFitStatements(replica, {}, execute)) {
            return false;
        }
        if (source.effectiveDbType == DbTeradata && !IsTeradataLockMode(row.lockMode)) {
            lastError.Format("View replica %s has the lock mode %s, which is none of Teradata's; nothing was changed",
                             row.viewName.GetString(), row.lockMode.GetString());
            view->ShowErrorMessage(lastError);
            return false;
        }
        // A replica's templates are looked up as those of a view alias keyed by its replication.
        structVxlObject alias = source;
        alias.parentKey = row.replKey;
        alias.parentType = static_cast<int>(ObjectType::ViewAlias);
        CString sql;
        OperationType language = OperationType::None();
        if (GenerateFromLinkedTemplate(alias, ViewCreateTemplateUsage, sql, language)) {
            sql.Replace(repositoryAccess->GetStatementSeparator(), statementSeparator);
        } else if (!lastError.IsEmpty()) {
            return false;
        }
        if (sql.IsEmpty()) {
            sql = ReplicaViewStatement(source, replica, row, *columns, existingForm);
        }
        if (existingForm && !TokensSubstituted(replica, sql)) {
            return false;
        }
        statements.push_back(sql);
        for (const CString& statement : statements) {
            statementLog += statement + statementSeparator;
        }
        if (!execute) {
            continue;
        }
        CString failure;
        failure.Format("Create %s %s has failed.\n", source.typeName.GetString(), source.qualifiedName.GetString());
        const bool useFirst = statements.size() == 2;
        std::vector<CString> runs;
        if (useFirst) {
            runs.push_back(statements.front());
        }
        CString body = statements.back();
        if (source.effectiveDbType == DbSqlServer || source.effectiveDbType == DbTeradata) {
            body.Remove('\r');
            body.Replace("\n", "\r\n");
        }
        for (const CString& part : SplitAt(body, statementSeparator)) {
            runs.push_back(part);
        }
        if (!RunOnReplicaConnection(replica, runs, failure, useFirst)) {
            return false;
        }
    }
    return true;
}

bool TargetOperations::DropReplicatedViews(structVxlObject& source, bool execute) {
    const int dbType = source.effectiveDbType;
    if (dbType == DbHive) {
        return true;
    }
    if (!NamesFitStatements(source, {}, execute)) {
        return false;
    }
    CString custom;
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
        if (replica.existsInTarget == 0 && execute) {
            continue;
        }
        if (!NamesFitStatements(replica, {}, execute)) {
            return false;
        }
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

bool TargetOperations::RunOnReplicaConnection(const structVxlObject& replica, const std::vector<CString>& statements,
                                              const CString& message, bool switchedByFirst) {
    TargetStatement target(*this, replica.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    if (!switchedByFirst && replica.effectiveDbType == DbPdw) {
        UseDatabase(target.Slot(), replica.database);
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

// Table partitions on targets: reading Oracle, SQL Server and Teradata partitioning, creating SQL Server partitions.
#include <sqlext.h>

#include <span>
#include <vector>

#include "CatalogNameCondition.h"
#include "CatalogTextRefusal.h"
#include "OdbcClientLib/DiagnosticRecord.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/PartitionTexts.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlStorage.h"

namespace Orlevant::TargetAccess {
namespace {

// Teradata's constraint text, terminator included.
constexpr int kConstraintTextBufferSize = 8193;
// SQL Server: "There is already an object named ... in the database."
constexpr SQLINTEGER kObjectAlreadyExists = 2714;

// One name column of a reader's query, what its names are and the array they go to.
struct NameColumn {
    NameColumn(CStringArray& target, const char* what, const structVxlObject& object)
        : names(&target), description(what), text(IdentifierLimitOf(object.effectiveDbType, false).most + 1) {}
    CStringArray* names;
    const char* description;
    int count = 0;
    TextColumn text;
};

// Runs the query on a pooled connection for the key and adds each row's names to
// their columns' arrays. False when no connection can be had (the view was told) or
// a name is refused (reported, lastError tells; no array is changed); a failed query
// reads no rows.
bool ReadDistinctNames(TargetOperations& operations, const structVxlObject& object, const CatalogQuery& query,
                       std::span<NameColumn> columns) {
    TargetStatement target(operations, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    const CString sql = query.text + object.terminator;
    BindCatalogValues(target, query, object.effectiveDbType);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        target.Bind(static_cast<int>(i + 1), columns[i].text);
    }
    // A failed execution shows as a failed first fetch.
    operations.lastRetCode = ExecuteSql(target.Handle(), sql);
    std::vector<std::vector<CString>> rows;
    // A driver tells a value it had to cut with success and a warning: the name is
    // looked at, not taken as the end of the rows.
    while (SQL_SUCCEEDED(operations.lastRetCode = SQLFetch(target.Handle()))) {
        std::vector<CString>& row = rows.emplace_back();
        for (const NameColumn& column : columns) {
            CString what;
            what.Format("%s of %s %s", column.description, object.typeName.GetString(),
                        object.qualifiedName.GetString());
            if (ReportCatalogRefusal(operations, target.Handle(), sql, CatalogTextRefusal(column.text, what))) {
                return false;
            }
            row.push_back(column.text.Value());
        }
    }
    for (const std::vector<CString>& row : rows) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            AddDistinctName(*columns[i].names, columns[i].count, row[i]);
        }
    }
    return true;
}

// Logs and runs a statement whose outcome nobody judges.
void RunUnjudged(TargetOperations& operations, TargetStatement& target, const CString& sql) {
    operations.statementLog += sql + operations.statementSeparator;
    operations.lastRetCode = ExecuteSql(target.Handle(), sql);
}

// Runs the function statement; when SQL Server already has an object of its name,
// drops the schemes and the function the storage's statements make and runs it
// again. The code of the last run of the function statement, whose diagnostics
// are still with the statement for the caller's report.
SQLRETURN RunPartitionFunction(TargetOperations& operations, TargetStatement& target, const CString& functionSql,
                               const std::vector<CString>& drops, const CString& terminator) {
    const SQLRETURN rc = ExecuteSql(target.Handle(), functionSql);
    if (SQL_SUCCEEDED(rc)) {
        return rc;
    }
    target.Failed(rc, functionSql, "", {.appendDriverText = false, .freeOnError = false, .report = false});
    // Read without taking the record away, so that a failure of another kind is
    // still reported with the driver's state and message.
    ReadDiagnosticRecord({.statement = target.Handle()}, 1,
                         {operations.lastSqlState, &operations.lastNativeError, operations.lastErrorMessage,
                          sizeof operations.lastErrorMessage, &operations.lastErrorMessageLength});
    if (operations.lastNativeError != kObjectAlreadyExists) {
        return rc;
    }
    for (const CString& drop : drops) {
        RunUnjudged(operations, target, drop + terminator);
    }
    return ExecuteSql(target.Handle(), functionSql);
}

}  // namespace

bool TargetOperations::GetOraclePartitionNames(structVxlObject object, int& count, CStringArray& names) {
    count = 0;
    lastError.Empty();
    const CatalogQuery query = "SELECT partition_name FROM   all_tab_partitions WHERE  " +
                               CatalogNameCondition("table_owner", object.schema, DbOracle) + " AND    " +
                               CatalogNameCondition("table_name", object.name, DbOracle) +
                               " ORDER BY partition_position ";
    NameColumn columns[] = {NameColumn(names, "A partition name", object)};
    ReadDistinctNames(*this, object, query, columns);
    count = columns[0].count;
    return count > 0;
}

bool TargetOperations::GetSqlServerPartitionSchemes(structVxlObject object, CStringArray& functionNames,
                                                    CStringArray& schemeNames) {
    lastError.Empty();
    const CatalogQuery query = "SELECT DISTINCT pf.name, ps.name "
                 "FROM   sys.tables AS t "
                 "INNER JOIN sys.indexes AS i "
                 "ON    (t.object_id = i.object_id) "
                 "INNER JOIN sys.partition_schemes AS ps "
                 "ON    (ps.data_space_id= i.data_space_id ) "
                 "INNER JOIN sys.partition_functions AS pf "
                 "ON    (pf.function_id = ps.function_id) "
                 "WHERE  t.object_id = object_id(" +
                 CatalogValue(object.sqlName, DbSqlServer) + ")";
    NameColumn columns[] = {NameColumn(functionNames, "A partition function name", object),
                            NameColumn(schemeNames, "A partition scheme name", object)};
    ReadDistinctNames(*this, object, query, columns);
    return columns[0].count > 0 || columns[1].count > 0;
}

bool TargetOperations::GetTeradataPartitionExpression(structVxlObject object, CString& expression) {
    expression.Empty();
    const CatalogQuery query = "SELECT ConstraintText FROM dbc.IndexConstraints WHERE " +
                               CatalogNameCondition("DatabaseName", object.schema, DbTeradata) + " AND " +
                               CatalogNameCondition("TableName", object.name, DbTeradata) +
                               "  AND ConstraintType = 'Q' " + object.terminator;
    const CString& sql = query.text;
    TargetStatement target(*this, object.connectKey);
    if (target.Acquired()) {
        BindCatalogValues(target, query, DbTeradata);
        // As large as the catalog's constraint column.
        TextColumn constraint(kConstraintTextBufferSize);
        target.Bind(1, constraint);
        lastRetCode = ExecuteSql(target.Handle(), sql);
        if (SQL_SUCCEEDED(lastRetCode)) {
            lastRetCode = SQLFetch(target.Handle());
            if (SQL_SUCCEEDED(lastRetCode)) {
                // A cut expression would partition the table another way, or not parse.
                CString what;
                what.Format("The partitioning of %s %s", object.typeName.GetString(),
                            object.qualifiedName.GetString());
                if (ReportCatalogRefusal(*this, target.Handle(), sql, CatalogTextRefusal(constraint, what))) {
                    return false;
                }
                expression = constraint.Value();
            }
        }
    }
    if (!expression.IsEmpty()) {
        expression = ReduceTeradataPartitionExpression(expression);
    }
    return true;
}

bool TargetOperations::CreateSqlServerPartitions(const structVxlObject& object, const structVxlStorage& storage,
                                                 bool execute) {
    lastRetCode = SQL_SUCCESS;
    ClearDiagnostics();
    if (object.effectiveDbType != DbSqlServer || storage.partFunction.IsEmpty() || storage.partScheme.IsEmpty()) {
        return true;
    }
    // The names the texts make are named again by the drops that clear the way for them.
    std::vector<CString> names = SqlServerSchemeNames(storage.partScheme);
    names.push_back(SqlServerFunctionName(storage.partFunction));
    if (!OneNamesFitStatements(object, names, execute)) {
        return false;
    }
    // The drops are written through the door before anything runs: the connection the
    // door asks on is not the one the statements hold.
    std::vector<CString> drops;
    if (!WithNameDoor(object, execute, [&](const NameDoor& door) {
            drops = SqlServerSchemeDropStatements(storage.partScheme, door);
            if (CString function = SqlServerFunctionDropStatement(storage.partFunction, door); !function.IsEmpty()) {
                drops.push_back(function);
            }
        })) {
        return false;  // reported by the pool, in lastError
    }
    const CString functionSql = storage.partFunction + object.terminator;
    statementLog += functionSql + statementSeparator;
    if (execute) {
        TargetStatement target(*this, object.connectKey);
        if (!target.Acquired()) {
            return false;
        }
        lastRetCode = RunPartitionFunction(*this, target, functionSql, drops, object.terminator);
        CString message;
        message.Format("Attempt to create Partition Function for %s %s has failed.\n", object.typeName.GetString(),
                       object.qualifiedName.GetString());
        if (target.Failed(lastRetCode, functionSql, message)) {
            return false;
        }
    }
    const CString schemeSql = storage.partScheme + object.terminator;
    statementLog += schemeSql + statementSeparator;
    if (!execute) {
        return true;
    }
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    lastRetCode = ExecuteSql(target.Handle(), schemeSql);
    CString message;
    message.Format("Attempt to create Partition Scheme for %s %s has failed.\n", object.typeName.GetString(),
                   object.qualifiedName.GetString());
    if (target.Failed(lastRetCode, schemeSql, message)) {
        return false;
    }
    return true;
}

}  // namespace Orlevant::TargetAccess

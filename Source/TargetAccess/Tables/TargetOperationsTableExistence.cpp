// Whether an object's table exists on its target, by type: catalog count, Hive listing, probe or tabular tool.
#include <sqlext.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "CatalogNameCondition.h"
#include "CatalogRows.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "TargetAccess/VxlTabLauncher.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

const char kExistsFailed[] = "Attempt to test if table exists has failed!\n";
// A listed table name, terminator included: longer than any name Hive takes.
constexpr int kHiveListedNameBufferSize = 1025;

// A listing pattern that every name the metastore could list for name matches, the
// table itself included: each character that is not a letter, a digit or "_" (a
// wildcard or choice of the pattern, a character of the expression the metastore
// turns it into, a quote) becomes "*". The pattern only narrows the listing; the
// rows are compared with the name itself.
CString HiveListingPattern(const CString& name) {
    std::string pattern;
    for (const char c : std::string_view(name.GetString(), static_cast<std::size_t>(name.GetLength()))) {
        const auto byte = static_cast<unsigned char>(c);
        const bool literal = std::isalnum(byte) != 0 || c == '_' || byte > 127;
        if (literal) {
            pattern += c;
        } else if (pattern.empty() || pattern.back() != '*') {
            pattern += '*';
        }
    }
    return CString(std::string_view(pattern));
}

// "WHERE <name condition> " and, for a schema or database the test names, "AND   <its condition> ".
CatalogQuery CatalogClauses(const structVxlObject& object, const char* nameColumn, const char* ownerColumn,
                            const CString& owner, bool ownerOptional) {
    const int dbType = object.effectiveDbType;
    CatalogQuery clauses = "WHERE " + CatalogNameCondition(nameColumn, object.name, dbType) + " ";
    if (!ownerOptional || !owner.IsEmpty()) {
        clauses += "AND   " + CatalogNameCondition(ownerColumn, owner, dbType) + " ";
    }
    return clauses;
}

// The catalog count for the relational types; empty for a type without one. Each
// name is compared as the catalog stores it, as a parameter of the query.
CatalogQuery ExistenceQuery(const structVxlObject& object) {
    const bool view = object.isView;
    const int dbType = object.effectiveDbType;
    switch (dbType) {
    case DbSqlServer:
        // object_id() reads the name as SQL does, brackets included, but not blanks before the point.
        return "SELECT COUNT(1) FROM sysobjects WHERE id = object_id(" +
               CatalogValue(CString(object.schema).TrimRight() + "." + object.name, dbType) + ") ";
    case DbDb2:
        return "SELECT COUNT(1) FROM syscat.tables " +
               CatalogClauses(object, "tabname", "TabSchema", object.schema, false);
    case DbTeradata:
        return "SELECT COUNT(1) FROM DBC.TablesV " +
               CatalogClauses(object, "TableName", "DatabaseName", object.database, false);
    case DbOracle:
        return view ? "SELECT COUNT(1) FROM all_views " +
                          CatalogClauses(object, "view_name", "owner", object.schema, false)
                    : "SELECT COUNT(1) FROM all_tables " +
                          CatalogClauses(object, "table_name", "owner", object.schema, false);
    case DbNetezza:
        return view ? "SELECT COUNT(1) FROM _v_view " +
                          CatalogClauses(object, "viewname", "schema", object.schema, true)
                    : "SELECT COUNT(1) FROM _v_table " +
                          CatalogClauses(object, "tablename", "schema", object.schema, true);
    case DbGreenplum:
    case DbParAccel:
        return (view ? CString("SELECT COUNT(1) FROM INFORMATION_SCHEMA.VIEWS ")
                     : CString("SELECT COUNT(1) FROM INFORMATION_SCHEMA.TABLES ")) +
               CatalogClauses(object, "table_name", "table_schema", object.schema, true);
    case DbPdw:
        return "SELECT COUNT(1) FROM sys.objects WHERE object_id = object_id(" +
               CatalogValue(object.qualifiedName, dbType) + ") ";
    default: return {};
    }
}

}  // namespace

bool TargetOperations::CheckTableExists(structVxlObject& object) {
    ClearDiagnostics();
    if (object.existsInTarget == 0 || object.existsInTarget == 1) {
        return true;
    }
    switch (object.effectiveDbType) {
    case DbTabular: {
        const std::optional<int> answer = RunTabularTool(object, "--check-table-exists", false);
        if (!answer) {
            return false;
        }
        statementLog.Empty();
        object.existsInTarget = *answer == 1 ? 1 : 0;
        return true;
    }
    // These tests name the table as SQL, not inside a literal as the catalog counts do.
    case DbHive: return NamesFitStatements(object) && CheckHiveTableExists(object);
    case DbOther:
    case DbCustom: return NamesFitStatements(object) && CheckTableAnswersSelect(object);
    default: break;
    }
    if (ExistenceQuery(object).IsEmpty()) {
        lastError = "Unsupported DBType for testing of table exist";
        return false;
    }
    return CatalogNamesWithinServerLimit(object) && CheckRelationalTableExists(object);
}

bool TargetOperations::CheckRelationalTableExists(structVxlObject& object) {
    const CatalogQuery query = ExistenceQuery(object);
    const CString sql = query.text + object.terminator;
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    if (object.effectiveDbType == DbPdw) {
        if (!UseDatabase(target.Slot(), object.database)) {
            return false;
        }
    }
    BindCatalogValues(target, query, object.effectiveDbType);
    SQLINTEGER count = 0;
    SQLLEN indicator = 0;
    SQLBindCol(target.Handle(), 1, SQL_C_SLONG, &count, sizeof count, &indicator);
    const SQLRETURN fetched = ExecuteAndFetchOnce(target, sql, kExistsFailed);
    if (fetched == SQL_ERROR) {
        return false;
    }
    if (fetched == SQL_NO_DATA) {
        return true;
    }
    object.existsInTarget = indicator != SQL_NULL_DATA && count != 0 ? 1 : 0;
    return true;
}

bool TargetOperations::CheckHiveTableExists(structVxlObject& object) {
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    // The metastore keeps the name without back quotes, in small letters.
    const CString name = IdentifierText(object.name, DbHive);
    const std::optional<CString> pattern = SqlTextLiteralOf(HiveListingPattern(name), DbHive);
    if (!pattern) {
        lastError = SqlTextLiteralRefusal(name, DbHive, {}, "The name of " + object.typeName + " " + object.name);
        return false;
    }
    const std::optional<DoorName> database = StatementName(object, repositoryAccess->GetObjectSchema(object));
    if (!database) {
        return false;
    }
    const CString sql = "SHOW TABLES IN " + *database + " " + *pattern;
    TextColumn listed(kHiveListedNameBufferSize);
    target.Bind(1, listed);
    object.existsInTarget = 0;
    for (SQLRETURN fetched = ExecuteAndFetchOnce(target, sql, kExistsFailed); fetched != SQL_NO_DATA;
         fetched = FetchChecked(target, sql, kExistsFailed)) {
        if (fetched == SQL_ERROR) {
            object.existsInTarget = -1;
            return false;
        }
        if (!listed.IsNull() && !listed.TooLong() && listed.Value().CompareNoCase(name) == 0) {
            object.existsInTarget = 1;
            return true;
        }
    }
    return true;
}

bool TargetOperations::CheckTableAnswersSelect(structVxlObject& object) {
    // Written before the statement is taken: the door asks on a connection of its own,
    // which inside a transaction is the one the statement would hold.
    const std::optional<DoorName> table = StatementName(object, object.qualifiedName, NameKind::Table);
    if (!table) {
        return false;
    }
    const TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    const CString sql = "SELECT 1 FROM " + *table + " WHERE 1 = 0" + object.terminator;
    lastRetCode = ExecuteSql(target.Handle(), sql);
    object.existsInTarget = SQL_SUCCEEDED(lastRetCode) ? 1 : 0;
    return true;
}

SQLRETURN TargetOperations::ExecuteAndFetchOnce(TargetStatement& target, const CString& sql, const CString& message) {
    // A failed execution is reported as itself, not as the fetch's sequence error it would cause.
    lastRetCode = ExecuteSql(target.Handle(), sql);
    if (target.Failed(lastRetCode, sql, message, {.appendDriverText = false})) {
        return SQL_ERROR;
    }
    return FetchChecked(target, sql, message);
}

SQLRETURN TargetOperations::FetchChecked(TargetStatement& target, const CString& sql, const CString& message) {
    lastRetCode = SQLFetch(target.Handle());
    if (lastRetCode == SQL_NO_DATA) {
        return SQL_NO_DATA;
    }
    if (target.Failed(lastRetCode, sql, message, {.appendDriverText = false})) {
        return SQL_ERROR;
    }
    // A failed fetch the check passes over (native error 100) found no row.
    return SQL_SUCCEEDED(lastRetCode) ? lastRetCode : SQL_NO_DATA;
}

}  // namespace Orlevant::TargetAccess

// Table maintenance commands of the databases that need them: Netezza GROOM, VACUUM, DB2 REORG.
#include <sqlext.h>

#include <optional>
#include <vector>

#include "CatalogNameCondition.h"
#include "CatalogTextRefusal.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/IdentifierPath.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// VACUUM VERBOSE reports its progress as INFO lines besides the usual prefixes.
const std::vector<const char*> kVacuumMessagePrefixes{"NOTICE:", "ERROR:", "INFO:"};
const std::vector<const char*> kGroomMessagePrefixes{"NOTICE:", "ERROR:"};

// ADMIN_GET_TAB_INFO's REORG_PENDING, a CHAR(1) of 'Y' or 'N'.
constexpr int kReorgPendingWidth = 1;

// A DB2 path as its parser reads it: the unquoted parts in upper case, each quoted
// part as written, for its letters name another table in any other case. The path
// has passed the door.
CString Db2PathAsRead(const CString& path) {
    CString text;
    for (const CString& part : IdentifierPathParts(path, DbDb2).value_or(std::vector<CString>{path})) {
        CString read = part;
        if (!IsDelimitedIdentifier(part, DbDb2)) {
            read.MakeUpper();
        }
        text += (text.IsEmpty() ? "" : ".") + read;
    }
    return text;
}

}  // namespace

bool TargetOperations::GroomTable(structVxlObject& object, CString options, bool execute, CString& resultText) {
    StartMaintenance(resultText);
    // Another type's table is refused before its server is asked anything.
    if (object.effectiveDbType != DbNetezza) {
        CString refusal;
        refusal.Format("%s %s is not a %s object.", object.typeName.GetString(), object.qualifiedName.GetString(),
                       "Netezza");
        return Refuse(refusal, resultText);
    }
    if (!NamesFitStatements(object, {}, execute)) {
        return Refuse(CString(lastError), resultText);
    }
    if (!TableIsThere(object, execute, resultText)) {
        return false;
    }
    const std::optional<DoorName> table = StatementName(object, object.sqlName, NameKind::Table);
    if (!table) {
        return Refuse(CString(lastError), resultText);
    }
    // The options are the caller's words of the GROOM statement, as it passes them.
    CString sql;
    sql.Format("GROOM TABLE %s %s", table->Text().GetString(), options.GetString());
    sql += object.terminator;
    statementLog += sql + statementSeparator;
    return !execute || RunAndReadMessage(object, sql, kGroomMessagePrefixes, resultText);
}

bool TargetOperations::VacuumTable(structVxlObject& object, bool analyze, bool execute, CString& resultText) {
    StartMaintenance(resultText);
    const int dbType = object.effectiveDbType;
    if (dbType != DbGreenplum && dbType != DbParAccel) {
        CString refusal;
        refusal.Format("%s object %s %s does not have a Vacuum option.", DatabaseTypeName(dbType).GetString(),
                       object.typeName.GetString(), object.qualifiedName.GetString());
        return Refuse(refusal, resultText);
    }
    if (!NamesFitStatements(object, {}, execute)) {
        return Refuse(CString(lastError), resultText);
    }
    if (!TableIsThere(object, execute, resultText)) {
        return false;
    }
    const std::optional<DoorName> table = StatementName(object, object.sqlName, NameKind::Table);
    if (!table) {
        return Refuse(CString(lastError), resultText);
    }
    CString sql = (analyze ? "VACUUM VERBOSE ANALYZE " : "VACUUM VERBOSE ") + *table + object.terminator;
    statementLog += sql + statementSeparator;
    return !execute || RunAndReadMessage(object, sql, kVacuumMessagePrefixes, resultText);
}

bool TargetOperations::IsReorgPending(structVxlObject object) {
    if (object.effectiveDbType != DbDb2) {
        return false;
    }
    // The function takes the names as the catalog keeps them.
    const auto stored = [](const CString& name) {
        CString text = IdentifierText(name, DbDb2);
        return IsDelimitedIdentifier(name, DbDb2) ? text : text.MakeUpper();
    };
    const CatalogQuery query = "SELECT REORG_PENDING FROM TABLE(SYSPROC.ADMIN_GET_TAB_INFO(" +
                               CatalogValue(stored(object.schema), DbDb2) + "," + CatalogValue(stored(object.name), DbDb2) +
                               "))" + object.terminator;
    const CString& sql = query.text;
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    BindCatalogValues(target, query, DbDb2);
    TextColumn pending(kReorgPendingWidth + 1);
    target.Bind(1, pending);
    lastRetCode = ExecuteSql(target.Handle(), sql);
    if (!SQL_SUCCEEDED(lastRetCode)) {
        return false;
    }
    const SQLRETURN fetched = SQLFetch(target.Handle());
    // A longer answer is none of the function's: its first letter tells nothing.
    CString what;
    what.Format("The reorganisation state of %s", object.qualifiedName.GetString());
    const CString refusal = SQL_SUCCEEDED(fetched) ? CatalogTextRefusal(pending, what) : CString();
    if (!refusal.IsEmpty()) {
        lastError = refusal;
        return false;
    }
    return fetched == SQL_SUCCESS && pending.Value().Left(1) == "Y";
}

bool TargetOperations::ReorgTable(structVxlObject object) {
    if (object.effectiveDbType != DbDb2 || !NamesFitStatements(object)) {
        return false;
    }
    // The table's name sits inside the command's literal, whole: a NUL has been refused by the door.
    const CString sql = "CALL SYSPROC.ADMIN_CMD(" + NameLiteral("REORG TABLE " + Db2PathAsRead(object.sqlName), DbDb2) +
                        ") " + object.terminator;
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    lastRetCode = ExecuteSql(target.Handle(), sql);
    if (target.Failed(lastRetCode, sql, "Attempt to reorganise table has failed!\n")) {
        return false;
    }
    return true;
}

}  // namespace Orlevant::TargetAccess

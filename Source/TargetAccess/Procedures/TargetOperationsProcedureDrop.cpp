// Dropping stored procedures, functions and macros on targets.
#include <sqlext.h>

#include <optional>

#include "CatalogNameCondition.h"
#include "CatalogTextRefusal.h"

#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/ProcedureTypes.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlProcedureInfo.h"

namespace Orlevant::TargetAccess {
namespace {

// The characters of a procedure's argument list that Netezza's catalog answer is read into.
constexpr int kArgumentsWidth = 1024;

// The signature every procedure of the calling protocol has on Greenplum and ParAccel.
constexpr const char* kResultRowSignature =
    "(p_sequence   integer, p_job_name   varchar(256), p_task_name  varchar(256), p_job_id     integer, "
    "p_task_id    integer, p_parameters varchar[][], p_return_msg varchar(1024), p_status     integer)";

CString DropStart(const structVxlProcedureInfo& procedure) {
    const bool isFunction = IsFunctionProcedure(procedure.procTypeCode);
    const bool isProcedure = IsProcedureProcedure(procedure.procTypeCode);
    switch (procedure.effectiveDbType) {
        case DbSqlServer: {
            CString start;
            start.Format("IF EXISTS (SELECT name FROM   sysobjects WHERE  id = object_id(%s)",
                         NameLiteral(procedure.callName, DbSqlServer).GetString());
            return start + (isFunction ? " AND    ( type = 'FN' OR type = 'IF' OR type = 'TF' ))  DROP FUNCTION "
                                       : " AND    type = 'P')  DROP PROCEDURE ");
        }
        case DbTeradata:
            if (isProcedure) {
                return " DROP PROCEDURE ";
            }
            return isFunction ? " DROP FUNCTION " : " DROP MACRO ";
        case DbDb2: return isProcedure ? " DROP PROCEDURE " : " DROP FUNCTION ";
        case DbGreenplum:
        case DbParAccel: return "DROP FUNCTION ";
        default: return isFunction ? "DROP FUNCTION " : "DROP PROCEDURE ";
    }
}

}  // namespace

bool TargetOperations::DropProcedure(structVxlProcedureInfo& procedure, bool execute) {
    lastRetCode = SQL_SUCCESS;
    ClearDiagnostics();
    procedure.argumentList.Empty();
    const int dbType = procedure.effectiveDbType;
    // Without a target, a SQL Server procedure lives in the data warehouse itself.
    const int connectKey = dbType == DbSqlServer && procedure.targetKey == 0 ? 0 : procedure.procConnectKey;
    if (!ProcedureNamesFitStatements(procedure, connectKey, execute)) {
        return false;
    }
    if (dbType == DbNetezza) {
        bool exists = false;
        if (!ReadNetezzaProcedureArguments(procedure, exists)) {
            return false;
        }
        if (!exists) {
            return true;
        }
    } else if (IsGreenplumOrParAccel(dbType)) {
        procedure.argumentList = kResultRowSignature;
    }
    CString why;
    std::optional<DoorName> callName;
    if (!WithNameDoor(ProcedureNamed(procedure, connectKey), execute,
                      [&](const NameDoor& door) { callName = door.Name(procedure.callName, NameKind::Any, why); })) {
        return false;  // reported by the pool, in lastError
    }
    if (!callName) {
        lastError.Format("Procedure %s has a name that is %s: %s; nothing was dropped", procedure.procName.GetString(),
                         why.GetString(), procedure.callName.GetString());
        view->ShowErrorMessage(lastError);
        return false;
    }
    const CString sql = DropStart(procedure) + *callName + procedure.argumentList + procedure.terminator;
    statementLog += sql + statementSeparator;
    if (!execute) {
        return true;
    }
    TargetStatement target(*this, connectKey);
    if (!target.Acquired()) {
        return false;
    }
    if (dbType == DbPdw) {
        if (!UseDatabase(target.Slot(), procedure.procDatabase)) {
            return false;
        }
    }
    lastRetCode = ExecuteSql(target.Handle(), sql);
    if (target.Failed(lastRetCode, sql, "Attempt to drop procedure has failed!\n")) {
        return false;
    }
    return true;
}

// The catalog's argument list of the procedure; exists false (and true returned)
// when the catalog does not know it.
bool TargetOperations::ReadNetezzaProcedureArguments(structVxlProcedureInfo& procedure, bool& exists) {
    // The catalog keeps a quoted name as written and a plain one in its own letter case;
    // the same name may be had by another schema's procedure.
    CatalogQuery query = "SELECT arguments FROM _v_procedure WHERE " +
                         CatalogNameCondition("procedure", procedure.procName, DbNetezza);
    if (!procedure.procSchema.IsEmpty()) {
        query += " AND " + CatalogNameCondition("schema", procedure.procSchema, DbNetezza);
    }
    query += procedure.terminator;
    const CString& sql = query.text;
    TargetStatement target(*this, procedure.procConnectKey);
    if (!target.Acquired()) {
        return false;
    }
    BindCatalogValues(target, query, DbNetezza);
    TextColumn arguments(kArgumentsWidth + 1);
    target.Bind(1, arguments);
    lastRetCode = ExecuteSql(target.Handle(), sql);
    if (target.Failed(lastRetCode, sql, "Attempt to determine SP arguments has failed!\n")) {
        return false;
    }
    const SQLRETURN fetched = SQLFetch(target.Handle());
    exists = fetched != SQL_NO_DATA;
    if (exists && target.Failed(fetched, sql, "Attempt to fetch SP arguments has failed!\n")) {
        return false;
    }
    if (!exists) {
        return true;
    }
    // A cut list names another overload of the procedure, or none: the DROP would
    // remove the wrong one or fail.
    CString what;
    what.Format("The argument list of procedure %s", procedure.procName.GetString());
    const CString refusal = CatalogTextRefusal(arguments, what);
    if (!refusal.IsEmpty()) {
        lastError = refusal;
        view->ShowErrorMessage(lastError);
        return false;
    }
    procedure.argumentList = arguments.Value();
    return true;
}

}  // namespace Orlevant::TargetAccess

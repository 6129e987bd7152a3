// The sequence behind an object's artificial key: created, dropped and, on Oracle, looked for.
#include <sqlext.h>

#include <optional>

#include "CatalogNameCondition.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlStorage.h"

namespace Orlevant::TargetAccess {
namespace {

// Oracle: the name is used by an existing object.
constexpr SQLINTEGER kNameAlreadyUsed = 955;

}  // namespace

// The statement is added to statementLog before execute is looked at, so a call with execute false
// still yields the script and returns true without asking for a target statement. True therefore
// means created, only scripted or already there; false means a refused name, no statement to run
// on, or a failed execution.
bool TargetOperations::CreateSequence(structVxlObject object, bool execute) {
    ClearDiagnostics();
    // The server would cut a longer name, the table's own with "_seq" after it.
    if (!NamesFitStatements(object, {object.qualifiedSequenceName}, execute) ||
        !NamesWithinServerLimit(object, {object.sequenceName}, nullptr, execute)) {
        return false;
    }
    // An empty result ends the call before anything is logged, so the script never holds a
    // statement with a missing name.
    const std::optional<DoorName> sequence = StatementName(object, object.qualifiedSequenceName);
    if (!sequence) {
        return false;
    }
    CString sql = "CREATE SEQUENCE " + *sequence;
    structVxlStorage storage;
    storage.dbType = object.effectiveDbType;
    storage.objKey = object.objKey;
    storage.objType = object.objType;
    // Storage properties are optional here: when the lookup returns false the sequence is created
    // without options. When it succeeds with an empty seqOption, Trim takes off the blank just
    // added, so the terminator follows the name directly; with "CACHE 20" the text ends in "name
    // CACHE 20" and then the terminator.
    if (repositoryAccess->GetTableStorageProperties(storage, false)) {
        sql += " " + storage.options.seqOption;
        sql.Trim();
    }
    sql += object.terminator;
    statementLog += sql + statementSeparator;
    if (!execute) {
        return true;
    }
    // The name is written by now, as it has to be: StatementName may need the connection that this
    // statement holds inside a transaction.
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    lastRetCode = ExecuteSql(target.Handle(), sql);
    if (SQL_SUCCEEDED(lastRetCode)) {
        return true;
    }
    caption = sql;
    // Cleared first so that no older text stays in lastError, and the diagnostics are read before
    // the comparison below, which needs the native error of this execution.
    lastError.Empty();
    ReadStatementDiagnostics(target.Slot());
    // An existing sequence counts as success, so a repeated run can go on. The user gets an
    // information message, and lastError is filled although the result is true: callers must judge
    // by the return value, not by an empty lastError.
    if (lastNativeError == kNameAlreadyUsed) {
        lastError = "Sequence " + object.sequenceName + " already exists\n";
        view->ShowInformation(lastError);
        return true;
    }
    view->SetCaption(sql);
    lastError = CString("Attempt to Create sequence has failed!\n") + lastErrorMessage;
    return false;
}

// Follows the same order as CreateSequence: names checked, statement logged, then run only with
// execute. The difference is at the end, where no native error is turned into success.
bool TargetOperations::DropSequence(structVxlObject object, bool execute) {
    ClearDiagnostics();
    if (!NamesFitStatements(object, {object.qualifiedSequenceName}, execute) ||
        !NamesWithinServerLimit(object, {object.sequenceName}, nullptr, execute)) {
        return false;
    }
    const std::optional<DoorName> sequence = StatementName(object, object.qualifiedSequenceName);
    if (!sequence) {
        return false;
    }
    const CString sql = "DROP SEQUENCE " + *sequence + object.terminator;
    statementLog += sql + statementSeparator;
    if (!execute) {
        return true;
    }
    lastError.Empty();
    // A drop that failed is reported: the sequence is still there.
    return RunLoggedStatements(object, {sql}, "Attempt to drop sequence has failed!\n") && SQL_SUCCEEDED(lastRetCode);
}

// Answers 1 when the sequence is found and 0 when it is not or when the query failed; -1 means the
// type is not Oracle and -2 that no statement could be had. A caller must compare with 1, since
// the negative answers would also pass a plain truth test.
int TargetOperations::SequenceExists(structVxlObject object) {
    ClearDiagnostics();
    if (object.effectiveDbType != DbOracle) {
        return -1;
    }
    const CatalogQuery query = "SELECT COUNT(1) FROM all_sequences WHERE " +
                               CatalogNameCondition("sequence_name", object.sequenceName, DbOracle) + " AND   " +
                               CatalogNameCondition("sequence_owner", object.schema, DbOracle) + " " +
                               object.terminator;
    const CString& sql = query.text;
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return -2;
    }
    // Values and the result column are bound before execution. SQLFetch writes through the
    // addresses of count and indicator, so both must stay alive until the fetch is done.
    BindCatalogValues(target, query, DbOracle);
    SQLINTEGER count = 0;
    SQLLEN indicator = SQL_NULL_DATA;
    SQLBindCol(target.Handle(), 1, SQL_C_SLONG, &count, sizeof count, &indicator);
    const SQLRETURN fetched = ExecuteAndFetchOnce(target, sql, "Attempt to test if sequence exists has failed!\n");
    if (fetched == SQL_ERROR) {
        return 0;
    }
    // COUNT normally gives one row, so a count of 0 answers 0 and a count of 1 answers 1. A
    // missing row or a NULL is read as not found.
    return fetched != SQL_NO_DATA && indicator != SQL_NULL_DATA && count != 0 ? 1 : 0;
}

}  // namespace Orlevant::TargetAccess

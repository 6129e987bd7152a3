// Calling stored procedures on Netezza, Greenplum and ParAccel: status and message come back as a row.
#include <sqlext.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "CatalogTextRefusal.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "StatementOutput.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/TargetOperations.h"
#include "ViewProgress.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlProcedureInfo.h"

namespace Orlevant::TargetAccess {
namespace {

constexpr int kStatusNotRead = -99;
constexpr SQLLEN kGreenplumOutputSize = 8193;
// The message of the protocol's status row, as its p_return_msg declares it.
constexpr int kGreenplumMessageWidth = 1024;

// The call with a marker in place of every text, and the texts in marker order.
// The texts travel as parameters: a server that reads backslash escapes in its
// literals (Netezza always, the PostgreSQL family while standard_conforming_strings
// is off) could otherwise be made to end a literal early by a job, task or
// parameter text.
struct ResultRowCall {
    CString text;
    std::vector<CString> texts;
};

// The call, its procedure's name written by the door; nullopt, with the end of
// "<name> is ..." in why, when the door refuses the name.
std::optional<ResultRowCall> ResultRowCallOf(const structVxlProcedureInfo& procedure,
                                             const structVxlTaskContext& task, const NameDoor& door, CString& why) {
    ResultRowCall call;
    call.texts = {task.jobName, task.taskName};
    const bool netezza = procedure.effectiveDbType == DbNetezza;
    const std::optional<DoorName> called =
        door.Name(netezza ? procedure.procName : procedure.procSqlName, NameKind::Any, why);
    if (!called) {
        return std::nullopt;
    }
    CString body;
    if (netezza) {
        CString values;
        for (const auto& [name, value] : procedure.parameters) {
            values += values.IsEmpty() ? "?" : ",?";
            call.texts.push_back(value);
        }
        body.Format("%s(%d,?,?,%d,%d,%s)", called->Text().GetString(), task.sequence, task.jobKey,
                    task.taskKey, values.IsEmpty() ? "''" : values.GetString());
    } else {
        CString pairs;
        for (const auto& [name, value] : procedure.parameters) {
            pairs += pairs.IsEmpty() ? "[?,?]" : ",[?,?]";
            call.texts.push_back(name);
            call.texts.push_back(value);
        }
        call.texts.push_back(task.resultMessage);
        body.Format("%s(%d,?,?,%d,%d,ARRAY[%s],?,%d)", called->Text().GetString(), task.sequence,
                    task.jobKey, task.taskKey, pairs.IsEmpty() ? "['','']" : pairs.GetString(), task.resultCode);
    }
    call.text = "{call " + body + "}";
    return call;
}

// Greenplum and ParAccel: the message of the status row, the status into status.
// A message longer than the protocol's, or one a NUL would cut, is not taken in
// part: the call fails with the refusal, naming the procedure, as its message.
void ReadGreenplumStatusRows(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement,
                             const CString& procedureName, int& status, structVxlTaskContext& task) {
    char output[kGreenplumOutputSize] = {};
    TextColumn message(kGreenplumMessageWidth + 1);
    SQLLEN outputIndicator = 0;
    SQLLEN statusIndicator = 0;
    SQLBindCol(statement, 1, SQL_C_CHAR, output, sizeof output, &outputIndicator);
    message.BindTo(statement, 2);
    SQLBindCol(statement, 3, SQL_C_SLONG, &status, 0, &statusIndicator);
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement);
        if (rc == SQL_NO_DATA) {
            break;
        }
        if (!SQL_SUCCEEDED(rc)) {
            task.resultMessage += NextErrorMessage(environment, connection, statement) + "\r\n";
            break;
        }
        CString what;
        what.Format("The message of the status row of procedure %s", procedureName.GetString());
        const CString refusal = CatalogTextRefusal(message, what);
        if (!refusal.IsEmpty()) {
            task.resultCode = kFailureCode;
            task.resultMessage = refusal;
            break;
        }
        task.resultCode = status;
        task.resultMessage = message.IsNull() ? CString("No Result Returned") : message.Value();
    }
    SQLFreeStmt(statement, SQL_UNBIND);
}

}  // namespace

bool TargetOperations::CallWithResultRow(structVxlProcedureInfo procedure, structVxlTaskContext& task) {
    const int dbType = procedure.effectiveDbType;
    repositoryAccess->GetProcedureParameterValues(procedure, structVxlObject{});
    task.resultMessage.Empty();
    CString why;
    std::optional<ResultRowCall> written;
    if (!WithNameDoor(ProcedureNamed(procedure, procedure.procConnectKey), true,
                      [&](const NameDoor& door) { written = ResultRowCallOf(procedure, task, door, why); })) {
        task.resultMessage = lastError;
        task.resultCode = kFailureCode;
        return false;
    }
    if (!written) {
        return RefuseProcedureCall(procedure, why, task);
    }
    const ResultRowCall& call = *written;
    TargetStatement target(*this, procedure.procConnectKey);
    if (!target.Acquired()) {
        task.resultMessage = lastError;
        task.resultCode = kFailureCode;
        return false;
    }
    target.BindParameters(call.texts, SQL_VARCHAR);
    {
        CString progress;
        progress.Format("Executing  %s ...", procedure.procName.GetString());
        const ViewProgress scope(*view, progress, false);
        lastRetCode = ExecuteSql(target.Handle(), call.text);
    }
    const bool failed = !SQL_SUCCEEDED(lastRetCode);
    if (failed) {
        task.resultCode = kFailureCode;
        for (const ErrorMessage& message : ReadErrorMessages(target.Environment(), target.Connection(), target.Handle())) {
            task.resultMessage += message.text + "\r\n";
        }
        for (const CString& message : DiagnosticMessagesLastFirst(target.Handle())) {
            task.resultMessage += message + "\r\n";
        }
        if (task.resultMessage.IsEmpty()) {
            task.resultMessage = "Attempt to call procedure has failed!\n";
        }
    } else {
        CString kept;
        if (lastRetCode == SQL_SUCCESS_WITH_INFO &&
            CollectInformationalMessages(target.Environment(), target.Connection(), target.Handle(), *repositoryAccess, kept)) {
            task.resultMessage = "Procedure Completed with output: \r\n\r\nProcedure output data: \r\n" + kept;
        } else {
            task.resultMessage = "Procedure Completed \r\n";
        }
    }

    int status = kStatusNotRead;
    // A call that gave no result set has no status row to fetch: the fetch's own
    // sequence error would only bury the call's message. A count the driver gives
    // with a warning is still a count.
    SQLSMALLINT columns = 0;
    const bool hasRows = SQL_SUCCEEDED(SQLNumResultCols(target.Handle(), &columns)) && columns > 0;
    if (hasRows && dbType == DbNetezza) {
        ReadStatusRows(target.Environment(), target.Connection(), target.Handle(), task.resultCode, task.resultMessage, &status);
    } else if (hasRows) {
        ReadGreenplumStatusRows(target.Environment(), target.Connection(), target.Handle(), procedure.procName, status,
                                task);
    }
    if (dbType == DbGreenplum) {
        if (status == kStatusNotRead) {
            task.resultCode = kFailureCode;
            task.resultMessage = "Status binding error, no result returned";
        }
        if (failed) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
    }
    CString line;
    line.Format("%d  %s", task.resultCode, task.resultMessage.GetString());
    const bool completed = task.resultCode == 1 || task.resultCode == -1;
    view->ReportActionResult(ResultKind(task.resultCode), task.taskKey, task.taskName, "Update", line,
                             completed ? "Procedure Completed" : "Procedure Failed", task.extraValue);
    return true;
}

}  // namespace Orlevant::TargetAccess

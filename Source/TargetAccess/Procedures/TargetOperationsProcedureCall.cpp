// Calling stored procedures on targets: the protocol with status and message as output parameters.
#include <sqlext.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "StatementOutput.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "ViewProgress.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/ProcedureTypes.h"
#include "_COMMON/VxlProcedureInfo.h"

namespace Orlevant::TargetAccess {
namespace {

// The message output parameter: its buffer, and the column size declared for it.
constexpr SQLLEN kMessageBufferSize = 1025;
constexpr SQLULEN kPdwMessageColumnSize = 512;
// A procedure that no longer compiles.
constexpr SQLINTEGER kInvalidStateError = 20003;
// The SQL Server driver's diagnostic field with the line of the failing statement.
// The driver writes an unsigned 16-bit number, the bridge a 32-bit one: read into a
// zeroed 32-bit number, either gives the line and neither writes past it.
constexpr SQLSMALLINT kSqlServerLineField = -1154;

// The text after the driver's "[SQL Server]" marker, or all of it.
CString AfterSqlServerMarker(const CString& message) {
    static const CString marker = "[SQL Server]";
    const int at = message.Find(marker);
    return at < 0 ? message : message.Mid(at + marker.GetLength());
}

// The call with a marker in place of every text, and the texts in marker order; the
// message and code markers, where the call has them, follow the texts. No text of a
// job, a task or a message is ever part of the statement: a server that reads
// backslash escapes in its literals could otherwise be made to end one early.
struct OutputParameterCall {
    CString text;
    std::vector<CString> texts;
};

bool IsMacroCall(const structVxlProcedureInfo& procedure) {
    return procedure.effectiveDbType == DbTeradata && IsMacroProcedure(procedure.procTypeCode);
}

// The call, its procedure's name written by the door; nullopt, with the door's why,
// when it refuses the name.
std::optional<OutputParameterCall> OutputParameterCallOf(const structVxlProcedureInfo& procedure,
                                                         const structVxlTaskContext& task, const NameDoor& door,
                                                         CString& why) {
    OutputParameterCall call;
    call.texts = {task.jobName, task.taskName};
    const int dbType = procedure.effectiveDbType;
    CString named = procedure.procName;
    switch (dbType) {
        case DbTeradata: named = procedure.procDatabase + "." + procedure.procName; break;
        case DbDb2: named = procedure.procSchema + "." + procedure.procName; break;
        case DbSqlServer:
        case DbPdw: named = procedure.procSqlName; break;
        default: break;
    }
    const std::optional<DoorName> name = door.Name(named, NameKind::Any, why);
    if (!name) {
        return std::nullopt;
    }
    CString values;
    if (IsMacroCall(procedure)) {
        call.texts.push_back(task.resultMessage);
        values.Format("(%d, ?,?,%d, %d, ?, %d)}", task.sequence, task.jobKey, task.taskKey, task.resultCode);
        call.text = "{call " + *name + values;
        return call;
    }
    if (dbType == DbTeradata) {
        values.Format("(%d,?,?,%d,%d,?, ?)", task.sequence, task.jobKey, task.taskKey);
        call.text = "call " + *name + values;
        return call;
    }
    const CString start = "{call " + *name;
    values.Format("(%d,?,?,%d,%d,?,?)}", task.sequence, task.jobKey, task.taskKey);
    call.text = start + values;
    return call;
}

// SQL Server's diagnostics, last first, each line marked with the line it came from.
CString SqlServerErrorLines(SQLHSTMT statement) {
    std::vector<SQLSMALLINT> numbers;
    const std::vector<CString> messages = DiagnosticMessagesLastFirst(statement, &numbers);
    CString lines;
    for (size_t index = 0; index < messages.size(); ++index) {
        SQLUINTEGER line = 0;
        SQLGetDiagField(SQL_HANDLE_STMT, statement, numbers[index], kSqlServerLineField, &line, sizeof line,
                        nullptr);
        CString prefix;
        prefix.Format("--E--line %d-- ", static_cast<int>(line));
        CString rest = AfterSqlServerMarker(messages[index]);
        for (int feed = rest.Find('\n'); feed >= 0; feed = rest.Find('\n')) {
            lines += prefix + rest.Left(feed + 1);
            rest = rest.Mid(feed + 1);
        }
        if (!rest.IsEmpty()) {
            lines += prefix + rest + "\n";
        }
    }
    return lines;
}

// A procedure in an invalid state, or a call the driver could not even parse.
bool IsKnownCallFailure(const ErrorMessage& error) {
    return error.nativeError == kInvalidStateError || (error.state == "37000" && error.nativeError == 0);
}

CString CallFailureText(const structVxlProcedureInfo& procedure, const ErrorMessage& error) {
    CString text;
    if (error.nativeError == kInvalidStateError) {
        return " is in an Invalid state\nPlease re-compile the procedure and try again";
    }
    if (IsKnownCallFailure(error) && error.text.Find("Syntax error or access violation") >= 0) {
        text.Format("Procedure %s was not found.\n", procedure.procName.GetString());
        return text + "This procedure has either not been compiled or is in some other form of invalid state\n" +
               "The error returned was: " + error.text;
    }
    text.Format("Procedure %s Failed.\n", procedure.procName.GetString());
    return text + error.text + "\n";
}

}  // namespace

bool TargetOperations::CallProcedure(structVxlProcedureInfo procedure, structVxlTaskContext* context) {
    structVxlTaskContext ownContext;
    structVxlTaskContext& task = context != nullptr ? *context : ownContext;
    if (!ProcedureNamesFitStatements(procedure, procedure.procConnectKey, true)) {
        task.resultMessage = lastError;
        task.resultCode = kFailureCode;
        return false;
    }
    switch (procedure.effectiveDbType) {
        case DbNetezza:
        case DbGreenplum:
        case DbParAccel: return CallWithResultRow(procedure, task);
        default: return CallWithOutputParameters(procedure, task);
    }
}

bool TargetOperations::RefuseProcedureCall(const structVxlProcedureInfo& procedure, const CString& why,
                                           structVxlTaskContext& task) {
    lastError.Format("Procedure %s has a name that is %s; nothing was called", procedure.procName.GetString(),
                     why.GetString());
    view->ShowErrorMessage(lastError);
    task.resultMessage = lastError;
    task.resultCode = kFailureCode;
    return false;
}

bool TargetOperations::CallWithOutputParameters(const structVxlProcedureInfo& procedure,
                                                structVxlTaskContext& task) {
    const int dbType = procedure.effectiveDbType;
    CString why;
    std::optional<OutputParameterCall> written;
    if (!WithNameDoor(ProcedureNamed(procedure, procedure.procConnectKey), true,
                      [&](const NameDoor& door) { written = OutputParameterCallOf(procedure, task, door, why); })) {
        task.resultMessage = lastError;
        task.resultCode = kFailureCode;
        return false;
    }
    if (!written) {
        return RefuseProcedureCall(procedure, why, task);
    }
    const OutputParameterCall& call = *written;
    const CString& callText = call.text;
    TargetStatement target(*this, procedure.procConnectKey);
    if (!target.Acquired()) {
        task.resultMessage = lastError;
        task.resultCode = kFailureCode;
        return false;
    }
    lastRetCode = SQL_ERROR;
    char message[kMessageBufferSize] = {};
    if (dbType == DbTeradata) {
        task.resultMessage = "Result status unknown";
        task.resultCode = 1;
    } else {
        task.resultMessage = "No result was returned. Fatal problem";
        task.resultCode = kFailureCode;
    }
    std::snprintf(message, sizeof message, "%s", task.resultMessage.GetString());
    SQLLEN messageLength = SQL_NTS;
    SQLLEN codeLength = 0;
    target.BindParameters(call.texts, SQL_VARCHAR);
    // A macro takes its message and code in; a procedure gives them out after its texts.
    if (!IsMacroCall(procedure)) {
        const auto messageMarker = static_cast<SQLUSMALLINT>(call.texts.size() + 1);
        SQLBindParameter(target.Handle(), messageMarker, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR,
                         dbType == DbPdw ? kPdwMessageColumnSize : kMessageBufferSize, 0, message, sizeof message,
                         &messageLength);
        SQLBindParameter(target.Handle(), messageMarker + 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                         &task.resultCode, 0, &codeLength);
    }
    {
        CString progress;
        progress.Format("Executing  %s ...", procedure.procName.GetString());
        const ViewProgress scope(*view, progress, false);
        lastRetCode = ExecuteSql(target.Handle(), callText);
    }
    message[sizeof message - 1] = '\0';
    task.resultMessage = message;

    if (!SQL_SUCCEEDED(lastRetCode)) {
        ErrorMessage error;
        ReadErrorMessage(target.Environment(), target.Connection(), target.Handle(), error);
        if (!IsKnownCallFailure(error)) {
            view->SetCaption(callText);
        }
        CString failure = CallFailureText(procedure, error);
        if (dbType == DbSqlServer) {
            failure += SqlServerErrorLines(target.Handle());
        }
        failure += "\r\n";
        // A preset success must not outlive a call that failed.
        task.resultCode = kFailureCode;
        lastError = failure;
        view->ReportActionResult(5, task.taskKey, task.taskName, "Update", failure, "Update Failed",
                                 task.extraValue);
        if (dbType == DbSqlServer) {
            SQLFreeStmt(target.Handle(), SQL_CLOSE);
            SQLFreeStmt(target.Handle(), SQL_UNBIND);
            // The call's output parameters are still bound to the message and to the
            // task's result code: the rollback must not write into them.
            SQLFreeStmt(target.Handle(), SQL_RESET_PARAMS);
            if (ExecuteSql(target.Handle(), " ROLLBACK ") == SQL_SUCCESS) {
                view->ReportActionResult(5, task.taskKey, task.taskName, "Update", "Transactions Cleared",
                                         "Update Failed", task.extraValue);
            }
        }
        return false;
    }

    if (lastRetCode == SQL_SUCCESS_WITH_INFO && (dbType == DbSqlServer || dbType == DbPdw)) {
        CString added;
        for (const CString& diagnostic : DiagnosticMessagesLastFirst(target.Handle())) {
            const CString text = AfterSqlServerMarker(diagnostic);
            AddOutputMessage(text, text.GetLength(), *repositoryAccess, added);
        }
        if (!added.IsEmpty()) {
            task.resultMessage += "\r\nProcedure output data: \r\n" + added;
        }
    }
    CString line;
    line.Format("%d  %s", task.resultCode, task.resultMessage.GetString());
    view->ReportActionResult(ResultKind(task.resultCode), task.taskKey, task.taskName, "Update", line,
                             "Procedure Completed", task.extraValue);
    return true;
}

}  // namespace Orlevant::TargetAccess

// SQL blocks on targets: splitting at the statement separator and running statement by statement.
#include <sqlext.h>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "StatementOutput.h"
#include "StoredStatementNames.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "RepositoryAccess/VxlProcedureUsage.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "ViewProgress.h"
#include "_COMMON/StatementReading.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/ProcedureTypes.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlProcedureInfo.h"

namespace Orlevant::TargetAccess {
namespace {

// Turns the SQL text of a block into separate statements and runs them one after another on a
// target connection. BlockPieces substitutes and cuts the text; ExecuteSqlBlock joins the pieces
// again with statementSeparator, has BlockNamesKeptWhole check them before the first one runs,
// then feeds them from statementLog to RunBlockStatement. The members lastError, lastRetCode and
// statementLog carry state between these steps, and the task context takes result code and message
// to the caller. RunProcedureAsBlock enters the same path with a procedure's code, after choosing
// the object and the connection.
constexpr int kEmptyBlockCode = -2;

// The task a block reports under: a source mapping reports under the object that owns it.
int TaskKeyOf(const structVxlObject& object) { return object.parentKey > 0 ? object.parentKey : object.objKey; }
// The name has its own test, an empty parentName, and does not look at parentKey: key and name are
// chosen independently of each other.
CString TaskNameOf(const structVxlObject& object) {
    return object.parentName.IsEmpty() ? object.name : object.parentName;
}

}  // namespace

std::vector<CString> TargetOperations::SplitSqlBlock(const structVxlObject& object, CString text,
                                                     bool fullSubstitution) {
    // A refused substitution comes back as an empty list, just as a blank block does; a caller
    // that must tell them apart needs BlockPieces.
    return BlockPieces(object.connectKey, object, text, fullSubstitution).value_or(std::vector<CString>{});
}

std::optional<std::vector<CString>> TargetOperations::BlockPieces(int connectKey, const structVxlObject& object,
                                                                  CString text,
                                                                  bool fullSubstitution) {
    // These steps come before the cut, so the separator is looked for in the expanded text and not
    // in the text as it was passed in.
    text = repositoryAccess->ExpandVxlExpTokens(text, object.name);
    text = repositoryAccess->SubstituteParameters(text);
    const CString separator = repositoryAccess->GetStatementSeparator();
    // The block is cut at the separator outside single quotes that end with their
    // line, and its pieces again at the joining separator whatever the quotes: a name
    // holding or making either, or changing the count of quotes, would cut its own
    // statement in two.
    StatementReading reading;
    reading.split.separator = separator;
    reading.split.cuts = {{statementSeparator, "a statement separator (" + statementSeparator + ")"}};
    reading.split.quoteEndsWithLine = true;
    // The values are judged by the door of the server the block runs on; a blank block
    // has none to judge.
    structVxlObject onConnection = object;
    onConnection.connectKey = connectKey;
    if (fullSubstitution && !CString(text).Trim().IsEmpty() &&
        !TokensSubstituted(onConnection, text, true, &reading)) {
        return std::nullopt;
    }
    // With this line break added, a separator that itself ends in a line break is also found at
    // the very end of the block.
    text += "\n";
    const int separatorLength = separator.GetLength();
    std::vector<CString> pieces;
    bool inQuote = false;
    int position = 0;
    // An empty separator would match everywhere: the block is then one statement.
    while (separatorLength > 0 && position < text.GetLength()) {
        const char character = text.GetAt(position);
        if (character == '\n') {
            // An apostrophe left open counts only to the end of its line; otherwise it would hide
            // the separators on the lines after it. reading.split.quoteEndsWithLine states the
            // same rule, so the two must change together.
            inQuote = false;
        } else if (character == '\'') {
            // A doubled quote inside a literal flips the state twice and so leaves it as it was.
            inQuote = !inQuote;
        }
        // With the separator ";" the text "a;b" is scanned as "a;b" plus a line break: the match
        // at position 1 stores "a", the scan restarts at 0 on the rest, and the trim below leaves
        // "b" as the last piece. In "x=';'" the quote is open at the separator, so nothing is cut.
        if (!inQuote && text.Mid(position, separatorLength) == separator) {
            pieces.push_back(text.Left(position));
            text = text.Mid(position + separatorLength);
            position = 0;
            inQuote = false;
            continue;
        }
        ++position;
    }
    // Takes off the added line break with other trailing white space, so a block that ends with
    // its separator gets no blank last piece.
    text.TrimRight();
    if (!text.IsEmpty()) {
        pieces.push_back(text);
    }
    return pieces;
}

bool TargetOperations::ExecuteSqlBlock(int connectKey, structVxlObject object, CString text,
                                       structVxlTaskContext* context, bool quiet) {
    // Without a caller's context the results go into this local one and are gone on return; the
    // return value, the members and the view's reports remain.
    structVxlTaskContext ownContext;
    structVxlTaskContext& task = context != nullptr ? *context : ownContext;
    const auto refuse = [&](const CString& message, int code) {
        task.resultMessage = message;
        task.resultCode = code;
        view->ReportActionResult(5, TaskKeyOf(object), TaskNameOf(object), "Update", task.resultMessage,
                                 "SQL Statement Failed", task.extraValue);
        return false;
    };
    const std::optional<std::vector<CString>> pieces = BlockPieces(connectKey, object, text, true);
    if (!pieces) {
        return refuse(lastError, kFailureCode);
    }
    CString joined;
    for (const CString& piece : *pieces) {
        joined += piece + statementSeparator;
    }
    // Takes off the separator that the loop put after the last piece.
    joined = joined.Left(joined.GetLength() - statementSeparator.GetLength());
    if (joined.IsEmpty()) {
        return refuse("SQL Block not found or empty. No action", kEmptyBlockCode);
    }
    // The whole block is checked before anything runs, so a name refused in the last statement
    // does not leave the earlier ones executed.
    if (!BlockNamesKeptWhole(connectKey, object, *pieces)) {
        return refuse(lastError, kFailureCode);
    }

    // The log is the work buffer: it loses what it held, and keeps what was not run.
    statementLog = joined;
    int number = 0;
    // The last statement has no separator after it and is not cut off the log, so this flag ends
    // the loop. With "a", separator, "b", the first round runs a and leaves "b"; the second finds
    // no separator, runs b and stops with "b" still in the log.
    bool separatorFound = true;
    while (separatorFound && !statementLog.IsEmpty()) {
        // Preset as success, because a statement without a result set does not set a code of its
        // own when it succeeds.
        task.resultCode = 1;
        CString statement = statementLog;
        const int at = statementLog.Find(statementSeparator);
        separatorFound = at >= 0;
        if (separatorFound) {
            statement = statementLog.Left(at);
            statementLog = statementLog.Mid(at + statementSeparator.GetLength());
        }
        // An empty piece is passed over before the number rises. For the pieces "a", "", "b" the
        // progress text calls b statement 2, while BlockNamesKeptWhole, which counts pieces, would
        // call it 3.
        if (statement.IsEmpty()) {
            continue;
        }
        statement.Trim();
        if (!RunBlockStatement(connectKey, object, statement, ++number, task, quiet)) {
            return false;
        }
    }
    return true;
}

bool TargetOperations::BlockNamesKeptWhole(int connectKey, const structVxlObject& object,
                                           const std::vector<CString>& pieces) {
    structVxlObject onConnection = object;
    onConnection.connectKey = connectKey;
    // Kept apart from lastError so that the end of the method can tell a refused name from a door
    // that could not be had.
    CString refusal;
    if (!WithNameDoor(onConnection, true, [&](const NameDoor& door) {
            for (std::size_t at = 0; at < pieces.size() && refusal.IsEmpty(); ++at) {
                if (const std::optional<NameCutByServer> cut = NameTheServerWouldCut(pieces[at], door.Rules())) {
                    refusal.Format("Statement %d of the block names %s, which is %s; nothing was run",
                                   static_cast<int>(at + 1), cut->name.GetString(), cut->why.GetString());
                }
            }
        })) {
        return false;  // reported by the pool, in lastError
    }
    if (refusal.IsEmpty()) {
        return true;
    }
    lastError = refusal;
    view->ShowErrorMessage(lastError);
    return false;
}

// One statement of a block: run, gather its output into the context, report. False
// when no connection could be had or the statement's result code is a failure.
bool TargetOperations::RunBlockStatement(int connectKey, const structVxlObject& object, const CString& statement,
                                         int number, structVxlTaskContext& task, bool quiet) {
    task.resultMessage.Empty();
    // Diagnostics, rows and the row count below are all read from this object's handle, so it has
    // to live until they have been gathered.
    TargetStatement target(*this, connectKey);
    if (!target.Acquired()) {
        // The code preset for the statement must not read as success.
        task.resultCode = kFailureCode;
        task.resultMessage = lastError;
        // Leaves before the two reports at the end: the caller finds the reason in the context and
        // in lastError.
        return false;
    }
    {
        CString progress;
        progress.Format("Executing %s statement %d ...", object.name.GetString(), number);
        const ViewProgress scope(*view, progress, false);
        lastRetCode = ExecuteSql(target.Handle(), statement);
    }
    if (!SQL_SUCCEEDED(lastRetCode)) {
        task.resultCode = kFailureCode;
        if (!quiet) {
            task.resultMessage = "Attempt to execute SQL statement has failed!\n";
            for (const CString& message : DiagnosticMessagesLastFirst(target.Handle())) {
                task.resultMessage += message + "\r\n";
            }
        }
    } else {
        CString output;
        if (!quiet) {
            CString messages;
            if (lastRetCode == SQL_SUCCESS_WITH_INFO &&
                CollectInformationalMessages(target.Environment(), target.Connection(), target.Handle(), *repositoryAccess,
                                             messages)) {
                output = "Statement Completed with output:\r\n\r\nStatement output data:\r\n" + messages;
            } else {
                output = "SQL Statement Completed\r\n";
            }
        }
        SQLSMALLINT columns = 0;
        // Done even when quiet, because the rows can carry the statement's own result code, which
        // decides success below.
        if (SQL_SUCCEEDED(SQLNumResultCols(target.Handle(), &columns)) && columns > 0) {
            CString rows;
            ReadStatusRows(target.Environment(), target.Connection(), target.Handle(), task.resultCode, rows);
            output += rows;
        }
        CString upper = statement;
        upper.MakeUpper();
        SQLLEN count = -1;
        // ExecuteSqlBlock has trimmed the statement, so these are its first six characters. A
        // query that starts otherwise, such as with WITH, is not taken for a SELECT and gets the
        // line when the driver gives a count; a negative count means that none is available.
        if (upper.Left(6) != "SELECT" && SQL_SUCCEEDED(SQLRowCount(target.Handle(), &count)) && count >= 0) {
            CString line;
            line.Format("%lld rows affected\r\n", static_cast<long long>(count));
            output += line;
        }
        if (!quiet) {
            task.resultMessage = output;
        }
    }

    // Both 1 and -1 let the block go on; any other code ends it.
    const bool succeeded = task.resultCode == 1 || task.resultCode == -1;
    const CString text = succeeded ? "SQL Statement completed." : "SQL Statement FAILED.";
    CString status;
    status.Format("Status: %d\n\r%s", task.resultCode,
                  succeeded ? task.resultMessage.GetString() : text.GetString());
    if (!succeeded) {
        lastError = task.resultMessage;
    }
    caption = statement;
    const int kind = ResultKind(task.resultCode);
    view->ReportActionResult(kind, TaskKeyOf(object), TaskNameOf(object), "Update", statement, text,
                             task.extraValue);
    // The second report leaves the statement text empty and carries the code, followed by the
    // gathered output on success or the fixed failure text.
    view->ReportActionResult(kind, TaskKeyOf(object), TaskNameOf(object), "Update", "", status, task.extraValue);
    return succeeded;
}

bool TargetOperations::ExecuteSqlBlockForObject(structVxlObject object, CString text,
                                                structVxlTaskContext* context, bool quiet) {
    return ExecuteSqlBlock(object.connectKey, object, text, context, quiet);
}

bool TargetOperations::RunProcedureAsBlock(structVxlObject object, structVxlProcedureInfo procedure,
                                           structVxlTaskContext* context) {
    const CString code = repositoryAccess->GetVxlProcedureCode(procedure.procKey);
    if (IsObjectType(object.objType, ObjectType::Procedure)) {
        std::vector<structVxlProcedureUsage> users;
        // When the usage cannot be read, the method ends before the context is touched.
        if (!repositoryAccess->GetProcedureUsage(procedure.procKey, users)) {
            return false;
        }
        const bool ownConnectionBlock = IsBlockProcedure(procedure.procTypeCode) && procedure.useProcConnection;
        // Exactly one user can stand in for the procedure, so that its name serves for
        // substitution and reports. With none or several, the procedure stays the object.
        if (!ownConnectionBlock && users.size() == 1) {
            structVxlObject user;
            user.objKey = users.front().objKey;
            user.objType = users.front().objType;
            user.name = users.front().name;
            structVxlObjectLookup lookup;
            lookup.lookupType = IsObjectType(user.objType, ObjectType::SourceMapping) ? 1 : 0;
            ObjectLookupResult result;
            // If the user is not found, object is still the procedure, and the test below then
            // picks the procedure's connection.
            if (repositoryAccess->GetObject(result, user, lookup) == ObjectLookupResult::Found) {
                object = user;
            }
        }
    }
    // The object that took the procedure's place runs on its own connection.
    const bool onProcedureConnection =
        IsObjectType(object.objType, ObjectType::Procedure) || procedure.useProcConnection;
    // A procedure with connection 3 whose single user has connection 7 runs on 7; with
    // useProcConnection set it runs on 3, even where the user took its place.
    const int connectKey = onProcedureConnection ? procedure.procConnectKey : object.connectKey;
    return ExecuteSqlBlock(connectKey, object, code, context, false);
}

}  // namespace Orlevant::TargetAccess

// Reporting target failures through the view, and taking over repository failures.
#include <sqlext.h>

#include <cstring>

#include "OdbcClientLib/DiagnosticRecord.h"
#include "OdbcSlotPool/OdbcSlot.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/TargetOperations.h"

namespace Orlevant::TargetAccess {
namespace {

// The native error that callers may ask to pass as no failure.
constexpr SQLINTEGER kIgnorableNativeError = 100;
// SQLSTATE class 08: the connection is gone (08S01 link failure, 08003 not open, ...).
constexpr char kConnectionExceptionClass[] = "08";

}  // namespace

// Empties the four fields that describe the last driver record. ReportOdbcError calls it before it
// judges a return code, so a call that succeeded never shows the SQLSTATE of an earlier failure.
void TargetOperations::ClearDiagnostics() {
    lastSqlState[0] = '\0';
    lastErrorMessage[0] = '\0';
    lastErrorMessageLength = 0;
    lastNativeError = 0;
}

// Asks with all three handles of the slot. lastErrorRetCode is the result of this reading, while
// lastRetCode stays the result of the call that failed; when no record can be read, the fields are
// emptied rather than left half filled.
void TargetOperations::ReadStatementDiagnostics(int slot) {
    lastErrorRetCode = ReadDiagnosticRecord(
        {slotEnvironment[slot], slotConnection[slot], slotStatement[slot]}, NextDiagnosticRecord,
        {lastSqlState, &lastNativeError, lastErrorMessage, sizeof lastErrorMessage, &lastErrorMessageLength});
    if (!SQL_SUCCEEDED(lastErrorRetCode)) {
        ClearDiagnostics();
    }
}

// Answers true only for a failure that was shown and audited. False also covers report switched
// off and an ignored native error, so with those flags it does not prove that rc was a success;
// lastRetCode still holds rc.
bool TargetOperations::ReportOdbcError(int slot, SQLRETURN rc, CString captionText, CString text,
                                       bool appendDriverText, bool infoIsSuccess, bool freeOnError,
                                       bool ignoreNative100, bool report) {
    // An empty captionText keeps the caption of an earlier call, and that one is shown below.
    if (!captionText.IsEmpty()) {
        caption = captionText;
    }
    lastError.Empty();
    lastRetCode = rc;
    ClearDiagnostics();
    if (!report || rc == SQL_SUCCESS || (rc == SQL_SUCCESS_WITH_INFO && infoIsSuccess)) {
        return false;
    }
    // Must come before the statement is freed, because ODBC drops a statement's diagnostic records
    // together with its handle.
    ReadStatementDiagnostics(slot);
    if (ignoreNative100 && lastNativeError == kIgnorableNativeError) {
        return false;
    }
    // A lost link must not pass for an error of the statement: its text says what happened.
    const bool linkLost = std::strncmp(lastSqlState, kConnectionExceptionClass, 2) == 0 ||
                          (slotConnection[slot] != nullptr && IsConnectionDead(slotConnection[slot]));
    view->SetCaption(caption);
    if (appendDriverText || linkLost) {
        lastError.Format("%s %s", text.GetString(), lastErrorMessage);
    } else {
        lastError = text;
    }
    view->ShowErrorMessage(lastError);

    CString nativeText;
    nativeText.Format("%d", static_cast<int>(lastNativeError));
    const structVxlTaskContext& context = repositoryAccess->taskContext;
    // The caller's text and the driver's text go into separate columns, so the audit row holds the
    // driver's text even when the message shown leaves it out.
    view->WriteAuditRow("E", context.jobName, context.taskName, context.sequence, text, nativeText,
                        lastErrorMessage, context.taskKey, context.jobKey, "");

    const bool tableMissing = std::strcmp(lastSqlState, "S0002") == 0;
    if (freeOnError) {
        FreeTargetStatement(slot);
        if (tableMissing) {
            ReleaseTargetConnection(slot);
        }
    }
    // A broken link never comes back: the next request for the key connects anew.
    if (linkLost) {
        ReleaseTargetConnection(slot);
    }
    return true;
}

void TargetOperations::CopyRepositoryDiagnostics() {
    // Both memcpy calls below take their size from the destination, so a smaller source buffer
    // would be read past its end.
    static_assert(sizeof lastSqlState == sizeof repositoryAccess->sqlState &&
                  sizeof lastErrorMessage == sizeof repositoryAccess->errorMessage);
    caption = repositoryAccess->lastCaption;
    lastError = repositoryAccess->lastError;
    lastRetCode = repositoryAccess->retCode;
    std::memcpy(lastSqlState, repositoryAccess->sqlState, sizeof lastSqlState);
    std::memcpy(lastErrorMessage, repositoryAccess->errorMessage, sizeof lastErrorMessage);
    lastErrorMessageLength = repositoryAccess->errorMessageLength;
    lastNativeError = repositoryAccess->nativeError;
    lastErrorRetCode = repositoryAccess->errorRetCode;
}

}  // namespace Orlevant::TargetAccess

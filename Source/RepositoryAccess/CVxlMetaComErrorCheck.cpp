// The central check that follows every repository call.
#include <sqlext.h>

#include <cstring>

#include "MetaDiagnostics.h"
#include "OdbcClientLib/DiagnosticRecord.h"
#include "OdbcSlotPool/OdbcSlot.h"
#include "RepositoryAccess/CVxlMetaCom.h"

bool CVxlMetaCom::CheckMetaError(int slot, SQLRETURN returnCode, CString caption, CString message,
                                 bool appendDriverText, bool infoIsSuccess, bool releaseOnError,
                                 bool ignoreNative100, bool enabled) {
    if (!caption.IsEmpty()) {
        lastCaption = caption;
    }
    lastError.Empty();
    retCode = returnCode;
    sqlState[0] = '\0';
    errorMessage[0] = '\0';
    nativeError = 0;
    errorMessageLength = 0;

    if (!enabled || returnCode == SQL_SUCCESS || (returnCode == SQL_SUCCESS_WITH_INFO && infoIsSuccess)) {
        return false;
    }
    errorRetCode = Orlevant::ReadDiagnosticRecord(
        {henv, hdbc[slot], hstmt[slot]}, Orlevant::NextDiagnosticRecord,
        {sqlState, &nativeError, errorMessage, sizeof errorMessage, &errorMessageLength});
    if (ignoreNative100 && nativeError == 100) {
        return false;
    }
    TraceMessage(caption);
    if (appendDriverText) {
        lastError.Format("%s %s", message.GetString(), errorMessage);
    } else {
        lastError = message;
    }
    TraceMessage(lastError);

    CString nativeText;
    nativeText.Format("%d", static_cast<int>(nativeError));
    ++errorLogDepth;
    if (errorLogDepth == 1) {
        // The caller asks about its own failure: a failing error-row write must not
        // replace that, so it only reaches the log callback.
        const MetaDiagnostics first(*this);
        const CString driverMessage(errorMessage);
        if (!CallVxWrkError("E", taskContext.jobName, taskContext.taskName, taskContext.sequence, message,
                            nativeText, driverMessage, taskContext.taskKey, taskContext.jobKey, "") &&
            logCallback) {
            CString text = lastError;
            if (std::strcmp(errorMessage, first.errorMessage) != 0) {
                text.AppendFormat(" %s", errorMessage);
            }
            logCallback(text, 2);
        }
        first.RestoreInto(*this);
    } else if (logCallback) {
        logCallback("Recursion error in error logging. Please contact support.", 2);
    }
    errorLogDepth = 0;

    // A lost link never comes back: drop the connection so the next acquisition of
    // the slot connects afresh instead of failing on the dead one.
    if (hdbc[slot] != nullptr &&
        (std::strcmp(sqlState, "08S01") == 0 || Orlevant::IsConnectionDead(hdbc[slot]))) {
        Orlevant::CloseSlotHandles(MetaSlot(slot));
    }
    if (releaseOnError) {
        ReleaseMetaStatement(slot);
    }
    return true;
}

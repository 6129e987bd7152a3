// The central check that follows every repository call.
#include <sqlext.h>

#include <chrono>
#include <cstring>

#include "RepositoryAccess/DbmsName.h"
#include "MetaDiagnostics.h"
#include "OdbcClientLib/DiagnosticRecord.h"
#include "OdbcSlotPool/OdbcSlot.h"
#include "RepositoryAccess/CVxlMetaCom.h"

namespace {

// What a statement that gave up waiting waited for, the empty text for any other
// failure: PostgreSQL ends a lock wait at lock_timeout with lock_not_available and
// a statement at statement_timeout with query_canceled, SQLite a lock wait at its
// busy timeout (its data source's) with SQLITE_BUSY; a server that did not answer at all had its
// connection cut off.
CString WaitText(const CVxlMetaCom& meta, SQLHDBC connection, bool cutOff) {
    const auto lockWait = static_cast<long long>(meta.LockWaitBound().count());
    CString text;
    if (cutOff) {
        text.Format(" The repository server did not answer within %lld ms; its connection was given up.",
                    static_cast<long long>(CVxlMetaCom::AnswerBoundOf(meta.metaLockWait).count()));
    } else if (std::strcmp(meta.sqlState, "55P03") == 0) {
        text.Format(" It waited %lld ms for a lock that another repository session holds on the rows it needed, "
                    "and gave up.",
                    lockWait);
    } else if (std::strcmp(meta.sqlState, "57014") == 0) {
        text.Format(" It waited %lld ms for the repository server's answer, and gave up.",
                    lockWait + static_cast<long long>(CVxlMetaCom::LockWaitGrace.count()));
    } else if (meta.nativeError == 5 && connection != nullptr && DbmsName(connection) == "SQLite") {
        text = " It waited for the lock that another repository session holds on the database, and gave up.";
    }
    return text;
}

}  // namespace

bool CVxlMetaCom::CheckMetaError(int slot, SQLRETURN returnCode, CString caption, CString message,
                                 bool appendDriverText, bool infoIsSuccess, bool releaseOnError,
                                 bool ignoreNative100, bool enabled) {
    return CheckMetaErrorOn(hstmt[slot], slot, returnCode, caption, message, appendDriverText, infoIsSuccess,
                            releaseOnError, ignoreNative100, enabled);
}

bool CVxlMetaCom::CheckMetaErrorOn(SQLHSTMT statement, int slot, SQLRETURN returnCode, CString caption,
                                   CString message, bool appendDriverText, bool infoIsSuccess,
                                   bool releaseOnError, bool ignoreNative100, bool enabled) {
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
        {henv, hdbc[slot], statement}, Orlevant::NextDiagnosticRecord,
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
    // The cut and the outcome are those of the call checked here, on its slot's
    // connection: never one that an earlier call left unreported.
    SlotWaits& waits = slotWaits[slot];
    const bool cutOff = waits.cut && waits.connection == hdbc[slot] && hdbc[slot] != nullptr;
    lastError += WaitText(*this, hdbc[slot], cutOff);
    lastError += waits.outcome;
    waits.cut = false;
    waits.outcome.Empty();
    TraceMessage(lastError);

    CString nativeText;
    nativeText.Format("%d", static_cast<int>(nativeError));
    ++errorLogDepth;
    if (errorLogDepth == 1) {
        // The caller asks about its own failure: a failing error-row write must not
        // replace that, so it only reaches the log callback.
        // A row for a failure whose settling took the bound they share is not
        // waited for: the log has it at once.
        const MetaDiagnostics first(*this);
        const CString driverMessage(errorMessage);
        const bool boundLeft = !sharedWaitEnd || std::chrono::steady_clock::now() < *sharedWaitEnd;
        if (!(boundLeft && CallVxWrkError("E", taskContext.jobName, taskContext.taskName, taskContext.sequence,
                                          message, nativeText, driverMessage, taskContext.taskKey,
                                          taskContext.jobKey, "")) &&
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
    EndSharedWait();

    // A lost link never comes back: drop the connection so the next acquisition of
    // the slot connects afresh instead of failing on the dead one.
    if (hdbc[slot] != nullptr &&
        (cutOff || std::strcmp(sqlState, "08S01") == 0 || Orlevant::IsConnectionDead(hdbc[slot]))) {
        Orlevant::CloseSlotHandles(MetaSlot(slot));
    }
    if (releaseOnError) {
        ReleaseMetaStatement(slot);
    }
    return true;
}

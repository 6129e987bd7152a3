// The trace of the repository-access object and what the pool and the central check
// both read of it: a slot's handles and the bounds of its waits. The pool and the
// check stand on this file and it calls neither. The object is made and torn down in
// the object room (CVxlMetaComLifetime.cpp).
#include "RepositoryAccess/CVxlMetaCom.h"

#include <sqlext.h>

#include <algorithm>

#include "AnswerDeadline.h"
#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "OdbcSlotPool/OdbcSlot.h"
#include "_COMMON/MetaGlobals.h"

bool CVxlMetaCom::TraceMessage(CString) { return true; }

Orlevant::OdbcSlotView CVxlMetaCom::MetaSlot(int slot) { return {hdbc[slot], hstmt[slot], stmtInUse[slot]}; }

std::chrono::milliseconds CVxlMetaCom::LockWaitBound() const {
    return std::max(metaLockWait, std::chrono::milliseconds(1));
}

std::chrono::milliseconds CVxlMetaCom::AnswerBoundOf(std::chrono::milliseconds lockWait) {
    return std::max(lockWait, std::chrono::milliseconds(1)) + 2 * LockWaitGrace;
}

std::chrono::milliseconds CVxlMetaCom::AnswerBound() const {
    const std::chrono::milliseconds own = AnswerBoundOf(metaLockWait);
    if (!sharedWaitEnd) {
        return own;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*sharedWaitEnd - std::chrono::steady_clock::now());
    return std::clamp(left, std::chrono::milliseconds(1), own);
}

void CVxlMetaCom::EndSharedWait() {
    if (errorLogDepth == 0) {
        sharedWaitEnd.reset();
    }
}

AnswerRoad CVxlMetaCom::AnswerRoadOf(int slot, SQLHDBC connection) const {
    if (connection == nullptr || hdbc[slot] != connection || slotWaits[slot].connection != connection) {
        return {};
    }
    return {.socket = slotWaits[slot].socket, .bridged = slotWaits[slot].bridged};
}

bool CVxlMetaCom::DriverInProcess() {
    return static_cast<Orlevant::OdbcArchitecture>(MetaDsnArchitecture) == Orlevant::OdbcArchitecture::Bits64;
}

// The statement's end may wait for the server: a driver that reads a result
// through a server-side cursor commits as it closes the cursor. A cut there is
// this release's, which no caller reports and no later call is told of; the
// slot's next take finds the connection lost and connects afresh.
bool CVxlMetaCom::ReleaseMetaStatement(int slot) {
    const AnswerDeadline deadline(AnswerRoadOf(slot, hdbc[slot]), AnswerBound());
    return Orlevant::ReleaseSlot(MetaSlot(slot));
}

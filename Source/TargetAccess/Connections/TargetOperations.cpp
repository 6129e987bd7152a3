// The target-operations object: construction, teardown and slot release.
#include "TargetAccess/TargetOperations.h"

#include <sqlext.h>

#include "OdbcSlotPool/OdbcSlot.h"
#include "Platform/Time/TickCount.h"
#include "TargetAccess/IView.h"
#include "_COMMON/DatabaseTypes.h"

namespace Orlevant::TargetAccess {
// Keeps the parallel slot arrays in step, one index standing for one connection. Construction
// marks each slot free, a release closes the slot's handles and marks it free again, and the
// destructor releases them all quietly, so no release message goes to the view.
TargetOperations::TargetOperations(IView* viewToUse) : view(viewToUse), tickCount(Platform::Time::TickCount) {
    for (int slot = 0; slot < TargetPoolSize; ++slot) {
        MarkSlotFree(slot);
    }
}

TargetOperations::~TargetOperations() { ReleaseAllTargetConnections(true); }

// Leaves the handles alone, so a slot that holds some must have them closed first.
void TargetOperations::MarkSlotFree(int slot) {
    slotKey[slot] = FreeTargetSlotKey;
    slotInUse[slot] = false;
    slotConnected[slot] = false;
    slotLastUseTick[slot] = 0;
    slotDbType[slot] = DbOther;
    slotPdwDatabase[slot].Empty();
}

OdbcSlotView TargetOperations::TargetSlot(int slot) {
    return {slotConnection[slot], slotStatement[slot], slotInUse[slot]};
}

bool TargetOperations::ReleaseTargetConnection(int slot, bool /*quiet*/) {
    AbandonTransactionOn(slot);
    // CloseSlotHandles stands first so that the short circuit cannot skip it. The environment
    // follows, as ODBC does not free one that still has connections.
    bool released = CloseSlotHandles(TargetSlot(slot)) || slotConnected[slot];
    if (slotEnvironment[slot] != nullptr) {
        SQLFreeEnv(slotEnvironment[slot]);
        slotEnvironment[slot] = nullptr;
        released = true;
    }
    MarkSlotFree(slot);
    return released;
}

bool TargetOperations::ReleaseAllTargetConnections(bool quiet) {
    for (int slot = 0; slot < TargetPoolSize; ++slot) {
        // Read before the release, which resets slotKey.
        const int key = slotKey[slot];
        if (ReleaseTargetConnection(slot, quiet) && !quiet) {
            CString text;
            text.Format("Target Connection %d (connection key %d) released.", slot, key);
            view->ShowInformation(text);
        }
    }
    return true;
}

}  // namespace Orlevant::TargetAccess

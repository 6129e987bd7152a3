// OdbcSlot: probing, renewing and releasing one pooled connection with its one statement.
#pragma once

#include <sql.h>

#include <functional>

#include "Platform/Mfc/CString.h"

namespace Orlevant {

// One slot of a pool, seen through the members the owning pool keeps it in.
struct OdbcSlotView {
    SQLHDBC& connection;
    SQLHSTMT& statement;
    bool& inUse;
};

// How a pool tells a live connection from a dead one.
struct SlotProbeRule {
    // The driver name read as the probe lands in a buffer of this many bytes.
    SQLSMALLINT driverNameBufferLength;
    // Some drivers answer the driver name from memory, so a link that the server
    // ended shows only in their own dead-connection flag.
    bool consultDeadFlag;
};

// What a pool does while it readies a slot for a new user.
struct SlotRenewal {
    SlotProbeRule probe;
    // Connects the slot afresh after its connection was found missing or dead; the
    // old handles are the pool's to dispose of. False when the pool could not
    // connect and has reported why.
    std::function<bool()> reconnect;
    // The user announced as Oracle session identifier on each new statement, the
    // empty text for none. Asked after the reconnect, which may learn the type.
    std::function<CString()> sessionUser;
    // Runs a call on the slot's live connection within the pool's bound of a
    // wait, where the pool has one (a driver that reads a result through a
    // server-side cursor commits as the cursor closes); empty: as the driver waits.
    std::function<SQLRETURN(const std::function<SQLRETURN()>&)> await{};
};

// SQL_ERROR and SQL_INVALID_HANDLE: the handle cannot serve another call.
bool IsDeadResult(SQLRETURN rc);

// True when the driver knows the connection's link is gone; false also when the
// driver cannot tell.
bool IsConnectionDead(SQLHDBC connection);

// SQL_INVALID_HANDLE for a slot without connection, SQL_ERROR for a dead one, else
// the result of reading the driver name.
SQLRETURN ProbeSlotConnection(SQLHDBC connection, const SlotProbeRule& rule);

// Readies a slot for its next user: a live connection keeps its statement with the
// cursor closed (within the renewal's await); a missing or dead one, or one lost
// while its cursor closed, is connected afresh through the pool. A new
// connection, or a statement whose cursor would not close, gets a new statement,
// which announces the session user when there is one. lastResult receives the
// result of each step. False only when the reconnect failed; on true the statement
// handle is still null when it could not be allocated, which the pool reports in
// its own words. The in-use flag is left to the pool.
bool RenewSlot(const OdbcSlotView& slot, const SlotRenewal& renewal, SQLRETURN& lastResult);

// Closes the cursor and unbinds the columns; results are not looked at.
void CloseCursorAndUnbind(SQLHSTMT statement);

// Ends the slot's statement, its result with it, and gives the slot a new one for
// the next user, marking the slot free; the connection stays open. False when
// the statement could not be freed or its successor allocated; true when there
// is no statement.
bool ReleaseSlot(const OdbcSlotView& slot);

// Drops the slot's statement and disconnects and frees its connection, leaving both
// handles null and the in-use flag as it was; true when there was any handle.
bool CloseSlotHandles(const OdbcSlotView& slot);

}  // namespace Orlevant

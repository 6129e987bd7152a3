// The slot steps that the repository and target connection pools share.
#include "OdbcSlotPool/OdbcSlot.h"

#include <sqlext.h>

#include <vector>

#include "OdbcSlotPool/SessionIdentifier.h"

namespace Orlevant {

bool IsDeadResult(SQLRETURN rc) { return rc == SQL_ERROR || rc == SQL_INVALID_HANDLE; }

bool IsConnectionDead(SQLHDBC connection) {
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttrW(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

SQLRETURN ProbeSlotConnection(SQLHDBC connection, const SlotProbeRule& rule) {
    if (connection == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    std::vector<SQLCHAR> driverName(static_cast<size_t>(rule.driverNameBufferLength), 0);
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetInfo(connection, SQL_DRIVER_NAME, driverName.data(), rule.driverNameBufferLength,
                                    &length);
    if (IsDeadResult(rc)) {
        return rc;
    }
    return rule.consultDeadFlag && IsConnectionDead(connection) ? SQL_ERROR : rc;
}

bool RenewSlot(const OdbcSlotView& slot, const SlotRenewal& renewal, SQLRETURN& lastResult) {
    lastResult = ProbeSlotConnection(slot.connection, renewal.probe);
    if (!IsDeadResult(lastResult)) {
        const auto close = [&slot] { return SQLFreeStmt(slot.statement, SQL_CLOSE); };
        lastResult = renewal.await ? renewal.await(close) : close();
        if (IsDeadResult(lastResult) && IsConnectionDead(slot.connection)) {
            // Nothing of a user is lost with the link: the slot is connected afresh.
            if (!renewal.reconnect()) {
                return false;
            }
            lastResult = SQL_INVALID_HANDLE;
        }
    } else {
        if (!renewal.reconnect()) {
            return false;
        }
        lastResult = SQL_INVALID_HANDLE;
    }
    if (!IsDeadResult(lastResult)) {
        return true;
    }
    if (slot.statement != nullptr) {
        SQLFreeStmt(slot.statement, SQL_DROP);
        slot.statement = nullptr;
    }
    SQLAllocStmt(slot.connection, &slot.statement);
    if (slot.statement != nullptr) {
        const CString user = renewal.sessionUser();
        if (!user.IsEmpty()) {
            AnnounceSessionIdentifier(slot.statement, user);
        }
    }
    return true;
}

void CloseCursorAndUnbind(SQLHSTMT statement) {
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
}

// A closed cursor is not an ended result everywhere: the SQLite driver stepping a
// result a row at a time keeps the rows it has not handed on, and with them its
// read lock on the database, until the statement goes. So the statement goes, and
// the slot gets a new one on the same connection.
bool ReleaseSlot(const OdbcSlotView& slot) {
    bool allSucceeded = true;
    if (slot.statement != nullptr) {
        allSucceeded = SQL_SUCCEEDED(SQLFreeStmt(slot.statement, SQL_CLOSE));
        allSucceeded = SQL_SUCCEEDED(SQLFreeStmt(slot.statement, SQL_DROP)) && allSucceeded;
        slot.statement = nullptr;
        // A slot left without statement gets one at its next renewal.
        allSucceeded = SQL_SUCCEEDED(SQLAllocStmt(slot.connection, &slot.statement)) && allSucceeded;
    }
    slot.inUse = false;
    return allSucceeded;
}

bool CloseSlotHandles(const OdbcSlotView& slot) {
    bool closed = false;
    if (slot.statement != nullptr) {
        SQLFreeStmt(slot.statement, SQL_DROP);
        slot.statement = nullptr;
        closed = true;
    }
    if (slot.connection != nullptr) {
        SQLDisconnect(slot.connection);
        SQLFreeConnect(slot.connection);
        slot.connection = nullptr;
        closed = true;
    }
    return closed;
}

}  // namespace Orlevant

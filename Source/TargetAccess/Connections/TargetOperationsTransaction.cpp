// Several target statements on one pooled connection, kept all together or not at all.
#include <sqlext.h>

#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/TargetOperations.h"

namespace Orlevant::TargetAccess {
namespace {

constexpr int kNoTransactionForKey = -2;

SQLRETURN SetAutocommit(SQLHDBC connection, SQLULEN mode) {
    return SQLSetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(mode), 0);
}

// SQL_TC_ALL: the driver lets a table be made, filled, dropped and renamed in one transaction.
bool TakesDdlInTransactions(SQLHDBC connection) {
    SQLUSMALLINT capable = SQL_TC_NONE;
    return SQL_SUCCEEDED(SQLGetInfo(connection, SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr)) &&
           capable == SQL_TC_ALL;
}

}  // namespace

bool TargetOperations::BeginTargetTransaction(int connectKey, bool& started) {
    started = false;
    TargetStatement target(*this, connectKey);
    if (!target.Acquired()) {
        return false;
    }
    if (!TakesDdlInTransactions(target.Connection())) {
        return true;
    }
    if (target.Failed(SetAutocommit(target.Connection(), SQL_AUTOCOMMIT_OFF), "",
                      "Attempt to start a transaction on the target has failed!\n")) {
        return false;
    }
    transactionKey = connectKey;
    transactionSlot = target.Slot();
    transactionCommitted = false;
    started = true;
    return true;
}

bool TargetOperations::CommitTargetTransaction() {
    const int slot = TransactionSlotFor(transactionKey.value_or(FreeTargetSlotKey));
    if (slot < 0) {
        return false;
    }
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, slotConnection[slot], SQL_COMMIT);
    transactionCommitted =
        !ReportOdbcError(slot, rc, "COMMIT", "Attempt to commit on the target has failed!\n", true, true, false,
                         false, true);
    return transactionCommitted;
}

void TargetOperations::EndTargetTransaction() {
    if (transactionSlot >= 0) {
        const SQLHDBC connection = slotConnection[transactionSlot];
        if (!transactionCommitted) {
            SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
        }
        SetAutocommit(connection, SQL_AUTOCOMMIT_ON);
    }
    transactionKey.reset();
    transactionSlot = -1;
    transactionCommitted = false;
}

int TargetOperations::TransactionSlotFor(int connectKey) {
    if (!transactionKey || *transactionKey != connectKey) {
        return kNoTransactionForKey;
    }
    // Another connection would run outside the transaction, and on a table the
    // transaction has locked it would wait for it forever.
    if (transactionSlot < 0) {
        lastError = "The connection of the transaction on the target was lost; its statements were undone.";
    } else if (slotInUse[transactionSlot]) {
        lastError = "The connection of the transaction on the target is busy with another statement.";
    } else {
        return transactionSlot;
    }
    view->ShowErrorMessage(lastError);
    return -1;
}

void TargetOperations::AbandonTransactionOn(int slot) {
    if (slot != transactionSlot || slot < 0) {
        return;
    }
    // A connection closed with its transaction open could refuse to disconnect.
    if (slotConnection[slot] != nullptr) {
        SQLEndTran(SQL_HANDLE_DBC, slotConnection[slot], SQL_ROLLBACK);
    }
    transactionSlot = -1;
}

}  // namespace Orlevant::TargetAccess

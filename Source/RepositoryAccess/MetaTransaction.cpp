// Several repository statements on one slot stored all together or not at all.
#include "RepositoryAccess/MetaTransaction.h"

#include <sqlext.h>

#include "DbmsName.h"

namespace {

const char* const kStartMessage = "Attempt to start a repository transaction has failed!\n";

SQLRETURN SetAutocommit(SQLHDBC connection, SQLULEN mode) {
    return SQLSetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(mode), 0);
}

// SQLite takes its write lock at a transaction's first write, and a transaction
// that has read before then cannot wait for that lock: it fails at once while
// another writer holds it, whatever the busy timeout. The SQLite ODBC driver
// (sqliteodbc 0.9998) opens its transactions with a plain BEGIN when autocommit is
// off, so there the transaction is opened by hand with BEGIN IMMEDIATE, which
// takes the write lock first and waits for it within the busy timeout: writers
// queue instead of failing.
bool LocksAtStart(SQLHDBC connection) { return DbmsName(connection) == "SQLite"; }

}  // namespace

MetaTransaction::MetaTransaction(MetaStatement& statement)
    : statement_(statement), connection_(statement.Connection()) {
    if (statement_.Acquired()) {
        lockedAtStart_ = LocksAtStart(connection_);
        started_ = lockedAtStart_ ? statement_.Execute("BEGIN IMMEDIATE", kStartMessage)
                                  : !statement_.Failed(SetAutocommit(connection_, SQL_AUTOCOMMIT_OFF), kStartMessage);
        if (started_) {
            statement_.Reset();
        }
    }
    statement_.KeepSlotOnFailure(started_);
}

MetaTransaction::~MetaTransaction() {
    statement_.KeepSlotOnFailure(false);
    if (!started_ || !ConnectionAlive()) {
        return;
    }
    if (lockedAtStart_) {
        if (!committed_) {
            statement_.Reset();
            statement_.ExecuteUnchecked("ROLLBACK");
            statement_.Reset();
        }
        return;
    }
    if (!committed_) {
        SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
    }
    SetAutocommit(connection_, SQL_AUTOCOMMIT_ON);
}

bool MetaTransaction::Commit(const CString& failureMessage) {
    if (!started_ || !ConnectionAlive()) {
        return false;
    }
    if (lockedAtStart_) {
        statement_.Reset();
        committed_ = statement_.Execute("COMMIT", failureMessage, {.releaseOnError = false});
        statement_.Reset();
        return committed_;
    }
    committed_ = !statement_.Failed(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT), failureMessage,
                                    {.releaseOnError = false});
    return committed_;
}

bool MetaTransaction::ConnectionAlive() const {
    return statement_.Meta().hdbc[statement_.Slot()] == connection_ && connection_ != nullptr;
}

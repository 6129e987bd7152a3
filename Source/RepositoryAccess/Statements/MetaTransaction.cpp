// Several repository statements on one slot stored all together or not at all.
#include "RepositoryAccess/MetaTransaction.h"

#include <sqlext.h>

#include <thread>

#include "RepositoryAccess/DbmsName.h"

namespace {

const char* const kStartMessage = "Attempt to start a repository transaction has failed!\n";
const char* const kDoomedText =
    " A step inside the repository transaction failed, so nothing the transaction wrote is stored.";
const char* const kLostText =
    " The connection to the repository was lost during the transaction, so nothing the transaction wrote is "
    "stored.";

SQLRETURN SetAutocommit(SQLHDBC connection, SQLULEN mode) {
    return SQLSetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(mode), 0);
}

// The statement that opens a transaction where the connection's own statements
// open it, the empty text where the autocommit switch does.
// SQLite takes its write lock at a transaction's first write, and a transaction
// that has read before then cannot wait for that lock: it fails at once while
// another writer holds it, whatever the busy timeout. The SQLite ODBC driver
// (sqliteodbc 0.9998) opens its transactions with a plain BEGIN when autocommit is
// off, so there the transaction is opened by hand with BEGIN IMMEDIATE, which
// takes the write lock first and waits for it within the busy timeout: writers
// queue instead of failing.
// psqlODBC (16) keeps no count of transactions: a second SQLEndTran or a return to
// autocommit ends the one transaction of the connection, whoever asked. Opened and
// ended by statements, it ends only where this class ends it.
const char* BeginStatement(SQLHDBC connection) {
    const CString dbms = DbmsName(connection);
    if (dbms == "SQLite") {
        return "BEGIN IMMEDIATE";
    }
    if (dbms == "PostgreSQL") {
        return "BEGIN";
    }
    return "";
}

}  // namespace

MetaTransaction::MetaTransaction(MetaStatement& statement)
    : statement_(statement), connection_(statement.Connection()) {
    if (!statement_.Acquired()) {
        statement_.KeepSlotOnFailure(false);
        return;
    }
    CVxlMetaCom::SlotTransaction& held = Held();
    if (held.depth > 0 && held.owner == std::this_thread::get_id()) {
        joined_ = true;
        started_ = true;
        ++held.depth;
        return;
    }
    const CString begin = BeginStatement(connection_);
    byStatements_ = !begin.IsEmpty();
    // The driver's text tells why: a connection the server ended since the slot
    // was taken (a restart, a terminated session) fails here first.
    const MetaCheck withReason{.appendDriverText = true};
    started_ = byStatements_
                   ? statement_.Execute(begin, kStartMessage, withReason)
                   : !statement_.Failed(SetAutocommit(connection_, SQL_AUTOCOMMIT_OFF), kStartMessage, withReason);
    if (started_) {
        statement_.Reset();
        held = {std::this_thread::get_id(), 1, false};
    }
    statement_.KeepSlotOnFailure(started_);
}

MetaTransaction::~MetaTransaction() {
    if (joined_) {
        CVxlMetaCom::SlotTransaction& held = Held();
        held.doomed = held.doomed || !committed_;
        --held.depth;
        return;
    }
    statement_.KeepSlotOnFailure(false);
    if (!started_) {
        return;
    }
    Held() = {};
    if (!ConnectionAlive()) {
        return;
    }
    if (byStatements_) {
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
    CVxlMetaCom& meta = statement_.Meta();
    if (started_ && !ConnectionAlive()) {
        meta.lastError = failureMessage + kLostText;
        meta.TraceMessage(meta.lastError);
        return false;
    }
    if (!started_) {
        return false;
    }
    if (Held().doomed) {
        meta.lastError = failureMessage + kDoomedText;
        meta.TraceMessage(meta.lastError);
        return false;
    }
    if (joined_) {
        // The outermost transaction stores this one's writes with its own.
        committed_ = true;
        return true;
    }
    if (byStatements_) {
        statement_.Reset();
        committed_ = statement_.Execute("COMMIT", failureMessage, {.appendDriverText = true, .releaseOnError = false});
        statement_.Reset();
        return committed_;
    }
    const SQLRETURN rc = meta.AwaitAnswer(statement_.Slot(), connection_,
                                          [this] { return SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT); });
    committed_ = !statement_.Failed(rc, failureMessage, {.appendDriverText = true, .releaseOnError = false});
    return committed_;
}

CVxlMetaCom::SlotTransaction& MetaTransaction::Held() const {
    return statement_.Meta().slotTransaction[statement_.Slot()];
}

bool MetaTransaction::ConnectionAlive() const {
    return statement_.Meta().hdbc[statement_.Slot()] == connection_ && connection_ != nullptr;
}

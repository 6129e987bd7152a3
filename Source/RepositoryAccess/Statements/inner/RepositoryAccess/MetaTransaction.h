// MetaTransaction: several repository statements on one slot stored all together or not at all.
#pragma once

#include <sql.h>

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/MetaStatement.h"

// Opens a transaction on the statement's connection for its lifetime. Commit
// stores what the statements wrote; without a successful Commit everything is
// rolled back when the transaction ends. The pooled connection goes back as it
// came, in autocommit. On SQLite the transaction takes the database's write lock
// when it opens, waiting for it within the busy timeout, so that writers queue; on
// PostgreSQL it is opened and ended by statements; elsewhere autocommit is turned
// off; rows are locked as they are written. While the transaction runs, a failing
// statement keeps its slot whatever its check asks, so that nobody can take the
// slot before the rollback has run on it; the statement's holder gives it back.
//
// A caller has one repository transaction: one begun on a statement of a thread
// that already holds one (every MetaStatement that thread takes meanwhile runs on
// the transaction's connection) joins it. Only the outermost commits or rolls
// back; a joined one that ends without its Commit dooms the whole, whose Commit
// then fails and which is rolled back.
class MetaTransaction {
public:
    explicit MetaTransaction(MetaStatement& statement);
    ~MetaTransaction();
    MetaTransaction(const MetaTransaction&) = delete;
    MetaTransaction& operator=(const MetaTransaction&) = delete;

    // False when the transaction could not be opened (then the statements must not
    // run: they would not be undone); the failure went through the central check.
    bool Started() const { return started_; }
    // False when the commit failed (the central check reported it with
    // failureMessage) or a joined transaction ended without its commit (lastError
    // tells so after failureMessage); the writes are rolled back when the outermost
    // transaction ends. A joined transaction's Commit stores nothing itself: it
    // leaves its writes to the outermost one.
    bool Commit(const CString& failureMessage);

private:
    // The transaction's connection while the pool still holds it; a connection the
    // check dropped for a lost link is gone, and its transaction with it.
    bool ConnectionAlive() const;
    CVxlMetaCom::SlotTransaction& Held() const;

    MetaStatement& statement_;
    SQLHDBC connection_;
    // Opened with a BEGIN statement and ended with COMMIT or ROLLBACK statements.
    bool byStatements_ = false;
    // Part of a transaction the thread had already opened on the slot.
    bool joined_ = false;
    bool started_ = false;
    bool committed_ = false;
};

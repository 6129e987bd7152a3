// MetaTransaction: several repository statements on one slot stored all together or not at all.
#pragma once

#include <sql.h>

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/MetaStatement.h"

// Opens a transaction on the statement's connection for its lifetime. Commit
// stores what the statements wrote; without a successful Commit everything is
// rolled back when the transaction ends. The pooled connection goes back as it
// came, in autocommit. On SQLite the transaction takes the database's write lock
// when it opens, waiting for it within the busy timeout, so that writers queue;
// elsewhere autocommit is turned off and rows are locked as they are written. While the transaction runs, a failing
// statement keeps its slot whatever its check asks, so that nobody can take the
// slot before the rollback has run on it; the statement's holder gives it back.
class MetaTransaction {
public:
    explicit MetaTransaction(MetaStatement& statement);
    ~MetaTransaction();
    MetaTransaction(const MetaTransaction&) = delete;
    MetaTransaction& operator=(const MetaTransaction&) = delete;

    // False when the transaction could not be opened (then the statements must not
    // run: they would not be undone); the failure went through the central check.
    bool Started() const { return started_; }
    // False when the commit failed; the central check reported it with
    // failureMessage, and the writes are rolled back when the transaction ends.
    bool Commit(const CString& failureMessage);

private:
    // The transaction's connection while the pool still holds it; a connection the
    // check dropped for a lost link is gone, and its transaction with it.
    bool ConnectionAlive() const;

    MetaStatement& statement_;
    SQLHDBC connection_;
    // Opened with BEGIN IMMEDIATE and ended with COMMIT or ROLLBACK statements.
    bool lockedAtStart_ = false;
    bool started_ = false;
    bool committed_ = false;
};

// Repository writes on one slot committed together.
#include "TransactionalWrite.h"

#include "RepositoryAccess/MetaTransaction.h"

// Both functions follow one path, slot, transaction, writes, commit, because the list version
// hands its loop to the general one as the body.
bool RunInTransaction(CVxlMetaCom& meta, const CString& commitMessage,
                      const std::function<bool(MetaStatement&)>& body) {
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    // Declared after statement, so it is destroyed first, while the slot is still held.
    MetaTransaction transaction(statement);
    // Evaluation stops at the first false: body needs a started transaction, and a failed body
    // never reaches Commit.
    return transaction.Started() && body(statement) && transaction.Commit(commitMessage);
}

bool RunStatementsInTransaction(CVxlMetaCom& meta, std::initializer_list<std::pair<CString, CString>> statements,
                                const MetaCheck& check, const CString& commitMessage) {
    return RunInTransaction(meta, commitMessage, [&](MetaStatement& statement) {
        for (const auto& [sql, message] : statements) {
            if (!statement.Execute(sql, message, check)) {
                return false;
            }
            statement.Reset();
        }
        return true;
    });
}

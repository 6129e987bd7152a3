// HeldWriteLock: another session that holds what every writer of a table must wait for.
#pragma once

#include <memory>
#include <string>

#include "TestRepository.h"

namespace VxlTest {

// Opens a session of its own and takes, until Release or its end, the write lock
// that writers of table need: the whole database's on SQLite (BEGIN IMMEDIATE), the
// table's on PostgreSQL (readers pass, writers wait). Release commits; the end
// without Release rolls back.
class HeldWriteLock {
public:
    HeldWriteLock(const TestDataSource& source, const KeyRange& keys, const std::string& table)
        : session_(std::make_unique<DirectConnection>(source, keys)) {
        if (source.database == TestDatabase::PostgreSql) {
            session_->Execute("BEGIN");
            session_->Execute("LOCK TABLE " + table + " IN EXCLUSIVE MODE");
        } else {
            session_->Execute("BEGIN IMMEDIATE");
        }
    }
    ~HeldWriteLock() {
        if (!session_) {
            return;
        }
        try {
            session_->Execute("ROLLBACK");
        } catch (...) {
            // The session ends with its connection, and its transaction with it.
        }
    }
    HeldWriteLock(const HeldWriteLock&) = delete;
    HeldWriteLock& operator=(const HeldWriteLock&) = delete;

    // Gives the lock up; nothing when it was given up before.
    void Release() {
        if (!session_) {
            return;
        }
        session_->Execute("COMMIT");
        session_.reset();
    }

private:
    std::unique_ptr<DirectConnection> session_;
};

}  // namespace VxlTest

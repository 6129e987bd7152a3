// The server's handle table.
#include "OdbcShmServer/ServerHandles.h"

#include <stdexcept>
#include <utility>

namespace Orlevant {

// Ids count upwards and are not reused after Remove, so a stale id finds nothing instead of a
// newer handle.
std::int32_t ServerHandles::Add(ServerHandleKind kind, VxOdbcHandle handle, std::int32_t parent) {
    std::lock_guard lock(mutex_);
    // Checked before the increment, which would overflow a signed integer.
    if (lastId_ == INT32_MAX) {
        throw std::runtime_error("The server has handed out every handle id");
    }
    const std::int32_t id = ++lastId_;
    // The statement's state is shared: a caller that still has its Found keeps the mutex and flags
    // alive after the entry is erased.
    entries_.emplace(id, Entry{kind, handle, parent,
                               kind == ServerHandleKind::Statement ? std::make_shared<ServerStatement>() : nullptr});
    return id;
}

std::optional<ServerHandles::Found> ServerHandles::Find(ServerHandleKind kind, std::int32_t id) {
    std::optional<Found> found = Lookup(kind, id);
    if (found && kind == ServerHandleKind::Statement) {
        return Hold(std::move(*found));
    }
    return found;
}

// Skips Hold, so a cancel does not wait for the very call it is meant to interrupt; the Found it
// returns holds no lock.
std::optional<ServerHandles::Found> ServerHandles::FindForCancel(std::int32_t id) {
    return Lookup(ServerHandleKind::Statement, id);
}

std::optional<ServerHandles::Found> ServerHandles::Lookup(ServerHandleKind kind, std::int32_t id) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    // An id of another kind counts as unknown, so a connection's id can't be used as a
    // statement's.
    if (found == entries_.end() || found->second.kind != kind) {
        return std::nullopt;
    }
    return Found{found->second.handle, found->second.statement, {}};
}

std::vector<ServerHandles::Found> ServerHandles::FindStatementsOf(std::int32_t connection) {
    // Held one after the other in the order of their ids, so that two threads
    // holding several never wait for each other.
    std::map<std::int32_t, Found> statements;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, entry] : entries_) {
            if (entry.kind == ServerHandleKind::Statement && entry.parent == connection) {
                statements.emplace(id, Found{entry.handle, entry.statement, {}});
            }
        }
    }
    std::vector<Found> held;
    for (auto& [id, statement] : statements) {
        // A statement freed while this thread waited for it is left out: of 3, 5 and 8 with 5
        // freed, 3 and 8 are returned, locked until the caller drops the list.
        if (std::optional<Found> holding = Hold(std::move(statement))) {
            held.push_back(std::move(*holding));
        }
    }
    return held;
}

// Outside the table's lock: the call holding the statement may take it.
std::optional<ServerHandles::Found> ServerHandles::Hold(Found found) {
    found.hold = std::unique_lock(found.statement->mutex);
    bool cancel = false;
    {
        std::lock_guard guard(found.statement->cancelling);
        // Tested after the mutex is taken, since the previous holder may have freed the statement
        // during the wait.
        if (found.statement->freed) {
            return std::nullopt;
        }
        // Read and cleared in one step under the lock, so a pending cancel is carried out by one
        // holder.
        cancel = std::exchange(found.statement->cancelPending, false);
    }
    if (cancel) {
        // The cancel's own reply has gone; the driver's answer to it has no caller.
        cancel_(found.handle);
        found.statement->ForgetResult();
    }
    return found;
}

void ServerHandles::Remove(std::int32_t id) {
    std::lock_guard lock(mutex_);
    entries_.erase(id);
}

// The connection's own entry stays, and the statements' mutexes are not taken here.
void ServerHandles::RemoveStatementsOf(std::int32_t connection) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [connection](const auto& entry) {
        return entry.second.kind == ServerHandleKind::Statement && entry.second.parent == connection;
    });
}

}  // namespace Orlevant

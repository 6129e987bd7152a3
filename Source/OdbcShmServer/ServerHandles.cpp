// The server's handle table.
#include "OdbcShmServer/ServerHandles.h"

#include <stdexcept>

namespace Orlevant {

std::int32_t ServerHandles::Add(ServerHandleKind kind, VxOdbcHandle handle, std::int32_t parent) {
    std::lock_guard lock(mutex_);
    if (lastId_ == INT32_MAX) {
        throw std::runtime_error("The server has handed out every handle id");
    }
    const std::int32_t id = ++lastId_;
    entries_.emplace(id, Entry{kind, handle, parent,
                               kind == ServerHandleKind::Statement ? std::make_unique<ServerStatement>() : nullptr});
    return id;
}

std::optional<ServerHandles::Found> ServerHandles::Find(ServerHandleKind kind, std::int32_t id) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end() || found->second.kind != kind) {
        return std::nullopt;
    }
    return Found{found->second.handle, found->second.statement.get()};
}

void ServerHandles::Remove(std::int32_t id) {
    std::lock_guard lock(mutex_);
    entries_.erase(id);
}

void ServerHandles::RemoveStatementsOf(std::int32_t connection) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [connection](const auto& entry) {
        return entry.second.kind == ServerHandleKind::Statement && entry.second.parent == connection;
    });
}

}  // namespace Orlevant

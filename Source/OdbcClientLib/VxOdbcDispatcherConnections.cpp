// VxOdbcDispatcher: attaching back ends at connect, disconnecting and connect options.
#include "OdbcClientLib/VxOdbcDispatcher.h"

#include <algorithm>
#include <string_view>

#include "OdbcClientLib/ScopeExit.h"

namespace Orlevant {
namespace {

// The driver managers' record for a connection that is not open.
constexpr std::string_view NotOpenState = "08003";
constexpr std::string_view NotOpenMessage = "Connection not open";

}  // namespace

// Gives back one connection's reference; the caller holds mutex_. With two connections attached
// the count goes from 2 to 1 and nothing is returned. From 1 it goes to 0, the entry is erased,
// and the handle goes to the caller, who must pass it to SQLFreeEnv after unlocking.
std::optional<VxOdbcDispatcher::BackEndHandle> VxOdbcDispatcher::ReleaseBackEndEnvironmentLocked(
    std::uint64_t environmentId, IVxOdbcBackEnd* backEnd, VxOdbcHandle handle) {
    const auto environment = environments_.find(environmentId);
    if (environment == environments_.end()) {
        return std::nullopt;
    }
    auto& shared = environment->second.backEndEnvironments;
    const auto found = std::find_if(shared.begin(), shared.end(), [backEnd, handle](const BackEndEnvironment& entry) {
        return entry.backEnd == backEnd && entry.handle == handle;
    });
    // The order of the operands matters: the count is lowered only when an entry was found.
    if (found == shared.end() || --found->attachedConnections > 0) {
        return std::nullopt;
    }
    shared.erase(found);
    return BackEndHandle{backEnd, handle};
}

// Null for an unknown id and for handle types that carry no own record, environments among them.
// The pointer leads into the tables, so it holds only while the caller keeps mutex_.
VxOdbcDispatcher::OwnRecord* VxOdbcDispatcher::FindOwnRecordLocked(std::int16_t handleType, std::uint64_t id) {
    if (handleType == SQL_HANDLE_DBC) {
        const auto connection = connections_.find(id);
        return connection != connections_.end() ? &connection->second.own : nullptr;
    }
    if (handleType == SQL_HANDLE_STMT) {
        const auto statement = FindStatementLocked(id);
        return statement != statements_.end() ? &statement->own : nullptr;
    }
    return nullptr;
}

// Unlike the lookups, this accepts an unknown id without complaint; callers that need the id to
// exist look it up separately.
void VxOdbcDispatcher::ForgetOwnRecord(std::int16_t handleType, std::uint64_t id) {
    std::lock_guard lock(mutex_);
    if (OwnRecord* const own = FindOwnRecordLocked(handleType, id); own != nullptr) {
        *own = OwnRecord{};
    }
}

// Replaces any record already there, so a handle carries at most one. An unknown id is ignored.
void VxOdbcDispatcher::PostOwnRecord(std::int16_t handleType, std::uint64_t id, std::string state,
                                     std::string message) {
    std::lock_guard lock(mutex_);
    if (OwnRecord* const own = FindOwnRecordLocked(handleType, id); own != nullptr) {
        *own = OwnRecord{OwnRecord::Phase::Posted, std::move(state), std::move(message)};
    }
}

// Gives the connection fresh back-end handles, in steps: drop an old attachment, reserve or
// allocate the environment, allocate the connection, record both, replay kept options. Back-end
// calls run without mutex_, so the tables are searched again after each, and guards undo
// unfinished steps. Opening the connection itself is left to Connect.
SQLRETURN VxOdbcDispatcher::AttachBackEnd(std::uint64_t connectionId, OdbcArchitecture architecture) {
    // Cleared first, so that a connect failing before a back end is attached does
    // not leave the record of an earlier call behind.
    ForgetOwnRecord(SQL_HANDLE_DBC, connectionId);
    // Resolved before the old attachment is dropped, so an unavailable architecture throws and
    // leaves that attachment intact.
    IVxOdbcBackEnd& backEnd = FindBackEnd(architecture);

    // A connection that is attached already gives up its old back-end handles first.
    const BackEndHandle previous = LookupConnection(connectionId);
    // The result of the disconnect is not examined: the old handles are given up either way,
    // together with the records of statements made on them.
    if (previous.backEnd != nullptr) {
        previous.backEnd->SQLDisconnect(previous.handle);
        DetachAndFree(connectionId, previous);
    }

    // Connections of one environment id share one back-end environment per back end:
    // the executor and the repository pool put several connections on one environment,
    // and a back-end environment must outlive every connection made on it.
    std::uint64_t environmentId = 0;
    // Holds a value only when a reference on an existing environment was taken, and so also tells
    // the later steps which kind of cleanup and bookkeeping applies.
    std::optional<VxOdbcHandle> shared;
    {
        std::lock_guard lock(mutex_);
        const auto connection = connections_.find(connectionId);
        if (connection == connections_.end()) {
            throw InvalidHandleException(SQL_HANDLE_DBC, connectionId);
        }
        environmentId = connection->second.environmentId;
        const auto environment = environments_.find(environmentId);
        if (environment == environments_.end()) {
            throw InvalidHandleException(SQL_HANDLE_ENV, environmentId);
        }
        for (BackEndEnvironment& candidate : environment->second.backEndEnvironments) {
            if (candidate.backEnd == &backEnd) {
                // Counted now, before the lock is released, so that another connection's
                // disconnect cannot free the environment while SQLAllocConnect uses it. If one
                // connection was attached, the count becomes 2 and that disconnect only brings it
                // back to 1.
                ++candidate.attachedConnections;
                shared = candidate.handle;
                break;
            }
        }
    }

    VxOdbcHandle backEndEnvironment = shared.value_or(0);
    if (!shared) {
        const SQLRETURN result = backEnd.SQLAllocEnv(&backEndEnvironment);
        if (!SQL_SUCCEEDED(result)) {
            throw std::runtime_error("Unable to allocate back end environment handle: " + std::to_string(result));
        }
    }
    // Until a connection record holds it, a new environment is freed again and a
    // shared one gives back the reference taken above.
    auto environmentGuard = MakeScopeExitThatSwallowsExceptions([&, this] {
        // The other connections may have left since the reference was taken. Then this one was the
        // last, the release hands the environment back, and it is freed below like a new one.
        if (shared) {
            std::optional<BackEndHandle> handedBack;
            {
                std::lock_guard lock(mutex_);
                handedBack = ReleaseBackEndEnvironmentLocked(environmentId, &backEnd, backEndEnvironment);
            }
            if (!handedBack) {
                return;
            }
        }
        backEnd.SQLFreeEnv(backEndEnvironment);
    });

    VxOdbcHandle backEndConnection = 0;
    const SQLRETURN allocated = backEnd.SQLAllocConnect(backEndEnvironment, &backEndConnection);
    if (!SQL_SUCCEEDED(allocated)) {
        return allocated;
    }
    // Declared after environmentGuard and therefore run before it, so on an early exit the
    // back-end connection is freed before the environment it was made on.
    auto connectionGuard = MakeScopeExitDbcHandleCloser(backEndConnection, backEnd);

    std::vector<KeptConnectOption> options;
    {
        // An exception in this block releases the lock before the outer guards run, which matters
        // because environmentGuard takes mutex_ itself.
        std::lock_guard lock(mutex_);
        const auto connection = connections_.find(connectionId);
        if (connection == connections_.end()) {
            throw InvalidHandleException(SQL_HANDLE_DBC, connectionId);
        }
        const auto environment = environments_.find(environmentId);
        if (environment == environments_.end()) {
            throw InvalidHandleException(SQL_HANDLE_ENV, environmentId);
        }
        // A new environment enters the list with a count of 1 for this connection. A shared one
        // was counted when it was found and must not be counted again.
        if (!shared) {
            environment->second.backEndEnvironments.push_back({&backEnd, backEndEnvironment, 1});
        }
        ConnectionRecord& record = connection->second;
        record.backEnd = &backEnd;
        record.backEndConnection = backEndConnection;
        record.backEndEnvironment = backEndEnvironment;
        // Taking the options out empties the record's list, so a later reconnect does not replay
        // them a second time.
        options = std::exchange(record.optionsToReplay, {});
        connectionGuard.Dismiss();
        environmentGuard.Dismiss();
    }

    // Replayed in the order they were set, and before Connect opens the connection. The first
    // refusal ends the loop and becomes the result, with the connection still attached to its back
    // end.
    for (const KeptConnectOption& option : options) {
        const SQLRETURN result = backEnd.SQLSetConnectOptionW(backEndConnection, option.option, option.value);
        if (!SQL_SUCCEEDED(result)) {
            return result;
        }
    }
    return SQL_SUCCESS;
}

// Attaches, then opens. If SQLConnectW fails, the attachment stays, so lookups still find the
// back-end handle; FreeConnection or the next AttachBackEnd releases it.
SQLRETURN VxOdbcDispatcher::Connect(std::uint64_t connectionId, const SQLWCHAR* dataSource, const SQLWCHAR* user,
                                    const SQLWCHAR* password, OdbcArchitecture architecture) {
    const SQLRETURN attached = AttachBackEnd(connectionId, architecture);
    if (!SQL_SUCCEEDED(attached)) {
        return attached;
    }
    const BackEndHandle connection = LookupConnection(connectionId);
    return connection.backEnd->SQLConnectW(connection.handle, dataSource, user, password);
}

// Changes only the tables and calls no back end. The connection's statements are forgotten, so
// their ids throw InvalidHandleException from then on, while the connection's own id stays valid
// for another connect. A returned handle is an environment that the caller must free.
std::optional<VxOdbcDispatcher::BackEndHandle> VxOdbcDispatcher::DetachConnection(std::uint64_t connectionId) {
    std::lock_guard lock(mutex_);
    std::erase_if(statements_,
                  [connectionId](const StatementRecord& record) { return record.connectionId == connectionId; });
    const auto connection = connections_.find(connectionId);
    if (connection == connections_.end() || connection->second.backEnd == nullptr) {
        return std::nullopt;
    }
    ConnectionRecord& record = connection->second;
    // The old values are taken out while the record is cleared, because the release below needs
    // them to find the matching environment entry.
    IVxOdbcBackEnd* const backEnd = std::exchange(record.backEnd, nullptr);
    record.backEndConnection = 0;
    const VxOdbcHandle backEndEnvironment = std::exchange(record.backEndEnvironment, 0);
    return ReleaseBackEndEnvironmentLocked(record.environmentId, backEnd, backEndEnvironment);
}

// The caller passes the back-end handle in because detaching wipes it from the record. Detaching
// comes first, so no new lookup can find a handle about to be freed; the connection is then freed
// before its environment.
void VxOdbcDispatcher::DetachAndFree(std::uint64_t connectionId, const BackEndHandle& connection) {
    const std::optional<BackEndHandle> handedBack = DetachConnection(connectionId);
    connection.backEnd->SQLFreeConnect(connection.handle);
    if (handedBack) {
        handedBack->backEnd->SQLFreeEnv(handedBack->handle);
    }
}

// Disconnecting a connection without a back end succeeds and does nothing. If the back end
// refuses, the attachment and the statements stay as they are and the call can be repeated.
SQLRETURN VxOdbcDispatcher::Disconnect(std::uint64_t connectionId) {
    ForgetOwnRecord(SQL_HANDLE_DBC, connectionId);
    const BackEndHandle connection = LookupConnection(connectionId);
    if (connection.backEnd == nullptr) {
        return SQL_SUCCESS;
    }
    const SQLRETURN result = connection.backEnd->SQLDisconnect(connection.handle);
    if (!SQL_SUCCEEDED(result)) {
        return result;
    }
    DetachAndFree(connectionId, connection);
    return result;
}

// Goes straight to the back end when one is attached. Otherwise the pair is kept and success is
// returned; setting one option twice keeps both entries, and the replay applies the later one
// last.
SQLRETURN VxOdbcDispatcher::SetConnectOption(std::uint64_t connectionId, std::uint16_t option, std::uint64_t value) {
    ForgetOwnRecord(SQL_HANDLE_DBC, connectionId);
    const BackEndHandle connection = LookupConnection(connectionId);
    if (connection.backEnd != nullptr) {
        return connection.backEnd->SQLSetConnectOptionW(connection.handle, option, value);
    }
    std::lock_guard lock(mutex_);
    const auto found = connections_.find(connectionId);
    if (found == connections_.end()) {
        throw InvalidHandleException(SQL_HANDLE_DBC, connectionId);
    }
    // Judged by the back end only when the connect replays it.
    found->second.optionsToReplay.push_back({option, value});
    return SQL_SUCCESS;
}

SQLRETURN VxOdbcDispatcher::GetConnectAttrW(std::uint64_t connectionId, SQLINTEGER attribute, SQLPOINTER value,
                                            SQLINTEGER bufferLength, SQLINTEGER* length) {
    // Also clears the own record of an earlier call, so it must come before the post below, which
    // would otherwise be wiped.
    const BackEndHandle connection = LookupConnectionForCall(connectionId);
    if (connection.backEnd == nullptr) {
        // A driver manager refuses to read an attribute of a connection that is not
        // open (08003); asking whether a connect that failed left a dead link is no
        // misuse that should stop the process.
        PostOwnRecord(SQL_HANDLE_DBC, connectionId, std::string(NotOpenState), std::string(NotOpenMessage));
        return SQL_ERROR;
    }
    return connection.backEnd->SQLGetConnectAttrW(connection.handle, attribute, value, bufferLength, length);
}

SQLRETURN VxOdbcDispatcher::SetConnectAttrW(std::uint64_t connectionId, SQLINTEGER attribute, SQLPOINTER value,
                                            SQLINTEGER stringLength) {
    const BackEndHandle connection = LookupConnection(connectionId);
    if (connection.backEnd == nullptr) {
        throw std::logic_error("unimplemented");
    }
    return connection.backEnd->SQLSetConnectAttrW(connection.handle, attribute, value, stringLength);
}

}  // namespace Orlevant

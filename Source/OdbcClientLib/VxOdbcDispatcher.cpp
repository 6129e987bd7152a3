// VxOdbcDispatcher: construction, the process-wide instance, lookups, allocation,
// freeing and the fatal report.
#include "OdbcClientLib/VxOdbcDispatcher.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "CommonNonMfcLib/Contract.h"
#include "CommonNonMfcLib/WideString.h"
#include "OdbcClientLib/ScopeExit.h"
#include "OdbcDriverManager/VxOdbcDirectBackEnd.h"
#include "OdbcClientLib/VxOdbcShmBackEnd.h"

namespace Orlevant {

namespace {

const char* const FatalReportHeading = "An internal error has occurred and this application will exit.\n\n";

// Guards instanceOwner and each store to instance. The atomic pointer mirrors what the owner
// holds, so that Instance() can read it without taking this mutex.
std::mutex instanceMutex;
std::unique_ptr<VxOdbcDispatcher> instanceOwner;
std::atomic<VxOdbcDispatcher*> instance{nullptr};

// The report must go out even when an exception text is not valid UTF-8.
std::wstring WidenForReport(const std::string& text) {
    try {
        return Utf8ToUtf16(text);
    } catch (...) {
        // Copies one byte to one wide character, which cannot fail on malformed UTF-8. ASCII parts
        // stay readable, while a multi-byte character comes out as several characters.
        return std::wstring(text.begin(), text.end());
    }
}

}  // namespace

// For SQL_HANDLE_STMT and id 12 the text reads "Invalid statement handle: 12". Kind and id are
// also kept apart from the text, so a catcher need not parse it.
VxOdbcDispatcher::InvalidHandleException::InvalidHandleException(std::int16_t kind, std::uint64_t id)
    : std::logic_error("Invalid " + HandleKindName(kind) + " handle: " + std::to_string(id)), kind_(kind), id_(id) {}

// A kind without a name here is given as its number, so building the exception text works for
// unsupported handle types too.
std::string VxOdbcDispatcher::HandleKindName(std::int16_t kind) {
    switch (kind) {
        case SQL_HANDLE_ENV:
            return "environment";
        case SQL_HANDLE_DBC:
            return "connection";
        case SQL_HANDLE_STMT:
            return "statement";
        default:
            return std::to_string(kind);
    }
}

// The order matters to FindBackEnd, which returns the first back end whose architecture matches.
VxOdbcDispatcher::VxOdbcDispatcher() {
    backEnds_.push_back(std::make_unique<VxOdbcShmBackEnd>(OdbcArchitecture::Bits32, nullptr));
    backEnds_.push_back(std::make_unique<VxOdbcDirectBackEnd>());
}

VxOdbcDispatcher::VxOdbcDispatcher(std::vector<std::unique_ptr<IVxOdbcBackEnd>> backEnds)
    : backEnds_(std::move(backEnds)) {
    // The checks read the member, because the parameter has already been moved from. The other
    // methods dereference the entries of backEnds_ without a null test and rely on this.
    ExpectPrecondition(!backEnds_.empty());
    ExpectPrecondition(
        std::none_of(backEnds_.begin(), backEnds_.end(), [](const auto& backEnd) { return backEnd == nullptr; }));
}

VxOdbcDispatcher::~VxOdbcDispatcher() = default;

// Double-checked creation: the acquire load pairs with the release store below, so a thread that
// sees the pointer also sees the finished object. Threads that find null queue on the mutex, and
// the second test keeps the later ones from building another instance.
VxOdbcDispatcher& VxOdbcDispatcher::Instance() {
    if (VxOdbcDispatcher* existing = instance.load(std::memory_order_acquire)) {
        return *existing;
    }
    std::lock_guard lock(instanceMutex);
    if (instanceOwner == nullptr) {
        instanceOwner = std::make_unique<VxOdbcDispatcher>();
        instance.store(instanceOwner.get(), std::memory_order_release);
    }
    return *instanceOwner;
}

// Hands the former instance to the caller, who then owns it; references obtained from Instance()
// earlier live only as long as that owner. With a null replacement the atomic becomes null as
// well, and the next Instance() call builds a default dispatcher.
std::unique_ptr<VxOdbcDispatcher> VxOdbcDispatcher::ExchangeInstanceForTesting(
    std::unique_ptr<VxOdbcDispatcher> replacement) {
    std::lock_guard lock(instanceMutex);
    std::swap(instanceOwner, replacement);
    instance.store(instanceOwner.get(), std::memory_order_release);
    return replacement;
}

void VxOdbcDispatcher::SetFatalErrorReporter(FatalErrorReporter reporter) {
    std::lock_guard lock(mutex_);
    reporter_ = std::move(reporter);
}

// The allocating methods call this with mutex_ held. One counter serves environments, connections
// and statements, so their ids do not overlap: if an environment gets 7, a connection allocated
// next gets 8.
std::uint64_t VxOdbcDispatcher::NextId() { return nextId_++; }

// The caller holds mutex_. An unknown id throws, whereas a known environment to which no
// connection has attached a back end yet gives an empty handle, so callers must test backEnd
// before using it.
VxOdbcDispatcher::BackEndHandle VxOdbcDispatcher::LookupEnvironmentLocked(std::uint64_t id) {
    const auto found = environments_.find(id);
    if (found == environments_.end()) {
        throw InvalidHandleException(SQL_HANDLE_ENV, id);
    }
    // With back ends of several architectures on one environment, environment-level
    // calls go to the one attached first.
    const auto& shared = found->second.backEndEnvironments;
    if (shared.empty()) {
        return {};
    }
    return {shared.front().backEnd, shared.front().handle};
}

// The caller holds mutex_. For a connection that is allocated but not attached, the result carries
// a null backEnd rather than an exception.
VxOdbcDispatcher::BackEndHandle VxOdbcDispatcher::LookupConnectionLocked(std::uint64_t id) {
    const auto found = connections_.find(id);
    if (found == connections_.end()) {
        throw InvalidHandleException(SQL_HANDLE_DBC, id);
    }
    return {found->second.backEnd, found->second.backEndConnection};
}

// The iterator points into a vector that other calls grow and shrink, so it may be used only while
// the caller still holds mutex_.
std::vector<VxOdbcDispatcher::StatementRecord>::iterator VxOdbcDispatcher::FindStatementLocked(std::uint64_t id) {
    return std::find_if(statements_.begin(), statements_.end(),
                        [id](const StatementRecord& record) { return record.statementId == id; });
}

// The reference has the same limit as the iterator behind it: a statement added or erased after
// mutex_ is released can move the record. Callers copy out what they need before unlocking.
VxOdbcDispatcher::StatementRecord& VxOdbcDispatcher::StatementLocked(std::uint64_t id) {
    const auto found = FindStatementLocked(id);
    if (found == statements_.end()) {
        throw InvalidHandleException(SQL_HANDLE_STMT, id);
    }
    return *found;
}

VxOdbcDispatcher::BackEndHandle VxOdbcDispatcher::LookupStatementLocked(std::uint64_t id) {
    const StatementRecord& found = StatementLocked(id);
    return {found.backEnd, found.backEndStatement};
}

VxOdbcDispatcher::BackEndHandle VxOdbcDispatcher::LookupEnvironment(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    return LookupEnvironmentLocked(id);
}

VxOdbcDispatcher::BackEndHandle VxOdbcDispatcher::LookupConnection(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    return LookupConnectionLocked(id);
}

VxOdbcDispatcher::BackEndHandle VxOdbcDispatcher::LookupStatement(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    return LookupStatementLocked(id);
}

// Lookup for calls that start new work on a statement. It drops the dispatcher's own record left
// by an earlier call, copies the back-end handle under the lock and then announces the call to the
// back end. Plain LookupStatement does neither, so it leaves an earlier record in place.
VxOdbcDispatcher::BackEndHandle VxOdbcDispatcher::LookupStatementForCall(std::uint64_t id) {
    BackEndHandle target;
    {
        std::lock_guard lock(mutex_);
        StatementRecord& found = StatementLocked(id);
        if (found.own.phase != OwnRecord::Phase::None) {
            found.own = OwnRecord{};
        }
        target = {found.backEnd, found.backEndStatement};
    }
    // Outside the lock: the back end may wait for its statement's own.
    if (target.backEnd != nullptr) {
        target.backEnd->BeginStatementCall(target.handle);
    }
    return target;
}

// An unknown id passes silently through ForgetOwnRecord and is reported by the exception from
// LookupConnection. The lock is taken once for each of the two steps.
VxOdbcDispatcher::BackEndHandle VxOdbcDispatcher::LookupConnectionForCall(std::uint64_t id) {
    ForgetOwnRecord(SQL_HANDLE_DBC, id);
    return LookupConnection(id);
}

VxOdbcDispatcher::BackEndHandle VxOdbcDispatcher::LookupHandle(std::int16_t handleType, std::uint64_t id) {
    std::lock_guard lock(mutex_);
    switch (handleType) {
        case SQL_HANDLE_ENV:
            return LookupEnvironmentLocked(id);
        case SQL_HANDLE_DBC:
            return LookupConnectionLocked(id);
        case SQL_HANDLE_STMT:
            return LookupStatementLocked(id);
        default:
            throw InvalidHandleException(handleType, id);
    }
}

// Throws instead of returning null, so callers can use the reference at once. AttachBackEnd relies
// on this to stop before it touches an existing attachment.
IVxOdbcBackEnd& VxOdbcDispatcher::FindBackEnd(OdbcArchitecture architecture) {
    for (const auto& backEnd : backEnds_) {
        if (backEnd->GetArchitecture() == architecture) {
            return *backEnd;
        }
    }
    throw std::runtime_error("No such back end available with that architecture");
}

// Searches by concrete type, not by architecture. The result is null when the dispatcher was built
// with a set of back ends that holds no VxOdbcDirectBackEnd.
IVxOdbcBackEnd* VxOdbcDispatcher::FindInProcessBackEnd() {
    for (const auto& backEnd : backEnds_) {
        if (dynamic_cast<VxOdbcDirectBackEnd*>(backEnd.get()) != nullptr) {
            return backEnd.get();
        }
    }
    return nullptr;
}

// No back end is called here: the record starts without back-end environments, and the first
// connect on each back end adds one.
SQLRETURN VxOdbcDispatcher::AllocEnvironment(std::uint64_t* id) {
    if (id == nullptr) {
        return SQL_ERROR;
    }
    std::lock_guard lock(mutex_);
    const std::uint64_t newId = NextId();
    environments_.emplace(newId, EnvironmentRecord{});
    *id = newId;
    return SQL_SUCCESS;
}

SQLRETURN VxOdbcDispatcher::AllocConnection(std::uint64_t environmentId, std::uint64_t* id) {
    ExpectPrecondition(id != nullptr);
    std::lock_guard lock(mutex_);
    // Checked under the same lock as the insertion below, so the environment cannot be erased
    // between the two. The new connection stays without a back end until AttachBackEnd runs.
    if (!environments_.contains(environmentId)) {
        throw InvalidHandleException(SQL_HANDLE_ENV, environmentId);
    }
    const std::uint64_t newId = NextId();
    ConnectionRecord record;
    record.environmentId = environmentId;
    connections_.emplace(newId, std::move(record));
    *id = newId;
    return SQL_SUCCESS;
}

// The back end allocates first, without mutex_ held, and only a success gets an id and a record.
// On failure its result is returned and *id stays untouched.
SQLRETURN VxOdbcDispatcher::AllocStatement(std::uint64_t connectionId, std::uint64_t* id) {
    ExpectPrecondition(id != nullptr);
    const BackEndHandle connection = LookupConnection(connectionId);
    if (connection.backEnd == nullptr) {
        throw std::logic_error("Attempting to allocate a statement on an unconnected handle");
    }
    VxOdbcHandle backEndStatement = 0;
    const SQLRETURN result = connection.backEnd->SQLAllocStmt(connection.handle, &backEndStatement);
    if (!SQL_SUCCEEDED(result)) {
        return result;
    }
    // Closes the back-end statement if anything throws before its record is stored, for example
    // when the vector cannot grow. It is dismissed only once the record holds the handle.
    auto statementGuard = MakeScopeExitStmtHandleCloser(backEndStatement, *connection.backEnd);
    std::lock_guard lock(mutex_);
    const std::uint64_t newId = NextId();
    *id = newId;
    statements_.push_back({connectionId, newId, connection.backEnd, backEndStatement, {}});
    statementGuard.Dismiss();
    return result;
}

// Works on a copy of the list so that back-end calls run without mutex_. Each freed entry is
// struck from the record at once: with entries A and B, if A is freed and B refuses, the record
// keeps B alone and a repeated call does not free A twice.
SQLRETURN VxOdbcDispatcher::FreeEnvironment(std::uint64_t id) {
    std::vector<BackEndEnvironment> shared;
    {
        std::lock_guard lock(mutex_);
        // Called only for its exception on an unknown id, which also guarantees that at() below
        // finds the record.
        LookupEnvironmentLocked(id);
        shared = environments_.at(id).backEndEnvironments;
    }
    SQLRETURN result = SQL_SUCCESS;
    for (const BackEndEnvironment& environment : shared) {
        result = environment.backEnd->SQLFreeEnv(environment.handle);
        // SQL_INVALID_HANDLE counts as freed, since the back end no longer knows the handle and
        // keeping the entry would block the environment's release for good.
        if (!SQL_SUCCEEDED(result) && result != SQL_INVALID_HANDLE) {
            // The record keeps what the back end refused to free.
            return result;
        }
        std::lock_guard lock(mutex_);
        // Looked up again because the lock was released during the back-end call and the record
        // may have gone meanwhile.
        const auto found = environments_.find(id);
        if (found != environments_.end()) {
            std::erase_if(found->second.backEndEnvironments, [&environment](const BackEndEnvironment& kept) {
                return kept.backEnd == environment.backEnd && kept.handle == environment.handle;
            });
        }
    }
    std::lock_guard lock(mutex_);
    environments_.erase(id);
    return result;
}

// Frees the back-end connection first, then removes the record, and last frees the back-end
// environment if this was its final connection. A refusal in the first step leaves the record as
// it was, so the id can still be used.
SQLRETURN VxOdbcDispatcher::FreeConnection(std::uint64_t id) {
    const BackEndHandle connection = LookupConnection(id);
    const SQLRETURN result =
        connection.backEnd != nullptr ? connection.backEnd->SQLFreeConnect(connection.handle) : SQL_SUCCESS;
    if (!SQL_SUCCEEDED(result) && result != SQL_INVALID_HANDLE) {
        return result;
    }
    std::optional<BackEndHandle> handedBack;
    {
        std::lock_guard lock(mutex_);
        const auto found = connections_.find(id);
        if (found == connections_.end()) {
            return result;
        }
        // A connection freed while attached (its connect failed, or it was never
        // disconnected) still holds a reference on its back-end environment.
        if (found->second.backEnd != nullptr) {
            handedBack = ReleaseBackEndEnvironmentLocked(found->second.environmentId, found->second.backEnd,
                                                         found->second.backEndEnvironment);
        }
        connections_.erase(found);
    }
    // Runs after the lock is released and after the connection on this environment was freed. Its
    // result is not passed on; the caller gets that of SQLFreeConnect.
    if (handedBack) {
        handedBack->backEnd->SQLFreeEnv(handedBack->handle);
    }
    return result;
}

SQLRETURN VxOdbcDispatcher::FreeStatement(std::uint64_t id, std::uint16_t option) {
    const BackEndHandle statement = LookupStatementForCall(id);
    ExpectPrecondition(statement.backEnd != nullptr);
    const SQLRETURN result = statement.backEnd->SQLFreeStmt(statement.handle, option);
    // Only SQL_DROP ends the statement's life; other options leave the record and its id valid. A
    // drop the back end refuses also keeps the record.
    if (option == SQL_DROP && (SQL_SUCCEEDED(result) || result == SQL_INVALID_HANDLE)) {
        std::lock_guard lock(mutex_);
        const auto found = FindStatementLocked(id);
        if (found != statements_.end()) {
            statements_.erase(found);
        }
    }
    return result;
}

SQLRETURN VxOdbcDispatcher::FreeHandle(std::int16_t handleType, std::uint64_t id) {
    switch (handleType) {
        case SQL_HANDLE_ENV:
            return FreeEnvironment(id);
        case SQL_HANDLE_DBC:
            return FreeConnection(id);
        case SQL_HANDLE_STMT:
            return FreeStatement(id, SQL_DROP);
        default:
            throw InvalidHandleException(handleType, id);
    }
}

// Never returns. A null error gives a report with the heading alone.
void VxOdbcDispatcher::ReportFatalError(std::exception_ptr error) {
    std::string narrow = FatalReportHeading;
    if (error) {
        // Rethrowing is the way to reach the object behind an exception_ptr; the handlers then
        // pick its text.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& exception) {
            narrow += exception.what();
        } catch (...) {
            narrow += "Unknown exception";
        }
    }
    // Never unlocked: no other thread may touch the tables while the process ends.
    mutex_.lock();
    if (reporter_) {
        try {
            reporter_(WidenForReport(narrow));
        } catch (...) {
            // The process ends either way; the report still goes to standard error.
        }
    }
    std::fputs(narrow.c_str(), stderr);
    std::fputc('\n', stderr);
    // std::abort need not flush open streams, so the report is pushed out first.
    std::fflush(stderr);
    std::abort();
}

}  // namespace Orlevant

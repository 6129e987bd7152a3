// VxOdbcShmBackEnd: the statement map, each state under its own lock, and the bindings kept in it.
#include "VxOdbcShmBackEndImpl.h"

#include <stdexcept>

namespace Orlevant {
namespace {

// Under the map's lock: the statement's state, whose own lock is then taken.
// Taking it while the map is locked keeps the state from being erased between
// the two; the map lock is never taken while a state's lock is held.
std::unique_lock<std::mutex> LockFound(VxOdbcShmBackEnd::Impl& impl, std::int32_t statement,
                                       ShmStatementState*& state) {
    std::lock_guard mapLock(impl.statementMutex);
    const auto found = impl.statements.find(statement);
    if (found == impl.statements.end()) {
        throw std::out_of_range("invalid unordered_map<K, T> key");
    }
    state = found->second.get();
    return std::unique_lock(state->mutex);
}

// Erases a state once nothing holds it (a fetch on another thread may).
template <class Iterator>
Iterator EraseState(std::unordered_map<std::int32_t, std::unique_ptr<ShmStatementState>>& statements,
                    Iterator entry) {
    std::unique_ptr<ShmStatementState> state = std::move(entry->second);
    const Iterator next = statements.erase(entry);
    { std::lock_guard wait(state->mutex); }
    return next;
}

template <class Binding>
void StoreBinding(std::vector<Binding>& bindings, std::uint16_t number, const Binding& binding, Binding& replaced) {
    if (bindings.size() < std::size_t{number} + 1) {
        bindings.resize(std::size_t{number} + 1);
    }
    replaced = bindings[number];
    bindings[number] = binding;
}

}  // namespace

VxOdbcShmBackEnd::Impl::LockedState::LockedState(Impl& impl, std::int32_t statement)
    : scope_(impl.server), lock_(LockFound(impl, statement, state_)) {}

void VxOdbcShmBackEnd::Impl::AddStatement(std::int32_t statement, std::int32_t connection) {
    ShmServerConnection::CallScope scope(server);
    std::lock_guard lock(statementMutex);
    // A handle the server hands out again is a new statement: the old bindings
    // point at buffers that belong to the statement that was freed.
    const auto found = statements.find(statement);
    if (found != statements.end()) {
        EraseState(statements, found);
    }
    statements.emplace(statement, std::make_unique<ShmStatementState>(connection));
}

void VxOdbcShmBackEnd::Impl::RemoveStatement(std::int32_t statement) {
    ShmServerConnection::CallScope scope(server);
    std::lock_guard lock(statementMutex);
    const auto found = statements.find(statement);
    if (found != statements.end()) {
        EraseState(statements, found);
    }
}

void VxOdbcShmBackEnd::Impl::DropConnectionStatements(std::int32_t connection) {
    ShmServerConnection::CallScope scope(server);
    std::lock_guard lock(statementMutex);
    for (auto entry = statements.begin(); entry != statements.end();) {
        entry = entry->second->connection == connection ? EraseState(statements, entry) : std::next(entry);
    }
}

void VxOdbcShmBackEnd::Impl::ResetFetchBatch(std::int32_t statement) {
    LockedState state(*this, statement);
    state->fetchBatch.clear();
    state->readPosition = BufferView();
}

void VxOdbcShmBackEnd::Impl::DiscardFetchedRows(std::int32_t statement) {
    try {
        ResetFetchBatch(statement);
    } catch (const std::out_of_range&) {
        // A statement without state has no rows to discard.
    }
}

void VxOdbcShmBackEnd::Impl::ClearColumnBindings(std::int32_t statement) {
    LockedState(*this, statement)->columns.clear();
}

void VxOdbcShmBackEnd::Impl::ClearParameterBindings(std::int32_t statement) {
    LockedState(*this, statement)->parameters.clear();
}

BindingRecord VxOdbcShmBackEnd::Impl::RecordColumnBinding(std::int32_t statement, std::uint16_t column,
                                                          std::int16_t cType, void* buffer, std::int64_t bufferLength,
                                                          std::int64_t* indicator, ShmColumnBinding& replaced) {
    LockedState state(*this, statement);
    // Only a null buffer unbinds; a buffer of length 0 still receives the
    // column's indicator.
    if (buffer == nullptr) {
        StoreBinding(state->columns, column, ShmColumnBinding{}, replaced);
        return MakeBindingRecord(column, cType, NullBufferLength);
    }
    const std::int64_t length = EffectiveBufferLength(cType, buffer, bufferLength);
    StoreBinding(state->columns, column, ShmColumnBinding{cType, buffer, length, indicator}, replaced);
    return MakeBindingRecord(column, cType, length);
}

BindingRecord VxOdbcShmBackEnd::Impl::RecordParameterBinding(std::int32_t statement, std::uint16_t number,
                                                             std::int16_t inputOutputType, std::int16_t cType,
                                                             void* buffer, std::int64_t bufferLength,
                                                             std::int64_t* indicator, ShmParameterBinding& replaced) {
    LockedState state(*this, statement);
    const std::int64_t length = EffectiveBufferLength(cType, buffer, bufferLength);
    StoreBinding(state->parameters, number,
                 ShmParameterBinding{inputOutputType, ShmColumnBinding{cType, buffer, length, indicator}}, replaced);
    // The server binds a null value pointer too, so that the driver sees what
    // the caller gave.
    return MakeBindingRecord(number, cType, buffer != nullptr ? length : NullBufferLength);
}

void VxOdbcShmBackEnd::Impl::RestoreColumnBinding(std::int32_t statement, std::uint16_t column,
                                                  const ShmColumnBinding& replaced) {
    ShmColumnBinding refused;
    StoreBinding(LockedState(*this, statement)->columns, column, replaced, refused);
}

void VxOdbcShmBackEnd::Impl::RestoreParameterBinding(std::int32_t statement, std::uint16_t number,
                                                     const ShmParameterBinding& replaced) {
    ShmParameterBinding refused;
    StoreBinding(LockedState(*this, statement)->parameters, number, replaced, refused);
}

SQLRETURN VxOdbcShmBackEnd::Impl::FetchRow(std::int32_t statement) {
    // The statement's own lock is held across the exchange, as the batch belongs
    // to the state it is read into; other statements are not held up.
    LockedState state(*this, statement);
    if (state->readPosition.Remaining() == 0) {
        state->fetchBatch.clear();
        state->readPosition = BufferView();
        state->fetchBatch = Call(VxOdbcCallCode::FetchBatch, statement);
        state->readPosition = BufferView(state->fetchBatch.data(), state->fetchBatch.size());
    }
    return TakeFetchedRow(*state);
}

}  // namespace Orlevant

// VxOdbcShmBackEnd: the statement map, each state under its own lock, and the bindings kept in it.
#include "VxOdbcShmBackEndImpl.h"

#include "CommonNonMfcLib/Contract.h"
#include "OdbcClientLib/RefusedCallException.h"

#include <algorithm>
#include <array>
#include <optional>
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
        throw VxOdbcShmBackEnd::Impl::StatementWithoutStateException();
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

// A binding reaches the server only after the batch it would otherwise meet
// half-written there, as when the fetch held the statement until its batch came.
void AwaitBatchEnd(ShmStatementState& state) {
    if (state.batch != nullptr) {
        state.batch->AwaitEnd();
    }
}

template <class Binding>
void StoreBinding(std::vector<Binding>& bindings, std::uint16_t number, const Binding& binding, Binding& replaced) {
    if (bindings.size() < std::size_t{number} + 1) {
        bindings.resize(std::size_t{number} + 1);
    }
    replaced = bindings[number];
    bindings[number] = binding;
}

// Whether a value bound as the binding says, with this length/indicator, was
// cut (ODBC's 01004): empty when the binding does not tell.
std::optional<bool> ValueCut(const ShmColumnBinding& binding) {
    if (FixedCTypeSize(binding.cType) != 0) {
        return false;
    }
    if (binding.lengthIndicator == nullptr ||
        (binding.cType != SQL_C_CHAR && binding.cType != SQL_C_WCHAR && binding.cType != SQL_C_BINARY)) {
        return std::nullopt;
    }
    const std::int64_t length = *binding.lengthIndicator;
    if (length == SQL_NULL_DATA) {
        return false;
    }
    if (length < 0) {
        return true;
    }
    const std::int64_t terminator = binding.cType == SQL_C_WCHAR ? 2 : (binding.cType == SQL_C_CHAR ? 1 : 0);
    return length + terminator > binding.givenLength;
}

// A row fetched ahead was cut for columns bound when its batch was asked for;
// the application has unbound some of them since. The driver's warning says
// only that a bound value was cut (every record 01004): when no value of a
// column still bound was, a one-row fetch under today's bindings, as in
// process, cuts nothing and warns of nothing.
bool CutOnlyForUnboundColumns(const ShmStatementState& state, const RowDiagnostics& records) {
    static constexpr std::array<std::uint16_t, SqlStateUnits> Truncated{'0', '1', '0', '0', '4', 0};
    if (records.empty() || !std::all_of(records.begin(), records.end(), [](const RowDiagnostic& record) {
            return record.state == Truncated;
        })) {
        return false;
    }
    bool unbound = false;
    for (std::size_t column = 0; column < state.batchColumns.size(); ++column) {
        if (state.batchColumns[column].buffer == nullptr) {
            continue;
        }
        if (column >= state.columns.size() || state.columns[column].buffer == nullptr) {
            unbound = true;
            continue;
        }
        if (!state.BatchCarries(column, state.columns[column])) {
            return false;
        }
        const std::optional<bool> cut = ValueCut(state.columns[column]);
        if (!cut || *cut) {
            return false;
        }
    }
    return unbound;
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

void VxOdbcShmBackEnd::Impl::EndResultAfter(std::int32_t statement, SQLRETURN result,
                                            const std::shared_ptr<ShmReplyStream>& rowsBefore) {
    if (result == SQL_ERROR || result == SQL_INVALID_HANDLE) {
        return;
    }
    try {
        LockedState state(*this, statement);
        if (state->batch == rowsBefore) {
            state->BeginResult();
        } else {
            state->result.fetch_add(1);
        }
    } catch (const StatementWithoutStateException&) {
        // A statement without state has no rows to discard.
    }
}

std::shared_ptr<ShmReplyStream> VxOdbcShmBackEnd::Impl::RowsAhead(std::int32_t statement) {
    try {
        return LockedState(*this, statement)->batch;
    } catch (const StatementWithoutStateException&) {
        return nullptr;
    }
}

std::shared_ptr<ShmReplyStream> VxOdbcShmBackEnd::Impl::RowsBeforeNewResult(std::int32_t statement) {
    try {
        LockedState state(*this, statement);
        if (state->batch != nullptr && state->batch->PeekAfterTheEnd()) {
            throw RefusedCallException(InvalidCursorStateState, InvalidCursorStateMessage);
        }
        return state->batch;
    } catch (const StatementWithoutStateException&) {
        return nullptr;
    }
}

namespace {

// Under the map's lock, so that the state stays while its records are read.
template <class Read>
auto WithFetchRecords(VxOdbcShmBackEnd::Impl& impl, std::int32_t statement, Read&& read)
    -> decltype(read(std::declval<ShmStatementState&>())) {
    std::lock_guard mapLock(impl.statementMutex);
    const auto found = impl.statements.find(statement);
    if (found == impl.statements.end()) {
        return {};
    }
    std::lock_guard guard(found->second->diagnosticsMutex);
    return read(*found->second);
}

}  // namespace

void VxOdbcShmBackEnd::Impl::ForgetFetchRecords(std::int32_t statement) noexcept {
    WithFetchRecords(*this, statement, [](ShmStatementState& state) -> SharedRowDiagnostics {
        state.fetchRecords.reset();
        return nullptr;
    });
}

SharedRowDiagnostics VxOdbcShmBackEnd::Impl::FetchRecords(std::int32_t statement, std::int16_t* headerReturnCode) {
    return WithFetchRecords(*this, statement, [headerReturnCode](ShmStatementState& state) {
        if (headerReturnCode != nullptr) {
            *headerReturnCode = state.fetchReturnCode;
        }
        return state.fetchRecords;
    });
}

std::optional<std::optional<RowDiagnostic>> VxOdbcShmBackEnd::Impl::TakeFetchRecord(std::int32_t statement) {
    return WithFetchRecords(*this, statement, [](ShmStatementState& state) {
        std::optional<std::optional<RowDiagnostic>> taken;
        if (state.fetchRecords) {
            taken.emplace();
            if (state.fetchRecordsTaken < state.fetchRecords->size()) {
                *taken = (*state.fetchRecords)[state.fetchRecordsTaken++];
            }
        }
        return taken;
    });
}

VxOdbcShmBackEnd::Impl::Interruption::Interruption(Impl& impl, std::int32_t statement)
    : impl_(impl), statement_(statement) {
    std::lock_guard lock(impl_.statementMutex);
    ticket_ = ++impl_.lastInterruption;
    impl_.interruptions[statement_].insert(ticket_);
}

VxOdbcShmBackEnd::Impl::Interruption::~Interruption() {
    {
        std::lock_guard lock(impl_.statementMutex);
        const auto found = impl_.interruptions.find(statement_);
        found->second.erase(ticket_);
        if (found->second.empty()) {
            impl_.interruptions.erase(found);
        }
    }
    impl_.interruptionEnded.notify_all();
}

void VxOdbcShmBackEnd::Impl::AwaitEarlierInterruptions(std::int32_t statement) {
    std::unique_lock lock(statementMutex);
    const std::uint64_t askedAt = lastInterruption;
    interruptionEnded.wait(lock, [&] {
        const auto found = interruptions.find(statement);
        return found == interruptions.end() || *found->second.begin() > askedAt;
    });
}

std::optional<std::uint64_t> VxOdbcShmBackEnd::Impl::CurrentResult(std::int32_t statement) {
    // Under the map's lock only: the state stays while it is held, and a fetch
    // that waits for its rows holds the state's own.
    std::lock_guard lock(statementMutex);
    const auto found = statements.find(statement);
    if (found == statements.end()) {
        return std::nullopt;
    }
    return found->second->result.load();
}

void VxOdbcShmBackEnd::Impl::DiscardRowsOf(std::int32_t statement, std::optional<std::uint64_t> result) {
    if (!result) {
        return;
    }
    try {
        LockedState state(*this, statement);
        if (state->result.load() == *result) {
            state->DiscardBatch();
        }
    } catch (const StatementWithoutStateException&) {
        // A statement without state has no rows to discard.
    }
}

BindingRecord VxOdbcShmBackEnd::Impl::RecordColumnBinding(ShmStatementState& state, std::uint16_t column,
                                                          std::int16_t cType, void* buffer, std::int64_t bufferLength,
                                                          std::int64_t* indicator, ShmColumnBinding& replaced) {
    AwaitBatchEnd(state);
    // Only a null buffer unbinds; a buffer of length 0 still receives the
    // column's indicator.
    if (buffer == nullptr) {
        StoreBinding(state.columns, column, ShmColumnBinding{}, replaced);
        return MakeBindingRecord(column, cType, NullBufferLength);
    }
    const std::int64_t length = EffectiveBufferLength(cType, buffer, bufferLength);
    const ShmColumnBinding binding{cType, buffer, length, indicator, bufferLength};
    // The server converted the rows fetched ahead for the bindings of their batch
    // and holds them no more: none of them can take a value for another binding.
    if (!state.BatchCarries(column, binding) && state.HoldsRowsAhead()) {
        throw RefusedCallException(GeneralErrorState, ColumnRebindRefusal(column));
    }
    StoreBinding(state.columns, column, binding, replaced);
    // SQL_C_DEFAULT may stand for text: the driver is given the caller's length.
    return MakeBindingRecord(column, cType, cType == SQL_C_DEFAULT ? bufferLength : length);
}

BindingRecord VxOdbcShmBackEnd::Impl::RecordParameterBinding(ShmStatementState& state, std::uint16_t number,
                                                             ShmParameterBinding binding, ShmParameterBinding& replaced) {
    AwaitBatchEnd(state);
    ShmColumnBinding& value = binding.value;
    const std::int64_t givenLength = value.bufferLength;
    value.bufferLength = EffectiveBufferLength(value.cType, value.buffer, givenLength);
    value.givenLength = givenLength;
    StoreBinding(state.parameters, number, binding, replaced);
    // The server binds a null value pointer too, so that the driver sees what
    // the caller gave; SQL_C_DEFAULT may stand for text, whose length the driver is given.
    if (value.buffer == nullptr) {
        return MakeBindingRecord(number, value.cType, NullBufferLength);
    }
    return MakeBindingRecord(number, value.cType, value.cType == SQL_C_DEFAULT ? givenLength : value.bufferLength);
}

SQLRETURN VxOdbcShmBackEnd::Impl::FetchRow(std::int32_t statement) {
    // The statement's own lock is held while a row is waited for and read, as
    // the batch belongs to the state it is read into; other statements are not
    // held up. The batch is read as the server writes it.
    return ChangeLockedState(statement, [&](ShmStatementState& state) { return FetchLockedRow(statement, state); });
}

SQLRETURN VxOdbcShmBackEnd::Impl::FetchLockedRow(std::int32_t statement, ShmStatementState& state) {
    for (;;) {
        const bool fresh = state.batch == nullptr;
        if (fresh) {
            state.batchColumns = state.columns;
            state.batchRecords.reset();
            state.batch = server.CallStreamed(ToWire(VxOdbcCallCode::FetchBatch),
                                              [&](BufferView& request) { request.Write(statement); });
        }
        std::optional<SQLRETURN> row;
        bool offered = false;
        bool nullsTold = true;
        SharedRowDiagnostics records;
        std::optional<std::uint64_t> rowInPieces;
        try {
            row = state.batch->Read([&](BufferView& rows) -> std::optional<SQLRETURN> {
                offered = true;
                // A batch holds one row at least: an empty one fails the read.
                if (rows.Remaining() == 0 && !fresh) {
                    return std::nullopt;
                }
                // Its first bytes: the header's return code before its first row.
                if (fresh) {
                    state.batchReturnCode = rows.Read<std::int16_t>();
                }
                const auto result = rows.Read<std::int16_t>();
                if (result == RowInPiecesMark) {
                    rowInPieces = rows.Read<std::uint64_t>();
                    return result;
                }
                const SQLRETURN taken = TakeFetchedRow(result, rows, state, nullsTold, records);
                if (records != nullptr) {
                    state.batchRecords = records;
                }
                return taken;
            });
            // A row that ends the fetch (no data, an error) must end its batch too.
            if (row && !SQL_SUCCEEDED(*row)) {
                offered = false;
                const bool whole = state.batch->ReadToTheEnd();
                offered = true;
                ExpectPrecondition(whole);
            }
        } catch (const SharedMemoryBufferClient::SendCanceledException&) {
            state.batch.reset();
            server.DropThreadChannel();
            throw;
        } catch (...) {
            // A batch that could not be had is gone; a row that broke its rules
            // leaves the rest of it to the next fetch.
            if (!offered) {
                state.batch.reset();
            }
            throw;
        }
        if (!row) {
            state.batch.reset();
            continue;
        }
        if (rowInPieces) {
            // The mark ended its batch (it is no success); the row comes whole
            // after it, converted for the same bindings, which the lock kept.
            state.batch.reset();
            std::vector<std::uint8_t> whole;
            if (GatherPieces(VxOdbcCallCode::FetchRowPiece, statement, *rowInPieces, whole) != SQL_SUCCESS) {
                continue;
            }
            row = TakeWholeRow(whole, state, nullsTold, records);
        }
        if (*row == SQL_SUCCESS_WITH_INFO && records != nullptr && CutOnlyForUnboundColumns(state, *records)) {
            row = SQL_SUCCESS;
            records.reset();
        }
        // A row without records stands for the driver's none; one with records
        // posted them, and the header tells its return code from then on.
        static const SharedRowDiagnostics none = std::make_shared<const RowDiagnostics>();
        if (records != nullptr) {
            state.batchReturnCode = static_cast<std::int16_t>(*row);
        }
        {
            std::lock_guard guard(state.diagnosticsMutex);
            state.fetchRecords = records != nullptr ? std::move(records) : none;
            state.fetchRecordsTaken = 0;
            state.fetchReturnCode = state.batchReturnCode;
        }
        // The server binds the column with an indicator of its own, so the driver
        // never saw that the caller's is missing; the row fails as ODBC says. The
        // rest of the batch stays for the next fetch.
        if (!nullsTold && SQL_SUCCEEDED(*row)) {
            throw RefusedCallException(IndicatorRequiredState, IndicatorRequiredMessage);
        }
        return *row;
    }
}

SQLRETURN VxOdbcShmBackEnd::Impl::GatherPieces(VxOdbcCallCode code, std::int32_t statement, std::uint64_t size,
                                              std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    // Sized ahead, as announced: a row of many pieces is held once, never
    // copied into a larger one as it grows.
    bytes.reserve(static_cast<std::size_t>(size));
    while (bytes.size() < size) {
        const SQLRETURN answered = server.Call(
            ToWire(code), [&](BufferView& request) { request.Write(statement); },
            [&](BufferView& reply) {
                const auto result = reply.Read<std::int16_t>();
                const auto count = reply.Read<std::uint32_t>();
                // The peer is trusted with nothing: each piece adds to the bytes
                // and none goes past the size its announcement gave.
                ExpectPrecondition(result == SQL_SUCCESS ? count > 0 && count <= size - bytes.size() : count == 0);
                const auto [first, last] = reply.ReadSpan(count);
                bytes.insert(bytes.end(), first, last);
                return static_cast<SQLRETURN>(result);
            });
        if (answered != SQL_SUCCESS) {
            bytes.clear();
            return answered;
        }
    }
    return SQL_SUCCESS;
}

}  // namespace Orlevant

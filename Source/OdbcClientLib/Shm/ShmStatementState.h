// ShmStatementState: what the client keeps of one server statement: bindings and fetched rows.
#pragma once

#include "OdbcBridgeCommonLib/BufferView.h"
#include "OdbcBridgeCommonLib/VxOdbcTypes.h"
#include "OdbcClientLib/ShmReplyStream.h"

#include <sql.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace Orlevant {

// One bound parameter: SQL_PARAM_INPUT or SQL_PARAM_OUTPUT and where its value lives.
struct ShmParameterBinding {
    std::int16_t inputOutputType = 0;
    ShmColumnBinding value;
    // The C type whose size an input value has: for SQL_C_DEFAULT, which the
    // driver resolves, the default C type of the parameter's SQL type.
    std::int16_t valueType = 0;
};

struct ShmStatementState {
    explicit ShmStatementState(std::int32_t owningConnection) : connection(owningConnection) {}
    ShmStatementState(const ShmStatementState&) = delete;
    ShmStatementState& operator=(const ShmStatementState&) = delete;

    // Held by whatever reads or changes the members below, a fetch across its
    // exchange with the server: other statements go on meanwhile.
    std::mutex mutex;
    std::int32_t connection;
    // Indexed by column and parameter number; an entry without buffer is unbound.
    std::vector<ShmColumnBinding> columns;
    std::vector<ShmParameterBinding> parameters;
    // The fetch batch being handed out, read as the server writes it; none
    // before the first fetch and once a batch is used up or dropped.
    std::shared_ptr<ShmReplyStream> batch;
    // The column bindings the server converted the batch's values for.
    std::vector<ShmColumnBinding> batchColumns;
    // The records of the batch's last row that carried them, which a later row
    // of the batch may share (ReadRowDiagnostics).
    SharedRowDiagnostics batchRecords;
    // The return code that the driver manager's diagnostics header told after
    // the batch's last row handed out: the batch's first, or the last row's
    // that carried records.
    std::int16_t batchReturnCode = 0;
    // Counts the results begun on the statement, so that a cancel or close that
    // another thread's new result overtook leaves that result's rows alone. Read
    // without the statement's lock, which a fetch holds while it waits.
    std::atomic<std::uint64_t> result{0};
    // The records of the row that the application's last call on the statement
    // fetched, which its diagnostics show in place of the driver's until the
    // next call on the statement: the server may have asked the driver more
    // since (rows fetched ahead), or the row came from an earlier batch. None
    // after any other call. Under diagnosticsMutex, which is never held across
    // an exchange with the server, so that a call of another thread (a cancel)
    // is not held up by a fetch that waits.
    std::mutex diagnosticsMutex;
    SharedRowDiagnostics fetchRecords;
    // The header's return code after that row, which a row without records
    // shows in place of the driver manager's.
    std::int16_t fetchReturnCode = 0;
    // How many of them SQLError has handed out, which it hands out once each.
    std::size_t fetchRecordsTaken = 0;

    // Drops the rows not handed out yet; the server is done with the batch then.
    void DiscardBatch() noexcept {
        if (batch != nullptr) {
            batch->Discard();
            batch.reset();
        }
    }
    // Rows fetched ahead belong to the result that a new one replaces.
    void BeginResult() noexcept {
        DiscardBatch();
        result.fetch_add(1);
    }
    // Whether rows that carry values remain in the batch, after the server has
    // written all of it; the row that ends a result carries none. Throws as
    // ShmReplyStream::Read when the wait fails.
    bool HoldsRowsAhead() const;
    // Whether the batch carries the column's values converted for this binding:
    // the column was bound with the same C type and buffer length when the batch
    // was asked for.
    bool BatchCarries(std::size_t column, const ShmColumnBinding& binding) const noexcept;
};

// The bytes a bound buffer receives at most: a fixed-length C type's own size,
// which ODBC uses whatever length the caller gives, for SQL_C_DEFAULT at least
// the largest of them (the column's default C type may be any), else the
// caller's length (at least 0).
std::int64_t EffectiveBufferLength(std::int16_t cType, const void* buffer, std::int64_t bufferLength);

// The values of the bound input parameters, in ascending number, as their
// values block carries them, each read from the application's buffer with the
// length its indicator holds now (SQL_NTS counted out; no indicator: SQL_NTS
// for character types, the buffer length otherwise). An SQL_C_DEFAULT value is
// read as its SQL type's default C type would be, and as a text of its length
// or counted out too, whichever is longer: the driver chooses how to read it.
// Throws RefusedCallException S1C00 for a value left for data at execution and
// S1090 for another negative length ODBC does not name, and S1001 for a value
// longer than the bridge carries (BridgeValueMostBytes). A value bound without
// buffer travels with its length as it is and no bytes. An output parameter
// bound as SQL_C_DEFAULT travels too, with the bytes its buffer holds within
// its length: the driver chooses its C type as it writes it, so the server's
// buffer starts from them and whatever the driver leaves is the application's.
std::vector<BoundValue> InputParameterValues(const ShmStatementState& state);
// Which of the values (their positions) travel ahead of their execution
// (ParameterValuePiece) so that the values block of the others takes at most
// room bytes: none when all of it fits, else the largest until the rest fits.
// A block of values without bytes that still does not fit leaves its request
// too large, which the request's write refuses.
std::vector<std::size_t> ValuesToSendAhead(std::span<const BoundValue> values, std::uint64_t room);
// Reads a reply's values block into the parameters' buffers; fails as
// ReadBoundValues, and returns false as it does for a NULL without indicator.
bool CopyOutputParameterValues(BufferView& reply, const ShmStatementState& state);
// Hands out the next row of a fetch batch, whose return code result has been
// read from rows, into the bound columns and returns that return code. A column that the batch does not carry for its binding (only
// one bound once no rows are left ahead, see HoldsRowsAhead) keeps its buffer as
// it is for the batch's rows. A row that breaks the batch's rules fails a
// precondition (std::logic_error) or ReadBoundValues' checks. nullsTold turns
// false when a NULL of the row found its column bound without indicator.
// records receives the row's diagnostic records when it carries them
// (RowCarriesDiagnostics), else none; the batch's records before it are
// state.batchRecords.
SQLRETURN TakeFetchedRow(std::int16_t result, BufferView& rows, const ShmStatementState& state, bool& nullsTold,
                         SharedRowDiagnostics& records);
// The same for a row that came in pieces (RowInPiecesMark): its bytes hold the
// return code and exactly the one row, else a precondition fails.
SQLRETURN TakeWholeRow(std::vector<std::uint8_t>& bytes, const ShmStatementState& state, bool& nullsTold,
                       SharedRowDiagnostics& records);

}  // namespace Orlevant

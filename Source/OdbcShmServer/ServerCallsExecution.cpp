// ServerCalls: executions with their parameter values, and fetch batches of bound columns.
#include "OdbcShmServer/ServerCalls.h"

#include "DiagnosticFieldAnswers.h"
#include "ServerCallArguments.h"

#include "OdbcBridgeCommonLib/BridgeCaps.h"
#include "OdbcBridgeCommonLib/VxOdbcCallCodes.h"
#include "OdbcBridgeCommonLib/WireFrame.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>

namespace Orlevant {
namespace {

// The most bytes that pieces sent ahead may add up to; the client refuses a
// longer text before any of it travels.
constexpr std::size_t StatementTextMostBytes = BridgeStatementTextMostBytes;

// One parameter value of a request, still where it lies in the request.
struct ReceivedValue {
    std::uint16_t index = 0;
    std::int32_t length = 0;
    const std::uint8_t* first = nullptr;
    std::uint32_t count = 0;
};

std::vector<ReceivedValue> ReadValuesBlock(BufferView& arguments) {
    const auto count = arguments.Read<std::uint32_t>();
    std::vector<ReceivedValue> values;
    for (std::uint32_t item = 0; item < count; ++item) {
        ReceivedValue value;
        value.index = arguments.Read<std::uint16_t>();
        value.length = arguments.Read<std::int32_t>();
        value.count = arguments.Read<std::uint32_t>();
        value.first = arguments.ReadSpan(value.count).first;
        values.push_back(value);
    }
    return values;
}

// travel holds the facts of the buffer's C type, and must outlive the value.
BoundValue OutgoingValue(std::uint16_t index, const ServerBuffer& buffer, const ValueTravel& travel) {
    return Orlevant::OutgoingValue(index, buffer.cType, travel, buffer.bytes.data(), buffer.TravelLength(travel),
                                   buffer.indicator);
}

// A bound column as a fetch batch writes it. The bindings stay as they are
// while a batch is written, so the facts of each C type are looked up once for
// the batch, not for each row.
struct BatchColumn {
    std::uint16_t number = 0;
    ServerBuffer* buffer = nullptr;
    ValueTravel travel;
};

std::vector<BatchColumn> BatchColumns(const ServerColumns& columns) {
    std::vector<BatchColumn> batchColumns;
    batchColumns.reserve(columns.size());
    for (const auto& [number, buffer] : columns) {
        batchColumns.push_back(BatchColumn{number, buffer.get(), TravelOf(buffer->cType)});
    }
    return batchColumns;
}

// Whether the bytes hold a NUL of the C type's width, at which a driver that
// counts them out as a text stops.
bool HoldsTerminator(const ReceivedValue& input, std::int16_t cType) {
    const std::uint32_t width = cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 1;
    for (std::uint32_t at = 0; at + width <= input.count; at += width) {
        if (std::all_of(input.first + at, input.first + at + width, [](std::uint8_t byte) { return byte == 0; })) {
            return true;
        }
    }
    return false;
}

// The driver reads as many bytes as an input value's length says (a fixed-length
// type's size, a text's up to its NUL for SQL_NTS) from the server's buffer,
// which holds only the bytes that came: a length that the bytes do not cover is
// refused before the driver sees it.
void ExpectValueCarried(const ReceivedValue& input, std::int16_t cType) {
    if (input.length == SQL_NULL_DATA || input.length == SQL_DEFAULT_PARAM) {
        return;
    }
    const std::uint32_t fixedSize = FixedCTypeSize(cType);
    // SQL_NTS matters only for text: a fixed-size value comes whole with it.
    if (input.length == SQL_NTS && fixedSize == 0 && !HoldsTerminator(input, cType)) {
        throw std::runtime_error("Malformed request: parameter " + std::to_string(input.index) +
                                 " has SQL_NTS and carries no terminator");
    }
    if (input.length < 0 && input.length != SQL_NTS) {
        throw std::runtime_error("Malformed request: parameter " + std::to_string(input.index) + " has length " +
                                 std::to_string(input.length));
    }
    const std::uint64_t needed =
        fixedSize != 0 ? fixedSize : static_cast<std::uint64_t>(std::max<std::int64_t>(input.length, 0));
    if (input.count < needed) {
        throw std::runtime_error("Malformed request: parameter " + std::to_string(input.index) + " needs " +
                                 std::to_string(needed) + " bytes and carries " + std::to_string(input.count));
    }
}

void ExpectNoBytes(const ReceivedValue& input) {
    if (input.count != 0) {
        throw std::runtime_error("Malformed request: parameter " + std::to_string(input.index) +
                                 " has no value buffer and carries " + std::to_string(input.count) + " bytes");
    }
}

std::uint64_t RowSize(const std::vector<BoundValue>& values) {
    std::uint64_t size = ReturnCodeSize + ValuesBlockCountSize;
    for (const BoundValue& value : values) {
        size += ValuesBlockItemHeaderSize + BoundValueByteCount(value);
    }
    return size;
}

// At least RowSize: no value carries more than its buffer's length. A row
// that fits by this bound fits, and is not counted value by value.
std::uint64_t RowSizeBound(const std::vector<BoundValue>& values) {
    std::uint64_t size = ReturnCodeSize + ValuesBlockCountSize;
    for (const BoundValue& value : values) {
        size += ValuesBlockItemHeaderSize + (value.buffer != nullptr ? value.bufferLength : 0);
    }
    return size;
}

// A row's bytes as a fetch batch carries them: its return code, its values
// and, when it carries them, its records.
std::vector<std::uint8_t> RowBytes(SQLRETURN result, const std::vector<BoundValue>& values,
                                   const RowDiagnostics* records, std::uint64_t rowSize) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rowSize));
    BufferView row(bytes.data(), bytes.size());
    row.Write(static_cast<std::int16_t>(result));
    WriteBoundValues(row, values);
    if (records != nullptr) {
        WriteRowDiagnostics(row, *records, nullptr);
    }
    return bytes;
}

// The most bytes a row of these bound columns can take in a batch.
std::uint64_t LargestRowSize(const ServerColumns& columns) {
    std::uint64_t size = ReturnCodeSize + ValuesBlockCountSize;
    for (const auto& [number, buffer] : columns) {
        size += ValuesBlockItemHeaderSize + static_cast<std::uint64_t>(DriverBufferLength(buffer->cType, buffer->length));
    }
    return size;
}

// The pages of a fetch batch's reply, made present ahead of the rows in steps
// that grow from 64 KiB to 1 MiB: a large batch takes them in a few calls rather
// than a page fault each, a batch of a few rows takes no more than it needs.
class ReplyPages {
public:
    explicit ReplyPages(const BufferView& payload) : unprepared_(payload.Remaining()) {}

    void Cover(BufferView& payload, std::uint64_t rowSize) {
        // The row is written where pages are present already.
        if (payload.Remaining() - rowSize >= unprepared_) {
            return;
        }
        const std::uint64_t ahead = std::min(payload.Remaining(), std::max(step_, rowSize));
        payload.PrepareToWrite(ahead);
        unprepared_ = payload.Remaining() - ahead;
        step_ = std::min(step_ * 2, MostStep);
    }

private:
    static constexpr std::uint64_t MostStep = std::uint64_t{1} << 20;
    std::uint64_t unprepared_;  // remaining bytes whose pages are not yet present
    std::uint64_t step_ = std::uint64_t{64} << 10;
};

// Stores the input values in their parameters' server buffers, and the bytes an
// output buffer bound as SQL_C_DEFAULT holds in the application, which its
// server buffer starts from (ServerBuffer::StartFrom). Input values are as long
// as their length, not their bound buffer: a larger one gets a larger buffer,
// bound anew by rebind. Returns the first failed rebinding's code, else
// SQL_SUCCESS; throws for a value that its parameter cannot take. A value for a
// parameter that is no longer bound so here is passed over: another client
// thread reset or rebound the parameters after this value was collected, and the
// driver answers the execution as it would after that reset on one thread.
template <class Rebind>
SQLRETURN StoreParameterValues(ServerStatement& statement, const std::vector<ReceivedValue>& inputs,
                               Rebind&& rebind) {
    for (const ReceivedValue& input : inputs) {
        const auto bound = statement.parameters.find(input.index);
        if (bound == statement.parameters.end()) {
            continue;
        }
        ServerParameter& parameter = *bound->second;
        if (parameter.inputOutputType != SQL_PARAM_INPUT) {
            // What an output buffer the driver chooses the C type for holds.
            if (parameter.value.cType == SQL_C_DEFAULT && !parameter.withoutBuffer) {
                parameter.value.StartFrom(std::span(input.first, input.count));
            }
            continue;
        }
        if (parameter.withoutBuffer) {
            // The driver reads no bytes through a null value pointer, whatever the length says.
            ExpectNoBytes(input);
            parameter.value.indicator = input.length;
            continue;
        }
        ExpectValueCarried(input, parameter.value.cType);
        if (input.count > static_cast<std::uint64_t>(parameter.value.length)) {
            parameter.value.Allocate(input.count);
            const SQLRETURN rebound = rebind(input.index, parameter);
            if (!SQL_SUCCEEDED(rebound)) {
                return rebound;
            }
        }
        std::memcpy(parameter.value.bytes.data(), input.first, input.count);
        parameter.value.indicator = input.length;
    }
    return SQL_SUCCESS;
}

// The parameter markers of the statement just executed, as the driver counts
// them; none known when asking would cost the application the execution's
// diagnostics (which any later call on the statement clears) or the driver
// does not tell.
std::optional<SQLSMALLINT> ExecutedMarkers(IVxOdbcBackEnd& backEnd, VxOdbcHandle handle, SQLRETURN result) {
    SQLSMALLINT count = 0;
    if (result != SQL_SUCCESS || !SQL_SUCCEEDED(backEnd.SQLNumParams(handle, &count))) {
        return std::nullopt;
    }
    return count;
}

// The reply of an execution: its return code and the output values, written
// straight from the parameters' buffers by a writer that holds the statement.
// A failed execution has none; the caller's buffers stay as they were, and a
// parameter without buffer has nowhere to receive one, nor one without a
// marker in the statement, which the driver writes nothing for. A reply too
// large for the channel waits whole for the channel's pieces
// (ExecutionReplyPiece), announced by RowInPiecesMark and its size.
ReplyWriter ExecutionReply(SQLRETURN result, std::shared_ptr<ServerHandles::Found> held,
                           std::optional<SQLSMALLINT> markers) {
    return [result, held, markers](BufferView& payload) {
        ServerStatement& statement = *held->statement;
        std::vector<BoundValue> values;
        // Reserved: each value refers to its own.
        std::vector<ValueTravel> travels;
        travels.reserve(statement.parameters.size());
        for (const auto& [number, parameter] : statement.parameters) {
            if (parameter->inputOutputType == SQL_PARAM_OUTPUT && !parameter->withoutBuffer &&
                SQL_SUCCEEDED(result) && (!markers || number <= *markers)) {
                const ValueTravel& travel = travels.emplace_back(TravelOf(parameter->value.cType));
                values.push_back(OutgoingValue(number, parameter->value, travel));
            }
        }
        const std::uint64_t size = RowSize(values);
        if (size > payload.Remaining()) {
            statement.replyInPieces[CallingChannel()].Hold(RowBytes(result, values, nullptr, size));
            payload.WriteAll(RowInPiecesMark, size);
            return;
        }
        payload.Write(static_cast<std::int16_t>(result));
        WriteBoundValues(payload, values);
    };
}

// The next piece of what waits in pieces, written by a writer that holds the
// statement; SQL_NO_DATA and no bytes when nothing waits.
ReplyWriter NextPieceReply(std::shared_ptr<ServerHandles::Found> held, RowInPieces& pieces) {
    if (!pieces.Waiting()) {
        return Reply(SQL_NO_DATA, std::uint32_t{0});
    }
    return [held, &pieces](BufferView& payload) {
        payload.Write(std::int16_t{SQL_SUCCESS});
        pieces.WriteNextPiece(payload);
    };
}

// Puts the values a channel sent ahead of its execution in front of the bytes
// the execution's values block carries for their parameters; joined keeps the
// bytes the inputs then point at. The values are taken, so none reaches a later
// execution. Throws std::runtime_error for a value sent ahead for a parameter
// the block does not carry.
void JoinValuesAhead(ServerStatement& statement, std::vector<ReceivedValue>& inputs,
                     std::map<std::uint16_t, std::vector<std::uint8_t>>& joined) {
    const auto sent = statement.valuesAhead.find(CallingChannel());
    if (sent == statement.valuesAhead.end()) {
        return;
    }
    joined = std::move(sent->second);
    statement.valuesAhead.erase(sent);
    std::size_t found = 0;
    for (ReceivedValue& input : inputs) {
        const auto ahead = joined.find(input.index);
        if (ahead == joined.end()) {
            continue;
        }
        ++found;
        std::vector<std::uint8_t>& bytes = ahead->second;
        bytes.insert(bytes.end(), input.first, input.first + input.count);
        input.first = bytes.data();
        input.count = CheckedCastToUInt32(static_cast<std::uint64_t>(bytes.size()));
    }
    if (found != joined.size()) {
        throw std::runtime_error("Malformed request: a parameter value sent ahead for a parameter the execution "
                                 "does not carry");
    }
}

// The driver's records of the statement's last call, each message whole, with
// the answers of their fields (FetchedRecordFields). Reading them changes
// nothing in the driver.
RowDiagnostics DriverRecords(IVxOdbcBackEnd& backEnd, VxOdbcHandle handle, KeptFieldAnswers& kept) {
    RowDiagnostics records;
    for (SQLSMALLINT number = 1; number < std::numeric_limits<std::int16_t>::max(); ++number) {
        RowDiagnostic record;
        std::array<SQLWCHAR, SqlStateUnits> state{};
        std::vector<SQLWCHAR> message(static_cast<std::size_t>(FetchedTextUnits));
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        SQLRETURN result = SQL_SUCCESS;
        for (;;) {
            result = backEnd.SQLGetDiagRecW(SQL_HANDLE_STMT, handle, number, state.data(), &nativeError,
                                            message.data(), static_cast<SQLSMALLINT>(message.size()), &length);
            // A message cut for the buffer is asked again whole.
            if (result != SQL_SUCCESS_WITH_INFO || length < 0 ||
                static_cast<std::size_t>(length) < message.size() ||
                message.size() > static_cast<std::size_t>(std::numeric_limits<SQLSMALLINT>::max() - 1)) {
                break;
            }
            message.resize(std::min<std::size_t>(static_cast<std::size_t>(length) + 1,
                                                 std::numeric_limits<SQLSMALLINT>::max()));
        }
        if (!SQL_SUCCEEDED(result)) {
            break;
        }
        state[SqlStateUnits - 1] = 0;
        std::copy(state.begin(), state.end(), record.state.begin());
        record.nativeError = nativeError;
        const auto end = std::find(message.begin(), message.end(), SQLWCHAR{0});
        record.message.assign(message.begin(), end);
        FetchedRecordFields(backEnd, handle, number, record, kept);
        records.push_back(std::move(record));
    }
    return records;
}

// The SQL type of each measured column of the result as the driver describes
// it, asked once for each column of a result: whether a cut value fills a
// binary buffer (ValueExtent).
void DescribeMeasuredColumns(IVxOdbcBackEnd& backEnd, VxOdbcHandle handle, ServerStatement& statement) {
    for (const auto& [column, buffer] : statement.columns) {
        if (!buffer->MeasuresDriverWrites() || statement.resolvedColumns.contains(column) ||
            (statement.resultColumns && column > *statement.resultColumns)) {
            continue;
        }
        buffer->Describe(static_cast<std::int16_t>(ColumnNumericAttribute(backEnd, handle, column, SQL_COLUMN_TYPE)),
                         statement.defaultTypes);
        statement.resolvedColumns.insert(column);
    }
}

// What the driver tells of the result once its first row is fetched.
void DescribeResult(IVxOdbcBackEnd& backEnd, VxOdbcHandle handle, ServerStatement& statement) {
    SQLSMALLINT columns = 0;
    statement.resultColumns =
        SQL_SUCCEEDED(backEnd.SQLNumResultCols(handle, &columns)) ? std::optional<SQLSMALLINT>(columns) : std::nullopt;
    statement.resultDescribed = true;
    DescribeMeasuredColumns(backEnd, handle, statement);
}

// The next row for a fetch batch: a row kept from the last batch, one of the
// rowset fetched in arrays, or one fetched alone into the one-row buffers.
// fromArray tells whether the row is still the row array's waiting row;
// records receives the driver's records of the fetch that brought the row,
// when it carries them (RowCarriesDiagnostics).
SQLRETURN NextRow(IVxOdbcBackEnd& backEnd, VxOdbcHandle handle, ServerStatement& statement,
                  const std::vector<BatchColumn>& columns, std::size_t rowsThatFit, std::vector<BoundValue>& values,
                  bool& fromArray, RowDiagnostics& records) {
    ServerRowArray& rowArray = statement.rowArray;
    records.clear();
    fromArray = rowArray.HasRow();
    if (!fromArray && !statement.pendingRow && rowArray.FetchRowset(backEnd, handle, statement.columns, rowsThatFit)) {
        fromArray = true;
        statement.rowsetRecords = rowArray.RowsetReported() ? DriverRecords(backEnd, handle, statement.keptFields)
                                                            : RowDiagnostics{};
    }
    if (fromArray) {
        rowArray.RowValues(values);
        const SQLRETURN result = rowArray.RowResult();
        if (RowCarriesDiagnostics(result)) {
            records = statement.rowsetRecords;
        }
        return result;
    }
    SQLRETURN result = SQL_SUCCESS;
    const bool pending = statement.pendingRow.has_value();
    if (pending) {
        result = *statement.pendingRow;
        statement.pendingRow.reset();
        records = std::move(statement.pendingRecords);
        statement.pendingRecords.clear();
    } else {
        // Every indicator is marked before the fetch: a failed fetch has written
        // the columns before the one it failed at (psqlODBC), and those only
        // reach the application, as in process. A driver may leave the
        // indicator of a value it wrote alone (psqlODBC, for a number): a row
        // that succeeds has it as it was.
        for (const BatchColumn& column : columns) {
            ServerBuffer* buffer = column.buffer;
            buffer->indicatorBefore = buffer->indicator;
            buffer->indicator = UnwrittenIndicator;
            buffer->PrepareForDriverWrites();
        }
        result = backEnd.SQLFetch(handle);
        if (result == SQL_ERROR) {
            rowArray.KeepOneRowAfterFailure();
        }
        if (RowCarriesDiagnostics(result)) {
            records = DriverRecords(backEnd, handle, statement.keptFields);
        }
        // Asked after the records are read, which any call on the statement drops.
        if (SQL_SUCCEEDED(result) && !statement.resultDescribed) {
            DescribeResult(backEnd, handle, statement);
        }
    }
    // Columns bound beyond the result's: the driver writes no value there, and
    // an indicator or none (the SQLite driver sets it to 0), fetched alone. The
    // result's columns are known once its first row is fetched.
    const int lastInResult = statement.resultColumns ? int{*statement.resultColumns} : std::numeric_limits<int>::max();
    // One pass over the columns per row: what the driver wrote, then the value,
    // set in place in the list sized for the batch's columns.
    const bool fetched = !pending;
    values.resize(columns.size());
    std::size_t count = 0;
    for (const BatchColumn& column : columns) {
        ServerBuffer* buffer = column.buffer;
        if (fetched) {
            buffer->indicatorWritten = buffer->indicator != UnwrittenIndicator;
            if (!buffer->indicatorWritten) {
                buffer->indicator = buffer->indicatorBefore;
            }
            if (column.travel.measured) {
                buffer->NoteDriverWrites(result);
            }
        }
        if (int{column.number} > lastInResult) {
            if (SQL_SUCCEEDED(result) && buffer->indicatorWritten) {
                values[count++] = BoundValue{column.number, buffer->cType, buffer->bytes.data(), 0, buffer->indicator};
            }
        } else if (SQL_SUCCEEDED(result) || (result == SQL_ERROR && buffer->indicatorWritten)) {
            values[count++] = OutgoingValue(column.number, *buffer, column.travel);
        }
    }
    // Dropped rather than resized: no size computed here can grow the list.
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(count), values.end());
    return result;
}

// Carries out, on the writer's thread, a cancel that comes while a fetch batch
// is written: at the next row, or as the writer ends.
class BatchCancellation {
public:
    BatchCancellation(IVxOdbcBackEnd& backEnd, VxOdbcHandle handle, ServerStatement& statement)
        : backEnd_(backEnd), handle_(handle), statement_(statement) {
        std::lock_guard guard(statement_.cancelling);
        statement_.writingBatch = true;
    }
    ~BatchCancellation() { CarryOut(false); }
    BatchCancellation(const BatchCancellation&) = delete;
    BatchCancellation& operator=(const BatchCancellation&) = delete;

    // True when a cancel came: the driver has cancelled the statement (closed
    // its result) and the rows fetched ahead are forgotten.
    bool Cancelled() { return CarryOut(true); }

private:
    bool CarryOut(bool writing) {
        bool cancelled = false;
        {
            std::lock_guard guard(statement_.cancelling);
            statement_.writingBatch = writing;
            cancelled = std::exchange(statement_.batchCancelled, false);
        }
        if (cancelled) {
            backEnd_.SQLCancel(handle_);
            statement_.ForgetResult();
        }
        return cancelled;
    }

    IVxOdbcBackEnd& backEnd_;
    VxOdbcHandle handle_;
    ServerStatement& statement_;
};

// Whether a row may be fetched ahead of the application's own fetch: what the
// driver writes for each column must not depend on the binding the row meets.
// The SQLite driver resolves SQL_C_DEFAULT as the column is bound, from the
// result open then: a column bound so before this result may turn from a text
// into a number when the application binds it again the same way, so its rows
// come one at a time; one bound during this result is resolved the same way
// again.
bool RowsGoAhead(const ServerStatement& statement) {
    return std::all_of(statement.columns.begin(), statement.columns.end(), [&statement](const auto& column) {
        const ServerBuffer& buffer = *column.second;
        return buffer.cType != SQL_C_DEFAULT || buffer.boundInResult == statement.resultNumber;
    });
}

// The return code that the driver manager's diagnostics header tells now.
std::int16_t HeaderReturnCode(IVxOdbcBackEnd& backEnd, VxOdbcHandle handle) {
    SQLRETURN told = SQL_SUCCESS;
    backEnd.SQLGetDiagFieldA(SQL_HANDLE_STMT, handle, 0, SQL_DIAG_RETURNCODE, &told, 0, nullptr);
    return static_cast<std::int16_t>(told);
}

// Writes the rows of a fetch batch while the reply is written: each fetch is
// answered in the batch unless it does not fit, when it waits for the next batch.
// Each row is published once written, so that the client hands it out while the
// driver fetches the next; what goes into the batch does not depend on it.
void WriteFetchBatch(IVxOdbcBackEnd& backEnd, VxOdbcHandle handle, ServerStatement& statement,
                     BufferView& payload, ReplyProgress& progress) {
    // One list of values serves every row of the batch.
    std::vector<BoundValue> values;
    RowDiagnostics records;
    // The records of the batch's last row that carried them: a row whose records
    // are the same does not carry them again.
    RowDiagnostics previousRecords;
    const RowDiagnostics* previous = nullptr;
    values.reserve(statement.columns.size());
    const std::vector<BatchColumn> columns = BatchColumns(statement.columns);
    const std::uint64_t largestRow = LargestRowSize(statement.columns);
    // A value whose extent is told from the driver's answers (its indicator, its
    // row's records) comes from a one-row fetch, with the records read at once.
    const bool measured = std::any_of(statement.columns.begin(), statement.columns.end(),
                                      [](const auto& column) { return column.second->MeasuresDriverWrites(); });
    // At least RowSizeBound of each row fetched alone: the bindings stay as they
    // are for the batch. A batch with a measured column bounds each row by its
    // values.
    const auto travelLengthOf = [](const BatchColumn& column) { return column.buffer->TravelLength(column.travel); };
    const std::uint64_t aloneRowBound =
        measured ? std::numeric_limits<std::uint64_t>::max() : RowSizeBoundOf(columns, travelLengthOf);
    ReplyPages pages(payload);
    const ServerRowArray& rowArray = statement.rowArray;
    BatchCancellation cancellation(backEnd, handle, statement);
    // The bindings stay as they are while the batch is written: the statement is
    // held, and another thread's call waits for the whole batch.
    const bool rowsGoAhead = RowsGoAhead(statement);
    // Columns bound since the result was described.
    if (statement.resultDescribed) {
        DescribeMeasuredColumns(backEnd, handle, statement);
    }
    // The batch begins with the header's return code before its first row: the
    // driver manager's, unless rows it fetched before wait to be handed out.
    if (!statement.pendingRow && !rowArray.HasRow()) {
        statement.headerReturnCode = HeaderReturnCode(backEnd, handle);
    }
    pages.Cover(payload, sizeof statement.headerReturnCode);
    payload.Write(statement.headerReturnCode);
    // A row with warnings goes ahead like the rest: its records carry every
    // answer the application may ask of them (FetchedRecordFields).
    for (bool first = true;; first = false) {
        // A cancelled batch ends with the rows it has; the next fetch meets what
        // the driver made of the cancel.
        if (!first && (!rowsGoAhead || cancellation.Cancelled())) {
            return;
        }
        // After a failed fetch of the result, each row waits for the
        // application's fetch and its bindings (ServerRowArray::FetchFailed).
        if (!first && rowArray.FetchFailed() && !rowArray.HasRow()) {
            return;
        }
        // Rows fetched in arrays go out in the batch that fetched them: a rowset that
        // might not fit waits for the next batch, and the bindings made before it.
        if (!first && rowArray.Fetching() && !rowArray.HasRow() && largestRow > payload.Remaining()) {
            return;
        }
        bool fromArray = false;
        // The first row of a result comes alone: its columns are not known before.
        const bool alone = measured || !statement.resultDescribed ||
                           (statement.resultColumns && !columns.empty() &&
                            columns.back().number > *statement.resultColumns);
        const SQLRETURN result = NextRow(backEnd, handle, statement, columns,
                                         alone ? 0 : payload.Remaining() / largestRow, values, fromArray, records);
        const bool carried = RowCarriesDiagnostics(result);
        const std::uint64_t recordsSize = carried ? RowDiagnosticsSize(records, previous) : 0;
        // A row of the arrays may come from an earlier batch: the arrays bound it.
        const std::uint64_t rowBound = fromArray ? rowArray.RowSizeBound() : aloneRowBound;
        std::uint64_t rowSize = (rowBound <= payload.Remaining() ? rowBound : RowSizeBound(values)) + recordsSize;
        if (rowSize > payload.Remaining()) {
            rowSize = RowSize(values) + recordsSize;
        }
        if (rowSize > payload.Remaining()) {
            if (first) {
                // Not even an empty batch holds it: the batch says so, and the
                // row waits whole for the client to ask for its pieces.
                statement.rowInPieces.Hold(RowBytes(result, values, carried ? &records : nullptr, rowSize));
                statement.headerReturnCode = carried ? static_cast<std::int16_t>(result) : statement.headerReturnCode;
                if (fromArray) {
                    statement.rowArray.Advance();
                }
                payload.WriteAll(RowInPiecesMark, rowSize);
                progress.Publish(payload);
                return;
            }
            if (!fromArray) {
                statement.pendingRow = result;
                statement.pendingRecords = std::move(records);
            }
            return;
        }
        pages.Cover(payload, rowSize);
        payload.Write(static_cast<std::int16_t>(result));
        WriteBoundValues(payload, values);
        if (carried) {
            WriteRowDiagnostics(payload, records, previous);
            std::swap(previousRecords, records);
            previous = &previousRecords;
            statement.headerReturnCode = static_cast<std::int16_t>(result);
        }
        progress.Publish(payload);
        if (fromArray) {
            statement.rowArray.Advance();
        }
        if (!SQL_SUCCEEDED(result)) {
            return;
        }
    }
}

}  // namespace

template <class Unit>
ReplyWriter ServerCalls::AnswerExecDirect(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    std::vector<Unit> text = arguments.Read<std::vector<Unit>>();
    std::vector<ReceivedValue> inputs = ReadValuesBlock(arguments);
    ExpectRequestEnd(arguments);
    auto found = handles_.Find(ServerHandleKind::Statement, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE, std::uint32_t{0});
    }
    ServerStatement& statement = *found->statement;
    // Taken first: pieces sent ahead belong to this execution whichever way it ends.
    TextArgument<Unit> statementText(TakeStatementText(statement, std::move(text)));
    std::map<std::uint16_t, std::vector<std::uint8_t>> joined;
    JoinValuesAhead(statement, inputs, joined);
    const SQLRETURN stored = StoreParameterValues(statement, inputs, [&](std::uint16_t number, ServerParameter& parameter) {
        return BindServerParameter(found->handle, number, parameter);
    });
    if (!SQL_SUCCEEDED(stored)) {
        return Reply(stored, std::uint32_t{0});
    }
    for (const auto& [number, parameter] : statement.parameters) {
        if (parameter->inputOutputType == SQL_PARAM_OUTPUT && !parameter->withoutBuffer) {
            parameter->value.PrepareForDriverWrites();
        }
    }
    const SQLRETURN result = statement.Execute([&] {
        if constexpr (sizeof(Unit) == sizeof(SQLWCHAR)) {
            return BackEnd().SQLExecDirectW(found->handle, statementText.Pointer(), statementText.LongLength());
        } else {
            return BackEnd().SQLExecDirectA(found->handle, statementText.Pointer(), statementText.LongLength());
        }
    });
    for (const auto& [number, parameter] : statement.parameters) {
        if (parameter->inputOutputType == SQL_PARAM_OUTPUT && !parameter->withoutBuffer) {
            parameter->value.NoteDriverWrites(result);
        }
    }
    statement.AfterNewResultCall(result);
    const bool outputs = std::any_of(statement.parameters.begin(), statement.parameters.end(), [](const auto& bound) {
        return bound.second->inputOutputType == SQL_PARAM_OUTPUT;
    });
    const std::optional<SQLSMALLINT> markers =
        outputs ? ExecutedMarkers(BackEnd(), found->handle, result) : std::nullopt;
    return ExecutionReply(result, std::make_shared<ServerHandles::Found>(std::move(*found)), markers);
}

ReplyWriter ServerCalls::AnswerExecDirectA(BufferView& arguments) { return AnswerExecDirect<SQLCHAR>(arguments); }

ReplyWriter ServerCalls::AnswerExecDirectW(BufferView& arguments) { return AnswerExecDirect<SQLWCHAR>(arguments); }

ReplyWriter ServerCalls::AnswerStatementTextPiece(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    const auto first = arguments.Read<std::uint8_t>();
    const auto piece = arguments.Read<std::vector<std::uint8_t>>();
    ExpectRequestEnd(arguments);
    const auto found = handles_.Find(ServerHandleKind::Statement, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE);
    }
    std::vector<std::uint8_t>& ahead = found->statement->textAhead[CallingChannel()];
    if (first != 0) {
        ahead.clear();
    }
    if (piece.size() > StatementTextMostBytes - ahead.size()) {
        found->statement->textAhead.erase(CallingChannel());
        throw std::runtime_error("A statement text sent ahead in pieces is longer than " +
                                 std::to_string(StatementTextMostBytes) + " bytes");
    }
    ahead.insert(ahead.end(), piece.begin(), piece.end());
    return Reply(SQL_SUCCESS);
}

ReplyWriter ServerCalls::AnswerParameterValuePiece(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    const auto number = arguments.Read<std::uint16_t>();
    const auto first = arguments.Read<std::uint8_t>();
    const auto piece = arguments.Read<std::vector<std::uint8_t>>();
    ExpectRequestEnd(arguments);
    const auto found = handles_.Find(ServerHandleKind::Statement, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE);
    }
    auto& channel = found->statement->valuesAhead[CallingChannel()];
    std::vector<std::uint8_t>& ahead = channel[number];
    if (first != 0) {
        ahead.clear();
    }
    // No parameter buffer holds more than a bound one may.
    if (piece.size() > static_cast<std::uint64_t>(BoundBufferMostBytes) - ahead.size()) {
        found->statement->valuesAhead.erase(CallingChannel());
        throw std::runtime_error("A parameter value sent ahead in pieces is longer than " +
                                 std::to_string(BoundBufferMostBytes) + " bytes");
    }
    ahead.insert(ahead.end(), piece.begin(), piece.end());
    return Reply(SQL_SUCCESS);
}

ReplyWriter ServerCalls::AnswerExecutionReplyPiece(BufferView& arguments) {
    const std::int32_t id = ReadSoleHandle(arguments);
    auto found = handles_.Find(ServerHandleKind::Statement, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE, std::uint32_t{0});
    }
    auto& waiting = found->statement->replyInPieces;
    const auto reply = waiting.find(CallingChannel());
    if (reply == waiting.end()) {
        return Reply(SQL_NO_DATA, std::uint32_t{0});
    }
    RowInPieces& pieces = reply->second;
    if (!pieces.Waiting()) {
        waiting.erase(reply);
        return Reply(SQL_NO_DATA, std::uint32_t{0});
    }
    return NextPieceReply(std::make_shared<ServerHandles::Found>(std::move(*found)), pieces);
}

ReplyWriter ServerCalls::AnswerFetchBatch(BufferView& arguments) {
    const std::int32_t id = ReadSoleHandle(arguments);
    auto found = handles_.Find(ServerHandleKind::Statement, id);
    if (!found) {
        // A batch like any other: the header, then the one row that tells.
        return Reply(SQL_SUCCESS, std::int16_t{SQL_INVALID_HANDLE}, std::uint32_t{0});
    }
    // The next row is the one in pieces: a batch now would hand out the row after it.
    if (found->statement->rowInPieces.Waiting()) {
        throw std::runtime_error("Malformed request: a fetch batch while a row waits for its pieces");
    }
    IVxOdbcBackEnd& backEnd = BackEnd();
    // The writer holds the statement until the batch is written, after this
    // handler has returned: a call of another thread waits for the whole batch.
    auto held = std::make_shared<ServerHandles::Found>(std::move(*found));
    return [&backEnd, held](BufferView& payload, ReplyProgress& progress) {
        WriteFetchBatch(backEnd, held->handle, *held->statement, payload, progress);
    };
}

ReplyWriter ServerCalls::AnswerFetchRowPiece(BufferView& arguments) {
    const std::int32_t id = ReadSoleHandle(arguments);
    auto found = handles_.Find(ServerHandleKind::Statement, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE, std::uint32_t{0});
    }
    // None waits once the result was closed, cancelled or replaced since the
    // batch that announced it. The piece is written straight from the row,
    // which the writer holds.
    RowInPieces& pieces = found->statement->rowInPieces;
    return NextPieceReply(std::make_shared<ServerHandles::Found>(std::move(*found)), pieces);
}

}  // namespace Orlevant

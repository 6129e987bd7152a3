// ServerHandles: the server's own small handle ids for the driver manager's handles, and bound buffers.
#pragma once

#include "OdbcShmServer/KeptFieldAnswers.h"
#include "OdbcShmServer/RowInPieces.h"
#include "OdbcShmServer/ServerRowArray.h"
#include "OdbcShmServer/ValueExtent.h"

#include "OdbcBridgeCommonLib/ValueTravel.h"
#include "OdbcDriverManager/IVxOdbcBackEnd.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Orlevant {

enum class ServerHandleKind { Environment, Connection, Statement };

// A buffer the driver writes a column into, or reads a parameter from. Its
// address stays put for as long as the driver holds it.
struct ServerBuffer {
    // The driver is given length bytes of cType, and room for all that it may
    // write: a fixed-size value whatever the length, for SQL_C_DEFAULT the
    // largest of them, and a terminator past a length too short for it.
    void Allocate(std::size_t size) {
        const auto driverLength = static_cast<SQLLEN>(size);
        bytes.assign(static_cast<std::size_t>(DriverBufferLength(cType, driverLength)) + OverrunBytes, 0);
        length = driverLength;
    }

    // Whether ODBC's rules leave open which bytes the driver writes, so that
    // only the value's extent travels (Orlevant::MeasuresDriverWrites).
    bool MeasuresDriverWrites() const { return Orlevant::MeasuresDriverWrites(cType); }

    // The bytes the driver may write into.
    SQLLEN Room() const { return static_cast<SQLLEN>(bytes.size() - OverrunBytes); }

    // Before the driver writes: a SQL_C_DEFAULT buffer is filled so that the
    // zeros it clears past a value can be seen (PrepareDefaultBuffer).
    void PrepareForDriverWrites() {
        if (cType == SQL_C_DEFAULT && !startsAsApplications) {
            PrepareDefaultBuffer(std::span(bytes.data(), static_cast<std::size_t>(Room())), length);
        }
    }

    // Before the driver writes: the buffer holds what the application's holds
    // within its length, so that the bytes the driver leaves there are the
    // application's as in process, and all of them go back.
    void StartFrom(std::span<const std::uint8_t> applications) {
        std::copy_n(applications.begin(), std::min<std::size_t>(applications.size(), static_cast<std::size_t>(length)),
                    bytes.begin());
        startsAsApplications = true;
    }

    // The SQL type the driver describes the column with for the result, or was
    // given for the parameter; for SQL_C_DEFAULT the C type it writes then,
    // unless it chose that as the column was bound (DefaultCTypes::ChosenAtBind).
    void Describe(std::int16_t describedType, const DefaultCTypes& defaultTypes) {
        sqlType = describedType;
        if (cType == SQL_C_DEFAULT && !chosenAtBind) {
            written = defaultTypes.For(describedType);
        }
    }

    // After the driver wrote, with the return code of its fetch or execution:
    // the value's extent by the C type it wrote and its answers (ValueExtent).
    void NoteDriverWrites(SQLRETURN result) {
        if (!MeasuresDriverWrites()) {
            return;
        }
        const DriverBufferShape shape{cType, sqlType, written, length, Room()};
        extent = ValueExtent(shape, DriverValueAnswer{result, indicator},
                             std::span<const std::uint8_t>(bytes.data(), static_cast<std::size_t>(Room())));
        // Within the length, the bytes the driver left are the application's;
        // past it, a driver that chooses the C type as it writes (psqlODBC, a
        // text for a boolean output parameter) may have cut a value where a
        // number would have been written whole, so what reaches past the length
        // is a number's only where the driver warned of nothing.
        if (std::exchange(startsAsApplications, false)) {
            const SQLLEN within = std::min(length, Room());
            extent = result == SQL_SUCCESS ? std::max(extent, within) : within;
        }
    }

    // The most bytes of a value that go back to the client: the driver's length,
    // but a wide text's whole units within the client's length (all of a length
    // of 1 the driver was given as it is), and for the measured types the
    // value's extent.
    // travel holds the facts of the buffer's C type.
    SQLLEN TravelLength(const ValueTravel& travel) const {
        if (travel.measured) {
            return extent;
        }
        return cType == SQL_C_WCHAR && length != boundLength ? std::min<SQLLEN>(length, boundLength / 2 * 2) : length;
    }

    static constexpr std::size_t OverrunBytes = 8;
    // The SQL type of the column as the driver describes it for the result, or
    // the parameter's; 0 while not known.
    std::int16_t sqlType = 0;
    std::int16_t cType = 0;
    // For SQL_C_DEFAULT: the C type the driver writes, once known (Describe),
    // and whether the driver chose it as the column was bound.
    std::optional<WrittenCType> written;
    bool chosenAtBind = false;
    // Until the driver's next writes are noted: the buffer started from the
    // application's bytes (StartFrom).
    bool startsAsApplications = false;
    // The length the client bound.
    SQLLEN boundLength = 0;
    std::vector<std::uint8_t> bytes;
    SQLLEN length = 0;  // the buffer length the driver is given
    SQLLEN indicator = 0;
    // The indicator as it was before the last one-row fetch marked it
    // (UnwrittenIndicator), and whether that fetch wrote it.
    SQLLEN indicatorBefore = 0;
    bool indicatorWritten = false;

    // For the measured types: the bytes of the last value the driver wrote.
    SQLLEN extent = 0;
    // For columns: the result of the statement (ServerStatement::resultNumber)
    // during which the driver was given this binding.
    std::uint64_t boundInResult = 0;
};

struct ServerParameter {
    // The client bound a null value pointer: so does the driver, and no value bytes travel.
    bool withoutBuffer = false;
    std::int16_t inputOutputType = 0;
    std::int16_t sqlType = 0;
    std::uint64_t columnSize = 0;
    std::int16_t decimalDigits = 0;
    ServerBuffer value;
};

struct ServerStatement {
    using Clock = std::chrono::steady_clock;

    // Held by every call on the statement for as long as it uses the statement
    // (a fetch batch's writer until the batch is written), so that calls of
    // other client threads wait for it; a cancel alone does not (Cancel).
    std::mutex mutex;
    // What a cancel, which comes beside the call it is meant for, shares with the
    // calls that hold the statement: taken by a cancel, by whatever frees the
    // statement in the driver, by an execution as it starts and ends, and by a
    // fetch batch's writer as it starts, between rows and as it ends.
    std::mutex cancelling;
    // Set, held and under cancelling, once the driver has freed the statement: a
    // call that waited for it finds no statement, a cancel no handle.
    bool freed = false;
    // Under cancelling: a fetch batch is being written; a cancel that came
    // meanwhile, which the writer carries out between two rows, so that the
    // driver is never cancelled in the middle of its fetch on another thread (the
    // SQLite driver frees the rows that its fetch still reads).
    bool writingBatch = false;
    bool batchCancelled = false;
    // Under cancelling: whether an execution runs in the driver, how many have
    // started, and when the last one started. The driver manager begins every
    // call on a statement, a cancel's too, by freeing the statement's
    // diagnostics, and the SQLite driver's cancel closes the result that a call
    // still reads: a cancel runs in the driver beside no other call, except
    // beside an execution that has run for a while, which by then waits in the
    // database for a cancel to reach it there.
    bool executing = false;
    std::uint64_t executions = 0;
    Clock::time_point executionStart;
    std::condition_variable executionEnded;
    // Under cancelling: a cancel that came while another call held the
    // statement. The next call that holds it carries the cancel out in the
    // driver, alone, before it uses the statement.
    bool cancelPending = false;
    std::map<std::uint16_t, std::unique_ptr<ServerBuffer>> columns;
    std::map<std::uint16_t, std::unique_ptr<ServerParameter>> parameters;
    // A row fetched from the driver that did not fit into its batch; it opens the next one.
    std::optional<SQLRETURN> pendingRow;
    // The driver's records of that row's fetch, and of the rowset fetched last
    // when one of its rows has any (RowCarriesDiagnostics): read as the driver
    // answered, since any later call on the statement drops them.
    RowDiagnostics pendingRecords;
    RowDiagnostics rowsetRecords;
    // The return code that the driver manager's diagnostics header tells after
    // the last row handed out: that of the last call that posted records. A
    // row without records shows it, while the driver manager has moved on to
    // the rows fetched ahead of it.
    std::int16_t headerReturnCode = SQL_SUCCESS;
    // What the fields of those records share from row to row.
    KeptFieldAnswers keptFields;
    // Rows fetched many at a time; they too wait for the next batch when they do not fit.
    ServerRowArray rowArray;
    // A row that not even an empty batch holds, waiting for the client to ask
    // for its pieces.
    RowInPieces rowInPieces;
    // The result's columns as the driver counts them, asked once its first row
    // is fetched (resultDescribed); none when the driver does not tell. Asked
    // before, psqlODBC describes a statement that is only prepared, which a
    // fetch the driver manager refuses and a close then leave without its
    // description.
    bool resultDescribed = false;
    std::optional<SQLSMALLINT> resultColumns;
    // The measured columns whose SQL type is known for the result
    // (ServerBuffer::Describe).
    std::set<std::uint16_t> resolvedColumns;
    // The statement's driver, and what it makes of SQL_C_DEFAULT.
    KnownDriver driver = KnownDriver::Unknown;
    DefaultCTypes defaultTypes;
    // The pieces of a statement text too long for one request, in the order they
    // came, by the channel that sent them, until the execute or prepare of that
    // channel takes them: a client thread makes one call at a time on its own
    // channel, so the pieces belong to the call it makes, and the calls of other
    // threads on the statement meanwhile run their own texts.
    std::map<std::uint64_t, std::vector<std::uint8_t>> textAhead;
    // The same for input values too large for their execution's request, by
    // channel and parameter number: the execution of that channel takes them.
    std::map<std::uint64_t, std::map<std::uint16_t, std::vector<std::uint8_t>>> valuesAhead;
    // An execution's reply too large for its channel, by the channel that made
    // the execution, until that channel has asked for all its pieces or its
    // next execution replaces it. A result closed meanwhile leaves it: the
    // output values are the execution's, not the result's.
    std::map<std::uint64_t, RowInPieces> replyInPieces;

    // Counts the results the statement has begun, a closed one among them:
    // each call that closes or replaces the result begins the next.
    std::uint64_t resultNumber = 0;

    // The result is closed or replaced: no row of it is handed out any more.
    void ForgetResult() {
        ++resultNumber;
        pendingRow.reset();
        rowInPieces.Drop();
        pendingRecords.clear();
        rowsetRecords.clear();
        keptFields.ForgetResult();
        rowArray.ForgetResult();
        resultDescribed = false;
        resultColumns.reset();
        resolvedColumns.clear();
    }

    // After a call that replaces the result, or none: the rows fetched ahead
    // are still the application's when the driver refused it (an open cursor
    // among the reasons), as they are in process.
    void AfterNewResultCall(SQLRETURN result) {
        if (result != SQL_ERROR && result != SQL_INVALID_HANDLE) {
            ForgetResult();
        }
    }

    // Runs the driver call that may free the statement's driver handle, the
    // statement being held, and marks it freed when the driver says it did.
    template <class Free>
    SQLRETURN FreeInDriver(Free&& free) {
        std::lock_guard guard(cancelling);
        const SQLRETURN result = free();
        freed = SQL_SUCCEEDED(result);
        return result;
    }

    // Runs an execution in the driver, the statement being held, as the call
    // that a cancel of another thread may meet there.
    template <class Call>
    SQLRETURN Execute(Call&& execute) {
        {
            std::lock_guard guard(cancelling);
            executing = true;
            ++executions;
            executionStart = Clock::now();
        }
        struct Ended {
            ServerStatement& statement;
            ~Ended() {
                {
                    std::lock_guard guard(statement.cancelling);
                    statement.executing = false;
                }
                statement.executionEnded.notify_all();
            }
        } ended{*this};
        return execute();
    }
};

// Ids are i32 values from 1 up, never reused, never pointers. Every member
// takes the table's mutex. A statement found is held by the call that found it:
// it stays alive and no other call uses it until the Found is gone, even when
// another thread removes it from the table meanwhile.
class ServerHandles {
public:
    // Cancels a statement in the driver, for a cancel that a call carries out.
    using CancelCall = std::function<void(VxOdbcHandle statement)>;

    struct Found {
        VxOdbcHandle handle = 0;
        // For statements only: the statement and the hold on it.
        std::shared_ptr<ServerStatement> statement;
        std::unique_lock<std::mutex> hold;
    };

    explicit ServerHandles(CancelCall cancel) : cancel_(std::move(cancel)) {}

    std::int32_t Add(ServerHandleKind kind, VxOdbcHandle handle, std::int32_t parent);
    // Empty when the id names no handle of that kind, or a statement that was
    // freed while this call waited for it. A statement is held once found (see
    // Found), after a cancel that waited for it has been carried out.
    std::optional<Found> Find(ServerHandleKind kind, std::int32_t id);
    // The statement without holding it, for a cancel; empty as Find.
    std::optional<Found> FindForCancel(std::int32_t id);
    // Every statement of the connection, each held, in the order of their ids.
    std::vector<Found> FindStatementsOf(std::int32_t connection);
    void Remove(std::int32_t id);
    // Forgets the statements of a connection that the driver manager has freed.
    void RemoveStatementsOf(std::int32_t connection);

private:
    struct Entry {
        ServerHandleKind kind;
        VxOdbcHandle handle;
        std::int32_t parent;
        std::shared_ptr<ServerStatement> statement;
    };
    // Without holding a statement found.
    std::optional<Found> Lookup(ServerHandleKind kind, std::int32_t id);
    std::optional<Found> Hold(Found found);

    CancelCall cancel_;
    std::mutex mutex_;
    std::unordered_map<std::int32_t, Entry> entries_;
    std::int32_t lastId_ = 0;
};

}  // namespace Orlevant

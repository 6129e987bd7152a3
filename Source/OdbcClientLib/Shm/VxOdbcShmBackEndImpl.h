// The inside of VxOdbcShmBackEnd: the server connection and the statement map, a lock per statement.
#pragma once

#include "OdbcClientLib/VxOdbcShmBackEnd.h"

#include "CommonNonMfcLib/Contract.h"
#include "OdbcBridgeCommonLib/BridgeCaps.h"
#include "OdbcBridgeCommonLib/CheckedCast.h"
#include "OdbcBridgeCommonLib/VxOdbcCallCodes.h"
#include "OdbcClientLib/RefusedCallException.h"
#include "OdbcClientLib/ShmReplyStream.h"
#include "OdbcClientLib/ShmServerConnection.h"
#include "ShmStatementState.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace Orlevant {

// ODBC 2.x's general error, as the driver manager gives it to the program.
inline constexpr const char* GeneralErrorState = "S1000";
// A NULL for a column or output parameter bound without length/indicator variable.
inline constexpr const char* IndicatorRequiredState = "22002";
inline constexpr const char* IndicatorRequiredMessage = "Indicator variable required but not supplied";

// An application's argument that the driver manager refuses before the driver
// sees it; so does the bridge, before anything travels. The SQLSTATEs are ODBC
// 2.x's, as the driver manager gives them to the program.
inline constexpr const char* InvalidLengthState = "S1090";
inline constexpr const char* InvalidLengthMessage = "Invalid string or buffer length";
inline constexpr const char* NullPointerState = "S1009";
inline constexpr const char* NullPointerMessage = "Invalid use of null pointer";
inline constexpr const char* DriverNotCapableState = "S1C00";
inline constexpr const char* DriverNotCapableMessage = "Driver not capable";
// A value or statement text longer than the bridge carries (BridgeCaps), refused
// before any of it travels, as a driver refuses what it cannot hold.
inline constexpr const char* TooLongState = "S1001";
std::string TooLongMessage(const std::string& what, std::uint64_t bytes, std::uint64_t most);
// A call that replaces the result of a statement whose cursor is open.
inline constexpr const char* InvalidCursorStateState = "24000";
inline constexpr const char* InvalidCursorStateMessage = "Invalid cursor state";

// A buffer length below 0 is refused with HY090.
inline void ExpectBufferLength(std::int64_t bufferLength) {
    if (bufferLength < 0) {
        throw RefusedCallException(InvalidLengthState, InvalidLengthMessage);
    }
}

// A text argument's length is SQL_NTS or a count of at least 0; HY090 otherwise.
inline void ExpectTextLength(std::int64_t length) {
    if (length < 0 && length != SQL_NTS) {
        throw RefusedCallException(InvalidLengthState, InvalidLengthMessage);
    }
}

// The text of a statement is a count of at least 1 or SQL_NTS (HY090) in a
// buffer (HY009).
inline void ExpectStatementText(const void* text, std::int64_t length) {
    if (text == nullptr) {
        throw RefusedCallException(NullPointerState, NullPointerMessage);
    }
    if (length <= 0 && length != SQL_NTS) {
        throw RefusedCallException(InvalidLengthState, InvalidLengthMessage);
    }
}

// The buffer length the server cuts a text for: a caller without a buffer asks
// for the length alone, which no text is cut for.
inline SQLSMALLINT CutLength(const void* buffer, SQLSMALLINT bufferLength) {
    return buffer == nullptr ? NoTextBuffer : bufferLength;
}

// A call on a handle that an ended server gave (ShmServerConnection ends a server
// whose reply is overdue): nothing is sent, and the call fails as a driver's
// call on a connection whose link is gone fails, with ODBC 2.x's 08S01.
inline constexpr const char* LinkFailureState = "08S01";
inline constexpr const char* EndedServerMessage =
    "Communication link failure: the ODBC server that held this handle has ended";

// A reply's payload, read field by field from its return code on. A field that
// is missing fails the read precondition.
class ReplyPayload {
public:
    explicit ReplyPayload(std::vector<std::uint8_t> bytes)
        : bytes_(std::move(bytes)), view_(bytes_.data(), bytes_.size()) {}
    ReplyPayload(const ReplyPayload&) = delete;
    ReplyPayload& operator=(const ReplyPayload&) = delete;

    template <class T>
    T Read() {
        return view_.Read<T>();
    }

private:
    std::vector<std::uint8_t> bytes_;
    BufferView view_;
};

struct VxOdbcShmBackEnd::Impl {
    Impl(OdbcArchitecture architecture, std::unique_ptr<IShmServerFactory> factory)
        : server(architecture, std::move(factory)) {}

    // The server's handles travel as i32. The dispatcher holds each with the
    // start of the server that gave it (ShmServerConnection::Generation) in its
    // upper half: a server started after another hands the same numbers out
    // again, and an ended server's handles must never reach it. The first
    // start's handles are the numbers widened with their sign; 0 stays 0, the
    // handle that is none.
    static VxOdbcHandle ClientHandle(std::int32_t handle, std::uint64_t start) noexcept;
    // The server's number of a handle of the running server's start; throws
    // RefusedCallException (LinkFailureState) for one of an ended server.
    std::int32_t ServerHandle(VxOdbcHandle handle) const;
    // Whether the handle came from a server that has ended since.
    bool FromEndedServer(VxOdbcHandle handle) const noexcept;
    // The environment that stands for environment in the running server: itself,
    // or for one of an ended server an environment allocated there in its place
    // (its connections are gone, but the dispatcher shares it with the next one).
    VxOdbcHandle LiveEnvironment(VxOdbcHandle environment);
    // Frees what stands for an environment of an ended server; SQL_SUCCESS.
    SQLRETURN ForgetEndedEnvironment(VxOdbcHandle environment);

    // Copying form on the calling thread's channel.
    template <class... Args>
    std::vector<std::uint8_t> Call(VxOdbcCallCode code, const Args&... arguments) {
        return server.Call(ToWire(code), arguments...);
    }
    // The same for a call whose reply is its return code alone.
    template <class... Args>
    SQLRETURN CallForReturnCode(VxOdbcCallCode code, const Args&... arguments) {
        ReplyPayload reply(Call(code, arguments...));
        return reply.Read<std::int16_t>();
    }

    // A statement without state: freed or disconnected, possibly by another
    // thread after the dispatcher found the handle. Its slots answer
    // SQL_INVALID_HANDLE for it.
    class StatementWithoutStateException : public std::out_of_range {
    public:
        StatementWithoutStateException() : std::out_of_range("invalid unordered_map<K, T> key") {}
    };

    // One statement's state under its own lock; the map's lock is held only to
    // find it. Counts as a call in flight, so it fails with the closing error once
    // the back end is closing, and throws StatementWithoutStateException for a
    // statement without state.
    class LockedState {
    public:
        LockedState(Impl& impl, std::int32_t statement);
        ShmStatementState& operator*() const noexcept { return *state_; }
        ShmStatementState* operator->() const noexcept { return state_; }

    private:
        ShmServerConnection::CallScope scope_;
        ShmStatementState* state_ = nullptr;
        std::unique_lock<std::mutex> lock_;
    };

    // Runs change(state) on the statement's locked state and returns what it
    // returns; the lock is held across the exchange that change makes (a fetch
    // batch's; a binding's or unbinding's, so that the client's bindings and the
    // server's change together, never interleaved with another thread's).
    // SQL_INVALID_HANDLE, with nothing sent, for a statement without state.
    // Fails with the closing error as LockedState.
    template <class Change>
    SQLRETURN ChangeLockedState(std::int32_t statement, Change&& change);

    // All count as calls in flight and fail with the closing error once the back
    // end is closing.
    void AddStatement(std::int32_t statement, std::int32_t connection);
    void RemoveStatement(std::int32_t statement);
    void DropConnectionStatements(std::int32_t connection);
    // The calls below leave a statement without state alone.
    // The rows fetched ahead of a call that replaces the result (rowsBefore,
    // the batch then) are dropped once the driver has taken the call; a call
    // it refused, on a cursor still open among the reasons, leaves them to the
    // application, as in process. A batch that another thread asked for
    // meanwhile belongs to what the call left.
    void EndResultAfter(std::int32_t statement, SQLRETURN result, const std::shared_ptr<ShmReplyStream>& rowsBefore);
    // The batch of the statement now; none for a statement without state.
    std::shared_ptr<ShmReplyStream> RowsAhead(std::int32_t statement);
    // The batch of the statement now, before a call that replaces its result:
    // none for a statement without state. While the batch holds a row, or the
    // end of the result, that the application has not fetched, its cursor is
    // open, and the driver manager refuses the call in process with 24000; so
    // does the bridge, with RefusedCallException, before anything travels: the
    // server may have met the end ahead of the application, after which the
    // driver manager lets the call through (the SQLite driver runs it).
    std::shared_ptr<ShmReplyStream> RowsBeforeNewResult(std::int32_t statement);
    // The records that stand for the statement's diagnostics in place of the
    // driver's (ShmStatementState::fetchRecords): none to stand in, for a
    // statement without state too, leaves the driver's. ForgetFetchRecords
    // never throws. headerReturnCode, when given, receives the return code the
    // diagnostics header tells with them.
    void ForgetFetchRecords(std::int32_t statement) noexcept;
    SharedRowDiagnostics FetchRecords(std::int32_t statement, std::int16_t* headerReturnCode = nullptr);
    // For SQLError, which hands out each record once: the next record, or
    // none left; empty when the driver's records stand.
    std::optional<std::optional<RowDiagnostic>> TakeFetchRecord(std::int32_t statement);
    // A cancel or close of the statement is under way from its start to its
    // return. A call that begins a new result waits first for those that began
    // before it was asked for, so that each acts only on what was the statement's
    // when it was called, never on a later execution; one that begins meanwhile
    // may meet the new result, as it is aimed at it.
    class Interruption {
    public:
        Interruption(Impl& impl, std::int32_t statement);
        ~Interruption();
        Interruption(const Interruption&) = delete;
        Interruption& operator=(const Interruption&) = delete;

    private:
        Impl& impl_;
        std::int32_t statement_;
        std::uint64_t ticket_;
    };
    // Never throws but for the mutex's errors.
    void AwaitEarlierInterruptions(std::int32_t statement);
    // The result a call that ends it is aimed at, taken before its request goes;
    // none for a statement without state.
    std::optional<std::uint64_t> CurrentResult(std::int32_t statement);
    // Drops the rows fetched ahead once the server has ended that result: only
    // when it is still the statement's, not one that began meanwhile.
    void DiscardRowsOf(std::int32_t statement, std::optional<std::uint64_t> result);
    // Record a binding in the locked state and hand back the one it replaced,
    // which the slot puts back when the driver refuses the new one. A column
    // binding that rows fetched ahead cannot take is refused with
    // RefusedCallException, and the old binding stays.
    static BindingRecord RecordColumnBinding(ShmStatementState& state, std::uint16_t column, std::int16_t cType,
                                             void* buffer, std::int64_t bufferLength, std::int64_t* indicator,
                                             ShmColumnBinding& replaced);
    // A parameter's binding comes with the length the application gave as its buffer length.
    static BindingRecord RecordParameterBinding(ShmStatementState& state, std::uint16_t number,
                                                ShmParameterBinding binding, ShmParameterBinding& replaced);
    // Sends the statement text with the input values and reads the output values.
    template <class Text>
    SQLRETURN ExecDirect(VxOdbcCallCode code, std::int32_t statement, Text text);
    // A text too long to travel with its call goes ahead in pieces, which the
    // server puts in front of the call's own text; the call then carries none.
    // SQL_SUCCESS when nothing had to go or every piece arrived, else the
    // server's code for the piece it refused.
    template <class Unit>
    SQLRETURN SendLongTextAhead(std::int32_t statement, std::vector<Unit>& text);
    // The input values too large for their execution's request go ahead of it
    // in pieces (ValuesToSendAhead), and travel in the request without bytes:
    // the server puts the pieces in front of them. textBytes: what the request
    // carries of the statement's text. SQL_SUCCESS when nothing had to go or
    // every piece arrived, else the server's code for the piece it refused.
    SQLRETURN SendLargeValuesAhead(std::int32_t statement, std::vector<BoundValue>& values,
                                   std::uint64_t textBytes);
    // An execution's reply: its return code, which it returns, and its output
    // values into the parameters' buffers; nullsTold as ReadBoundValues. A
    // reply whose mark (RowInPiecesMark) says it waits in pieces gives its size.
    SQLRETURN ReadExecutionReply(BufferView& reply, std::int32_t statement, bool& nullsTold,
                                 std::optional<std::uint64_t>& inPieces);
    // SQL_INVALID_HANDLE for a statement without state.
    SQLRETURN FetchRow(std::int32_t statement);
    SQLRETURN FetchLockedRow(std::int32_t statement, ShmStatementState& state);
    // The bytes of what its announcement said waits in pieces (RowInPiecesMark):
    // a row of a batch (FetchRowPiece) or an execution's reply
    // (ExecutionReplyPiece), asked for piece by piece until size have come.
    // Returns the server's code for a piece it had no bytes for (SQL_NO_DATA:
    // the row's result was closed or cancelled meanwhile; SQL_INVALID_HANDLE:
    // the statement was freed), else SQL_SUCCESS with the bytes. Fails the
    // precondition for a piece that breaks the rules, and as
    // ShmServerConnection::Call.
    SQLRETURN GatherPieces(VxOdbcCallCode code, std::int32_t statement, std::uint64_t size,
                           std::vector<std::uint8_t>& bytes);

    ShmServerConnection server;
    // The environments allocated in place of those of ended servers, by the
    // handle they stand for.
    std::mutex environmentMutex;
    std::map<VxOdbcHandle, VxOdbcHandle> liveEnvironments;
    // Guards the map itself; each state has its own lock (LockedState).
    std::mutex statementMutex;
    std::unordered_map<std::int32_t, std::unique_ptr<ShmStatementState>> statements;
    // Under statementMutex: the tickets of the cancels and closes under way, by
    // statement, and the last ticket handed out.
    std::map<std::int32_t, std::set<std::uint64_t>> interruptions;
    std::uint64_t lastInterruption = 0;
    std::condition_variable interruptionEnded;
};

template <class Change>
SQLRETURN VxOdbcShmBackEnd::Impl::ChangeLockedState(std::int32_t statement, Change&& change) {
    std::optional<LockedState> state;
    try {
        state.emplace(*this, statement);
    } catch (const StatementWithoutStateException&) {
        return SQL_INVALID_HANDLE;
    }
    return change(**state);
}

template <class Unit>
SQLRETURN VxOdbcShmBackEnd::Impl::SendLongTextAhead(std::int32_t statement, std::vector<Unit>& text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t size = text.size() * sizeof(Unit);
    if (size > BridgeStatementTextMostBytes) {
        throw RefusedCallException(TooLongState, TooLongMessage("The statement text", size, BridgeStatementTextMostBytes));
    }
    const std::size_t pieceBytes = StatementTextPieceBytes(server.ChannelSize());
    if (size <= pieceBytes) {
        return SQL_SUCCESS;
    }
    for (std::size_t offset = 0; offset < size; offset += pieceBytes) {
        const std::size_t piece = std::min<std::size_t>(pieceBytes, size - offset);
        const SQLRETURN result =
            CallForReturnCode(VxOdbcCallCode::StatementTextPiece, statement, std::uint8_t{offset == 0},
                              ByteRange{bytes + offset, bytes + offset + piece});
        if (result != SQL_SUCCESS) {
            return result;
        }
    }
    text.clear();
    return SQL_SUCCESS;
}

template <class Text>
SQLRETURN VxOdbcShmBackEnd::Impl::ExecDirect(VxOdbcCallCode code, std::int32_t statement, Text text) {
    AwaitEarlierInterruptions(statement);
    RowsBeforeNewResult(statement);
    // Read before anything goes, so that a value refused leaves nothing sent
    // ahead for a later call.
    std::vector<BoundValue> inputs;
    try {
        inputs = InputParameterValues(*LockedState(*this, statement));
    } catch (const StatementWithoutStateException&) {
        return SQL_INVALID_HANDLE;
    }
    if (const SQLRETURN sent = SendLongTextAhead(statement, text); sent != SQL_SUCCESS) {
        return sent;
    }
    if (const SQLRETURN sent = SendLargeValuesAhead(statement, inputs, text.size() * sizeof(text[0]));
        sent != SQL_SUCCESS) {
        return sent;
    }
    std::shared_ptr<ShmReplyStream> rowsBefore;
    auto writer = [&](BufferView& request) {
        request.WriteAll(statement, text);
        LockedState state(*this, statement);
        rowsBefore = state->batch;
        WriteBoundValues(request, inputs);
    };
    bool nullsTold = true;
    std::optional<std::uint64_t> inPieces;
    auto reader = [&](BufferView& reply) { return ReadExecutionReply(reply, statement, nullsTold, inPieces); };
    SQLRETURN result = SQL_SUCCESS;
    try {
        result = server.Call(ToWire(code), writer, reader);
    } catch (const StatementWithoutStateException&) {
        // Found without state before the request was sent: nothing went.
        return SQL_INVALID_HANDLE;
    }
    if (inPieces) {
        std::vector<std::uint8_t> whole;
        // Only a statement freed meanwhile takes its reply along.
        if (GatherPieces(VxOdbcCallCode::ExecutionReplyPiece, statement, *inPieces, whole) != SQL_SUCCESS) {
            return SQL_INVALID_HANDLE;
        }
        BufferView reply(whole.data(), whole.size());
        std::optional<std::uint64_t> again;
        result = ReadExecutionReply(reply, statement, nullsTold, again);
        ExpectPrecondition(!again);
    }
    EndResultAfter(statement, result, rowsBefore);
    // The server's parameter has an indicator of its own, so the driver never
    // saw that the caller's has none.
    if (!nullsTold && SQL_SUCCEEDED(result)) {
        throw RefusedCallException(IndicatorRequiredState, IndicatorRequiredMessage);
    }
    return result;
}

}  // namespace Orlevant

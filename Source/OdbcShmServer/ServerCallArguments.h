// What the call handlers share: requests read in full, texts in and out, and replies.
#pragma once

#include "OdbcShmServer/ServerHandles.h"
#include "OdbcShmServer/ServerRequests.h"

#include "OdbcBridgeCommonLib/BridgeCaps.h"
#include "OdbcBridgeCommonLib/CheckedCast.h"
#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"
#include "OdbcBridgeCommonLib/ValueTravel.h"
#include "OdbcBridgeCommonLib/VxOdbcTypes.h"
#include "OdbcBridgeCommonLib/WireFrame.h"
#include "OdbcDriverManager/OdbcText.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Orlevant {

// A request has no field that its call does not list.
inline void ExpectRequestEnd(const BufferView& arguments) {
    if (arguments.Remaining() != 0) {
        throw std::runtime_error("Malformed request: " + std::to_string(arguments.Remaining()) +
                                 " bytes after its last field");
    }
}

// A text argument as the driver takes it: no units is a null text; a text that
// arrives without its NUL gets one, so the driver never reads past it.
template <class Unit>
class TextArgument {
public:
    explicit TextArgument(std::vector<Unit> units) : null_(units.empty()), units_(std::move(units)) {
        if (!null_ && units_.back() != 0) {
            units_.push_back(0);
        }
    }
    Unit* Pointer() { return null_ ? nullptr : units_.data(); }
    // Units before the terminator.
    std::int64_t Length() const { return null_ ? 0 : static_cast<std::int64_t>(units_.size()) - 1; }
    std::int16_t ShortLength() const { return CheckedCastToInt16(Length()); }
    std::int32_t LongLength() const { return CheckedCastToInt32(Length()); }

private:
    bool null_;
    std::vector<Unit> units_;
};

// The channel that the calling server thread serves. Each channel has a
// server thread of its own for its whole life, so the thread stands for it;
// numbers are never used twice, not even for a later thread.
inline std::uint64_t CallingChannel() {
    static std::atomic<std::uint64_t> lastChannel{0};
    thread_local const std::uint64_t channel = ++lastChannel;
    return channel;
}

// The text of an execute or prepare: the pieces that the calling channel sent
// ahead of it on the statement, then the units that the call itself carried.
// The pieces are taken, so none of them reaches a later call; pieces of other
// channels stay for their own calls. Throws std::runtime_error when the pieces
// end inside a unit.
template <class Unit>
std::vector<Unit> TakeStatementText(ServerStatement& statement, std::vector<Unit> carried) {
    const auto sent = statement.textAhead.find(CallingChannel());
    if (sent == statement.textAhead.end()) {
        return carried;
    }
    const std::vector<std::uint8_t> ahead = std::move(sent->second);
    statement.textAhead.erase(sent);
    if (ahead.size() % sizeof(Unit) != 0) {
        throw std::runtime_error("Malformed request: a statement text sent ahead ends inside a character");
    }
    std::vector<Unit> text(ahead.size() / sizeof(Unit));
    std::memcpy(text.data(), ahead.data(), ahead.size());
    text.insert(text.end(), carried.begin(), carried.end());
    return text;
}

using WideArgument = TextArgument<SQLWCHAR>;

// The most units an output text is given room for: more than any of the wire's
// i16 buffer lengths asks for.
inline constexpr std::int64_t TextOutMostUnits = 65536;

// An output buffer for a text of at most capacity units (the caller's buffer
// length, never more than TextOutMostUnits), terminator included. What a driver
// writes beyond the length it is given stays in the server, which copies back
// only what fits the caller's length: its terminator past a length too short
// for it, the driver manager's wide texts of as many characters as the length
// counts bytes (unixODBC's SQLGetDiagFieldW to an ANSI driver), and the hundreds
// of bytes around the buffer that unixODBC's SQLGetDiagField of a SQLite record
// writes for a length of 0. So the buffer has room for twice the capacity, and
// more on either side.
template <class Unit>
class TextOut {
public:
    explicit TextOut(std::int64_t capacity)
        : capacity_(static_cast<std::size_t>(std::clamp<std::int64_t>(capacity, 0, TextOutMostUnits))),
          room_(2 * std::max<std::size_t>(capacity_, 1) + 1 + 2 * OverrunUnits, 0) {}
    Unit* Data() { return room_.data() + OverrunUnits; }
    // The length the driver is given for a caller's length: never negative.
    template <class Length>
    static Length DriverLength(Length callerLength) {
        return std::max(callerLength, Length{0});
    }
    // What the caller's buffer receives: the driver's text up to its NUL, cut to
    // leave room for the NUL, and the NUL. Nothing for a buffer without room.
    std::vector<Unit> Terminated() const {
        if (capacity_ == 0) {
            return {};
        }
        std::vector<Unit> text = Bare(capacity_ - 1);
        text.push_back(0);
        return text;
    }
    // The text without terminator, at most the whole capacity.
    std::vector<Unit> Bare() const { return Bare(capacity_); }

private:
    std::vector<Unit> Bare(std::size_t most) const {
        const auto first = room_.begin() + OverrunUnits;
        std::size_t count = 0;
        while (count < most && first[static_cast<std::ptrdiff_t>(count)] != 0) {
            ++count;
        }
        return std::vector<Unit>(first, first + static_cast<std::ptrdiff_t>(count));
    }

    static constexpr std::size_t OverrunUnits = 1024 / sizeof(Unit);
    std::size_t capacity_;
    std::vector<Unit> room_;
};

// The information and diagnostics calls' texts are asked for whole, in a buffer
// of at least this many units, and cut for the caller's buffer by the server:
// drivers and driver managers mishandle short buffers there (psqlODBC's i386
// wide SQLSTATE overruns its own heap for one of 1 or 2 bytes, unixODBC's wide
// fields deliver nothing and a wrong length), and no diagnostic record tells of the cut.
inline constexpr std::int64_t DiagnosticTextUnits = 1024;

// SQL_SUCCESS becomes SQL_SUCCESS_WITH_INFO for a text cut to fit.
inline SQLRETURN WithCut(SQLRETURN result, bool cut) {
    return result == SQL_SUCCESS && cut ? SQLRETURN{SQL_SUCCESS_WITH_INFO} : result;
}

// A reply of the return code and the given fields, each in its wire form.
template <class... Fields>
ReplyWriter Reply(SQLRETURN result, Fields... fields) {
    return [=](BufferView& payload) { payload.WriteAll(static_cast<std::int16_t>(result), fields...); };
}

// The one field of a request that names only its handle. Fails the read
// precondition without it and throws as ExpectRequestEnd after it.
inline std::int32_t ReadSoleHandle(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    ExpectRequestEnd(arguments);
    return id;
}

// The handle kind of an ODBC handle type; empty for any other type.
inline std::optional<ServerHandleKind> KindOfHandleType(std::int16_t handleType) {
    switch (handleType) {
    case SQL_HANDLE_ENV:
        return ServerHandleKind::Environment;
    case SQL_HANDLE_DBC:
        return ServerHandleKind::Connection;
    case SQL_HANDLE_STMT:
        return ServerHandleKind::Statement;
    default:
        return std::nullopt;
    }
}

// The integer of a setter's value. Only integers travel: a value of another
// kind is refused, so that nothing the client sends is taken as an address.
inline std::int64_t SetterInteger(const OdbcValue& value) {
    if (value.kind < ToWire(OdbcValueKind::Int16) || value.kind > ToWire(OdbcValueKind::UInt32)) {
        throw std::runtime_error("Malformed request: a setting's value of kind " + std::to_string(value.kind));
    }
    return value.integer;
}

// The most bytes of a buffer the server keeps for a client's binding. Rows
// and output values travel in as many pieces as they need, so a buffer keeps
// as much as the bridge carries of one value.
inline constexpr std::int64_t BoundBufferMostBytes = BridgeValueMostBytes;

// A client's buffer length as the server keeps it, at most BoundBufferMostBytes.
inline SQLLEN ClientLengthOf(std::int64_t bufferLength) {
    if (bufferLength < 0) {
        throw std::runtime_error("Buffer length " + std::to_string(bufferLength) + " is out of range");
    }
    return static_cast<SQLLEN>(std::min<std::int64_t>(bufferLength, BoundBufferMostBytes));
}

// The buffer length a driver is given for a bound buffer: a fixed-size type's
// size, else the client's (ClientLengthOf), of whole characters for wide
// text (a driver fills no part of a character anyway). A wide buffer of 1 byte
// stays one, so that the driver tells its cut as in process (one of 0 cuts
// without a word), but for the SQLite driver, which is given room for a wide
// terminator (its i386 build fails on 1 byte). ServerBuffer::Allocate makes
// room for whatever the driver may write beyond it;
// ServerBuffer::TravelLength keeps what travels back within the client's length.
inline SQLLEN DriverLengthOf(std::int16_t cType, std::int64_t bufferLength, KnownDriver driver) {
    if (const std::uint32_t fixedSize = FixedCTypeSize(cType); fixedSize != 0) {
        return fixedSize;
    }
    const SQLLEN length = ClientLengthOf(bufferLength);
    if (cType != SQL_C_WCHAR || (length == 1 && driver != KnownDriver::Sqlite)) {
        return length;
    }
    return length == 1 ? SQLLEN{sizeof(SQLWCHAR)} : length / 2 * 2;
}

// A bound buffer's value as it travels. The driver may leave the indicator of
// a fixed-length type alone: such a value is always its type's size. For a type
// whose writes ODBC leaves open, the value's extent (ValueExtent) travels. The
// value refers to travel, the facts of cType, which must outlive it.
inline BoundValue OutgoingValue(std::uint16_t index, std::int16_t cType, const ValueTravel& travel, const void* bytes,
                                SQLLEN length, SQLLEN indicator) {
    if (travel.fixedSize != 0 && indicator != SQL_NULL_DATA) {
        indicator = travel.fixedSize;
    }
    return BoundValue{index, cType, bytes, static_cast<std::uint64_t>(length), indicator, travel.measured, &travel};
}

// The most bytes a row takes in a fetch batch whose values each carry at most
// the travel length lengthOf gives for its item (ServerBuffer::TravelLength),
// items standing for the row's bound columns: a row of them is then not
// counted value by value. The largest count where the sum would not fit.
template <class Items, class LengthOf>
std::uint64_t RowSizeBoundOf(const Items& items, LengthOf lengthOf) {
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t size = ReturnCodeSize + ValuesBlockCountSize;
    for (const auto& item : items) {
        const auto travelLength = static_cast<std::uint64_t>(lengthOf(item));
        if (size > most - ValuesBlockItemHeaderSize || travelLength > most - ValuesBlockItemHeaderSize - size) {
            return most;
        }
        size += ValuesBlockItemHeaderSize + travelLength;
    }
    return size;
}

// A numeric attribute of a result column as the driver tells it; 0 when it does not.
// A refusal's records are read at once: the SQLite driver keeps an unread one and
// hands it out with the next call it fails without a record of its own, which is
// the application's call then.
inline SQLLEN ColumnNumericAttribute(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, SQLUSMALLINT column,
                                     SQLUSMALLINT field) {
    SQLLEN value = 0;
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(backEnd.SQLColAttributesW(statement, column, field, nullptr, 0, &length, &value))) {
        return value;
    }
    for (SQLSMALLINT record = 1;; ++record) {
        std::array<SQLWCHAR, 6> state{};
        SQLINTEGER nativeError = 0;
        std::array<SQLWCHAR, 512> message{};
        SQLSMALLINT messageLength = 0;
        if (!SQL_SUCCEEDED(backEnd.SQLGetDiagRecW(SQL_HANDLE_STMT, statement, record, state.data(), &nativeError,
                                                  message.data(), static_cast<SQLSMALLINT>(message.size()),
                                                  &messageLength))) {
            return 0;
        }
    }
}

// An indicator the driver never writes (ODBC's are lengths and a few negative
// codes): set before a fetch where the driver may write none, it tells an
// indicator left alone from one written.
inline constexpr SQLLEN UnwrittenIndicator = std::numeric_limits<SQLLEN>::min();

}  // namespace Orlevant

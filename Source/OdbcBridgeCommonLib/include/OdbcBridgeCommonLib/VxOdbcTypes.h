// The ODBC data of the bridge: typed values, argument texts, binding records and value blocks.
#pragma once

#include "OdbcBridgeCommonLib/BufferView.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace Orlevant {

// What the kind of an OdbcValue says its value is.
enum class OdbcValueKind : std::int32_t {
    Int16 = 0,
    Int32 = 1,
    UInt32 = 2,
    NarrowText = 3,
    WideText = 4,  // UTF-16 units
    // The bytes that the driver wrote, in the narrow text member: a number as
    // wide as it is written, or nothing, copied whatever the buffer length says.
    Bytes = 5,
};

constexpr std::int32_t ToWire(OdbcValueKind kind) noexcept { return static_cast<std::int32_t>(kind); }

// The value of an information, attribute or diagnostic-field call. All members
// travel; kind (an OdbcValueKind) tells which one is meant.
struct OdbcValue {
    std::int32_t kind = 0;
    std::int64_t integer = 0;
    std::vector<std::uint8_t> narrowText;
    std::vector<std::uint16_t> wideText;

    bool operator==(const OdbcValue&) const = default;

    template <class Self>
    static auto WireFields(Self& self) {
        return std::tie(self.kind, self.integer, self.narrowText, self.wideText);
    }
};

// The value the client sends for an attribute or option setter: the integer
// as an unsigned 32-bit kind, no texts. Never fails.
inline OdbcValue SetterValue(std::int64_t integer) {
    return OdbcValue{ToWire(OdbcValueKind::UInt32), integer, {}, {}};
}

// The most bytes of a value of kind Bytes: the widest number.
inline constexpr std::size_t MostValueBytes = sizeof(std::uint64_t);

// Throw BufferViewOverflowException / fail the read precondition like BufferView.
void WriteOdbcValue(BufferView& view, const OdbcValue& value);
// The kind is taken as it comes.
OdbcValue ReadOdbcValue(BufferView& view);

// Copies a value into an application's output buffer of bufferLength bytes.
// Integers are stored as 2 or 4 bytes after their range check (out-of-range
// std::runtime_error). A text must fit the buffer, else the precondition fails
// (std::logic_error) and nothing is copied; a negative buffer length never
// receives a text; a NUL follows the text when the buffer has room for it. Any
// other kind throws std::logic_error. A null destination receives nothing.
void SetVariantOutParam(void* destination, std::int64_t bufferLength, const OdbcValue& value);

// An ODBC text argument (pointer and length in the ODBC convention) as the
// units that travel: none for a null text or a negative length other than
// SQL_NTS, else the text followed by one NUL unit.
std::vector<std::uint16_t> ToWideArgument(const std::uint16_t* text, std::int32_t length);
std::vector<std::uint8_t> ToNarrowArgument(const std::uint8_t* text, std::int32_t length);

// The SQLSTATE of a diagnostic reply: five characters and a NUL, with no count.
inline constexpr std::size_t SqlStateUnits = 6;

// The answer of SQLGetDiagField for one field of a record (0 for the header),
// in its narrow or wide form, as the server answers the call with the longest
// buffer a caller can give: each text whole, to be cut for the caller's buffer
// where it is asked. On the wire: record, field, form (1 wide), return code,
// value, length told.
struct DiagnosticFieldAnswer {
    std::int16_t record = 0;
    std::int16_t field = 0;
    std::uint8_t wide = 0;
    std::int16_t result = 0;
    OdbcValue value;
    std::int16_t length = 0;

    bool operator==(const DiagnosticFieldAnswer&) const = default;

    template <class Self>
    static auto WireFields(Self& self) {
        return std::tie(self.record, self.field, self.wide, self.result, self.value, self.length);
    }
};
// The answers of a record's fields, shared by the records of the rows that
// answer alike (most rows of a result that warns in every row).
using FieldAnswers = std::shared_ptr<const std::vector<DiagnosticFieldAnswer>>;

// A diagnostic record of the driver's fetch that brought a row, read before
// the driver is asked anything more: a row handed out from rows fetched ahead
// shows its own records, whatever the server has asked the driver since. The
// answers of its fields are those the row gives for itself (own: its row and
// column numbers, the header's counts and return code) and those it shares
// with the records of the same SQLSTATE and message of its result (fields);
// the first record also answers the header fields of the fetch's diagnostics.
// On the wire: SQLSTATE (with its NUL), native error, message, a u16 count and
// the own answers, then the shared answers (WriteRowDiagnostics).
struct RowDiagnostic {
    std::array<std::uint16_t, SqlStateUnits> state{};
    std::int32_t nativeError = 0;
    std::vector<std::uint16_t> message;
    std::vector<DiagnosticFieldAnswer> own;
    FieldAnswers fields;

    template <class Self>
    static auto WireFields(Self& self) {
        return std::tie(self.state, self.nativeError, self.message);
    }
};
using RowDiagnostics = std::vector<RowDiagnostic>;
// A row's records as the client keeps them: the rows of a batch that answer
// alike share one.
using SharedRowDiagnostics = std::shared_ptr<const RowDiagnostics>;

// Whether a fetched row carries its records in a fetch batch: every row but
// one of SQL_SUCCESS or SQL_NO_DATA, which have none to carry, and the answer
// for a statement the server does not know, which has no records to hold them.
bool RowCarriesDiagnostics(std::int16_t result);
// The records of a row as they travel: a u8 that is 1 where they are those of
// the row before that carried records in the same batch (previous), which
// then do not travel again, else 0, a u16 count and each record, its shared
// answers a u8 that is 1 where they are those of the record at the same place
// in previous, else 0, a u16 count and the answers. Records are the same only
// where each has the same SQLSTATE, native error, message and own answers and
// shares its other answers. Writing more than 65535 records or answers or a
// message longer than the wire carries throws the out-of-range
// std::runtime_error; a read short of bytes fails the read precondition, and
// a read of records or answers said to be the same where there is none before,
// or of another u8, throws std::runtime_error.
void WriteRowDiagnostics(BufferView& view, const RowDiagnostics& records, const RowDiagnostics* previous);
SharedRowDiagnostics ReadRowDiagnostics(BufferView& view, const SharedRowDiagnostics& previous);
std::uint64_t RowDiagnosticsSize(const RowDiagnostics& records, const RowDiagnostics* previous);

// A column or parameter binding as the server learns it. On the wire: number,
// buffer length, C type.
struct BindingRecord {
    std::uint16_t number = 0;
    std::int16_t cType = 0;
    std::int32_t bufferLength = 0;

    template <class Self>
    static auto WireFields(Self& self) {
        return std::tie(self.number, self.bufferLength, self.cType);
    }
};

// The buffer length of a binding record for a null buffer: a column so bound
// is unbound, a parameter so bound has no value buffer. No buffer length that
// the client narrows to u32 is negative.
inline constexpr std::int32_t NullBufferLength = -1;

// How either side of the bridge refuses to bind a column to another C type or
// buffer length, or for the first time, while rows it fetched ahead, converted
// for the result's bindings, remain: they cannot be converted again.
std::string ColumnRebindRefusal(std::uint16_t column);

// The buffer length is clamped to the i32 range.
BindingRecord MakeBindingRecord(std::uint16_t number, std::int16_t cType, std::int64_t bufferLength);
void WriteBindingRecord(BufferView& view, const BindingRecord& record);

// A values block opens with its u32 item count; each item has a u16 index, an
// i32 length or indicator and a u32 byte count before its bytes.
inline constexpr std::uint32_t ValuesBlockCountSize = 4;
inline constexpr std::uint32_t ValuesBlockItemHeaderSize = 2 + 4 + 4;

struct ValueTravel;

// One value sent in a values block, read from its bound buffer.
struct BoundValue {
    std::uint16_t index = 0;
    std::int16_t cType = 0;
    const void* buffer = nullptr;
    std::uint64_t bufferLength = 0;
    std::int64_t lengthIndicator = 0;
    // The buffer length is the value's extent as the server told it from the
    // driver's answers, whatever the length/indicator says (MeasuresDriverWrites).
    bool whole = false;
    // The facts of the C type (ValueTravel), when the writer looked them up for
    // the binding; else they are looked up for the value.
    const ValueTravel* travel = nullptr;
};

// Where a received value goes: an application's bound buffer and indicator.
struct ShmColumnBinding {
    std::int16_t cType = 0;
    void* buffer = nullptr;
    // The most bytes the buffer receives (see EffectiveBufferLength).
    std::int64_t bufferLength = 0;
    std::int64_t* lengthIndicator = nullptr;
    // The length the application gave, which the driver is told; the
    // application's bytes that surely are its buffer's.
    std::int64_t givenLength = 0;
};

// The size of a fixed-length C type's value (SQL_C_SLONG 4, SQL_C_TIMESTAMP 16,
// ...), whose buffer length ODBC ignores; 0 for the types of variable length.
std::uint32_t FixedCTypeSize(std::int16_t cType);
// The largest of them, an interval's structure: what a driver may write for
// SQL_C_DEFAULT into a buffer of a smaller length.
inline constexpr std::uint32_t MostFixedCTypeSize = 28;
// The C type that SQL_C_DEFAULT stands for with a parameter of that SQL type,
// by ODBC's table of default C types (signed numbers): the size of an input
// value, which the driver may still read otherwise.
std::int16_t DefaultCType(std::int16_t sqlType);
// Whether ODBC's rules for the C type leave open which bytes of the buffer the
// driver writes: a driver may write less of a cut binary value than the buffer
// (psqlODBC writes nothing of a number cut into one byte) or more than the
// value (the SQLite driver clears the rest of the buffer after a text), and for
// SQL_C_DEFAULT it chooses the C type itself. The server tells each value's
// extent from the driver's answers at each fetch or execution, and only those
// bytes travel back; whatever else the driver writes is no value's.
bool MeasuresDriverWrites(std::int16_t cType);
// The bytes a driver may write into a buffer bound with that C type and
// length: a fixed-size type's size whatever the length, for SQL_C_DEFAULT at
// least the largest fixed size, else the length.
std::int64_t DriverBufferLength(std::int16_t cType, std::int64_t bufferLength);

// The bytes a values block carries for one value: none for a value without
// buffer, SQL_NULL_DATA and SQL_DEFAULT_PARAM, the buffer for SQL_NO_TOTAL, for
// SQL_NTS (a text counted out with its NUL) and for SQL_C_DEFAULT (whose C type
// the driver chose), the buffer of a value whose extent the server told
// (MeasuresDriverWrites; none for a NULL), a fixed-size type's
// size, else the length and a character type's terminator, at most the buffer.
// Another negative length throws the out-of-range std::runtime_error.
std::uint64_t BoundValueByteCount(const BoundValue& value);

// Writes a values block straight from the bound buffers. Lengths, indicators and
// counts outside their wire range throw the out-of-range std::runtime_error;
// no room throws BufferViewOverflowException.
void WriteBoundValues(BufferView& view, std::span<const BoundValue> values);
// Reads a values block into the targets by index. An item for an index past the
// targets or for a target without buffer (nothing bound there) is passed over; a
// value longer than its target's buffer and short data fail a precondition.
// Items before a failing one stay stored. Returns false when a NULL found its
// target without a length/indicator variable to tell it (the buffer is left as
// it was, the other items are stored): the ODBC call fails with 22002.
bool ReadBoundValues(BufferView& view, std::span<const ShmColumnBinding> targets);

}  // namespace Orlevant

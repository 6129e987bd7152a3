// Encoding of ODBC values and value blocks, and their copy into application buffers.
#include "OdbcBridgeCommonLib/VxOdbcTypes.h"

#include "OdbcBridgeCommonLib/ValueTravel.h"

#include "CommonBaseLib/Contract.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace Orlevant {

// Converts ODBC values, bindings and diagnostics between the forms applications use and the bytes
// of a BufferView. Writers and readers must agree field by field, since the bytes hold counts and
// markers but no names. Bound values travel with an index, by which the reader finds the target
// buffer. Row diagnostics are written against those of a previous row, so both sides must hold the
// same previous records. Texts and bound values are checked against the length of the
// application's buffer before they are copied.
void WriteOdbcValue(BufferView& view, const OdbcValue& value) { view.Write(value); }

OdbcValue ReadOdbcValue(BufferView& view) { return view.Read<OdbcValue>(); }

namespace {

// Narrows only after both bounds hold: 40000 for a 16-bit target throws instead of arriving as
// -25536.
template <class Stored>
void StoreInteger(void* destination, std::int64_t value, std::int64_t lower, std::int64_t upper) {
    if (value < lower) {
        throw std::runtime_error(std::to_string(value) + " is out of range: < " + std::to_string(lower));
    }
    if (value > upper) {
        throw std::runtime_error(std::to_string(value) + " is out of range: > " + std::to_string(upper));
    }
    const auto stored = static_cast<Stored>(value);
    // memcpy writes correctly to a destination of any alignment.
    std::memcpy(destination, &stored, sizeof(stored));
}

// Copies a text of count units and, when the buffer has room, its terminator.
template <class Unit>
void StoreText(void* destination, std::int64_t bufferLength, const std::vector<Unit>& text) {
    const std::uint64_t bytes = text.size() * sizeof(Unit);
    if (bytes > 0) {
        std::memcpy(destination, text.data(), static_cast<std::size_t>(bytes));
    }
    // Three wide units take 6 bytes: a buffer of 8 also gets the terminator, one of 7 gets the
    // text alone. The sign is tested first, as a negative length would turn into a huge unsigned
    // one.
    if (bufferLength >= 0 && bytes + sizeof(Unit) <= static_cast<std::uint64_t>(bufferLength)) {
        const Unit terminator = 0;
        std::memcpy(static_cast<std::uint8_t*>(destination) + bytes, &terminator, sizeof(Unit));
    }
}

// No bytes fit any buffer, also one of a negative length, which receives nothing.
bool FitsBuffer(std::uint64_t bytes, std::int64_t bufferLength) {
    return bytes == 0 || (bufferLength >= 0 && bytes <= static_cast<std::uint64_t>(bufferLength));
}

}  // namespace

// The value's kind decides what is written. The integer kinds have the width of their type and do
// not consult bufferLength, which bounds the two text kinds. A null destination means that the
// caller wants no value.
void SetVariantOutParam(void* destination, std::int64_t bufferLength, const OdbcValue& value) {
    if (destination == nullptr) {
        return;
    }
    switch (static_cast<OdbcValueKind>(value.kind)) {
    case OdbcValueKind::Int16:
        StoreInteger<std::int16_t>(destination, value.integer, -32768, 32767);
        return;
    case OdbcValueKind::Int32:
        StoreInteger<std::int32_t>(destination, value.integer, -2147483648LL, 2147483647LL);
        return;
    case OdbcValueKind::UInt32:
        StoreInteger<std::uint32_t>(destination, value.integer, 0, 4294967295LL);
        return;
    case OdbcValueKind::Bytes:
        // The peer is trusted with nothing: no number is wider.
        ExpectPrecondition(value.narrowText.size() <= MostValueBytes);
        if (!value.narrowText.empty()) {
            std::memcpy(destination, value.narrowText.data(), value.narrowText.size());
        }
        return;
    case OdbcValueKind::NarrowText:
        // Checked before the copy, because StoreText itself tests only the room for the
        // terminator.
        ExpectPrecondition(FitsBuffer(value.narrowText.size(), bufferLength));
        StoreText(destination, bufferLength, value.narrowText);
        return;
    case OdbcValueKind::WideText:
        ExpectPrecondition(FitsBuffer(std::uint64_t{value.wideText.size()} * sizeof(std::uint16_t), bufferLength));
        StoreText(destination, bufferLength, value.wideText);
        return;
    }
    // The kind is held as a plain number, so one that no case names ends here.
    throw std::logic_error("SetVariantOutParam: unexepcted value type: " + std::to_string(value.kind));
}

namespace {

// Copies a text argument and ends it with a zero unit. A null pointer, or a negative length other
// than SQL_NTS, gives an empty vector, which stays distinct from an empty text: that one gives a
// vector holding just the terminator.
template <class Unit>
std::vector<Unit> ToArgument(const Unit* text, std::int32_t length) {
    if (text == nullptr || (length < 0 && length != SQL_NTS)) {
        return {};
    }
    std::size_t count = 0;
    if (length == SQL_NTS) {
        // With SQL_NTS the text must end in a zero unit, as nothing else stops this scan.
        while (text[count] != 0) {
            ++count;
        }
    } else {
        count = static_cast<std::size_t>(length);
    }
    std::vector<Unit> units(text, text + count);
    units.push_back(0);
    return units;
}

}  // namespace

std::vector<std::uint16_t> ToWideArgument(const std::uint16_t* text, std::int32_t length) {
    return ToArgument(text, length);
}

std::vector<std::uint8_t> ToNarrowArgument(const std::uint8_t* text, std::int32_t length) {
    return ToArgument(text, length);
}

std::string ColumnRebindRefusal(std::uint16_t column) {
    return "The ODBC bridge cannot bind column " + std::to_string(column) +
           " to another C type or buffer length, or for the first time, while rows it fetched ahead for the "
           "result's bindings remain; bind the result's columns before its first fetch";
}

BindingRecord MakeBindingRecord(std::uint16_t number, std::int16_t cType, std::int64_t bufferLength) {
    // A length beyond 32 bits is clamped, not refused: 3000000000 travels as 2147483647.
    const std::int64_t clamped =
        std::clamp<std::int64_t>(bufferLength, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
    return BindingRecord{number, cType, static_cast<std::int32_t>(clamped)};
}

void WriteBindingRecord(BufferView& view, const BindingRecord& record) { view.Write(record); }

// Gives the bytes a C type takes whatever the buffer length says, or 0 for a type without a fixed
// size here, such as character, binary and SQL_C_DEFAULT. DriverBufferLength relies on the 0 to
// fall back on the application's length.
std::uint32_t FixedCTypeSize(std::int16_t cType) {
    switch (cType) {
    case SQL_C_BIT:
    case SQL_C_TINYINT:
    case SQL_C_STINYINT:
    case SQL_C_UTINYINT:
        return 1;
    case SQL_C_SHORT:
    case SQL_C_SSHORT:
    case SQL_C_USHORT:
        return 2;
    case SQL_C_LONG:
    case SQL_C_SLONG:
    case SQL_C_ULONG:
    case SQL_C_FLOAT:
        return 4;
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
    case SQL_C_DOUBLE:
        return 8;
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE:
    case SQL_C_TIME:
    case SQL_C_TYPE_TIME:
        // A date and a time are three 16-bit fields each.
        return 6;
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_GUID:
        // A timestamp is six 16-bit fields and a 32-bit fraction, 12 + 4 bytes; a GUID has the
        // same size.
        return 16;
    case SQL_C_NUMERIC:
        return sizeof(SQL_NUMERIC_STRUCT);
    case SQL_C_INTERVAL_YEAR:
    case SQL_C_INTERVAL_MONTH:
    case SQL_C_INTERVAL_DAY:
    case SQL_C_INTERVAL_HOUR:
    case SQL_C_INTERVAL_MINUTE:
    case SQL_C_INTERVAL_SECOND:
    case SQL_C_INTERVAL_YEAR_TO_MONTH:
    case SQL_C_INTERVAL_DAY_TO_HOUR:
    case SQL_C_INTERVAL_DAY_TO_MINUTE:
    case SQL_C_INTERVAL_DAY_TO_SECOND:
    case SQL_C_INTERVAL_HOUR_TO_MINUTE:
    case SQL_C_INTERVAL_HOUR_TO_SECOND:
    case SQL_C_INTERVAL_MINUTE_TO_SECOND:
        return sizeof(SQL_INTERVAL_STRUCT);
    default:
        return 0;
    }
}

// DriverBufferLength takes MostFixedCTypeSize as enough for whichever fixed type a driver picks,
// so a larger structure has to stop the build.
static_assert(MostFixedCTypeSize == sizeof(SQL_INTERVAL_STRUCT) && sizeof(SQL_INTERVAL_STRUCT) >= sizeof(SQLGUID) &&
                  sizeof(SQL_INTERVAL_STRUCT) >= sizeof(SQL_NUMERIC_STRUCT) &&
                  sizeof(SQL_INTERVAL_STRUCT) >= sizeof(TIMESTAMP_STRUCT),
              "the interval structure is the largest value of fixed size");

// Maps an SQL type to the C type its values are read as. Integers map to signed C types, since the
// SQL type does not tell whether a column is unsigned. SQL_DECIMAL and SQL_NUMERIC have no case
// and so read as text.
std::int16_t DefaultCType(std::int16_t sqlType) {
    switch (sqlType) {
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return SQL_C_WCHAR;
    case SQL_BIT:
        return SQL_C_BIT;
    case SQL_TINYINT:
        return SQL_C_STINYINT;
    case SQL_SMALLINT:
        return SQL_C_SSHORT;
    case SQL_INTEGER:
        return SQL_C_SLONG;
    case SQL_BIGINT:
        return SQL_C_SBIGINT;
    case SQL_REAL:
        return SQL_C_FLOAT;
    // SQL_FLOAT is double precision in ODBC, unlike SQL_REAL.
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return SQL_C_DOUBLE;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return SQL_C_BINARY;
    case SQL_DATE:
    case SQL_TYPE_DATE:
    case SQL_TIME:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
    case SQL_GUID:
        // Each of these SQL types has the C type of its own number.
        return sqlType;
    default:
        // The interval types likewise; every other type reads as text.
        return sqlType >= SQL_INTERVAL_YEAR && sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND ? sqlType : SQL_C_CHAR;
    }
}

bool MeasuresDriverWrites(std::int16_t cType) { return cType == SQL_C_BINARY || cType == SQL_C_DEFAULT; }

// A fixed type overrides the application's length: SQL_C_SLONG with a length of 0 gives 4.
// SQL_C_DEFAULT leaves the type open, so its length is raised to at least the largest fixed size,
// while character and binary types keep the length as given.
std::int64_t DriverBufferLength(std::int16_t cType, std::int64_t bufferLength) {
    const std::uint32_t fixedSize = FixedCTypeSize(cType);
    if (fixedSize != 0) {
        return fixedSize;
    }
    return cType == SQL_C_DEFAULT ? std::max<std::int64_t>(bufferLength, MostFixedCTypeSize) : bufferLength;
}

void ThrowNegativeValueLength(std::int64_t length) {
    throw std::runtime_error(std::to_string(length) + " is out of range: < 0");
}

namespace {

// Uses the travel the value already points to and looks it up by C type only when there is none.
std::uint64_t ByteCountOf(const BoundValue& value) {
    return value.travel != nullptr ? BoundValueByteCount(value, *value.travel)
                                   : BoundValueByteCount(value, TravelOf(value.cType));
}

}  // namespace

std::uint64_t BoundValueByteCount(const BoundValue& value) { return ByteCountOf(value); }

// Writes the number of values, then for each its index, length indicator, byte count and bytes,
// the order in which ReadBoundValues takes them.
void WriteBoundValues(BufferView& view, std::span<const BoundValue> values) {
    view.Write(CheckedCastToUInt32(static_cast<std::uint64_t>(values.size())));
    for (const BoundValue& value : values) {
        const std::uint64_t count = ByteCountOf(value);
        // Both conversions run before any part of the item is written, so a number that does not
        // fit 32 bits throws without leaving half a header.
        const std::int32_t lengthIndicator = CheckedCastToInt32(value.lengthIndicator);
        const std::uint32_t wireCount = CheckedCastToUInt32(count);
        // The item's header in one step; where it does not fit, as far as it
        // goes, which throws where the room ends.
        if (!view.TryWriteAll(value.index, lengthIndicator, wireCount)) {
            view.Write(value.index);
            view.Write(lengthIndicator);
            view.Write(wireCount);
        }
        view.WriteBytes(value.buffer, count);
    }
}

// Places each value in the target of its index. Returns false when a NULL came for a target
// without a length indicator, which leaves no place to report it; the values after it are still
// read and stored.
bool ReadBoundValues(BufferView& view, std::span<const ShmColumnBinding> targets) {
    bool nullsTold = true;
    const std::uint32_t count = view.Read<std::uint32_t>();
    for (std::uint32_t item = 0; item < count; ++item) {
        const auto index = view.Read<std::uint16_t>();
        const auto lengthIndicator = view.Read<std::int32_t>();
        const auto bytes = view.Read<std::uint32_t>();
        // A value whose column or parameter is not bound now is passed over: the
        // binding was undone after the server wrote the value (rows fetched ahead,
        // another thread's unbind), and its buffers are the application's no more.
        if (index >= targets.size() || targets[index].buffer == nullptr) {
            // The bytes must be consumed even when unwanted, or the next item's header would be
            // read from the middle of this value.
            view.ReadSpan(bytes);
            continue;
        }
        const ShmColumnBinding& target = targets[index];
        if (target.lengthIndicator == nullptr && lengthIndicator == SQL_NULL_DATA) {
            // The fetch fails; the buffer stays as it was.
            nullsTold = false;
            view.ReadSpan(bytes);
            continue;
        }
        if (bytes > 0) {
            // The peer is trusted with nothing: a value must fit its target's buffer.
            ExpectPrecondition(FitsBuffer(bytes, target.bufferLength));
            view.ReadBytes(target.buffer, bytes);
        }
        // After the value, as the driver writes them: an indicator that lies
        // where a longer value would end is the application's to keep.
        if (target.lengthIndicator != nullptr) {
            *target.lengthIndicator = lengthIndicator;
        }
    }
    return nullsTold;
}

// True for SQL_ERROR and SQL_SUCCESS_WITH_INFO among others. An invalid handle is left out because
// it has no records to ask for.
bool RowCarriesDiagnostics(std::int16_t result) {
    return result != SQL_SUCCESS && result != SQL_NO_DATA && result != SQL_INVALID_HANDLE;
}

namespace {

// Whether the records are those a row before carried: the same texts and own
// answers, and the other answers shared, never compared.
bool SameRecords(const RowDiagnostics& records, const RowDiagnostics* previous) {
    // Given both ends of both lists, std::equal also compares their lengths, so a list that merely
    // begins like the other does not match.
    return previous != nullptr &&
           std::equal(records.begin(), records.end(), previous->begin(), previous->end(),
                      [](const RowDiagnostic& one, const RowDiagnostic& other) {
                          // fields is compared as a pointer: equal answers in two separate objects
                          // count as different, which costs a longer message but loses nothing.
                          return one.state == other.state && one.nativeError == other.nativeError &&
                                 one.fields == other.fields && one.message == other.message && one.own == other.own;
                      });
}

// Whether a record's shared answers are those of the record at its place in
// the records before.
bool SharesAnswers(const RowDiagnostics& records, std::size_t index, const RowDiagnostics* previous) {
    // A null pointer does not count as shared, even when both records have one.
    return previous != nullptr && index < previous->size() && records[index].fields != nullptr &&
           records[index].fields == (*previous)[index].fields;
}

// Adds up the encoded size of one answer. The two 32-bit numbers are the counts ahead of the
// narrow and the wide text; the wide one counts units, hence the factor of two bytes.
std::uint64_t AnswerSize(const DiagnosticFieldAnswer& answer) {
    return sizeof answer.record + sizeof answer.field + sizeof answer.wide + sizeof answer.result +
           sizeof answer.value.kind + sizeof answer.value.integer + 2 * sizeof(std::uint32_t) +
           answer.value.narrowText.size() + answer.value.wideText.size() * sizeof(std::uint16_t) +
           sizeof answer.length;
}

void WriteAnswers(BufferView& view, const std::vector<DiagnosticFieldAnswer>& answers) {
    // More than 65535 answers throw here, as the count travels in 16 bits.
    view.Write(CheckedCastToUInt16(static_cast<std::uint64_t>(answers.size())));
    for (const DiagnosticFieldAnswer& answer : answers) {
        view.Write(answer);
    }
}

std::vector<DiagnosticFieldAnswer> ReadAnswers(BufferView& view) {
    const auto count = view.Read<std::uint16_t>();
    std::vector<DiagnosticFieldAnswer> answers;
    answers.reserve(count);
    for (std::uint16_t answer = 0; answer < count; ++answer) {
        answers.push_back(view.Read<DiagnosticFieldAnswer>());
    }
    return answers;
}

// Accepts 0, and 1 only when there is something before to refer to. Without this the readers would
// follow a null or too short previous list.
void ExpectWellMarked(std::uint8_t same, bool before, const char* what) {
    if (same > 1 || (same == 1 && !before)) {
        throw std::runtime_error(std::string("Malformed reply: ") + what + " said to be " +
                                 (same == 1 ? "those before, where there are none" : "of an unknown kind"));
    }
}

}  // namespace

// Writes a marker of 1 and nothing more when the records match the previous ones. Otherwise a 0
// and the count follow, then each record with its own answers, a second marker and, unless that
// says shared, the other answers. previous may be null, as there is none for a first row.
void WriteRowDiagnostics(BufferView& view, const RowDiagnostics& records, const RowDiagnostics* previous) {
    const bool same = SameRecords(records, previous);
    view.Write(std::uint8_t{same});
    if (same) {
        return;
    }
    view.Write(CheckedCastToUInt16(static_cast<std::uint64_t>(records.size())));
    for (std::size_t index = 0; index < records.size(); ++index) {
        const RowDiagnostic& record = records[index];
        view.Write(record);
        WriteAnswers(view, record.own);
        const bool shares = SharesAnswers(records, index, previous);
        view.Write(std::uint8_t{shares});
        if (!shares) {
            // A null list is written as an empty one, so the reader ends up with an empty list and
            // not with null.
            WriteAnswers(view, record.fields ? *record.fields : std::vector<DiagnosticFieldAnswer>{});
        }
    }
}

// Rebuilds what WriteRowDiagnostics wrote, and needs the previous records that the writer compared
// with, since the markers refer to them by position. For an unchanged row it returns the previous
// object itself, so a run of equal rows holds one copy.
SharedRowDiagnostics ReadRowDiagnostics(BufferView& view, const SharedRowDiagnostics& previous) {
    const auto same = view.Read<std::uint8_t>();
    ExpectWellMarked(same, previous != nullptr, "a row's records are");
    if (same == 1) {
        return previous;
    }
    const auto count = view.Read<std::uint16_t>();
    auto records = std::make_shared<RowDiagnostics>();
    // The count has 16 bits, which bounds this allocation to 65535 records whatever the message
    // says.
    records->reserve(count);
    for (std::uint16_t index = 0; index < count; ++index) {
        RowDiagnostic& record = records->emplace_back(view.Read<RowDiagnostic>());
        record.own = ReadAnswers(view);
        const auto shares = view.Read<std::uint8_t>();
        ExpectWellMarked(shares, previous != nullptr && index < previous->size(), "a record's answers are");
        // Takes over the pointer and not a copy, so the answers remain one object across the rows
        // that share them.
        record.fields = shares == 1 ? (*previous)[index].fields
                                    : std::make_shared<const std::vector<DiagnosticFieldAnswer>>(ReadAnswers(view));
    }
    return records;
}

// Gives the bytes WriteRowDiagnostics would write for the same arguments, so the two must change
// together. An unchanged row takes 1 byte; an empty list with no previous one takes 3, the marker
// and the 16-bit count.
std::uint64_t RowDiagnosticsSize(const RowDiagnostics& records, const RowDiagnostics* previous) {
    std::uint64_t size = sizeof(std::uint8_t);
    if (SameRecords(records, previous)) {
        return size;
    }
    size += sizeof(std::uint16_t);
    for (std::size_t index = 0; index < records.size(); ++index) {
        const RowDiagnostic& record = records[index];
        // The state, the native error, the message's count and its units, then the count of own
        // answers and the marker for shared ones.
        size += sizeof record.state + sizeof record.nativeError + sizeof(std::uint32_t) +
                record.message.size() * sizeof(std::uint16_t) + sizeof(std::uint16_t) + sizeof(std::uint8_t);
        for (const DiagnosticFieldAnswer& answer : record.own) {
            size += AnswerSize(answer);
        }
        if (SharesAnswers(records, index, previous)) {
            continue;
        }
        // This count is written for a null list too, so it is added before the test.
        size += sizeof(std::uint16_t);
        if (record.fields != nullptr) {
            for (const DiagnosticFieldAnswer& answer : *record.fields) {
                size += AnswerSize(answer);
            }
        }
    }
    return size;
}

}  // namespace Orlevant

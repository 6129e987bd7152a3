// ServerCalls: typed values of information, diagnostic fields and connection attributes.
#include "OdbcShmServer/ServerCalls.h"

#include "ServerCallArguments.h"

#include "OdbcDriverManager/DiagnosticFields.h"

#include <array>
#include <cstring>
#include <algorithm>
#include <tuple>
#include <type_traits>

namespace Orlevant {
namespace {

// Information types whose value is a text or an SQLUSMALLINT; every other one is
// an SQLUINTEGER (a bitmask or a count).
bool IsTextInformation(SQLUSMALLINT type) {
    switch (type) {
    case SQL_ACCESSIBLE_PROCEDURES: case SQL_ACCESSIBLE_TABLES: case SQL_CATALOG_NAME:
    case SQL_CATALOG_NAME_SEPARATOR: case SQL_CATALOG_TERM: case SQL_COLLATION_SEQ: case SQL_COLUMN_ALIAS:
    case SQL_DATA_SOURCE_NAME: case SQL_DATA_SOURCE_READ_ONLY: case SQL_DATABASE_NAME: case SQL_DBMS_NAME:
    case SQL_DBMS_VER: case SQL_DESCRIBE_PARAMETER: case SQL_DM_VER: case SQL_DRIVER_NAME: case SQL_DRIVER_ODBC_VER:
    case SQL_DRIVER_VER: case SQL_EXPRESSIONS_IN_ORDERBY: case SQL_IDENTIFIER_QUOTE_CHAR: case SQL_INTEGRITY:
    case SQL_KEYWORDS: case SQL_LIKE_ESCAPE_CLAUSE: case SQL_MAX_ROW_SIZE_INCLUDES_LONG: case SQL_MULT_RESULT_SETS:
    case SQL_MULTIPLE_ACTIVE_TXN: case SQL_NEED_LONG_DATA_LEN: case SQL_ODBC_VER: case SQL_ORDER_BY_COLUMNS_IN_SELECT:
    case SQL_OUTER_JOINS: case SQL_PROCEDURE_TERM: case SQL_PROCEDURES: case SQL_ROW_UPDATES: case SQL_SCHEMA_TERM:
    case SQL_SEARCH_PATTERN_ESCAPE: case SQL_SERVER_NAME: case SQL_SPECIAL_CHARACTERS: case SQL_TABLE_TERM:
    case SQL_USER_NAME: case SQL_XOPEN_CLI_YEAR:
        return true;
    default:
        return false;
    }
}

// Text, a number as wide as the driver writes it, or a value that the driver
// manager writes as an SQLLEN or SQLULEN: 64 bits in a 64-bit program, whatever
// the server's own build writes (the i386 server's driver manager writes 32).
enum class ValueShape { Text, Number, Length };

ValueShape ShapeOfInformation(SQLUSMALLINT type) {
    return IsTextInformation(type) ? ValueShape::Text : ValueShape::Number;
}

ValueShape ShapeOfDiagnosticField(SQLSMALLINT field) {
    if (IsTextDiagnosticField(field)) {
        return ValueShape::Text;
    }
    switch (field) {
    case SQL_DIAG_CURSOR_ROW_COUNT: case SQL_DIAG_ROW_COUNT: case SQL_DIAG_ROW_NUMBER:
        return ValueShape::Length;
    default:
        return ValueShape::Number;
    }
}

ValueShape ShapeOfConnectAttribute(SQLINTEGER attribute) {
    switch (attribute) {
    case SQL_ATTR_CURRENT_CATALOG: case SQL_ATTR_TRACEFILE: case SQL_ATTR_TRANSLATE_LIB:
        return ValueShape::Text;
    case SQL_ATTR_ODBC_CURSORS:
        return ValueShape::Length;
    default:
        return ValueShape::Number;
    }
}

// A value's answer: the return code, the value to copy out and the length told.
template <class Length>
struct ValueAnswer {
    SQLRETURN result = SQL_SUCCESS;
    OdbcValue value;
    Length length = 0;
    bool nothingWritten = false;

    ReplyWriter ToReply() const {
        using WireLength = std::conditional_t<sizeof(Length) == sizeof(std::int16_t), std::int16_t, std::int32_t>;
        return Reply(result, value, static_cast<WireLength>(length));
    }
};

OdbcValue BytesValue(const std::uint8_t* bytes, std::size_t count) {
    OdbcValue value;
    value.kind = ToWire(OdbcValueKind::Bytes);
    value.narrowText.assign(bytes, bytes + count);
    return value;
}

// A number as the driver writes it: the call is made twice, into bytes of 0x00
// and of 0xFF, and the bytes it wrote are those that both calls left the same,
// so that the caller's buffer receives them and no others, as in process. The
// second call's return code and length are answered. A value of the driver
// manager's SQLLEN or SQLULEN that the server's build writes in 32 bits is
// widened with its sign to the 64 bits of a 64-bit program.
template <class Length, class Call>
ValueAnswer<Length> AskNumber(ValueShape shape, std::int64_t bufferLength, Call&& call) {
    ValueAnswer<Length> answer;
    std::array<std::uint8_t, sizeof(std::uint64_t)> zeros{};
    // A number's buffer length is the caller's, for the driver manager to judge.
    const auto asked = static_cast<Length>(bufferLength);
    answer.result = call(zeros.data(), asked, &answer.length);
    if (!SQL_SUCCEEDED(answer.result)) {
        answer.value = BytesValue(nullptr, 0);
        return answer;
    }
    std::array<std::uint8_t, sizeof(std::uint64_t)> ones{};
    ones.fill(0xFF);
    answer.result = call(ones.data(), asked, &answer.length);
    std::size_t written = 0;
    while (written < zeros.size() && zeros[written] == ones[written]) {
        ++written;
    }
    if (shape == ValueShape::Length && written == sizeof(SQLLEN) && sizeof(SQLLEN) < sizeof(std::int64_t)) {
        SQLLEN narrow = 0;
        std::memcpy(&narrow, zeros.data(), sizeof narrow);
        const auto wide = static_cast<std::int64_t>(narrow);
        std::memcpy(zeros.data(), &wide, sizeof wide);
        written = sizeof wide;
    }
    answer.value = BytesValue(zeros.data(), written);
    return answer;
}

// A text, asked for whole and cut for the caller's buffer here: the driver
// manager's own texts and the drivers' mishandle short buffers (unixODBC writes a
// wide one's terminator past it and overruns the i386 server's buffer of length
// 0, SQLite3 ODBC leaves the terminator out), and ODBC's cut is the same for all.
// A call that writes nothing (psqlODBC's translation library, unixODBC's wide
// message field of a psqlODBC record) gets nothing written for the caller.
template <class Unit, class Length, class Call>
ValueAnswer<Length> AskText(std::int64_t bufferLength, Call&& call) {
    constexpr auto unit = static_cast<std::int64_t>(sizeof(Unit));
    // No text begins with this unit: not UTF-8, not UTF-16 of a character.
    constexpr Unit NothingWritten = static_cast<Unit>(~Unit{0});
    const std::int64_t capacityBytes = std::clamp<std::int64_t>(bufferLength, 0, (TextOutMostUnits - 1) * unit);
    const std::int64_t askedBytes = std::max<std::int64_t>(capacityBytes, DiagnosticTextUnits * unit);
    TextOut<Unit> out(askedBytes / unit);
    ValueAnswer<Length> answer;
    answer.value = BytesValue(nullptr, 0);
    // A negative length is the driver manager's to judge (it refuses some), and
    // leaves no room for a text: its answer stands, and nothing is written.
    if (bufferLength < 0) {
        answer.result = call(out.Data(), static_cast<Length>(bufferLength), &answer.length);
        return answer;
    }
    out.Data()[0] = NothingWritten;
    answer.result = call(out.Data(), static_cast<Length>(askedBytes), &answer.length);
    if (!SQL_SUCCEEDED(answer.result)) {
        return answer;
    }
    // A call that writes nothing into the whole buffer answers the caller's
    // length as the driver answers it, into the server's buffer again.
    if (out.Data()[0] == NothingWritten) {
        answer.nothingWritten = true;
        answer.result = call(out.Data(), static_cast<Length>(capacityBytes), &answer.length);
        return answer;
    }
    bool cut = false;
    if constexpr (sizeof(Unit) == sizeof(SQLWCHAR)) {
        answer.value.kind = ToWire(OdbcValueKind::WideText);
        std::tie(answer.value.wideText, cut) = CutForCaller(out.Bare(), capacityBytes / unit);
    } else {
        answer.value.kind = ToWire(OdbcValueKind::NarrowText);
        std::tie(answer.value.narrowText, cut) = CutForCaller(out.Bare(), capacityBytes);
    }
    // ODBC's rule: a text is cut when its whole length leaves no room for the
    // terminator (an empty one too, in no room at all), also where the text read
    // ends at a NUL before it (psqlODBC's narrow information under unixODBC
    // arrives as UTF-16).
    const std::int64_t units = static_cast<std::int64_t>(answer.length) / unit;
    answer.result = WithCut(answer.result, cut || units >= capacityBytes / unit);
    return answer;
}

// The reply of the information, diagnostic-field and attribute calls, by the value's shape.
template <class Unit, class Length, class Call>
ValueAnswer<Length> AskValue(ValueShape shape, std::int64_t bufferLength, Call&& call) {
    return shape == ValueShape::Text ? AskText<Unit, Length>(bufferLength, call)
                                     : AskNumber<Length>(shape, bufferLength, call);
}

}  // namespace

template <class Unit>
ReplyWriter ServerCalls::AnswerGetInfo(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    const auto infoType = arguments.Read<std::uint16_t>();
    const auto bufferLength = arguments.Read<std::int16_t>();
    ExpectRequestEnd(arguments);
    const auto found = handles_.Find(ServerHandleKind::Connection, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE, OdbcValue{}, std::int16_t{0});
    }
    IVxOdbcBackEnd& backEnd = BackEnd();
    return AskValue<Unit, SQLSMALLINT>(ShapeOfInformation(infoType), bufferLength, [&](auto... outputs) {
               if constexpr (sizeof(Unit) == sizeof(SQLWCHAR)) {
                   return backEnd.SQLGetInfoW(found->handle, infoType, outputs...);
               } else {
                   return backEnd.SQLGetInfoA(found->handle, infoType, outputs...);
               }
           })
        .ToReply();
}

ReplyWriter ServerCalls::AnswerGetInfoA(BufferView& arguments) { return AnswerGetInfo<SQLCHAR>(arguments); }

ReplyWriter ServerCalls::AnswerGetInfoW(BufferView& arguments) { return AnswerGetInfo<SQLWCHAR>(arguments); }

// A record's message text that the field call loses (unixODBC's SQLGetDiagFieldW of
// psqlODBC's records writes nothing and tells a length) is the record's message
// as SQLGetDiagRec gives it, its length told as the field call tells lengths.
template <class Unit>
ReplyWriter ServerCalls::AnswerGetDiagField(BufferView& arguments) {
    const auto handleType = arguments.Read<std::int16_t>();
    const auto id = arguments.Read<std::int32_t>();
    const auto record = arguments.Read<std::int16_t>();
    const auto field = arguments.Read<std::int16_t>();
    const auto bufferLength = arguments.Read<std::int16_t>();
    ExpectRequestEnd(arguments);
    const auto kind = KindOfHandleType(handleType);
    const auto found = kind ? handles_.Find(*kind, id) : std::nullopt;
    if (!found) {
        return Reply(SQL_INVALID_HANDLE, OdbcValue{}, std::int16_t{0});
    }
    IVxOdbcBackEnd& backEnd = BackEnd();
    constexpr bool wide = sizeof(Unit) == sizeof(SQLWCHAR);
    const ValueAnswer<SQLSMALLINT> answer =
        AskValue<Unit, SQLSMALLINT>(ShapeOfDiagnosticField(field), bufferLength, [&](auto... outputs) {
            if constexpr (wide) {
                return backEnd.SQLGetDiagFieldW(handleType, found->handle, record, field, outputs...);
            } else {
                return backEnd.SQLGetDiagFieldA(handleType, found->handle, record, field, outputs...);
            }
        });
    if (!answer.nothingWritten || field != SQL_DIAG_MESSAGE_TEXT) {
        return answer.ToReply();
    }
    return AskText<Unit, SQLSMALLINT>(bufferLength, [&](void* value, SQLSMALLINT asked, SQLSMALLINT* length) {
               std::array<Unit, SqlStateUnits> state{};
               SQLINTEGER nativeError = 0;
               const auto units = static_cast<SQLSMALLINT>(asked / static_cast<SQLSMALLINT>(sizeof(Unit)));
               SQLSMALLINT told = 0;
               SQLRETURN result = SQL_SUCCESS;
               if constexpr (wide) {
                   result = backEnd.SQLGetDiagRecW(handleType, found->handle, record, state.data(), &nativeError,
                                                   static_cast<SQLWCHAR*>(value), units, &told);
               } else {
                   result = backEnd.SQLGetDiagRecA(handleType, found->handle, record, state.data(), &nativeError,
                                                   static_cast<SQLCHAR*>(value), units, &told);
               }
               *length = static_cast<SQLSMALLINT>(told * static_cast<SQLSMALLINT>(sizeof(Unit)));
               return result;
           })
        .ToReply();
}

ReplyWriter ServerCalls::AnswerGetDiagFieldA(BufferView& arguments) { return AnswerGetDiagField<SQLCHAR>(arguments); }

ReplyWriter ServerCalls::AnswerGetDiagFieldW(BufferView& arguments) { return AnswerGetDiagField<SQLWCHAR>(arguments); }

ReplyWriter ServerCalls::AnswerGetConnectAttrW(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    const auto attribute = arguments.Read<std::int32_t>();
    const auto bufferLength = arguments.Read<std::int32_t>();
    ExpectRequestEnd(arguments);
    const auto found = handles_.Find(ServerHandleKind::Connection, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE, OdbcValue{}, std::int32_t{0});
    }
    IVxOdbcBackEnd& backEnd = BackEnd();
    return AskValue<SQLWCHAR, SQLINTEGER>(ShapeOfConnectAttribute(attribute), bufferLength,
                                          [&](void* value, SQLINTEGER asked, SQLINTEGER* length) {
                                              return backEnd.SQLGetConnectAttrW(found->handle, attribute, value,
                                                                                asked, length);
                                          })
        .ToReply();
}

}  // namespace Orlevant

// ServerCalls: typed values of information, diagnostic fields and connection attributes.
#include "OdbcShmServer/ServerCalls.h"

#include "ServerCallArguments.h"

#include "OdbcDriverManager/DiagnosticFields.h"

#include <array>
#include <cstring>
#include <limits>
#include <tuple>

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

bool IsShortInformation(SQLUSMALLINT type) {
    switch (type) {
    case SQL_ACTIVE_CONNECTIONS: case SQL_ACTIVE_STATEMENTS: case SQL_ACTIVE_ENVIRONMENTS: case SQL_CATALOG_LOCATION:
    case SQL_CONCAT_NULL_BEHAVIOR: case SQL_CORRELATION_NAME: case SQL_CURSOR_COMMIT_BEHAVIOR:
    case SQL_CURSOR_ROLLBACK_BEHAVIOR: case SQL_FILE_USAGE: case SQL_GROUP_BY: case SQL_IDENTIFIER_CASE:
    case SQL_MAX_CATALOG_NAME_LEN: case SQL_MAX_COLUMN_NAME_LEN: case SQL_MAX_COLUMNS_IN_GROUP_BY:
    case SQL_MAX_COLUMNS_IN_INDEX: case SQL_MAX_COLUMNS_IN_ORDER_BY: case SQL_MAX_COLUMNS_IN_SELECT:
    case SQL_MAX_COLUMNS_IN_TABLE: case SQL_MAX_CURSOR_NAME_LEN: case SQL_MAX_IDENTIFIER_LEN:
    case SQL_MAX_PROCEDURE_NAME_LEN: case SQL_MAX_SCHEMA_NAME_LEN: case SQL_MAX_TABLE_NAME_LEN:
    case SQL_MAX_TABLES_IN_SELECT: case SQL_MAX_USER_NAME_LEN: case SQL_NON_NULLABLE_COLUMNS: case SQL_NULL_COLLATION:
    case SQL_ODBC_API_CONFORMANCE: case SQL_ODBC_SAG_CLI_CONFORMANCE: case SQL_ODBC_SQL_CONFORMANCE:
    case SQL_QUOTED_IDENTIFIER_CASE: case SQL_TXN_CAPABLE:
        return true;
    default:
        return false;
    }
}

enum class ValueShape { Text, Short, Integer, Unsigned, Length };

ValueShape ShapeOfDiagnosticField(SQLSMALLINT field) {
    if (IsTextDiagnosticField(field)) {
        return ValueShape::Text;
    }
    switch (field) {
    case SQL_DIAG_RETURNCODE:
        return ValueShape::Short;
    case SQL_DIAG_CURSOR_ROW_COUNT: case SQL_DIAG_ROW_COUNT: case SQL_DIAG_ROW_NUMBER:
        return ValueShape::Length;
    default:
        return ValueShape::Integer;
    }
}

ValueShape ShapeOfConnectAttribute(SQLINTEGER attribute) {
    switch (attribute) {
    case SQL_ATTR_CURRENT_CATALOG: case SQL_ATTR_TRACEFILE: case SQL_ATTR_TRANSLATE_LIB:
        return ValueShape::Text;
    default:
        return ValueShape::Unsigned;
    }
}

// The integer that the driver stored at the start of number, as a value of that kind.
template <class Stored>
OdbcValue IntegerValue(const std::array<std::uint8_t, 8>& number, OdbcValueKind kind) {
    Stored stored = 0;
    std::memcpy(&stored, number.data(), sizeof stored);
    OdbcValue value;
    value.kind = ToWire(kind);
    value.integer = static_cast<std::int64_t>(stored);
    return value;
}

// Reads the value the driver wrote, in the shape it has, as the wire's OdbcValue;
// wide is for the W calls' texts. Lengths beyond the i32 range are clamped.
template <class Unit>
OdbcValue ToOdbcValue(ValueShape shape, const TextOut<Unit>& text, const std::array<std::uint8_t, 8>& number) {
    OdbcValue value;
    switch (shape) {
    case ValueShape::Text:
        if constexpr (sizeof(Unit) == sizeof(SQLWCHAR)) {
            value.kind = ToWire(OdbcValueKind::WideText);
            value.wideText = text.Bare();
        } else {
            value.kind = ToWire(OdbcValueKind::NarrowText);
            value.narrowText = text.Bare();
        }
        return value;
    case ValueShape::Short:
        return IntegerValue<std::int16_t>(number, OdbcValueKind::Int16);
    case ValueShape::Integer:
        return IntegerValue<std::int32_t>(number, OdbcValueKind::Int32);
    case ValueShape::Unsigned:
        return IntegerValue<std::uint32_t>(number, OdbcValueKind::UInt32);
    case ValueShape::Length:
        value = IntegerValue<SQLLEN>(number, OdbcValueKind::Int32);
        value.integer = std::clamp<std::int64_t>(value.integer, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max());
        return value;
    }
    return value;
}


ValueShape ShapeOfInformation(SQLUSMALLINT type) {
    return IsTextInformation(type)    ? ValueShape::Text
           : IsShortInformation(type) ? ValueShape::Short
                                      : ValueShape::Unsigned;
}

// The reply of the information and diagnostic-field calls: the value that the
// driver's call writes, in its shape, and the length it reported. A text is
// asked for whole and cut for the caller's buffer here: the driver manager's
// own texts and the drivers' mishandle short buffers (unixODBC writes a wide
// one's terminator past it and overruns the i386 server's buffer of length 0,
// SQLite3 ODBC leaves the terminator out), and ODBC's cut is the same for all.
// A number is asked for in 8 bytes.
template <class Unit, class Call>
ReplyWriter TypedValueReply(ValueShape shape, std::int16_t bufferLength, Call&& call) {
    std::array<std::uint8_t, 8> number{};
    const bool text = shape == ValueShape::Text;
    const std::int16_t capacityBytes = std::max<std::int16_t>(bufferLength, 0);
    constexpr auto unit = static_cast<std::int16_t>(sizeof(Unit));
    const auto askedBytes =
        static_cast<std::int16_t>(std::max<std::int64_t>(capacityBytes, DiagnosticTextUnits * unit));
    TextOut<Unit> out(text ? askedBytes / unit : 0);
    void* target = text ? static_cast<void*>(out.Data()) : number.data();
    SQLSMALLINT length = 0;
    SQLRETURN result = call(target, text ? askedBytes : SQLSMALLINT{0}, &length);
    OdbcValue value = ToOdbcValue(shape, out, number);
    if (text) {
        bool cut = false;
        if constexpr (sizeof(Unit) == sizeof(SQLWCHAR)) {
            std::tie(value.wideText, cut) = CutForCaller(std::move(value.wideText), capacityBytes / unit);
        } else {
            std::tie(value.narrowText, cut) = CutForCaller(std::move(value.narrowText), capacityBytes);
        }
        // ODBC's rule: a text is cut when its whole length leaves no room for the
        // terminator, also where the text read ends at a NUL before it (psqlODBC's
        // narrow information under unixODBC arrives as UTF-16).
        result = WithCut(result, cut || (SQL_SUCCEEDED(result) && length / unit >= capacityBytes / unit &&
                                         !(length == 0 && capacityBytes / unit == 0)));
    }
    return Reply(result, value, std::int16_t{length});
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
    return TypedValueReply<Unit>(ShapeOfInformation(infoType), bufferLength, [&](auto... outputs) {
        if constexpr (sizeof(Unit) == sizeof(SQLWCHAR)) {
            return backEnd.SQLGetInfoW(found->handle, infoType, outputs...);
        } else {
            return backEnd.SQLGetInfoA(found->handle, infoType, outputs...);
        }
    });
}

ReplyWriter ServerCalls::AnswerGetInfoA(BufferView& arguments) { return AnswerGetInfo<SQLCHAR>(arguments); }

ReplyWriter ServerCalls::AnswerGetInfoW(BufferView& arguments) { return AnswerGetInfo<SQLWCHAR>(arguments); }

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
    return TypedValueReply<Unit>(
        ShapeOfDiagnosticField(field), bufferLength,
        [&](auto... outputs) {
            if constexpr (sizeof(Unit) == sizeof(SQLWCHAR)) {
                return backEnd.SQLGetDiagFieldW(handleType, found->handle, record, field, outputs...);
            } else {
                return backEnd.SQLGetDiagFieldA(handleType, found->handle, record, field, outputs...);
            }
        });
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
    constexpr auto TextOutMostBytes = static_cast<SQLINTEGER>(TextOutMostUnits * sizeof(SQLWCHAR));
    const ValueShape shape = ShapeOfConnectAttribute(attribute);
    // Text attributes count bytes; the buffer holds whole UTF-16 units.
    TextOut<SQLWCHAR> text(shape == ValueShape::Text ? bufferLength / std::int32_t{sizeof(SQLWCHAR)} : 0);
    std::array<std::uint8_t, 8> number{};
    SQLINTEGER length = 0;
    const SQLRETURN result =
        shape == ValueShape::Text
            ? BackEnd().SQLGetConnectAttrW(found->handle, attribute, text.Data(),
                                           TextOut<SQLWCHAR>::DriverLength(
                                               std::min<SQLINTEGER>(bufferLength, TextOutMostBytes)),
                                           &length)
            : BackEnd().SQLGetConnectAttrW(found->handle, attribute, number.data(), 0, &length);
    return Reply(result, ToOdbcValue(shape, text, number), std::int32_t{length});
}

}  // namespace Orlevant

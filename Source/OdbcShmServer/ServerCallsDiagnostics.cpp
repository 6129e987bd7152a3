// ServerCalls: diagnostic records, the data-source list, and typed values of information, fields and attributes.
#include "OdbcShmServer/ServerCalls.h"

#include "ServerCallArguments.h"

#include "OdbcBridgeCommonLib/VxOdbcCallCodes.h"

#include <array>
#include <cstring>
#include <limits>

namespace Orlevant {
namespace {

// The reply of the diagnostic-record calls: SQLSTATE (6 units with its NUL),
// native error, message and the length the driver reported.
template <class Unit>
ReplyWriter DiagnosticReply(SQLRETURN result, const std::array<Unit, 6>& state, SQLINTEGER nativeError,
                            const TextOut<Unit>& message, SQLSMALLINT length) {
    std::array<Unit, 6> terminated = state;
    terminated[5] = 0;
    return Reply(result, terminated, std::int32_t{nativeError}, message.Terminated(), std::int16_t{length});
}

template <class Unit>
ReplyWriter InvalidDiagnosticReply() {
    return Reply(SQL_INVALID_HANDLE, std::array<Unit, 6>{}, std::int32_t{0}, std::vector<Unit>{}, std::int16_t{0});
}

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
    switch (field) {
    case SQL_DIAG_SQLSTATE: case SQL_DIAG_MESSAGE_TEXT: case SQL_DIAG_CLASS_ORIGIN: case SQL_DIAG_SUBCLASS_ORIGIN:
    case SQL_DIAG_CONNECTION_NAME: case SQL_DIAG_SERVER_NAME: case SQL_DIAG_DYNAMIC_FUNCTION:
        return ValueShape::Text;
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

// Reads the value the driver wrote, in the shape it has, as the wire's OdbcValue;
// wide is for the W calls' texts. Lengths beyond the i32 range are clamped.
template <class Unit>
OdbcValue ToOdbcValue(ValueShape shape, const TextOut<Unit>& text, const std::array<std::uint8_t, 8>& number) {
    OdbcValue value;
    switch (shape) {
    case ValueShape::Text:
        if constexpr (sizeof(Unit) == 2) {
            value.kind = 4;
            value.wideText = text.Bare();
        } else {
            value.kind = 3;
            value.narrowText = text.Bare();
        }
        return value;
    case ValueShape::Short: {
        std::int16_t stored = 0;
        std::memcpy(&stored, number.data(), sizeof stored);
        value.kind = 0;
        value.integer = stored;
        return value;
    }
    case ValueShape::Integer: {
        std::int32_t stored = 0;
        std::memcpy(&stored, number.data(), sizeof stored);
        value.kind = 1;
        value.integer = stored;
        return value;
    }
    case ValueShape::Unsigned: {
        std::uint32_t stored = 0;
        std::memcpy(&stored, number.data(), sizeof stored);
        value.kind = 2;
        value.integer = stored;
        return value;
    }
    case ValueShape::Length: {
        SQLLEN stored = 0;
        std::memcpy(&stored, number.data(), sizeof stored);
        value.kind = 1;
        value.integer = std::clamp<std::int64_t>(stored, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max());
        return value;
    }
    }
    return value;
}

}  // namespace

ReplyWriter ServerCalls::AnswerDiagnostics(std::uint32_t code, BufferView& arguments) {
    const auto call = static_cast<VxOdbcCallCode>(code);
    if (call == VxOdbcCallCode::DataSourcesW) {
        const auto id = arguments.Read<std::int32_t>();
        const auto direction = arguments.Read<std::uint16_t>();
        const auto nameCapacity = arguments.Read<std::int16_t>();
        const auto descriptionCapacity = arguments.Read<std::int16_t>();
        ExpectRequestEnd(arguments);
        const auto found = handles_.Find(ServerHandleKind::Environment, id);
        if (!found) {
            return Reply(SQL_INVALID_HANDLE, std::vector<std::uint16_t>{}, std::int16_t{0},
                         std::vector<std::uint16_t>{}, std::int16_t{0});
        }
        TextOut<SQLWCHAR> name(nameCapacity);
        TextOut<SQLWCHAR> description(descriptionCapacity);
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        const SQLRETURN result =
            BackEnd().SQLDataSourcesW(found->handle, direction, name.Data(), std::max<SQLSMALLINT>(nameCapacity, 0),
                                      &nameLength, description.Data(), std::max<SQLSMALLINT>(descriptionCapacity, 0),
                                      &descriptionLength);
        return Reply(result, name.Terminated(), std::int16_t{nameLength}, description.Terminated(),
                     std::int16_t{descriptionLength});
    }

    const bool wide = call == VxOdbcCallCode::ErrorW || call == VxOdbcCallCode::GetDiagRecW;
    const bool error = call == VxOdbcCallCode::ErrorA || call == VxOdbcCallCode::ErrorW;
    // SQLError names up to three handles; SQLGetDiagRec one, by its type.
    VxOdbcHandle handles[3] = {};
    std::int16_t handleType = 0;
    std::int16_t recordNumber = 0;
    std::int16_t capacity = 0;
    bool known = true;
    if (error) {
        std::int32_t ids[3] = {};
        bool present[3] = {};
        for (int which = 0; which < 3; ++which) {
            present[which] = arguments.Read<std::uint8_t>() != 0;
            if (present[which]) {
                ids[which] = arguments.Read<std::int32_t>();
            }
        }
        capacity = arguments.Read<std::int16_t>();
        ExpectRequestEnd(arguments);
        const ServerHandleKind kinds[] = {ServerHandleKind::Environment, ServerHandleKind::Connection,
                                          ServerHandleKind::Statement};
        for (int which = 0; which < 3 && known; ++which) {
            if (present[which]) {
                const auto found = handles_.Find(kinds[which], ids[which]);
                known = found.has_value();
                handles[which] = known ? found->handle : 0;
            }
        }
    } else {
        handleType = arguments.Read<std::int16_t>();
        const auto id = arguments.Read<std::int32_t>();
        recordNumber = arguments.Read<std::int16_t>();
        capacity = arguments.Read<std::int16_t>();
        ExpectRequestEnd(arguments);
        const auto kind = KindOfHandleType(handleType);
        const auto found = kind ? handles_.Find(*kind, id) : std::nullopt;
        known = found.has_value();
        handles[0] = known ? found->handle : 0;
    }
    if (!known) {
        return wide ? InvalidDiagnosticReply<SQLWCHAR>() : InvalidDiagnosticReply<SQLCHAR>();
    }
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    const SQLSMALLINT bufferLength = std::max<SQLSMALLINT>(capacity, 0);
    IVxOdbcBackEnd& backEnd = BackEnd();
    if (wide) {
        std::array<SQLWCHAR, 6> state{};
        TextOut<SQLWCHAR> message(capacity);
        const SQLRETURN result =
            error ? backEnd.SQLErrorW(handles[0], handles[1], handles[2], state.data(), &nativeError, message.Data(),
                                      bufferLength, &length)
                  : backEnd.SQLGetDiagRecW(handleType, handles[0], recordNumber, state.data(), &nativeError,
                                           message.Data(), bufferLength, &length);
        return DiagnosticReply(result, state, nativeError, message, length);
    }
    std::array<SQLCHAR, 6> state{};
    TextOut<SQLCHAR> message(capacity);
    const SQLRETURN result =
        error ? backEnd.SQLErrorA(handles[0], handles[1], handles[2], state.data(), &nativeError, message.Data(),
                                  bufferLength, &length)
              : backEnd.SQLGetDiagRecA(handleType, handles[0], recordNumber, state.data(), &nativeError,
                                       message.Data(), bufferLength, &length);
    return DiagnosticReply(result, state, nativeError, message, length);
}

ReplyWriter ServerCalls::AnswerValues(std::uint32_t code, BufferView& arguments) {
    const auto call = static_cast<VxOdbcCallCode>(code);
    std::array<std::uint8_t, 8> number{};
    if (call == VxOdbcCallCode::GetConnectAttrW) {
        const auto id = arguments.Read<std::int32_t>();
        const auto attribute = arguments.Read<std::int32_t>();
        const auto bufferLength = arguments.Read<std::int32_t>();
        ExpectRequestEnd(arguments);
        const auto found = handles_.Find(ServerHandleKind::Connection, id);
        if (!found) {
            return Reply(SQL_INVALID_HANDLE, OdbcValue{}, std::int32_t{0});
        }
        const ValueShape shape = ShapeOfConnectAttribute(attribute);
        // Text attributes count bytes; the buffer holds whole UTF-16 units.
        TextOut<SQLWCHAR> text(shape == ValueShape::Text ? bufferLength / 2 : 0);
        SQLINTEGER length = 0;
        const SQLRETURN result =
            shape == ValueShape::Text
                ? BackEnd().SQLGetConnectAttrW(found->handle, attribute, text.Data(),
                                               std::clamp<SQLINTEGER>(bufferLength, 0, 131072), &length)
                : BackEnd().SQLGetConnectAttrW(found->handle, attribute, number.data(), 0, &length);
        return Reply(result, ToOdbcValue(shape, text, number), std::int32_t{length});
    }

    const bool info = call == VxOdbcCallCode::GetInfoA || call == VxOdbcCallCode::GetInfoW;
    const bool wide = call == VxOdbcCallCode::GetInfoW || call == VxOdbcCallCode::GetDiagFieldW;
    std::int16_t handleType = SQL_HANDLE_DBC;
    std::int16_t record = 0;
    std::int16_t identifier = 0;
    const auto readHandleType = [&] {
        if (!info) {
            handleType = arguments.Read<std::int16_t>();
        }
        return arguments.Read<std::int32_t>();
    };
    const std::int32_t id = readHandleType();
    if (info) {
        identifier = static_cast<std::int16_t>(arguments.Read<std::uint16_t>());
    } else {
        record = arguments.Read<std::int16_t>();
        identifier = arguments.Read<std::int16_t>();
    }
    const auto bufferLength = arguments.Read<std::int16_t>();
    ExpectRequestEnd(arguments);
    const auto kind = KindOfHandleType(handleType);
    const auto found = kind ? handles_.Find(*kind, id) : std::nullopt;
    if (!found) {
        return Reply(SQL_INVALID_HANDLE, OdbcValue{}, std::int16_t{0});
    }
    const auto infoType = static_cast<SQLUSMALLINT>(identifier);
    const ValueShape shape = info ? (IsTextInformation(infoType)    ? ValueShape::Text
                                     : IsShortInformation(infoType) ? ValueShape::Short
                                                                    : ValueShape::Unsigned)
                                  : ShapeOfDiagnosticField(identifier);
    const std::int16_t capacityBytes = std::max<std::int16_t>(bufferLength, 0);
    SQLSMALLINT length = 0;
    IVxOdbcBackEnd& backEnd = BackEnd();
    const bool text = shape == ValueShape::Text;
    if (wide) {
        TextOut<SQLWCHAR> out(text ? capacityBytes / 2 : 0);
        void* target = text ? static_cast<void*>(out.Data()) : number.data();
        const SQLSMALLINT passed = text ? capacityBytes : SQLSMALLINT{0};
        const SQLRETURN result =
            info ? backEnd.SQLGetInfoW(found->handle, infoType, target, passed, &length)
                 : backEnd.SQLGetDiagFieldW(handleType, found->handle, record, identifier, target, passed, &length);
        return Reply(result, ToOdbcValue(shape, out, number), std::int16_t{length});
    }
    TextOut<SQLCHAR> out(text ? capacityBytes : 0);
    void* target = text ? static_cast<void*>(out.Data()) : number.data();
    const SQLSMALLINT passed = text ? capacityBytes : SQLSMALLINT{0};
    const SQLRETURN result =
        info ? backEnd.SQLGetInfoA(found->handle, infoType, target, passed, &length)
             : backEnd.SQLGetDiagFieldA(handleType, found->handle, record, identifier, target, passed, &length);
    return Reply(result, ToOdbcValue(shape, out, number), std::int16_t{length});
}

}  // namespace Orlevant

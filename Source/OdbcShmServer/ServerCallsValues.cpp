// ServerCalls: typed values of information, diagnostic fields and connection attributes.
#include "OdbcShmServer/ServerCalls.h"

#include "ServerCallArguments.h"
#include "DiagnosticFieldAnswers.h"
#include "ServerValueAnswers.h"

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
    // A type missing from this list is asked as a number, for which AskNumber offers the driver 8
    // bytes, so a type that is answered with a text has to be named here.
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
        // SQLUSMALLINT and SQLUINTEGER values need no telling apart: AskNumber calls the driver
        // once into zeros and once into 0xFF bytes and counts the leading bytes that came out
        // equal. After a 2-byte answer the third byte is 00 in one buffer and FF in the other, so
        // 2 bytes travel.
        return false;
    }
}

ValueShape ShapeOfInformation(SQLUSMALLINT type) {
    return IsTextInformation(type) ? ValueShape::Text : ValueShape::Number;
}

// An attribute not named here is asked as a number and travels in the width the driver writes.
ValueShape ShapeOfConnectAttribute(SQLINTEGER attribute) {
    switch (attribute) {
    case SQL_ATTR_CURRENT_CATALOG: case SQL_ATTR_TRACEFILE: case SQL_ATTR_TRANSLATE_LIB:
        return ValueShape::Text;
    case SQL_ATTR_ODBC_CURSORS:
        // Where the server's SQLLEN has 4 bytes and the driver writes 4, AskNumber widens this
        // value with its sign to 8; as a Number it would travel as 4.
        return ValueShape::Length;
    default:
        return ValueShape::Number;
    }
}

}  // namespace

template <class Unit>
ReplyWriter ServerCalls::AnswerGetInfo(BufferView& arguments) {
    // The fields are taken from the request one after the other, so the order and widths of these
    // reads are the wire layout.
    const auto id = arguments.Read<std::int32_t>();
    const auto infoType = arguments.Read<std::uint16_t>();
    const auto bufferLength = arguments.Read<std::int16_t>();
    ExpectRequestEnd(arguments);
    const auto found = handles_.Find(ServerHandleKind::Connection, id);
    if (!found) {
        // The zero length has 16 bits, like the one ToReply writes for an SQLSMALLINT, so a
        // failure and an answer reach the client in the same layout.
        return Reply(SQL_INVALID_HANDLE, OdbcValue{}, std::int16_t{0});
    }
    IVxOdbcBackEnd& backEnd = BackEnd();
    // AskValue may run this lambda twice for one request, so it must stay repeatable. It is
    // generic because a text arrives with a pointer to Unit and a number with a pointer to bytes.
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

template <class Unit>
ReplyWriter ServerCalls::AnswerGetDiagField(BufferView& arguments) {
    const auto handleType = arguments.Read<std::int16_t>();
    const auto id = arguments.Read<std::int32_t>();
    const auto record = arguments.Read<std::int16_t>();
    const auto field = arguments.Read<std::int16_t>();
    const auto bufferLength = arguments.Read<std::int16_t>();
    ExpectRequestEnd(arguments);
    const auto kind = KindOfHandleType(handleType);
    // An unknown handle type gets the same reply as an unknown id. For a statement, Find waits for
    // the call that holds it, and the lock lives in found until this method returns, so no other
    // holder's call can replace the diagnostics between the driver calls made below.
    const auto found = kind ? handles_.Find(*kind, id) : std::nullopt;
    if (!found) {
        return Reply(SQL_INVALID_HANDLE, OdbcValue{}, std::int16_t{0});
    }
    return AskDiagnosticField<Unit>(BackEnd(), handleType, found->handle, record, field, bufferLength).ToReply();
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
        // The length has 32 bits here, unlike in the two calls above, because ToReply sends an
        // SQLINTEGER length as 32 bits.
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

// VxOdbcShmBackEnd: diagnostic records and the data-source list, copied out as the server sends them.
#include "VxOdbcShmBackEndImpl.h"

#include "ShmTextCopy.h"

#include <array>
#include <cstring>
#include <type_traits>

namespace Orlevant {
namespace {

OptionalInt32 OptionalServerHandle(VxOdbcHandle handle) {
    return handle == 0 ? OptionalInt32{} : OptionalInt32{ToServerHandle(handle), true};
}

// The reply of codes 0, 1, 27 and 28: SQLSTATE, native error, message and its
// length, stored only for an answer that succeeded: for a failure (a record
// number of 0, a negative length) and for no record the driver manager writes nothing.
template <class Unit, class Text>
SQLRETURN CopyDiagnosticReply(ReplyPayload& reply, Unit* state, SQLINTEGER* nativeError, Unit* message,
                              SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    const auto result = reply.Read<std::int16_t>();
    const auto sqlState = reply.Read<std::array<typename Text::value_type, SqlStateUnits>>();
    const auto receivedNativeError = reply.Read<std::int32_t>();
    const auto receivedMessage = reply.Read<Text>();
    const auto receivedLength = reply.Read<std::int16_t>();
    if (!SQL_SUCCEEDED(result)) {
        return result;
    }
    if (state != nullptr) {
        std::memcpy(state, sqlState.data(), sizeof sqlState);
    }
    StoreIfWanted(nativeError, receivedNativeError);
    CopyText(message, bufferLength, receivedMessage);
    StoreIfWanted(textLength, receivedLength);
    return result;
}

// The wire form of a text the size of Unit.
template <class Unit>
using WireText = std::conditional_t<sizeof(Unit) == sizeof(SQLWCHAR), std::vector<std::uint16_t>,
                                    std::vector<std::uint8_t>>;

template <class Unit>
SQLRETURN ErrorRecord(VxOdbcShmBackEnd::Impl& impl, VxOdbcCallCode code, VxOdbcHandle environment,
                      VxOdbcHandle connection, VxOdbcHandle statement, Unit* state, SQLINTEGER* nativeError,
                      Unit* message, SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    ReplyPayload reply(impl.Call(code, OptionalServerHandle(environment), OptionalServerHandle(connection),
                                 OptionalServerHandle(statement), std::int16_t{CutLength(message, bufferLength)}));
    return CopyDiagnosticReply<Unit, WireText<Unit>>(reply, state, nativeError, message, bufferLength, textLength);
}

template <class Unit>
SQLRETURN DiagnosticRecord(VxOdbcShmBackEnd::Impl& impl, VxOdbcCallCode code, SQLSMALLINT handleType,
                           VxOdbcHandle handle, SQLSMALLINT record, Unit* state, SQLINTEGER* nativeError,
                           Unit* message, SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    ReplyPayload reply(impl.Call(code, std::int16_t{handleType}, ToServerHandle(handle), std::int16_t{record},
                                 std::int16_t{CutLength(message, bufferLength)}));
    return CopyDiagnosticReply<Unit, WireText<Unit>>(reply, state, nativeError, message, bufferLength, textLength);
}

}  // namespace

SQLRETURN VxOdbcShmBackEnd::SQLErrorW(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement,
                                      SQLWCHAR* state, SQLINTEGER* nativeError, SQLWCHAR* message,
                                      SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    return ErrorRecord(*impl_, VxOdbcCallCode::ErrorW, environment, connection, statement, state, nativeError,
                       message, bufferLength, textLength);
}

SQLRETURN VxOdbcShmBackEnd::SQLErrorA(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement,
                                      SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* message,
                                      SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    return ErrorRecord(*impl_, VxOdbcCallCode::ErrorA, environment, connection, statement, state, nativeError,
                       message, bufferLength, textLength);
}

SQLRETURN VxOdbcShmBackEnd::SQLGetDiagRecW(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                                           SQLWCHAR* state, SQLINTEGER* nativeError, SQLWCHAR* message,
                                           SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    return DiagnosticRecord(*impl_, VxOdbcCallCode::GetDiagRecW, handleType, handle, record, state, nativeError,
                            message, bufferLength, textLength);
}

SQLRETURN VxOdbcShmBackEnd::SQLGetDiagRecA(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                                           SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* message,
                                           SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    return DiagnosticRecord(*impl_, VxOdbcCallCode::GetDiagRecA, handleType, handle, record, state, nativeError,
                            message, bufferLength, textLength);
}

SQLRETURN VxOdbcShmBackEnd::SQLDataSourcesW(VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* name,
                                            SQLSMALLINT nameBufferLength, SQLSMALLINT* nameLength,
                                            SQLWCHAR* description, SQLSMALLINT descriptionBufferLength,
                                            SQLSMALLINT* descriptionLength) {
    ReplyPayload reply(impl_->Call(VxOdbcCallCode::DataSourcesW, ToServerHandle(environment),
                                   std::uint16_t{direction}, std::int16_t{nameBufferLength},
                                   std::int16_t{descriptionBufferLength}));
    const auto result = reply.Read<std::int16_t>();
    const auto receivedName = reply.Read<std::vector<std::uint16_t>>();
    const auto receivedNameLength = reply.Read<std::int16_t>();
    const auto receivedDescription = reply.Read<std::vector<std::uint16_t>>();
    const auto receivedDescriptionLength = reply.Read<std::int16_t>();
    if (SQL_SUCCEEDED(result)) {
        CopyWideText(name, nameBufferLength, receivedName);
        StoreIfWanted(nameLength, receivedNameLength);
        CopyWideText(description, descriptionBufferLength, receivedDescription);
        StoreIfWanted(descriptionLength, receivedDescriptionLength);
    }
    return result;
}

}  // namespace Orlevant

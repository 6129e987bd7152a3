// VxOdbcShmBackEnd: diagnostic records and the data-source list, copied out as the server sends them.
#include "VxOdbcShmBackEndImpl.h"

#include "ShmTextCopy.h"

#include "CommonBaseLib/Utf8Conversion.h"
#include "OdbcDriverManager/OdbcText.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <cstring>
#include <type_traits>

namespace Orlevant {
namespace {

// Answers a program's requests for diagnostic records from one of two sources: records of the
// statement's last fetch held on this side, or the server's reply to the forwarded call. The local
// source is tried first; an empty optional from FetchedRowRecord or FetchedRowError sends the call
// on to the server, while a value in it, even SQL_NO_DATA, is the final answer. BeginStatementCall
// drops a statement's local records. The wide and narrow entry points share templates whose Unit
// fixes both the buffer type and the wire form. Handles of an ended server are sorted out before
// ServerHandle, which throws for them. The data-source list has no local source and comes from the
// server.
OptionalInt32 OptionalServerHandle(const VxOdbcShmBackEnd::Impl& impl, VxOdbcHandle handle) {
    // Zero stands for a level the SQLError caller did not name and travels as an absent value, not
    // as handle number 0.
    return handle == 0 ? OptionalInt32{} : OptionalInt32{impl.ServerHandle(handle), true};
}

// The reply of codes 0, 1, 27 and 28: SQLSTATE, native error, message and its
// length, stored only for an answer that succeeded: for a failure (a record
// number of 0, a negative length) and for no record the driver manager writes nothing.
template <class Unit, class Text>
SQLRETURN CopyDiagnosticReply(ReplyPayload& reply, Unit* state, SQLINTEGER* nativeError, Unit* message,
                              SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    // The reads follow the wire order and all come before the result is tested, so a failing reply
    // must carry every field too; a missing one fails the read precondition.
    const auto result = reply.Read<std::int16_t>();
    const auto sqlState = reply.Read<std::array<typename Text::value_type, SqlStateUnits>>();
    const auto receivedNativeError = reply.Read<std::int32_t>();
    const auto receivedMessage = reply.Read<Text>();
    const auto receivedLength = reply.Read<std::int16_t>();
    // SQL_SUCCEEDED accepts just SQL_SUCCESS and SQL_SUCCESS_WITH_INFO, so SQL_NO_DATA leaves here
    // as well, with the caller's variables untouched.
    if (!SQL_SUCCEEDED(result)) {
        return result;
    }
    if (state != nullptr) {
        // The size is in bytes and covers the whole array, so the caller's buffer must hold
        // SqlStateUnits units; ODBC passes no length for it to check against.
        std::memcpy(state, sqlState.data(), sizeof sqlState);
    }
    StoreIfWanted(nativeError, receivedNativeError);
    CopyText(message, bufferLength, receivedMessage);
    // This is the length the server reported, not a count of what CopyText put into the buffer.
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
    // An ended server's handles have no records but those the dispatcher posted.
    if (impl.FromEndedServer(environment) || impl.FromEndedServer(connection) || impl.FromEndedServer(statement)) {
        // Returned before ServerHandle is reached, which would throw the link failure instead.
        // Handles of 0 pass the test above, as FromEndedServer is false for them.
        return SQL_NO_DATA;
    }
    // The arguments stand in wire order. Without a message buffer CutLength sends NoTextBuffer, so
    // the text is not cut and the caller can learn its length.
    ReplyPayload reply(impl.Call(code, OptionalServerHandle(impl, environment),
                                 OptionalServerHandle(impl, connection), OptionalServerHandle(impl, statement),
                                 std::int16_t{CutLength(message, bufferLength)}));
    return CopyDiagnosticReply<Unit, WireText<Unit>>(reply, state, nativeError, message, bufferLength, textLength);
}

template <class Unit>
SQLRETURN DiagnosticRecord(VxOdbcShmBackEnd::Impl& impl, VxOdbcCallCode code, SQLSMALLINT handleType,
                           VxOdbcHandle handle, SQLSMALLINT record, Unit* state, SQLINTEGER* nativeError,
                           Unit* message, SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    // Tested whatever the handle type, since ServerHandle below throws for a handle of an ended
    // server and a diagnostic call should end with no record instead.
    if (impl.FromEndedServer(handle)) {
        return SQL_NO_DATA;
    }
    // The record number goes unchecked: 0 and negative numbers are left for the server to answer.
    ReplyPayload reply(impl.Call(code, std::int16_t{handleType}, impl.ServerHandle(handle), std::int16_t{record},
                                 std::int16_t{CutLength(message, bufferLength)}));
    return CopyDiagnosticReply<Unit, WireText<Unit>>(reply, state, nativeError, message, bufferLength, textLength);
}

// A record of the row the statement's last call fetched, written as the
// driver manager writes the driver's: SQLSTATE with its NUL, native error,
// the message cut for the buffer with its whole length.
template <class Unit>
SQLRETURN WriteRowRecord(const RowDiagnostic& record, Unit* state, SQLINTEGER* nativeError, Unit* message,
                         SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    // Refused before the first store, so a negative length leaves every output as it was, even
    // when no message buffer was given.
    if (bufferLength < 0) {
        return SQL_ERROR;
    }
    if (state != nullptr) {
        // Copied unit by unit because the record holds 16-bit units and the narrow form needs
        // bytes; a SQLSTATE is ASCII, so narrowing loses nothing.
        std::transform(record.state.begin(), record.state.end(), state,
                       [](std::uint16_t unit) { return static_cast<Unit>(unit); });
    }
    StoreIfWanted(nativeError, record.nativeError);
    bool cut = false;
    std::size_t length = 0;
    // The length counts units of the caller's form: an e with an acute accent is 1 in UTF-16 but 2
    // in UTF-8.
    if constexpr (sizeof(Unit) == sizeof(SQLWCHAR)) {
        const SqlWString text(record.message.begin(), record.message.end());
        length = text.size();
        // Without a buffer nothing counts as cut, so a request for the length alone returns
        // SQL_SUCCESS.
        cut = message != nullptr && WriteOutputUtf16Text(text, message, bufferLength);
    } else {
        std::string text;
        try {
            text = Utf16ToUtf8(FromSqlWString(reinterpret_cast<const SQLWCHAR*>(record.message.data()),
                                              record.message.size()));
        } catch (const std::range_error&) {
            // A message that is no UTF-16 reads as the driver manager's
            // conversion leaves it: its ASCII, the rest as question marks.
            for (const std::uint16_t unit : record.message) {
                // The failed conversion assigned nothing, so text is still empty here. The whole
                // message is redone, one character per unit: 0x41, 0xD800, 0x42 becomes A?B.
                text += unit < 0x80 ? static_cast<char>(unit) : '?';
            }
        }
        length = text.size();
        cut = message != nullptr && WriteOutputUtf8Text(text, message, bufferLength);
    }
    // Capped because SQLSMALLINT has 16 bits: a length of 40000 would otherwise read as -25536.
    StoreIfWanted(textLength, static_cast<SQLSMALLINT>(std::min<std::size_t>(length, 32767)));
    return cut ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

template <class Unit>
std::optional<SQLRETURN> FetchedRowRecord(VxOdbcShmBackEnd::Impl& impl, SQLSMALLINT handleType, VxOdbcHandle handle,
                                          SQLSMALLINT record, Unit* state, SQLINTEGER* nativeError, Unit* message,
                                          SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    // Only statements have fetched rows. Turning away numbers below 1 also keeps the cast to
    // size_t and the subtraction of 1 below in range.
    if (handleType != SQL_HANDLE_STMT || record < 1) {
        return std::nullopt;
    }
    if (impl.FromEndedServer(handle)) {
        return SQL_NO_DATA;
    }
    const SharedRowDiagnostics records = impl.FetchRecords(impl.ServerHandle(handle));
    // No list means that the driver's records stand, so the server is asked. An empty list is
    // different: it ends at record 1 with SQL_NO_DATA.
    if (!records) {
        return std::nullopt;
    }
    // Record numbers start at 1: with two records, number 2 reads index 1 and number 3 ends here.
    if (static_cast<std::size_t>(record) > records->size()) {
        return SQL_NO_DATA;
    }
    return WriteRowRecord((*records)[static_cast<std::size_t>(record) - 1], state, nativeError, message, bufferLength,
                          textLength);
}

template <class Unit>
std::optional<SQLRETURN> FetchedRowError(VxOdbcShmBackEnd::Impl& impl, VxOdbcHandle statement, Unit* state,
                                         SQLINTEGER* nativeError, Unit* message, SQLSMALLINT bufferLength,
                                         SQLSMALLINT* textLength) {
    // SQLError may name just an environment or connection, which has no fetch records. A statement
    // of an ended server is left to ErrorRecord, which answers SQL_NO_DATA.
    if (statement == 0 || impl.FromEndedServer(statement)) {
        return std::nullopt;
    }
    // SQLError has no record number, so each call takes the next record away. The outer optional
    // tells whether local records stand in at all, the inner one whether any is left.
    const std::optional<std::optional<RowDiagnostic>> taken = impl.TakeFetchRecord(impl.ServerHandle(statement));
    if (!taken) {
        return std::nullopt;
    }
    // Ends the list here; going on to the server would add the driver's records to the local ones
    // that replace them.
    if (!*taken) {
        return SQL_NO_DATA;
    }
    return WriteRowRecord(**taken, state, nativeError, message, bufferLength, textLength);
}

}  // namespace

void VxOdbcShmBackEnd::BeginStatementCall(VxOdbcHandle statement) noexcept {
    // A new server hands out the same numbers again, so an ended server's handle could otherwise
    // clear the records of a different, running statement.
    if (!impl_->FromEndedServer(statement)) {
        // The lower half of a handle is the server's number: start 1 with number 7 gives 7. It is
        // cut out directly because ServerHandle can throw and this method is noexcept.
        impl_->ForgetFetchRecords(static_cast<std::int32_t>(static_cast<std::uint32_t>(statement)));
    }
}

SQLRETURN VxOdbcShmBackEnd::SQLErrorW(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement,
                                      SQLWCHAR* state, SQLINTEGER* nativeError, SQLWCHAR* message,
                                      SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    // The condition tests whether there is an answer, not which: SQL_SUCCESS is 0, yet an optional
    // holding it is true.
    if (const auto fetched =
            FetchedRowError(*impl_, statement, state, nativeError, message, bufferLength, textLength)) {
        return *fetched;
    }
    return ErrorRecord(*impl_, VxOdbcCallCode::ErrorW, environment, connection, statement, state, nativeError,
                       message, bufferLength, textLength);
}

SQLRETURN VxOdbcShmBackEnd::SQLErrorA(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement,
                                      SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* message,
                                      SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    if (const auto fetched =
            FetchedRowError(*impl_, statement, state, nativeError, message, bufferLength, textLength)) {
        return *fetched;
    }
    return ErrorRecord(*impl_, VxOdbcCallCode::ErrorA, environment, connection, statement, state, nativeError,
                       message, bufferLength, textLength);
}

SQLRETURN VxOdbcShmBackEnd::SQLGetDiagRecW(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                                           SQLWCHAR* state, SQLINTEGER* nativeError, SQLWCHAR* message,
                                           SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    // The record number goes to both sources unchanged: local records replace the driver's list
    // and are not counted together with it.
    if (const auto fetched = FetchedRowRecord(*impl_, handleType, handle, record, state, nativeError, message,
                                              bufferLength, textLength)) {
        return *fetched;
    }
    return DiagnosticRecord(*impl_, VxOdbcCallCode::GetDiagRecW, handleType, handle, record, state, nativeError,
                            message, bufferLength, textLength);
}

SQLRETURN VxOdbcShmBackEnd::SQLGetDiagRecA(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                                           SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* message,
                                           SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    if (const auto fetched = FetchedRowRecord(*impl_, handleType, handle, record, state, nativeError, message,
                                              bufferLength, textLength)) {
        return *fetched;
    }
    return DiagnosticRecord(*impl_, VxOdbcCallCode::GetDiagRecA, handleType, handle, record, state, nativeError,
                            message, bufferLength, textLength);
}

SQLRETURN VxOdbcShmBackEnd::SQLDataSourcesW(VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* name,
                                            SQLSMALLINT nameBufferLength, SQLSMALLINT* nameLength,
                                            SQLWCHAR* description, SQLSMALLINT descriptionBufferLength,
                                            SQLSMALLINT* descriptionLength) {
    const std::int32_t live = impl_->ServerHandle(impl_->LiveEnvironment(environment));
    ReplyPayload reply(impl_->Call(VxOdbcCallCode::DataSourcesW, live, std::uint16_t{direction},
                                   std::int16_t{nameBufferLength}, std::int16_t{descriptionBufferLength}));
    // Each text is followed by its own length, and all five fields are read in this order before
    // anything is stored.
    const auto result = reply.Read<std::int16_t>();
    const auto receivedName = reply.Read<std::vector<std::uint16_t>>();
    const auto receivedNameLength = reply.Read<std::int16_t>();
    const auto receivedDescription = reply.Read<std::vector<std::uint16_t>>();
    const auto receivedDescriptionLength = reply.Read<std::int16_t>();
    // At the end of the list the result is SQL_NO_DATA, and the caller's buffers and lengths keep
    // their contents.
    if (SQL_SUCCEEDED(result)) {
        CopyWideText(name, nameBufferLength, receivedName);
        StoreIfWanted(nameLength, receivedNameLength);
        CopyWideText(description, descriptionBufferLength, receivedDescription);
        StoreIfWanted(descriptionLength, receivedDescriptionLength);
    }
    return result;
}

}  // namespace Orlevant

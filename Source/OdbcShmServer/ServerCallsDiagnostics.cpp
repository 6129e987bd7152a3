// ServerCalls: diagnostic records and the data-source list.
#include "OdbcShmServer/ServerCalls.h"

#include "ServerCallArguments.h"

#include <array>

namespace Orlevant {
namespace {

// Answers a client's requests for a handle's diagnostics and for the list of data sources. Each
// answer reads its arguments in a fixed order, checks that the request ends there, turns the
// handle ids into driver handles through the table and replies SQL_INVALID_HANDLE when one is
// unknown. The two diagnostic calls differ only in how they find handles and which driver function
// they name; a shared template owns the output buffers, makes the call and builds the reply.
// Narrow and wide variants are one template, told apart by the size of the character unit.
template <class Unit>
ReplyWriter InvalidDiagnosticReply() {
    return Reply(SQL_INVALID_HANDLE, std::array<Unit, SqlStateUnits>{}, std::int32_t{0}, std::vector<Unit>{},
                 std::int16_t{0});
}

// The reply of the diagnostic-record calls: SQLSTATE (with its NUL), native
// error, message and the length the driver reported, as the driver's call
// fills them in, the message cut for a buffer of capacity units.
template <class Unit, class Call>
ReplyWriter DiagnosticReply(std::int16_t capacity, Call&& call) {
    std::array<Unit, SqlStateUnits> state{};
    // The driver gets at least DiagnosticTextUnits even when the caller's capacity is smaller,
    // zero or negative, so the cut to the caller's size happens here and not in the driver.
    const auto asked = static_cast<SQLSMALLINT>(std::max<std::int64_t>(capacity, DiagnosticTextUnits));
    TextOut<Unit> message(asked);
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN result = call(state.data(), &nativeError, message.Data(), asked, &length);
    // Ends the state whatever the driver wrote there.
    state[SqlStateUnits - 1] = 0;
    auto [text, cut] = CutForCaller(message.Bare(), capacity);
    // With a capacity of zero or less the text travels without even a terminator.
    if (capacity > 0) {
        text.push_back(0);
    }
    // The length is the driver's own, not that of the cut text, so the caller can learn how much
    // there was.
    return Reply(WithCut(result, cut), state, std::int32_t{nativeError}, text, std::int16_t{length});
}

// SQLError names up to three handles, environment, connection and statement,
// each optional; all that are named must be known.
struct ErrorRequest {
    // Empty when a named handle is unknown; a request that names none still has the array, all
    // null.
    std::optional<std::array<VxOdbcHandle, 3>> handles;
    std::int16_t capacity = 0;
    std::optional<ServerHandles::Found> statement;  // held while its diagnostics are read
};

// Each id is preceded by a flag byte and is absent when the flag is 0: flags 0, 0, 1 and then id 7
// leave only ids[2] set, to 7.
ErrorRequest ReadErrorRequest(BufferView& arguments, ServerHandles& table) {
    std::array<std::optional<std::int32_t>, 3> ids;
    for (auto& id : ids) {
        if (arguments.Read<std::uint8_t>() != 0) {
            id = arguments.Read<std::int32_t>();
        }
    }
    ErrorRequest request;
    request.capacity = arguments.Read<std::int16_t>();
    ExpectRequestEnd(arguments);
    // Same order as the ids in the request; the index also places the handle in the result.
    const ServerHandleKind kinds[] = {ServerHandleKind::Environment, ServerHandleKind::Connection,
                                      ServerHandleKind::Statement};
    std::array<VxOdbcHandle, 3> handles{};
    for (std::size_t which = 0; which < ids.size(); ++which) {
        if (ids[which]) {
            auto found = table.Find(kinds[which], *ids[which]);
            if (!found) {
                return request;
            }
            // Copied before found may be moved from below.
            handles[which] = found->handle;
            if (found->statement != nullptr) {
                request.statement = std::move(found);
            }
        }
    }
    request.handles = handles;
    return request;
}

}  // namespace

template <class Unit>
ReplyWriter ServerCalls::AnswerError(BufferView& arguments) {
    // Lives until the driver has answered, since DiagnosticReply makes the call before it returns;
    // the statement stays held that long.
    const ErrorRequest request = ReadErrorRequest(arguments, handles_);
    if (!request.handles) {
        return InvalidDiagnosticReply<Unit>();
    }
    const auto [environment, connection, statement] = *request.handles;
    IVxOdbcBackEnd& backEnd = BackEnd();
    return DiagnosticReply<Unit>(request.capacity, [&](auto... outputs) {
        // The branch not taken is never instantiated, so the output pointers need only fit the
        // function of their own width.
        if constexpr (sizeof(Unit) == sizeof(SQLWCHAR)) {
            return backEnd.SQLErrorW(environment, connection, statement, outputs...);
        } else {
            return backEnd.SQLErrorA(environment, connection, statement, outputs...);
        }
    });
}

ReplyWriter ServerCalls::AnswerErrorA(BufferView& arguments) { return AnswerError<SQLCHAR>(arguments); }

ReplyWriter ServerCalls::AnswerErrorW(BufferView& arguments) { return AnswerError<SQLWCHAR>(arguments); }

template <class Unit>
ReplyWriter ServerCalls::AnswerGetDiagRec(BufferView& arguments) {
    const auto handleType = arguments.Read<std::int16_t>();
    const auto id = arguments.Read<std::int32_t>();
    const auto recordNumber = arguments.Read<std::int16_t>();
    const auto capacity = arguments.Read<std::int16_t>();
    ExpectRequestEnd(arguments);
    const auto kind = KindOfHandleType(handleType);
    // A handle type without a kind is answered like an unknown id, without a lookup.
    const auto found = kind ? handles_.Find(*kind, id) : std::nullopt;
    if (!found) {
        return InvalidDiagnosticReply<Unit>();
    }
    IVxOdbcBackEnd& backEnd = BackEnd();
    return DiagnosticReply<Unit>(capacity, [&](auto... outputs) {
        if constexpr (sizeof(Unit) == sizeof(SQLWCHAR)) {
            // The driver gets the handle type as the client sent it; kind serves the table alone.
            return backEnd.SQLGetDiagRecW(handleType, found->handle, recordNumber, outputs...);
        } else {
            return backEnd.SQLGetDiagRecA(handleType, found->handle, recordNumber, outputs...);
        }
    });
}

ReplyWriter ServerCalls::AnswerGetDiagRecA(BufferView& arguments) { return AnswerGetDiagRec<SQLCHAR>(arguments); }

ReplyWriter ServerCalls::AnswerGetDiagRecW(BufferView& arguments) { return AnswerGetDiagRec<SQLWCHAR>(arguments); }

ReplyWriter ServerCalls::AnswerDataSourcesW(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    const auto direction = arguments.Read<std::uint16_t>();
    const auto nameCapacity = arguments.Read<std::int16_t>();
    const auto descriptionCapacity = arguments.Read<std::int16_t>();
    ExpectRequestEnd(arguments);
    const auto found = handles_.Find(ServerHandleKind::Environment, id);
    if (!found) {
        // Same fields in the same order as the full reply, so the client reads both alike.
        return Reply(SQL_INVALID_HANDLE, std::vector<std::uint16_t>{}, std::int16_t{0}, std::vector<std::uint16_t>{},
                     std::int16_t{0});
    }
    TextOut<SQLWCHAR> name(nameCapacity);
    TextOut<SQLWCHAR> description(descriptionCapacity);
    // Both lengths start at 0, which is what travels if the driver sets neither.
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    const SQLRETURN result =
        BackEnd().SQLDataSourcesW(found->handle, direction, name.Data(),
                                  TextOut<SQLWCHAR>::DriverLength(nameCapacity), &nameLength,
                                  description.Data(), TextOut<SQLWCHAR>::DriverLength(descriptionCapacity),
                                  &descriptionLength);
    // Unlike the diagnostic replies, the driver's return code goes back unchanged, as its buffers
    // follow the caller's capacities.
    return Reply(result, name.Terminated(), std::int16_t{nameLength}, description.Terminated(),
                 std::int16_t{descriptionLength});
}

}  // namespace Orlevant

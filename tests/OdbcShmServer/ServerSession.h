// The server's call handling over a back end of the test's choice, with valid handles made through requests.
#pragma once

#include "OdbcShmServer/ServerCalls.h"
#include "OdbcShmServer/ServerRequests.h"

#include "OdbcBridgeCommonLib/VxOdbcCallCodes.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ServerTest {

// Handle ids of the session: the server hands them out from 1 up.
inline constexpr std::int32_t SessionEnvironment = 1;
inline constexpr std::int32_t SessionConnection = 2;
inline constexpr std::int32_t SessionStatement = 3;
// Room for the replies of a session's requests, fetch batches included.
inline constexpr std::uint32_t SessionReplyRoom = 16384;

// A reply as the client reads it: the response type and the payload after it.
struct SessionReply {
    std::int32_t type = -1;
    std::vector<std::uint8_t> payload;
};

// A ServerCalls whose back end is the one given. Construction allocates an
// environment, connects with the three texts and allocates a statement, each
// through its request, and throws std::runtime_error when one of them fails.
class ServerSession {
public:
    ServerSession(std::unique_ptr<Orlevant::IVxOdbcBackEnd> backEnd, const std::wstring& dataSource,
                  const std::wstring& user, const std::wstring& password, std::uint32_t replyRoom = SessionReplyRoom)
        : backEnd_(backEnd.get()), replyRoom_(replyRoom) {
        calls_ = std::make_unique<Orlevant::ServerCalls>(
            [owned = std::make_shared<std::unique_ptr<Orlevant::IVxOdbcBackEnd>>(std::move(backEnd))]() mutable
            -> std::unique_ptr<Orlevant::IVxOdbcBackEnd> { return std::move(*owned); });
        using Orlevant::VxOdbcCallCode;
        Expect(Send(VxOdbcCallCode::AllocEnv), SessionEnvironment);
        Expect(Send(VxOdbcCallCode::AllocConnect, SessionEnvironment), SessionConnection);
        Expect(Send(VxOdbcCallCode::ConnectW, SessionConnection, WireText(dataSource), WireText(user),
                    WireText(password)),
               -1);
        Expect(Send(VxOdbcCallCode::AllocStmt, SessionConnection), SessionStatement);
    }

    // Answers a whole request frame in place, as the server thread does.
    void Answer(std::uint8_t* frame, std::uint32_t size) { Orlevant::AnswerRequest(frame, size, Handler()); }

    // Sends one request with its fields in their wire forms and reads the reply.
    template <class... Fields>
    SessionReply Send(Orlevant::VxOdbcCallCode code, const Fields&... fields) {
        return Exchange(nullptr, code, fields...);
    }
    // The same, telling progress how far the reply has grown, as a streamed reply does.
    template <class... Fields>
    SessionReply SendPublishing(Orlevant::ReplyProgress& progress, Orlevant::VxOdbcCallCode code,
                                const Fields&... fields) {
        return Exchange(&progress, code, fields...);
    }

protected:
    Orlevant::IVxOdbcBackEnd& SessionBackEnd() { return *backEnd_; }

private:
    template <class... Fields>
    SessionReply Exchange(Orlevant::ReplyProgress* progress, Orlevant::VxOdbcCallCode code, const Fields&... fields) {
        std::vector<std::uint8_t> channel(replyRoom_);
        {
            Orlevant::LengthPrefixedWriter request(channel.data(), channel.size());
            request.WriteAll(Orlevant::ToWire(code), fields...);
        }
        const auto size = static_cast<std::uint32_t>(channel.size());
        if (progress != nullptr) {
            Orlevant::AnswerRequest(channel.data(), size, Handler(), *progress);
        } else {
            Answer(channel.data(), size);
        }
        Orlevant::BufferView reply = Orlevant::BufferView::OpenLengthPrefixed(channel.data(), channel.size());
        SessionReply read;
        read.type = reply.Read<std::int32_t>();
        read.payload = reply.ReadRemaining();
        return read;
    }

    Orlevant::CallHandler Handler() {
        return [this](std::uint32_t code, Orlevant::BufferView& arguments) { return calls_->Answer(code, arguments); };
    }

    // A NUL-terminated UTF-16 text as ConnectW carries it (ASCII texts only).
    static std::vector<std::uint16_t> WireText(const std::wstring& text) {
        std::vector<std::uint16_t> units(text.begin(), text.end());
        units.push_back(0);
        return units;
    }

    // A setup step must succeed and, unless newId is -1, hand out that id.
    static void Expect(const SessionReply& reply, std::int32_t newId) {
        Orlevant::BufferView payload(const_cast<std::uint8_t*>(reply.payload.data()), reply.payload.size());
        if (reply.type != 0 || !SQL_SUCCEEDED(payload.Read<std::int16_t>()) ||
            (newId != -1 && payload.Read<std::int32_t>() != newId)) {
            throw std::runtime_error("The server session could not be set up");
        }
    }

    Orlevant::IVxOdbcBackEnd* backEnd_ = nullptr;
    std::uint32_t replyRoom_ = SessionReplyRoom;
    std::unique_ptr<Orlevant::ServerCalls> calls_;
};

}  // namespace ServerTest

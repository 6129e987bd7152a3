// The server's call handling over a scripted back end, with valid handles made through requests.
#pragma once

#include "OdbcShmServer/ServerCalls.h"
#include "OdbcShmServer/ServerRequests.h"

#include "ScriptedBackEnd.h"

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

// A ServerCalls whose back end is a ScriptedBackEnd: SQL containing "SELECT"
// answers two rows of one text column ("hello", then NULL). Construction
// allocates an environment, connects and allocates a statement, each through
// its request, and throws std::runtime_error when one of them fails.
class ScriptedServerSession {
public:
    ScriptedServerSession() {
        auto backEnd = std::make_unique<VxlTest::ScriptedBackEnd>();
        VxlTest::ScriptedAnswer rows;
        rows.resultSets.push_back({{"name"}, {{std::string("hello")}, {std::nullopt}}});
        backEnd->AnswerSqlContaining("SELECT", rows);
        backEnd_ = backEnd.get();
        calls_ = std::make_unique<Orlevant::ServerCalls>(
            [owned = std::make_shared<std::unique_ptr<VxlTest::ScriptedBackEnd>>(std::move(backEnd))]() mutable
            -> std::unique_ptr<Orlevant::IVxOdbcBackEnd> { return std::move(*owned); });
        using Orlevant::VxOdbcCallCode;
        const std::vector<std::uint16_t> dsn = {'d', 's', 'n', 0};
        const std::vector<std::uint16_t> none = {0};
        Expect(Send(VxOdbcCallCode::AllocEnv), SessionEnvironment);
        Expect(Send(VxOdbcCallCode::AllocConnect, SessionEnvironment), SessionConnection);
        Expect(Send(VxOdbcCallCode::ConnectW, SessionConnection, dsn, none, none), -1);
        Expect(Send(VxOdbcCallCode::AllocStmt, SessionConnection), SessionStatement);
    }

    // Answers a whole request frame in place, as the server thread does.
    void Answer(std::uint8_t* frame, std::uint32_t size) {
        Orlevant::AnswerRequest(frame, size, [this](std::uint32_t code, Orlevant::BufferView& arguments) {
            return calls_->Answer(code, arguments);
        });
    }

    // Sends one request with its fields in their wire forms and reads the reply.
    template <class... Fields>
    SessionReply Send(Orlevant::VxOdbcCallCode code, const Fields&... fields) {
        std::vector<std::uint8_t> channel(SessionReplyRoom);
        {
            Orlevant::LengthPrefixedWriter request(channel.data(), channel.size());
            request.WriteAll(Orlevant::ToWire(code), fields...);
        }
        Answer(channel.data(), static_cast<std::uint32_t>(channel.size()));
        Orlevant::BufferView reply = Orlevant::BufferView::OpenLengthPrefixed(channel.data(), channel.size());
        SessionReply read;
        read.type = reply.Read<std::int32_t>();
        read.payload = reply.ReadRemaining();
        return read;
    }

    VxlTest::ScriptedBackEnd& BackEnd() { return *backEnd_; }

private:
    // A setup step must succeed and, unless newId is -1, hand out that id.
    static void Expect(const SessionReply& reply, std::int32_t newId) {
        Orlevant::BufferView payload(const_cast<std::uint8_t*>(reply.payload.data()), reply.payload.size());
        if (reply.type != 0 || !SQL_SUCCEEDED(payload.Read<std::int16_t>()) ||
            (newId != -1 && payload.Read<std::int32_t>() != newId)) {
            throw std::runtime_error("The scripted server session could not be set up");
        }
    }

    VxlTest::ScriptedBackEnd* backEnd_ = nullptr;
    std::unique_ptr<Orlevant::ServerCalls> calls_;
};

}  // namespace ServerTest

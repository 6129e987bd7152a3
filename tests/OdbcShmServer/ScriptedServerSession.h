// The server's call handling over a scripted back end, with valid handles made through requests.
#pragma once

#include "ServerSession.h"

#include "ScriptedBackEnd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ServerTest {

// A ServerSession over a ScriptedBackEnd: SQL containing "SELECT" answers two
// rows of one text column ("hello", then NULL); others may be added through
// BackEnd(). Throws what ServerSession's construction throws.
class ScriptedServerSession : public ServerSession {
public:
    explicit ScriptedServerSession(std::uint32_t replyRoom = SessionReplyRoom)
        : ServerSession(HelloBackEnd(), L"dsn", L"", L"", replyRoom) {}

    VxlTest::ScriptedBackEnd& BackEnd() { return static_cast<VxlTest::ScriptedBackEnd&>(SessionBackEnd()); }

private:
    static std::unique_ptr<Orlevant::IVxOdbcBackEnd> HelloBackEnd() {
        auto backEnd = std::make_unique<VxlTest::ScriptedBackEnd>();
        VxlTest::ScriptedAnswer rows;
        rows.resultSets.push_back({{"name"}, {{std::string("hello")}, {std::nullopt}}});
        backEnd->AnswerSqlContaining("SELECT", rows);
        return backEnd;
    }
};

}  // namespace ServerTest

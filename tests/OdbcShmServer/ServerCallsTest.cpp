// The server's call handling behind valid handles: what it refuses before the driver sees it.
#include "ScriptedServerSession.h"

#include "OdbcBridgeCommonLib/VxOdbcTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orlevant;
using ServerTest::ScriptedServerSession;
using ServerTest::SessionConnection;
using ServerTest::SessionReply;
using ServerTest::SessionStatement;

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the client would make of a reply: the server's refusal, or the return code.
std::string Outcome(const SessionReply& reply) {
    BufferView payload(const_cast<std::uint8_t*>(reply.payload.data()), reply.payload.size());
    if (reply.type == 1) {
        return "refused: " + payload.Read<std::string>();
    }
    return "returned " + std::to_string(payload.Read<std::int16_t>());
}

const Bytes SelectText = {'S', 'E', 'L', 'E', 'C', 'T', 0};

TEST(ServerCallsTest, ChecksEachInputValueAgainstTheBytesThatCame) {
    ScriptedServerSession session;
    const struct {
        const char* name;
        std::int16_t cType;
        std::int32_t length;
        Bytes bytes;
        std::string outcome;
        bool withoutBuffer = false;
    } cases[] = {
        {"a text as long as its bytes", SQL_C_CHAR, 3, {'a', 'b', 'c', 0}, "returned 0"},
        {"NULL without bytes", SQL_C_CHAR, SQL_NULL_DATA, {}, "returned 0"},
        {"a length past the bytes", SQL_C_CHAR, 10, {'a', 'b', 'c'},
         "refused: Malformed request: parameter 1 needs 10 bytes and carries 3"},
        {"SQL_NTS, which the driver would count out past the bytes", SQL_C_CHAR, SQL_NTS, {'a', 'b'},
         "refused: Malformed request: parameter 1 has length -3"},
        {"a fixed-length value cut short", SQL_C_SLONG, 4, {1, 2},
         "refused: Malformed request: parameter 1 needs 4 bytes and carries 2"},
        // Bound without buffer: the driver gets a null value pointer and any length, and no bytes.
        {"SQL_NTS without buffer", SQL_C_CHAR, SQL_NTS, {}, "returned 0", true},
        {"bytes for no buffer", SQL_C_CHAR, 2, {'a', 'b'},
         "refused: Malformed request: parameter 1 has no value buffer and carries 2 bytes", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Outcome(session.Send(VxOdbcCallCode::BindParameter, SessionStatement, std::uint16_t{1},
                                       std::int16_t{SQL_PARAM_INPUT}, c.cType, std::int16_t{SQL_VARCHAR},
                                       std::uint64_t{10}, std::int16_t{0},
                                       MakeBindingRecord(1, c.cType, c.withoutBuffer ? NullBufferLength : 0))),
                  "returned 0");
        EXPECT_EQ(Outcome(session.Send(VxOdbcCallCode::ExecDirectA, SessionStatement, Bytes{'I', 0}, std::uint32_t{1},
                                       std::uint16_t{1}, c.length, c.bytes)),
                  c.outcome);
    }
}

TEST(ServerCallsTest, SetsConnectionOptionsOnlyFromIntegers) {
    ScriptedServerSession session;
    const OdbcValue five{2, 5, {}, {}};
    const OdbcValue text{3, 0x1234, {'x'}, {}};
    const struct {
        const char* name;
        std::uint16_t option;
        OdbcValue value;
        std::string outcome;
    } cases[] = {
        {"login timeout", SQL_LOGIN_TIMEOUT, five, "returned 0"},
        // The current catalog and the trace file take an address: never from the wire.
        {"current catalog", SQL_CURRENT_QUALIFIER, five, "refused: Unsupported connection option: 109"},
        {"trace file", SQL_OPT_TRACEFILE, five, "refused: Unsupported connection option: 105"},
        {"a text value", SQL_LOGIN_TIMEOUT, text, "refused: Malformed request: a setting's value of kind 3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Outcome(session.Send(VxOdbcCallCode::SetConnectOptionW, SessionConnection, c.option, c.value)),
                  c.outcome)
            << c.name;
    }
    EXPECT_EQ(Outcome(session.Send(VxOdbcCallCode::SetConnectAttrW, SessionConnection,
                                   std::int32_t{SQL_ATTR_AUTOCOMMIT}, text, std::int32_t{0})),
              "refused: Malformed request: a setting's value of kind 3");
    using Option = std::pair<SQLUSMALLINT, SQLULEN>;
    EXPECT_EQ(session.BackEnd().RecordedConnectOptions(), std::vector<Option>{Option(SQL_LOGIN_TIMEOUT, 5)});
}

// The first row of a fetch batch: its return code and its one item's indicator
// and byte count, or its item count when it has none.
std::string FirstRow(const SessionReply& reply) {
    BufferView payload(const_cast<std::uint8_t*>(reply.payload.data()), reply.payload.size());
    std::string row = std::to_string(payload.Read<std::int16_t>());
    const auto items = payload.Read<std::uint32_t>();
    if (items != 1) {
        return row + " with " + std::to_string(items) + " items";
    }
    payload.Read<std::uint16_t>();
    row += " indicator " + std::to_string(payload.Read<std::int32_t>());
    return row + " bytes " + std::to_string(payload.Read<std::uint32_t>());
}

TEST(ServerCallsTest, AColumnBoundWithLengthZeroStaysBoundAndOnlyANullBufferUnbinds) {
    ScriptedServerSession session;
    const auto bind = [&](std::int32_t bufferLength) {
        return Outcome(session.Send(VxOdbcCallCode::BindCol, SessionStatement, std::uint16_t{1},
                                    std::int16_t{SQL_C_CHAR}, BindingRecord{1, SQL_C_CHAR, bufferLength}));
    };
    const auto fetchFirstRow = [&] {
        session.Send(VxOdbcCallCode::FreeStmt, SessionStatement, std::uint16_t{SQL_CLOSE});
        EXPECT_EQ(Outcome(session.Send(VxOdbcCallCode::ExecDirectA, SessionStatement, SelectText, std::uint32_t{0})),
                  "returned 0");
        return FirstRow(session.Send(VxOdbcCallCode::FetchBatch, SessionStatement));
    };
    ASSERT_EQ(bind(0), "returned 0");
    // "hello" does not fit: the row is cut, and its length arrives without bytes.
    EXPECT_EQ(fetchFirstRow(), "1 indicator 5 bytes 0");
    ASSERT_EQ(bind(NullBufferLength), "returned 0");
    EXPECT_EQ(fetchFirstRow(), "0 with 0 items");
}

}  // namespace

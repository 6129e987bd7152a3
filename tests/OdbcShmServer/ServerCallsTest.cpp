// The server's call handling: each call's reply for an unknown handle, and what it refuses before the driver sees it.
#include "ScriptedServerSession.h"

#include "OdbcBridgeCommonLib/VxOdbcTypes.h"
#include "TestSeed.h"

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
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
         "refused: Malformed request: parameter 1 has SQL_NTS and carries no terminator"},
        {"SQL_NTS with a text and its terminator", SQL_C_CHAR, SQL_NTS, {'a', 'b', 0}, "returned 0"},
        {"SQL_NTS with half a wide terminator", SQL_C_WCHAR, SQL_NTS, {'a', 0, 0},
         "refused: Malformed request: parameter 1 has SQL_NTS and carries no terminator"},
        {"SQL_NTS with a wide text and its terminator", SQL_C_WCHAR, SQL_NTS, {'a', 0, 0, 0}, "returned 0"},
        {"another negative length", SQL_C_CHAR, -7, {'a', 0},
         "refused: Malformed request: parameter 1 has length -7"},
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
    // A value collected before another client thread reset the parameters, or
    // rebound one for output, is passed over: the driver answers the execution.
    ASSERT_EQ(Outcome(session.Send(VxOdbcCallCode::FreeStmt, SessionStatement, std::uint16_t{SQL_RESET_PARAMS})),
              "returned 0");
    EXPECT_EQ(Outcome(session.Send(VxOdbcCallCode::ExecDirectA, SessionStatement, Bytes{'I', 0}, std::uint32_t{1},
                                   std::uint16_t{1}, std::int32_t{1}, Bytes{'a'})),
              "returned 0");
    ASSERT_EQ(Outcome(session.Send(VxOdbcCallCode::BindParameter, SessionStatement, std::uint16_t{1},
                                   std::int16_t{SQL_PARAM_OUTPUT}, std::int16_t{SQL_C_CHAR}, std::int16_t{SQL_VARCHAR},
                                   std::uint64_t{10}, std::int16_t{0}, MakeBindingRecord(1, SQL_C_CHAR, 10))),
              "returned 0");
    EXPECT_EQ(Outcome(session.Send(VxOdbcCallCode::ExecDirectA, SessionStatement, Bytes{'I', 0}, std::uint32_t{1},
                                   std::uint16_t{1}, std::int32_t{1}, Bytes{'a'})),
              "returned 0");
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
    payload.Read<std::int16_t>();  // the header's return code before the batch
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

// A text of no units is a null text for the driver: a connect with null texts
// is the driver's to judge, and the server answers what the driver returns.
TEST(ServerCallsTest, HandsNullConnectTextsToTheDriver) {
    ScriptedServerSession session;
    const std::vector<std::uint16_t> null;
    EXPECT_EQ(Outcome(session.Send(VxOdbcCallCode::ConnectW, SessionConnection, null, null, null)), "returned 0");
    EXPECT_EQ(session.BackEnd().RecordedConnects().back(), (std::vector<std::string>{"", "", ""}));
}

// The fields that a view writes, in their wire forms, without a frame around them.
template <class... Fields>
Bytes WireOf(const Fields&... fields) {
    Bytes room(1024);
    BufferView view(room.data(), room.size());
    view.WriteAll(fields...);
    room.resize(room.size() - view.Remaining());
    return room;
}

// Sends a request whose fields are given as their bytes.
SessionReply SendFields(ScriptedServerSession& session, VxOdbcCallCode code, const Bytes& fields) {
    Bytes channel(ServerTest::SessionReplyRoom);
    {
        LengthPrefixedWriter request(channel.data(), channel.size());
        request.Write(ToWire(code));
        request.WriteBytes(fields.data(), fields.size());
    }
    session.Answer(channel.data(), static_cast<std::uint32_t>(channel.size()));
    BufferView reply = BufferView::OpenLengthPrefixed(channel.data(), channel.size());
    SessionReply read;
    read.type = reply.Read<std::int32_t>();
    read.payload = reply.ReadRemaining();
    return read;
}

// Each call code reaches its own handler: a well-formed request that names a
// handle the server never handed out is answered SQL_INVALID_HANDLE with every
// field of that call's reply.
TEST(ServerCallsTest, AnswersAnUnknownHandleWithEveryFieldOfTheCallsReply) {
    ScriptedServerSession session;
    constexpr std::int32_t unknown = 99;
    const OptionalInt32 named{unknown, true};
    const OptionalInt32 none{};
    const std::int16_t invalid = SQL_INVALID_HANDLE;
    const Bytes narrowName = {'n', 0};
    const std::vector<std::uint16_t> wideName = {'n', 0};
    const BindingRecord record{1, SQL_C_CHAR, 16};
    const OdbcValue five{2, 5, {}, {}};
    const Bytes noText;
    const std::vector<std::uint16_t> noWideText;
    const std::array<std::uint8_t, SqlStateUnits> noState{};
    const std::array<std::uint16_t, SqlStateUnits> noWideState{};
    const struct {
        VxOdbcCallCode code;
        Bytes request;
        Bytes reply;
    } cases[] = {
        {VxOdbcCallCode::ErrorA, WireOf(none, none, named, std::int16_t{64}),
         WireOf(invalid, noState, std::int32_t{0}, noText, std::int16_t{0})},
        {VxOdbcCallCode::ErrorW, WireOf(named, none, none, std::int16_t{64}),
         WireOf(invalid, noWideState, std::int32_t{0}, noWideText, std::int16_t{0})},
        {VxOdbcCallCode::GetInfoA, WireOf(unknown, std::uint16_t{SQL_DBMS_NAME}, std::int16_t{64}),
         WireOf(invalid, OdbcValue{}, std::int16_t{0})},
        {VxOdbcCallCode::GetInfoW, WireOf(unknown, std::uint16_t{SQL_DBMS_NAME}, std::int16_t{64}),
         WireOf(invalid, OdbcValue{}, std::int16_t{0})},
        {VxOdbcCallCode::FreeEnv, WireOf(unknown), WireOf(invalid)},
        {VxOdbcCallCode::FreeConnect, WireOf(unknown), WireOf(invalid)},
        {VxOdbcCallCode::AllocConnect, WireOf(unknown), WireOf(invalid, std::int32_t{0})},
        {VxOdbcCallCode::ConnectW, WireOf(unknown, wideName, wideName, wideName), WireOf(invalid)},
        {VxOdbcCallCode::Disconnect, WireOf(unknown), WireOf(invalid)},
        {VxOdbcCallCode::FreeStmt, WireOf(unknown, std::uint16_t{SQL_CLOSE}), WireOf(invalid)},
        {VxOdbcCallCode::DataSourcesW,
         WireOf(unknown, std::uint16_t{SQL_FETCH_FIRST}, std::int16_t{32}, std::int16_t{32}),
         WireOf(invalid, noWideText, std::int16_t{0}, noWideText, std::int16_t{0})},
        {VxOdbcCallCode::AllocStmt, WireOf(unknown), WireOf(invalid, std::int32_t{0})},
        {VxOdbcCallCode::BindCol, WireOf(unknown, std::uint16_t{1}, std::int16_t{SQL_C_CHAR}, record),
         WireOf(invalid)},
        {VxOdbcCallCode::RowCount, WireOf(unknown), WireOf(invalid, std::int64_t{0})},
        {VxOdbcCallCode::MoreResults, WireOf(unknown), WireOf(invalid)},
        {VxOdbcCallCode::ColumnsA, WireOf(unknown, narrowName, narrowName, narrowName, narrowName), WireOf(invalid)},
        {VxOdbcCallCode::ColumnsW, WireOf(unknown, wideName, wideName, wideName, wideName), WireOf(invalid)},
        {VxOdbcCallCode::Cancel, WireOf(unknown), WireOf(invalid)},
        {VxOdbcCallCode::NumResultCols, WireOf(unknown), WireOf(invalid, std::int16_t{0})},
        {VxOdbcCallCode::DescribeParam, WireOf(unknown, std::uint16_t{1}),
         WireOf(invalid, std::int16_t{0}, std::uint64_t{0}, std::int16_t{0}, std::int16_t{0})},
        {VxOdbcCallCode::PrepareW, WireOf(unknown, wideName), WireOf(invalid)},
        {VxOdbcCallCode::ColAttributesW,
         WireOf(unknown, std::uint16_t{1}, std::uint16_t{SQL_COLUMN_DISPLAY_SIZE}, std::int16_t{0}),
         WireOf(invalid, OdbcValue{}, std::int16_t{0}, OdbcValue{})},
        // A name buffer of 32 units gets the empty name with its terminator.
        {VxOdbcCallCode::DescribeColA, WireOf(unknown, std::uint16_t{1}, std::int16_t{32}),
         WireOf(invalid, Bytes{0}, std::int16_t{0}, std::int16_t{0}, std::uint64_t{0}, std::int16_t{0},
                std::int16_t{0})},
        {VxOdbcCallCode::DescribeColW, WireOf(unknown, std::uint16_t{1}, std::int16_t{32}),
         WireOf(invalid, std::vector<std::uint16_t>{0}, std::int16_t{0}, std::int16_t{0}, std::uint64_t{0},
                std::int16_t{0}, std::int16_t{0})},
        {VxOdbcCallCode::TablesW, WireOf(unknown, wideName, wideName, wideName, wideName), WireOf(invalid)},
        {VxOdbcCallCode::GetDiagRecA,
         WireOf(std::int16_t{SQL_HANDLE_STMT}, unknown, std::int16_t{1}, std::int16_t{64}),
         WireOf(invalid, noState, std::int32_t{0}, noText, std::int16_t{0})},
        {VxOdbcCallCode::GetDiagRecW,
         WireOf(std::int16_t{SQL_HANDLE_DBC}, unknown, std::int16_t{1}, std::int16_t{64}),
         WireOf(invalid, noWideState, std::int32_t{0}, noWideText, std::int16_t{0})},
        {VxOdbcCallCode::GetDiagFieldA,
         WireOf(std::int16_t{SQL_HANDLE_STMT}, unknown, std::int16_t{1}, std::int16_t{SQL_DIAG_SQLSTATE},
                std::int16_t{64}),
         WireOf(invalid, OdbcValue{}, std::int16_t{0})},
        {VxOdbcCallCode::GetDiagFieldW,
         WireOf(std::int16_t{SQL_HANDLE_ENV}, unknown, std::int16_t{1}, std::int16_t{SQL_DIAG_NUMBER},
                std::int16_t{64}),
         WireOf(invalid, OdbcValue{}, std::int16_t{0})},
        {VxOdbcCallCode::SetConnectOptionW, WireOf(unknown, std::uint16_t{SQL_LOGIN_TIMEOUT}, five), WireOf(invalid)},
        {VxOdbcCallCode::SetStmtAttrW, WireOf(unknown, std::int32_t{SQL_ATTR_METADATA_ID}, five, std::int32_t{0}),
         WireOf(invalid)},
        {VxOdbcCallCode::ExecDirectA, WireOf(unknown, SelectText, std::uint32_t{0}),
         WireOf(invalid, std::uint32_t{0})},
        {VxOdbcCallCode::ExecDirectW, WireOf(unknown, wideName, std::uint32_t{0}), WireOf(invalid, std::uint32_t{0})},
        {VxOdbcCallCode::BindParameter,
         WireOf(unknown, std::uint16_t{1}, std::int16_t{SQL_PARAM_INPUT}, std::int16_t{SQL_C_CHAR},
                std::int16_t{SQL_VARCHAR}, std::uint64_t{10}, std::int16_t{0}, record),
         WireOf(invalid)},
        {VxOdbcCallCode::EndTran, WireOf(std::int16_t{SQL_HANDLE_DBC}, unknown, std::int16_t{SQL_COMMIT}),
         WireOf(invalid)},
        {VxOdbcCallCode::GetConnectAttrW, WireOf(unknown, std::int32_t{SQL_ATTR_AUTOCOMMIT}, std::int32_t{4}),
         WireOf(invalid, OdbcValue{}, std::int32_t{0})},
        {VxOdbcCallCode::SetConnectAttrW, WireOf(unknown, std::int32_t{SQL_ATTR_AUTOCOMMIT}, five, std::int32_t{0}),
         WireOf(invalid)},
        {VxOdbcCallCode::FetchBatch, WireOf(unknown), WireOf(std::int16_t{SQL_SUCCESS}, invalid, std::uint32_t{0})},
        {VxOdbcCallCode::StatementTextPiece, WireOf(unknown, std::uint8_t{1}, SelectText), WireOf(invalid)},
        {VxOdbcCallCode::FetchRowPiece, WireOf(unknown), WireOf(invalid, std::uint32_t{0})},
        {VxOdbcCallCode::ParameterValuePiece, WireOf(unknown, std::uint16_t{1}, std::uint8_t{1}, SelectText),
         WireOf(invalid)},
        {VxOdbcCallCode::ExecutionReplyPiece, WireOf(unknown), WireOf(invalid, std::uint32_t{0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("call code " + std::to_string(ToWire(c.code)));
        const SessionReply reply = SendFields(session, c.code, c.request);
        // A batch begins with its diagnostics header's return code; its row tells.
        if (c.code != VxOdbcCallCode::FetchBatch) {
            EXPECT_EQ(Outcome(reply), "returned -2");
        }
        EXPECT_EQ(reply.payload, c.reply);
    }
}

// A statement text too long for one request comes in pieces ahead of its call,
// which puts them in front of its own text; no piece reaches a later call.
TEST(ServerCallsTest, PutsTextPiecesSentAheadInFrontOfTheCallsOwnText) {
    ScriptedServerSession session;
    const auto piece = [&](bool first, const Bytes& bytes) {
        return Outcome(session.Send(VxOdbcCallCode::StatementTextPiece, SessionStatement, std::uint8_t{first}, bytes));
    };
    const auto executeNarrow = [&](const Bytes& text) {
        return Outcome(session.Send(VxOdbcCallCode::ExecDirectA, SessionStatement, text, std::uint32_t{0}));
    };
    const auto wide = [](const std::string& text) {
        Bytes bytes;
        for (char ch : text) {
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(ch), 0});
        }
        return bytes;
    };
    const auto units = [](const std::string& text) { return std::vector<std::uint16_t>(text.begin(), text.end()); };

    EXPECT_EQ(piece(true, {'S', 'E'}), "returned 0");
    EXPECT_EQ(piece(false, {'L', 'E'}), "returned 0");
    EXPECT_EQ(executeNarrow({'C', 'T', ' ', '1', 0}), "returned 0");
    // A first piece drops what a text given up before left behind.
    EXPECT_EQ(piece(true, {'x'}), "returned 0");
    EXPECT_EQ(piece(true, {'S', 'E', 'L', 'E', 'C', 'T', ' ', '2', 0}), "returned 0");
    EXPECT_EQ(executeNarrow({}), "returned 0");
    EXPECT_EQ(executeNarrow({'S', 'E', 'L', 'E', 'C', 'T', ' ', '3', 0}), "returned 0");
    // Wide texts travel as the bytes of their units.
    EXPECT_EQ(piece(true, wide("SELECT")), "returned 0");
    EXPECT_EQ(Outcome(session.Send(VxOdbcCallCode::ExecDirectW, SessionStatement, units(std::string(" 4\0", 3)),
                                   std::uint32_t{0})),
              "returned 0");
    EXPECT_EQ(piece(true, wide("SELECT 5")), "returned 0");
    EXPECT_EQ(Outcome(session.Send(VxOdbcCallCode::PrepareW, SessionStatement, std::vector<std::uint16_t>{})),
              "returned 0");
    // Pieces that end inside a unit are refused, and taken all the same.
    EXPECT_EQ(piece(true, {'S', 0, 'E'}), "returned 0");
    EXPECT_EQ(Outcome(session.Send(VxOdbcCallCode::ExecDirectW, SessionStatement, units("x"), std::uint32_t{0})),
              "refused: Malformed request: a statement text sent ahead ends inside a character");
    EXPECT_EQ(executeNarrow({'S', 'E', 'L', 'E', 'C', 'T', ' ', '6', 0}), "returned 0");
    // An execution refused for its input values takes its pieces too.
    ASSERT_EQ(Outcome(session.Send(VxOdbcCallCode::BindParameter, SessionStatement, std::uint16_t{9},
                                   std::int16_t{SQL_PARAM_INPUT}, std::int16_t{SQL_C_CHAR}, std::int16_t{SQL_VARCHAR},
                                   std::uint64_t{10}, std::int16_t{0}, MakeBindingRecord(9, SQL_C_CHAR, 0))),
              "returned 0");
    EXPECT_EQ(piece(true, {'S', 'E', 'L', 'E', 'C', 'T', ' ', '7', 0}), "returned 0");
    EXPECT_EQ(Outcome(session.Send(VxOdbcCallCode::ExecDirectA, SessionStatement, Bytes{}, std::uint32_t{1},
                                   std::uint16_t{9}, std::int32_t{2}, Bytes{'x'})),
              "refused: Malformed request: parameter 9 needs 2 bytes and carries 1");
    EXPECT_EQ(executeNarrow({'S', 'E', 'L', 'E', 'C', 'T', ' ', '8', 0}), "returned 0");

    EXPECT_EQ(session.BackEnd().RecordedSql(), (std::vector<std::string>{"SELECT 1", "SELECT 2", "SELECT 3", "SELECT 4",
                                                                         "SELECT 5", "SELECT 6", "SELECT 8"}));
}

}  // namespace

namespace {

// Each client thread has a channel and a server thread of its own: pieces that one
// sends ahead on a statement wait for that thread's call, whatever calls other
// threads make on the statement meanwhile, long texts of their own included.
TEST(ServerCallsTest, KeepsTextPiecesForTheChannelThatSentThem) {
    ScriptedServerSession session;
    // Each call on a thread of its own, one after the other: a server thread per channel.
    const auto onChannel = [&](std::function<std::string()> call) {
        std::string outcome;
        std::thread([&] { outcome = call(); }).join();
        return outcome;
    };
    const auto piece = [&](bool first, const Bytes& bytes) {
        return Outcome(session.Send(VxOdbcCallCode::StatementTextPiece, SessionStatement, std::uint8_t{first}, bytes));
    };
    const auto executeNarrow = [&](const Bytes& text) {
        return Outcome(session.Send(VxOdbcCallCode::ExecDirectA, SessionStatement, text, std::uint32_t{0}));
    };
    // The first channel's thread sends its pieces and waits; the other channels run
    // their calls; then the first thread makes its call.
    std::mutex step;
    std::condition_variable stepped;
    int stage = 0;
    const auto await = [&](int wanted) {
        std::unique_lock lock(step);
        stepped.wait(lock, [&] { return stage >= wanted; });
    };
    const auto advance = [&] {
        {
            std::lock_guard lock(step);
            ++stage;
        }
        stepped.notify_all();
    };
    std::string first;
    std::thread firstChannel([&] {
        first = piece(true, {'S', 'E', 'L', 'E', 'C', 'T', ' '});
        first += ", " + piece(false, {'1', 0});
        advance();
        await(2);
        first += ", " + executeNarrow({});
    });
    await(1);
    std::string second = onChannel([&] { return executeNarrow({'S', 'E', 'L', 'E', 'C', 'T', ' ', '2', 0}); });
    second += ", " + onChannel([&] {
        const std::string sent = piece(true, {'S', 'E', 'L', 'E', 'C', 'T', ' ', '3', 0});
        return sent + ", " + executeNarrow({});
    });
    advance();
    firstChannel.join();

    EXPECT_EQ(first, "returned 0, returned 0, returned 0");
    EXPECT_EQ(second, "returned 0, returned 0, returned 0");
    EXPECT_EQ(session.BackEnd().RecordedSql(), (std::vector<std::string>{"SELECT 2", "SELECT 3", "SELECT 1"}));
}

// The rows of a result as fetch batches carry them, one after the other,
// whatever batches they came in; a row announced in pieces is gathered from
// its pieces. Each batch and each piece must end where its last row or byte
// does, or the reading fails.
::testing::AssertionResult ReadAllRows(ScriptedServerSession& session, Bytes& rows) {
    for (;;) {
        const SessionReply batch = session.Send(VxOdbcCallCode::FetchBatch, SessionStatement);
        if (batch.type != 0) {
            return ::testing::AssertionFailure() << "batch " << Outcome(batch);
        }
        Bytes payload = batch.payload;
        BufferView view(payload.data(), payload.size());
        view.Read<std::int16_t>();  // the header's return code before the batch
        std::int16_t result = SQL_SUCCESS;
        SharedRowDiagnostics records;
        while (view.Remaining() > 0 && SQL_SUCCEEDED(result)) {
            const std::uint64_t rowStart = payload.size() - view.Remaining();
            result = view.Read<std::int16_t>();
            if (result == RowInPiecesMark) {
                const auto size = view.Read<std::uint64_t>();
                if (view.Remaining() != 0) {
                    return ::testing::AssertionFailure() << "bytes after a row in pieces";
                }
                Bytes row;
                while (row.size() < size) {
                    SessionReply piece = session.Send(VxOdbcCallCode::FetchRowPiece, SessionStatement);
                    BufferView pieceView(piece.payload.data(), piece.payload.size());
                    if (piece.type != 0 || pieceView.Read<std::int16_t>() != SQL_SUCCESS) {
                        return ::testing::AssertionFailure() << "piece " << Outcome(piece);
                    }
                    const Bytes bytes = pieceView.Read<Bytes>();
                    if (bytes.empty() || pieceView.Remaining() != 0) {
                        return ::testing::AssertionFailure() << "a piece of " << bytes.size() << " bytes";
                    }
                    row.insert(row.end(), bytes.begin(), bytes.end());
                }
                if (row.size() != size) {
                    return ::testing::AssertionFailure() << "pieces of " << row.size() << " bytes for " << size;
                }
                rows.insert(rows.end(), row.begin(), row.end());
                BufferView rowView(row.data(), row.size());
                result = rowView.Read<std::int16_t>();
                if (SQL_SUCCEEDED(result)) {
                    break;
                }
                return result == SQL_NO_DATA ? ::testing::AssertionSuccess()
                                             : ::testing::AssertionFailure() << "a row in pieces of " << result;
            }
            const auto items = view.Read<std::uint32_t>();
            for (std::uint32_t item = 0; item < items; ++item) {
                view.Read<std::uint16_t>();
                view.Read<std::int32_t>();
                view.ReadSpan(view.Read<std::uint32_t>());
            }
            const std::uint64_t valuesEnd = payload.size() - view.Remaining();
            rows.insert(rows.end(), payload.begin() + static_cast<std::ptrdiff_t>(rowStart),
                        payload.begin() + static_cast<std::ptrdiff_t>(valuesEnd));
            // Records the same as the row before's travel as a mark within a
            // batch: they are told whole, as a row that begins a batch tells them.
            if (RowCarriesDiagnostics(result)) {
                records = ReadRowDiagnostics(view, records);
                Bytes whole(RowDiagnosticsSize(*records, nullptr));
                BufferView wholeView(whole.data(), whole.size());
                WriteRowDiagnostics(wholeView, *records, nullptr);
                rows.insert(rows.end(), whole.begin(), whole.end());
            }
        }
        if (view.Remaining() != 0) {
            return ::testing::AssertionFailure() << "bytes after a batch's last row";
        }
        if (result == SQL_NO_DATA) {
            return ::testing::AssertionSuccess();
        }
        if (!SQL_SUCCEEDED(result)) {
            return ::testing::AssertionFailure() << "a row of " << result;
        }
    }
}

// Rows of random texts, NULLs and cut values, each larger than the channel or
// not, fetched through channels of random sizes: every row arrives as a channel
// large enough for all of them carries it, a row too large for its channel in
// pieces.
TEST(ServerCallsTest, RowsLargerThanTheChannelArriveInPiecesAsWholeRowsWould) {
    std::mt19937 random(VxlTest::TestSeed());
    for (int trial = 0; trial < 300; ++trial) {
        VxlTest::ScriptedAnswer answer;
        answer.resultSets.push_back({{"first", "second"}});
        const int rows = std::uniform_int_distribution<int>(1, 4)(random);
        const auto text = [&]() -> std::optional<std::string> {
            if (std::uniform_int_distribution<int>(0, 5)(random) == 0) {
                return std::nullopt;
            }
            const int length = std::uniform_int_distribution<int>(0, 400)(random);
            std::string value;
            for (int unit = 0; unit < length; ++unit) {
                value += static_cast<char>('a' + std::uniform_int_distribution<int>(0, 25)(random));
            }
            return value;
        };
        for (int row = 0; row < rows; ++row) {
            answer.resultSets.back().rows.push_back({text(), text()});
        }
        const std::int32_t firstLength = std::uniform_int_distribution<std::int32_t>(1, 500)(random);
        const std::int32_t secondLength = std::uniform_int_distribution<std::int32_t>(1, 500)(random);
        const std::uint32_t room = std::uniform_int_distribution<std::uint32_t>(40, 600)(random);
        Bytes expected;
        Bytes received;
        for (const std::uint32_t channel : {ServerTest::SessionReplyRoom, room}) {
            ScriptedServerSession session(channel);
            session.BackEnd().AnswerSqlContaining("PIECES", answer);
            for (const auto& [column, length] : {std::pair{1, firstLength}, std::pair{2, secondLength}}) {
                ASSERT_EQ(Outcome(session.Send(VxOdbcCallCode::BindCol, SessionStatement,
                                               static_cast<std::uint16_t>(column), std::int16_t{SQL_C_CHAR},
                                               BindingRecord{static_cast<std::uint16_t>(column), SQL_C_CHAR, length})),
                          "returned 0");
            }
            ASSERT_EQ(Outcome(session.Send(VxOdbcCallCode::ExecDirectA, SessionStatement,
                                           Bytes{'P', 'I', 'E', 'C', 'E', 'S', 0}, std::uint32_t{0})),
                      "returned 0");
            ASSERT_TRUE(ReadAllRows(session, channel == room ? received : expected))
                << "trial " << trial << ", a channel of " << channel << " bytes";
        }
        ASSERT_EQ(received, expected) << "trial " << trial << ", a channel of " << room << " bytes";
    }
}

// A row waiting for its pieces is the result's next row: a batch asked for
// instead is refused, and a close drops the row, after which no piece comes.
TEST(ServerCallsTest, ARowInPiecesIsTheResultsNextRowUntilTheResultEnds) {
    ScriptedServerSession session(128);
    VxlTest::ScriptedAnswer answer;
    answer.resultSets.push_back({{"long"}, {{std::string(200, 'x')}, {std::string("short")}}});
    session.BackEnd().AnswerSqlContaining("PIECES", answer);
    ASSERT_EQ(Outcome(session.Send(VxOdbcCallCode::BindCol, SessionStatement, std::uint16_t{1},
                                   std::int16_t{SQL_C_CHAR}, BindingRecord{1, SQL_C_CHAR, 300})),
              "returned 0");
    ASSERT_EQ(Outcome(session.Send(VxOdbcCallCode::ExecDirectA, SessionStatement, Bytes{'P', 'I', 'E', 'C', 'E', 'S', 0},
                                   std::uint32_t{0})),
              "returned 0");
    const SessionReply batch = session.Send(VxOdbcCallCode::FetchBatch, SessionStatement);
    ASSERT_EQ(batch.payload.size(), 2 * sizeof(std::int16_t) + sizeof(std::uint64_t));
    EXPECT_EQ(Bytes(batch.payload.begin() + sizeof(std::int16_t), batch.payload.begin() + 2 * sizeof(std::int16_t)),
              WireOf(RowInPiecesMark));
    EXPECT_EQ(Outcome(session.Send(VxOdbcCallCode::FetchBatch, SessionStatement)),
              "refused: Malformed request: a fetch batch while a row waits for its pieces");
    EXPECT_EQ(Outcome(session.Send(VxOdbcCallCode::FetchRowPiece, SessionStatement)), "returned 0");
    ASSERT_EQ(Outcome(session.Send(VxOdbcCallCode::FreeStmt, SessionStatement, std::uint16_t{SQL_CLOSE})),
              "returned 0");
    EXPECT_EQ(session.Send(VxOdbcCallCode::FetchRowPiece, SessionStatement).payload,
              WireOf(std::int16_t{SQL_NO_DATA}, std::uint32_t{0}));
}

// One input value of the random trials: its length field and its bytes, of
// which the first ahead go ahead of the execution in pieces.
struct TrialValue {
    std::int32_t length = 0;
    Bytes bytes;
    std::size_t ahead = 0;
};

TrialValue RandomTrialValue(std::mt19937& random) {
    TrialValue value;
    if (std::uniform_int_distribution<int>(0, 5)(random) == 0) {
        value.length = SQL_NULL_DATA;
        return value;
    }
    const int length = std::uniform_int_distribution<int>(0, 600)(random);
    for (int unit = 0; unit < length; ++unit) {
        value.bytes.push_back(static_cast<std::uint8_t>('a' + std::uniform_int_distribution<int>(0, 25)(random)));
    }
    const bool counted = std::uniform_int_distribution<int>(0, 1)(random) == 0;
    value.length = counted ? SQL_NTS : length;
    if (counted) {
        value.bytes.push_back(0);
    }
    if (std::uniform_int_distribution<int>(0, 2)(random) != 0) {
        value.ahead = std::uniform_int_distribution<std::size_t>(0, value.bytes.size())(random);
    }
    return value;
}

// Sends the first bytes of a value ahead in pieces of random sizes; now and
// then a first piece of other bytes before them, which their own first piece drops.
void SendAheadInPieces(ScriptedServerSession& session, std::mt19937& random, std::uint16_t number,
                       const TrialValue& value) {
    if (value.ahead == 0) {
        return;
    }
    if (std::uniform_int_distribution<int>(0, 4)(random) == 0) {
        ASSERT_EQ(Outcome(session.Send(VxOdbcCallCode::ParameterValuePiece, SessionStatement, number, std::uint8_t{1},
                                       Bytes{'x', 'y'})),
                  "returned 0");
    }
    for (std::size_t offset = 0; offset < value.ahead;) {
        const std::size_t piece = std::uniform_int_distribution<std::size_t>(1, value.ahead - offset)(random);
        const Bytes bytes(value.bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                          value.bytes.begin() + static_cast<std::ptrdiff_t>(offset + piece));
        ASSERT_EQ(Outcome(session.Send(VxOdbcCallCode::ParameterValuePiece, SessionStatement, number,
                                       std::uint8_t{offset == 0}, bytes)),
                  "returned 0");
        offset += piece;
    }
}

// Input values of random texts and NULLs, each sent whole or its first bytes
// ahead of the execution in random pieces: the driver receives every value as
// it receives it sent whole, and a value sent ahead reaches no later execution.
TEST(ServerCallsTest, ParameterValuesSentAheadInPiecesReachTheDriverAsWholeValuesWould) {
    std::mt19937 random(VxlTest::TestSeed());
    ScriptedServerSession session;
    for (std::uint16_t number = 1; number <= 3; ++number) {
        ASSERT_EQ(Outcome(session.Send(VxOdbcCallCode::BindParameter, SessionStatement, number,
                                       std::int16_t{SQL_PARAM_INPUT}, std::int16_t{SQL_C_CHAR},
                                       std::int16_t{SQL_VARCHAR}, std::uint64_t{10}, std::int16_t{0},
                                       MakeBindingRecord(number, SQL_C_CHAR, 0))),
                  "returned 0");
    }
    const auto execute = [&](const TrialValue (&values)[3], bool withPieces) {
        const auto carried = [&](const TrialValue& value) {
            return withPieces ? Bytes(value.bytes.begin() + static_cast<std::ptrdiff_t>(value.ahead), value.bytes.end())
                              : value.bytes;
        };
        return Outcome(session.Send(VxOdbcCallCode::ExecDirectA, SessionStatement, Bytes{'I', 0}, std::uint32_t{3},
                                    std::uint16_t{1}, values[0].length, carried(values[0]), std::uint16_t{2},
                                    values[1].length, carried(values[1]), std::uint16_t{3}, values[2].length,
                                    carried(values[2])));
    };
    for (int trial = 0; trial < 300; ++trial) {
        const TrialValue values[3] = {RandomTrialValue(random), RandomTrialValue(random), RandomTrialValue(random)};
        ASSERT_EQ(execute(values, false), "returned 0") << "trial " << trial;
        for (std::uint16_t number = 1; number <= 3; ++number) {
            SendAheadInPieces(session, random, number, values[number - 1]);
        }
        ASSERT_EQ(execute(values, true), "returned 0") << "trial " << trial;
        // Sent whole again: nothing of the pieces is left for this execution.
        ASSERT_EQ(execute(values, false), "returned 0") << "trial " << trial;
        const std::vector<std::vector<std::string>> received = session.BackEnd().RecordedParameters();
        ASSERT_EQ(received[received.size() - 2], received[received.size() - 3]) << "trial " << trial;
        ASSERT_EQ(received.back(), received[received.size() - 3]) << "trial " << trial;
    }
    // A value sent ahead for a parameter its execution does not carry fails
    // that execution's request, and is taken with it.
    ASSERT_EQ(Outcome(session.Send(VxOdbcCallCode::ParameterValuePiece, SessionStatement, std::uint16_t{7},
                                   std::uint8_t{1}, Bytes{'a'})),
              "returned 0");
    const TrialValue empty[3] = {};
    EXPECT_EQ(execute(empty, false),
              "refused: Malformed request: a parameter value sent ahead for a parameter the execution does not carry");
    EXPECT_EQ(execute(empty, false), "returned 0");
}

// The output values of an execution, as many as draw, each bound as text of a
// random length, replied through channels of random sizes: a reply too large
// for its channel arrives in pieces with the very bytes a channel large
// enough carries.
TEST(ServerCallsTest, ExecutionRepliesLargerThanTheChannelArriveInPiecesAsWholeRepliesWould) {
    std::mt19937 random(VxlTest::TestSeed());
    for (int trial = 0; trial < 200; ++trial) {
        const int outputs = std::uniform_int_distribution<int>(0, 40)(random);
        std::vector<std::int32_t> lengths;
        for (int output = 0; output < outputs; ++output) {
            lengths.push_back(std::uniform_int_distribution<std::int32_t>(1, 500)(random));
        }
        const std::uint32_t room = std::uniform_int_distribution<std::uint32_t>(40, 600)(random);
        Bytes expected;
        Bytes received;
        for (const std::uint32_t channel : {ServerTest::SessionReplyRoom, room}) {
            ScriptedServerSession session(channel);
            for (std::size_t output = 0; output < lengths.size(); ++output) {
                const auto number = static_cast<std::uint16_t>(output + 1);
                ASSERT_EQ(Outcome(session.Send(VxOdbcCallCode::BindParameter, SessionStatement, number,
                                               std::int16_t{SQL_PARAM_OUTPUT}, std::int16_t{SQL_C_CHAR},
                                               std::int16_t{SQL_VARCHAR}, std::uint64_t{10}, std::int16_t{0},
                                               MakeBindingRecord(number, SQL_C_CHAR, lengths[output]))),
                          "returned 0");
            }
            const SessionReply reply = session.Send(VxOdbcCallCode::ExecDirectA, SessionStatement, Bytes{'O', 0},
                                                    std::uint32_t{0});
            ASSERT_EQ(reply.type, 0) << Outcome(reply);
            Bytes& whole = channel == room ? received : expected;
            Bytes payload = reply.payload;
            BufferView view(payload.data(), payload.size());
            if (view.Read<std::int16_t>() != RowInPiecesMark) {
                whole = payload;
                continue;
            }
            const auto size = view.Read<std::uint64_t>();
            ASSERT_EQ(view.Remaining(), 0u);
            while (whole.size() < size) {
                SessionReply piece = session.Send(VxOdbcCallCode::ExecutionReplyPiece, SessionStatement);
                BufferView pieceView(piece.payload.data(), piece.payload.size());
                ASSERT_EQ(piece.type, 0) << Outcome(piece);
                ASSERT_EQ(pieceView.Read<std::int16_t>(), SQL_SUCCESS);
                const Bytes bytes = pieceView.Read<Bytes>();
                ASSERT_FALSE(bytes.empty());
                ASSERT_EQ(pieceView.Remaining(), 0u);
                whole.insert(whole.end(), bytes.begin(), bytes.end());
            }
            ASSERT_EQ(whole.size(), size);
            // Once all of it went, none waits.
            EXPECT_EQ(session.Send(VxOdbcCallCode::ExecutionReplyPiece, SessionStatement).payload,
                      WireOf(std::int16_t{SQL_NO_DATA}, std::uint32_t{0}));
        }
        ASSERT_EQ(received, expected) << "trial " << trial << ", a channel of " << room << " bytes";
    }
}

}  // namespace

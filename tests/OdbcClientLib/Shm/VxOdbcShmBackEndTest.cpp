// The shared-memory back end against a scripted server: request bytes, copy-out, statement state.
#include "OdbcClientLib/VxOdbcShmBackEnd.h"

#include "OdbcClientLib/BridgeChannelSetting.h"
#include "OdbcClientLib/RefusedCallException.h"
#include "OdbcClientLib/SharedMemoryBufferClient.h"

#include "GuardedCall.h"
#include "ScopedVariable.h"
#include "ShmTestServers.h"
#include "WireBytes.h"

#include "OdbcBridgeCommonLib/ThreadChannelSize.h"
#include "OdbcBridgeCommonLib/VxOdbcCallCodes.h"
#include "OdbcBridgeCommonLib/VxOdbcTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

using namespace Orlevant;
using WireTest::Bytes;

namespace {

// Encodes the fields in the order given, through the BufferView writer. Expected requests and
// scripted replies are both built with it, while a few cases spell out raw bytes to pin the layout
// itself.
template <class... Fields>
Bytes Wire(const Fields&... fields) {
    return WireTest::Written([&](BufferView& view) { view.WriteAll(fields...); });
}

// Joins parts that are already encoded and puts nothing between them, neither a count nor padding.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

using Units = std::vector<std::uint16_t>;
// A reply of nothing but the return code. It also serves as the first two bytes of longer replies
// and as a row's own return code.
const Bytes Succeeded = Wire(std::int16_t{0});
// A values block of one item.
Bytes Item(std::uint16_t index, std::int32_t length, const Bytes& value) {
    // The length and the byte count are separate fields, since they may differ: Item(2, 5, {})
    // reports length 5 but carries no bytes, and a NULL has length -1 and no bytes.
    return Concat({Wire(std::uint32_t{1}, index, length, static_cast<std::uint32_t>(value.size())), value});
}
const Bytes NoItems = Wire(std::uint32_t{0});
// A fetched row's diagnostic records, none or one record that keeps no field
// answers; neither the row before's.
const Bytes NoRecords = Wire(std::uint8_t{0}, std::uint16_t{0});
// The state must have at least five characters, because exactly five are copied; the zeroed array
// supplies what follows them. The message goes out one unit per character without a terminator, so
// "cut" is three units.
Bytes Record(const char* state, std::int32_t nativeError, const std::string& message) {
    std::array<std::uint16_t, SqlStateUnits> units{};
    std::copy(state, state + 5, units.begin());
    return Wire(std::uint8_t{0}, std::uint16_t{1}, units, nativeError, Units(message.begin(), message.end()),
                std::uint16_t{0}, std::uint8_t{0}, std::uint16_t{0});
}
// A fetch batch of these rows, after the diagnostics header's return code before them.
Bytes Batch(std::initializer_list<Bytes> rows) { return Concat({Wire(std::int16_t{SQL_SUCCESS}), Concat(rows)}); }

// Records every request and answers each with the next scripted payload.
class ScriptedCalls {
public:
    CallHandler Handler() {
        // The handler keeps a pointer to this object, so the object must outlive whatever server
        // holds the handler.
        return [this](std::uint32_t code, BufferView& arguments) -> ReplyWriter {
            // The lock lets the handler run on another thread than the test, which queues answers
            // and reads requests meanwhile.
            std::lock_guard lock(mutex_);
            requests_.emplace_back(code, arguments.ReadRemaining());
            // Answers are used up in the order they were queued. With none left the reply has no
            // bytes at all, so a call nobody scripted finds not even a return code.
            Bytes reply = replies_.empty() ? Bytes{} : replies_.front();
            if (!replies_.empty()) {
                replies_.pop_front();
            }
            // The writer owns a copy of the reply, so it can run after the lock is gone and the
            // queue has moved on.
            return [reply](BufferView& payload) { payload.WriteBytes(reply.data(), reply.size()); };
        };
    }
    void Answer(Bytes reply) {
        std::lock_guard lock(mutex_);
        replies_.push_back(std::move(reply));
    }
    // Returns a copy, so that a list taken earlier does not change when further calls arrive.
    std::vector<std::pair<std::uint32_t, Bytes>> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    std::mutex mutex_;
    std::deque<Bytes> replies_;
    std::vector<std::pair<std::uint32_t, Bytes>> requests_;
};

class VxOdbcShmBackEndTest : public testing::Test {
protected:
    VxOdbcShmBackEndTest() {
        auto owned = std::make_unique<ShmTest::InProcessFactory>(calls.Handler());
        // The raw pointer is taken before ownership moves into the back end. It stays usable as
        // long as the back end keeps the factory, and lets a test ask how many servers were
        // started.
        factory = owned.get();
        backEnd = std::make_unique<VxOdbcShmBackEnd>(OdbcArchitecture::Bits32, std::move(owned));
    }

    // A statement with client state, allocated on connection 5.
    VxOdbcHandle Statement(std::int32_t handle = 3) {
        // The answer has to be queued before the call that consumes it. This allocation is itself
        // a recorded request, which is why the tests count requests relative to a number taken
        // later.
        calls.Answer(Wire(std::int16_t{0}, handle));
        VxOdbcHandle statement = 0;
        EXPECT_EQ(backEnd->SQLAllocStmt(5, &statement), SQL_SUCCESS);
        return statement;
    }

    std::pair<std::uint32_t, Bytes> LastRequest() {
        const auto requests = calls.Requests();
        // With nothing recorded, a pair with code 999 is returned, so that a comparison fails
        // instead of reading the back of an empty vector.
        return requests.empty() ? std::pair<std::uint32_t, Bytes>{999, {}} : requests.back();
    }

    // Declared before the back end and so destroyed after it, because the handler inside the back
    // end's factory points here.
    ScriptedCalls calls;
    ShmTest::InProcessFactory* factory = nullptr;
    std::unique_ptr<VxOdbcShmBackEnd> backEnd;
};

struct EncodingCase {
    const char* name;
    std::function<SQLRETURN(VxOdbcShmBackEnd&)> call;
    Bytes reply;
    std::uint32_t code;
    // The argument bytes alone; the call code is compared separately.
    Bytes request;
    SQLRETURN result;
};

TEST_F(VxOdbcShmBackEndTest, SendsEachCallWithItsCodeAndArguments) {
    SQLCHAR narrow[16];
    SQLWCHAR wide[16];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    VxOdbcHandle handle = 0;
    const SQLWCHAR dsn[] = {'d', 0};
    const SQLWCHAR empty[] = {0};
    // The raw bytes show the layout. For ErrorA, 1 marks the environment as present, 1 0 0 0 is
    // its handle, two zeros mark the other handles as absent, and FF 7F is 32767. In TablesW the
    // non-null type text of length 0 travels as one NUL, whereas the null names travel as no
    // units.
    const EncodingCase cases[] = {
        // SQLAllocEnv: the code alone; the new handle comes back.
        {"AllocEnv", [&](auto& b) { return b.SQLAllocEnv(&handle); }, Wire(std::int16_t{0}, std::int32_t{7}), 6, {},
         SQL_SUCCESS},
        // A negative server handle narrows back to itself.
        {"FreeEnv", [](auto& b) { return b.SQLFreeEnv(static_cast<VxOdbcHandle>(-5)); }, Succeeded, 4,
         Wire(std::int32_t{-5}), SQL_SUCCESS},
        {"FreeStmt", [](auto& b) { return b.SQLFreeStmt(3, SQL_DROP); }, Succeeded, 10,
         Bytes{3, 0, 0, 0, 1, 0}, SQL_SUCCESS},
        // Only the environment of SQLErrorA is present.
        {"ErrorA", [&](auto& b) { return b.SQLErrorA(1, 0, 0, narrow, &native, nullptr, 512, &length); },
         Wire(std::int16_t{100}, std::array<std::uint8_t, 6>{}, std::int32_t{0}, Bytes{}, std::int16_t{0}), 0,
         Bytes{1, 1, 0, 0, 0, 0, 0, 0xFF, 0x7F}, SQL_NO_DATA},
        // A null user travels as no units, an empty password as one NUL.
        {"ConnectW", [&](auto& b) { return b.SQLConnectW(5, dsn, nullptr, empty); }, Wire(std::int16_t{-1}), 8,
         Wire(std::int32_t{5}, Units{'d', 0}, Units{}, Units{0}), SQL_ERROR},
        {"SetConnectOptionW", [](auto& b) { return b.SQLSetConnectOptionW(5, SQL_LOGIN_TIMEOUT, 30); }, Succeeded, 31,
         Concat({Wire(std::int32_t{5}, std::uint16_t{103}),
                 Bytes{2, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}),
         SQL_SUCCESS},
        {"SetConnectAttrW",
         [](auto& b) { return b.SQLSetConnectAttrW(5, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(1), 0); },
         Succeeded, 38, Wire(std::int32_t{5}, std::int32_t{102}, OdbcValue{2, 1, {}, {}}, std::int32_t{0}),
         SQL_SUCCESS},
        // A caller without a message buffer asks for the whole length, which no text is cut for.
        {"GetDiagRecW", [&](auto& b) { return b.SQLGetDiagRecW(3, 9, 1, wide, &native, nullptr, 256, &length); },
         Wire(std::int16_t{100}, std::array<std::uint16_t, 6>{}, std::int32_t{0}, Units{}, std::int16_t{0}), 28,
         Wire(std::int16_t{3}, std::int32_t{9}, std::int16_t{1}, std::int16_t{32767}), SQL_NO_DATA},
        {"EndTran", [](auto& b) { return b.SQLEndTran(SQL_HANDLE_DBC, 5, SQL_ROLLBACK); }, Succeeded, 36,
         Wire(std::int16_t{2}, std::int32_t{5}, std::int16_t{1}), SQL_SUCCESS},
        {"TablesW", [&](auto& b) { return b.SQLTablesW(3, nullptr, 0, nullptr, 0, wide, 0, nullptr, 0); },
         Succeeded, 26, Wire(std::int32_t{3}, Units{}, Units{}, Units{0}, Units{}), SQL_SUCCESS},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One answer is queued for each call and used up by it, so the cases do not shift one
        // another's replies.
        calls.Answer(c.reply);
        EXPECT_EQ(c.call(*backEnd), c.result);
        EXPECT_EQ(LastRequest(), std::make_pair(c.code, c.request));
    }
    // Only the AllocEnv case writes this variable, so 7 shows that the handle in its reply was
    // copied out.
    EXPECT_EQ(handle, 7u);
}

TEST_F(VxOdbcShmBackEndTest, RefusesWhatCannotTravelBeforeSendingAnything) {
    SQLINTEGER value = 0;
    // The limits are tried one past the end. The autocommit value has to fit a signed 32-bit
    // integer, so 2147483648 fails, while the metadata attribute takes an unsigned one and fails
    // first at 4294967296. The input/output parameter is refused by exception although statement 3
    // has no state, so the type is checked before the statement is looked up.
    const struct {
        const char* name;
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {"handle beyond i32", [&] { backEnd->SQLFreeEnv(2147483648ULL); }, "2147483648 is out of range: > 2147483647"},
        {"connect option", [&] { backEnd->SQLSetConnectOptionW(5, 101, 1); },
         "SQLSetConnectOption: unsupported option: 101"},
        {"statement attribute value",
         [&] { backEnd->SQLSetStmtAttrW(3, SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(4294967296ULL), 0); },
         "4294967296 is out of range: > 4294967295"},
        {"statement attribute", [&] { backEnd->SQLSetStmtAttrW(3, 0, nullptr, 0); },
         "SQLSetStmtAttr: unsupported attribute: 0"},
        {"autocommit value",
         [&] { backEnd->SQLSetConnectAttrW(5, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(2147483648LL), 0); },
         "2147483648 is out of range: > 2147483647"},
        {"input/output parameter",
         [&] { backEnd->SQLBindParameter(3, 1, SQL_PARAM_INPUT_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &value, 0, nullptr); },
         "Unsupported parameter type for SQLBindParameter: 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WireTest::MessageOf<std::exception>(c.call), c.message);
    }
    // A statement without state (freed meanwhile) answers for itself.
    EXPECT_EQ(backEnd->SQLBindCol(3, 1, SQL_C_SLONG, &value, 0, nullptr), SQL_INVALID_HANDLE);
    EXPECT_EQ(backEnd->SQLBindParameter(3, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &value, 0, nullptr),
              SQL_INVALID_HANDLE);
    EXPECT_EQ(backEnd->SQLFetch(3), SQL_INVALID_HANDLE);
    EXPECT_EQ(backEnd->SQLFreeStmt(3, SQL_UNBIND), SQL_INVALID_HANDLE);
    EXPECT_EQ(backEnd->SQLFreeStmt(3, SQL_RESET_PARAMS), SQL_INVALID_HANDLE);
    // Preset to 7 to show that the failing call leaves the caller's count alone.
    SQLSMALLINT count = 7;
    EXPECT_EQ(backEnd->SQLNumParams(3, &count), SQL_ERROR);
    EXPECT_EQ(count, 7);
    // These three are answered locally: the two listings end at once and the configuration call
    // reports failure with 0.
    EXPECT_EQ(backEnd->SQLDriversW(1, SQL_FETCH_FIRST, nullptr, 0, nullptr, nullptr, 0, nullptr), SQL_NO_DATA);
    EXPECT_EQ(backEnd->SQLInstallerErrorW(1, nullptr, nullptr, 0, nullptr), SQL_NO_DATA);
    EXPECT_EQ(backEnd->SQLConfigDataSourceW(nullptr, 1, nullptr, nullptr), 0);
    // Each column costs 10 bytes, as much as an item's index, length and byte count take together
    // (2 + 4 + 4). Three columns take 30 off 16777202, and 65535 columns take 655350, leaving
    // 16121852.
    EXPECT_EQ(backEnd->GetMaxRowSize(0), 16777202u);
    EXPECT_EQ(backEnd->GetMaxRowSize(3), 16777172u);
    EXPECT_EQ(backEnd->GetMaxRowSize(65535), 16121852u);
    // Checked last, so that it covers every call above: none of them even started a server.
    EXPECT_EQ(factory->ServersStarted(), 0);
    EXPECT_TRUE(calls.Requests().empty());
}

TEST_F(VxOdbcShmBackEndTest, CopiesTextsAsReceivedAndRefusesOnesLongerThanTheBuffer) {
    // Exactly as long as the text to come, so there is no room for a terminator. The text is
    // accepted all the same and compared by its length, not as a C string.
    SQLCHAR name[10];
    SQLSMALLINT nameLength = 0;
    calls.Answer(Wire(std::int16_t{0}, Bytes(10, 'n'), std::int16_t{10}, std::int16_t{12}, std::uint64_t{10},
                      std::int16_t{0}, std::int16_t{1}));
    EXPECT_EQ(backEnd->SQLDescribeColA(3, 1, name, 10, &nameLength, nullptr, nullptr, nullptr, nullptr), SQL_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name), 10), std::string(10, 'n'));
    EXPECT_EQ(nameLength, 10);

    SQLWCHAR state[6] = {};
    SQLWCHAR message[5];
    SQLINTEGER native = 0;
    // Eight units are meant for a message buffer of five. The state and the native error come
    // earlier in the reply and have already been stored when the message is refused, as the checks
    // below show.
    calls.Answer(Wire(std::int16_t{0}, std::array<std::uint16_t, 6>{'4', '2', 'S', '0', '2', 0}, std::int32_t{77},
                      Units(8, 'm'), std::int16_t{8}));
    // Finding the prefix at position 0 tests how the message starts; the place it names after that
    // is left open.
    EXPECT_EQ(WireTest::MessageOf<std::logic_error>(
                  [&] { backEnd->SQLErrorW(1, 0, 0, state, &native, message, 5, nullptr); })
                  .rfind("Precondition failed at ", 0),
              0u);
    EXPECT_EQ(state[4], '2');
    EXPECT_EQ(native, 77);

    // A field missing from the reply fails; an error code does not excuse it.
    calls.Answer(Wire(std::int16_t{-1}));
    // The reply is read in full even though the caller passes no pointer for the count, so the
    // absent field is noticed.
    EXPECT_EQ(WireTest::MessageOf<std::logic_error>([&] { backEnd->SQLRowCount(3, nullptr); }),
              WireTest::ShortReadFailure());
}

// A value the server answers with a failure (SQL_INVALID_HANDLE for a handle
// it does not know, SQL_ERROR, SQL_NO_DATA) holds nothing the driver wrote:
// neither the value nor its length reaches the caller's buffers, whatever
// their size.
TEST_F(VxOdbcShmBackEndTest, AFailedValueCallWritesNothingIntoTheCallersBuffers) {
    // Both values are larger than the one-byte buffer passed below, so a copy that ignored the
    // return code would overrun the given length or be refused instead of returning the failure.
    const OdbcValue shortValue{ToWire(OdbcValueKind::Int16), 7, {}, {}};
    const OdbcValue text{ToWire(OdbcValueKind::NarrowText), 0, Bytes{'a', 'b'}, {}};
    for (const SQLRETURN failure : {SQLRETURN{SQL_INVALID_HANDLE}, SQLRETURN{SQL_ERROR}, SQLRETURN{SQL_NO_DATA}}) {
        SCOPED_TRACE(failure);
        for (const OdbcValue& value : {OdbcValue{}, shortValue, text}) {
            // A pattern no scripted value contains; together with the preset length of 77 it
            // reveals a stray write, since the replies claim a length of 2.
            std::array<std::uint8_t, 4> buffer{0xA5, 0xA5, 0xA5, 0xA5};
            SQLSMALLINT length = 77;
            calls.Answer(Wire(std::int16_t{failure}, value, std::int16_t{2}));
            EXPECT_EQ(backEnd->SQLGetDiagFieldA(SQL_HANDLE_STMT, 3, 1, SQL_DIAG_SQLSTATE, buffer.data(), 1, &length),
                      failure);
            calls.Answer(Wire(std::int16_t{failure}, value, std::int16_t{2}));
            EXPECT_EQ(backEnd->SQLGetDiagFieldW(SQL_HANDLE_STMT, 3, 1, SQL_DIAG_NUMBER, buffer.data(), 1, &length),
                      failure);
            calls.Answer(Wire(std::int16_t{failure}, value, std::int16_t{2}));
            EXPECT_EQ(backEnd->SQLGetInfoA(5, SQL_DBMS_NAME, buffer.data(), 1, &length), failure);
            EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{0xA5, 0xA5, 0xA5, 0xA5}));
            EXPECT_EQ(length, 77);
        }
    }
}

TEST_F(VxOdbcShmBackEndTest, HandsOutABatchOneRowPerFetch) {
    const VxOdbcHandle statement = Statement();
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    calls.Answer(Succeeded);
    ASSERT_EQ(backEnd->SQLBindCol(statement, 1, SQL_C_SLONG, &value, 0, &indicator), SQL_SUCCESS);
    // A fixed-length type travels with its own size, whatever length was bound.
    EXPECT_EQ(LastRequest(), std::make_pair(14u, Wire(std::int32_t{3}, std::uint16_t{1}, std::int16_t{SQL_C_SLONG},
                                                      BindingRecord{1, SQL_C_SLONG, 4})));

    // Three rows come in one reply: 10 with plain success, 20 with a warning record, and the end
    // of the result. The second row's return code 1 is what calls for the record behind its
    // values.
    calls.Answer(Batch({Wire(std::int16_t{0}), Item(1, 4, Wire(std::int32_t{10})), Wire(std::int16_t{1}),
                        Item(1, 4, Wire(std::int32_t{20})), Record("01004", 7, "cut"), Wire(std::int16_t{100}),
                        NoItems}));
    // Counted before the first fetch, so that before + 1 below means a single request served both
    // rows and their diagnostics.
    const std::size_t before = calls.Requests().size();
    // Each row handed out shows its own records, none after SQL_SUCCESS,
    // without asking the server, whose driver has fetched on since.
    SQLWCHAR state[6] = {};
    SQLINTEGER nativeError = 0;
    SQLWCHAR message[3] = {};
    SQLSMALLINT length = 0;
    EXPECT_EQ(backEnd->SQLFetch(statement), SQL_SUCCESS);
    EXPECT_EQ(value, 10);
    // The first row ended with plain success, so record 1 does not exist for it, although the next
    // row's record has already arrived.
    EXPECT_EQ(backEnd->SQLGetDiagRecW(SQL_HANDLE_STMT, 3, 1, state, &nativeError, message, 3, &length), SQL_NO_DATA);
    EXPECT_EQ(backEnd->SQLFetch(statement), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(value, 20);
    EXPECT_EQ(indicator, 4);
    // The three-unit buffer takes "cu" and a terminator, while the length still reports the full
    // 3. The cut is what makes this call answer SQL_SUCCESS_WITH_INFO.
    EXPECT_EQ(backEnd->SQLGetDiagRecW(SQL_HANDLE_STMT, 3, 1, state, &nativeError, message, 3, &length),
              SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(std::vector<SQLWCHAR>(state, state + 6), std::vector<SQLWCHAR>({'0', '1', '0', '0', '4', 0}));
    EXPECT_EQ(nativeError, 7);
    EXPECT_EQ(std::vector<SQLWCHAR>(message, message + 3), std::vector<SQLWCHAR>({'c', 'u', 0}));
    EXPECT_EQ(length, 3);
    EXPECT_EQ(backEnd->SQLGetDiagRecW(SQL_HANDLE_STMT, 3, 2, state, &nativeError, message, 3, &length), SQL_NO_DATA);
    SQLCHAR narrowState[6] = {};
    // SQLErrorA uses the record up: the second call finds none. SQLGetDiagRecW above read the same
    // record and left it in place.
    EXPECT_EQ(backEnd->SQLErrorA(0, 0, 3, narrowState, &nativeError, nullptr, 0, &length), SQL_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<const char*>(narrowState), "01004");
    EXPECT_EQ(backEnd->SQLErrorA(0, 0, 3, narrowState, &nativeError, nullptr, 0, &length), SQL_NO_DATA);
    EXPECT_EQ(calls.Requests().size(), before + 1);
    // Any other call on the statement gives the driver's diagnostics back.
    backEnd->BeginStatementCall(3);
    calls.Answer(Wire(std::int16_t{SQL_NO_DATA}, std::array<std::uint16_t, SqlStateUnits>{}, std::int32_t{0},
                      Units{}, std::int16_t{0}));
    EXPECT_EQ(backEnd->SQLGetDiagRecW(SQL_HANDLE_STMT, 3, 1, state, &nativeError, message, 3, &length), SQL_NO_DATA);
    EXPECT_EQ(calls.Requests().size(), before + 2);
    // The end of the result was the third row of the first batch, so it is handed out without
    // another request.
    EXPECT_EQ(backEnd->SQLFetch(statement), SQL_NO_DATA);
    EXPECT_EQ(calls.Requests().size(), before + 2);
    EXPECT_EQ(calls.Requests()[before], std::make_pair(39u, Wire(std::int32_t{3})));
    // Once the end has been handed out nothing is kept, and a further fetch asks the server again.
    calls.Answer(Batch({Wire(std::int16_t{100}), NoItems}));
    EXPECT_EQ(backEnd->SQLFetch(statement), SQL_NO_DATA);
    EXPECT_EQ(calls.Requests().size(), before + 3);

    // A row that ends the fetch must end its batch.
    calls.Answer(Batch({Wire(std::int16_t{-1}), NoItems, NoRecords, Wire(std::int16_t{0}), NoItems}));
    EXPECT_EQ(WireTest::MessageOf<std::logic_error>([&] { backEnd->SQLFetch(statement); }).rfind("Precondition", 0),
              0u);
}

// A NULL for a column or output parameter bound without length/indicator
// variable: the call fails with 22002 and leaves that buffer as it was; a row's
// other values arrive, and the rows after it stay for the next fetch.
TEST_F(VxOdbcShmBackEndTest, ANullForABufferWithoutIndicatorFailsItsCallWith22002) {
    const VxOdbcHandle statement = Statement();
    SQLINTEGER value = 7;
    SQLINTEGER other = 0;
    SQLLEN otherIndicator = 0;
    calls.Answer(Succeeded);
    // Column 1 is bound without an indicator and column 2 with one, so that a NULL in the first
    // can be told from the delivery of the second.
    ASSERT_EQ(backEnd->SQLBindCol(statement, 1, SQL_C_SLONG, &value, 0, nullptr), SQL_SUCCESS);
    calls.Answer(Succeeded);
    ASSERT_EQ(backEnd->SQLBindCol(statement, 2, SQL_C_SLONG, &other, 0, &otherIndicator), SQL_SUCCESS);
    // Builds a successful row of two items. A negative first value stands for NULL and is written
    // as length -1 with no bytes.
    const auto row = [](std::int32_t first, std::int32_t second) {
        const Bytes firstItem = first < 0 ? Wire(std::uint16_t{1}, std::int32_t{SQL_NULL_DATA}, std::uint32_t{0})
                                          : Concat({Wire(std::uint16_t{1}, std::int32_t{4}, std::uint32_t{4}),
                                                    Wire(first)});
        return Concat({Wire(std::int16_t{0}, std::uint32_t{2}), firstItem,
                       Wire(std::uint16_t{2}, std::int32_t{4}, std::uint32_t{4}), Wire(second)});
    };
    calls.Answer(Batch({row(10, 11), row(-1, 21), row(30, 31), Wire(std::int16_t{100}), NoItems}));
    EXPECT_EQ(backEnd->SQLFetch(statement), SQL_SUCCESS);
    EXPECT_EQ(value, 10);
    try {
        // The second row has NULL in column 1. The call throws, yet 21 has reached column 2 by
        // then and column 1 still holds 10.
        backEnd->SQLFetch(statement);
        ADD_FAILURE() << "the NULL row was fetched";
    } catch (const RefusedCallException& refused) {
        EXPECT_EQ(refused.SqlState(), "22002");
    }
    EXPECT_EQ(value, 10);
    EXPECT_EQ(other, 21);
    // Taken after the refusal: the third row and the end must both come from the batch already
    // received.
    const std::size_t before = calls.Requests().size();
    EXPECT_EQ(backEnd->SQLFetch(statement), SQL_SUCCESS);
    EXPECT_EQ(value, 30);
    // Fetching the end also closes the cursor; without it the executions below would be refused
    // with 24000 before the parameter was looked at.
    EXPECT_EQ(backEnd->SQLFetch(statement), SQL_NO_DATA);
    EXPECT_EQ(calls.Requests().size(), before);

    SQLINTEGER returned = 5;
    calls.Answer(Succeeded);
    ASSERT_EQ(backEnd->SQLBindParameter(statement, 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &returned, 4,
                                        nullptr),
              SQL_SUCCESS);
    // The execution itself succeeded; it is the NULL in the values block behind the return code
    // that makes the call fail.
    calls.Answer(Concat({Succeeded, Wire(std::uint32_t{1}, std::uint16_t{1}, std::int32_t{SQL_NULL_DATA},
                                         std::uint32_t{0})}));
    SQLCHAR sql[] = "x";
    try {
        backEnd->SQLExecDirectA(statement, sql, SQL_NTS);
        ADD_FAILURE() << "the NULL output value was taken";
    } catch (const RefusedCallException& refused) {
        EXPECT_EQ(refused.SqlState(), "22002");
    }
    EXPECT_EQ(returned, 5);
    // A failed execution carries no values to judge.
    calls.Answer(Concat({Wire(std::int16_t{SQL_ERROR}), NoItems}));
    EXPECT_EQ(backEnd->SQLExecDirectA(statement, sql, SQL_NTS), SQL_ERROR);
}

TEST_F(VxOdbcShmBackEndTest, ANewResultDiscardsRowsFetchedAhead) {
    const VxOdbcHandle statement = Statement();
    SQLINTEGER value = 0;
    calls.Answer(Succeeded);
    backEnd->SQLBindCol(statement, 1, SQL_C_SLONG, &value, 4, nullptr);
    // Two rows and no end row, so after one fetch the row with 2 is left waiting.
    const auto batch = Batch({Wire(std::int16_t{0}), Item(1, 4, Wire(std::int32_t{1})), Wire(std::int16_t{0}),
                              Item(1, 4, Wire(std::int32_t{2}))});
    // Each of these calls sends one request and so queues its own answer first.
    const std::function<void()> newResults[] = {
        [&] { calls.Answer(Succeeded); backEnd->SQLMoreResults(statement); },
        [&] { calls.Answer(Succeeded); backEnd->SQLCancel(statement); },
        [&] { calls.Answer(Succeeded); backEnd->SQLFreeStmt(statement, SQL_CLOSE); },
    };
    for (const auto& newResult : newResults) {
        calls.Answer(batch);
        ASSERT_EQ(backEnd->SQLFetch(statement), SQL_SUCCESS);
        ASSERT_EQ(value, 1);
        newResult();
        // Had the waiting row survived, the next fetch would yield 2 without a request and leave
        // this batch unused; 9 shows that the server was asked again.
        calls.Answer(Batch({Wire(std::int16_t{0}), Item(1, 4, Wire(std::int32_t{9}))}));
        EXPECT_EQ(backEnd->SQLFetch(statement), SQL_SUCCESS);
        EXPECT_EQ(value, 9);
        EXPECT_EQ(LastRequest().first, 39u);
    }
}

// A query, a prepare or a catalog search on a statement whose rows fetched
// ahead, or whose end, the application has not fetched meets its open cursor:
// refused with 24000 before anything travels, and the rows stay.
TEST_F(VxOdbcShmBackEndTest, ANewResultOnAnOpenCursorIsRefusedAndKeepsItsRows) {
    const VxOdbcHandle statement = Statement();
    SQLINTEGER value = 0;
    calls.Answer(Succeeded);
    backEnd->SQLBindCol(statement, 1, SQL_C_SLONG, &value, 4, nullptr);
    SQLCHAR narrowText[] = "x";
    SQLWCHAR wideText[] = {'x', 0};
    // No answers are queued here, since none of these calls may reach the server.
    const std::function<void()> newResults[] = {
        [&] { backEnd->SQLExecDirectA(statement, narrowText, SQL_NTS); },
        [&] { backEnd->SQLExecDirectW(statement, wideText, SQL_NTS); },
        [&] { backEnd->SQLPrepareW(statement, wideText, SQL_NTS); },
        [&] { backEnd->SQLTablesW(statement, nullptr, 0, nullptr, 0, wideText, SQL_NTS, nullptr, 0); },
    };
    for (const auto& newResult : newResults) {
        // The row is fetched below but the end behind it is not, and that alone keeps the cursor
        // open.
        calls.Answer(Batch({Wire(std::int16_t{0}), Item(1, 4, Wire(std::int32_t{1})), Wire(std::int16_t{100}),
                            NoItems}));
        ASSERT_EQ(backEnd->SQLFetch(statement), SQL_SUCCESS);
        const std::size_t requests = calls.Requests().size();
        try {
            newResult();
            ADD_FAILURE() << "not refused";
        } catch (const RefusedCallException& refusal) {
            EXPECT_EQ(refusal.SqlState(), "24000");
        }
        EXPECT_EQ(calls.Requests().size(), requests);
        // The end is still there after the refusal and comes without a request. Taking it also
        // closes the cursor, so that the next round starts with a fetch from the server.
        EXPECT_EQ(backEnd->SQLFetch(statement), SQL_NO_DATA);
        EXPECT_EQ(calls.Requests().size(), requests);
    }
}

TEST_F(VxOdbcShmBackEndTest, BindingsLastUntilUnboundReplacedOrTheHandleIsAllocatedAgain) {
    VxOdbcHandle statement = Statement();
    SQLINTEGER value = 0;
    calls.Answer(Succeeded);
    backEnd->SQLBindCol(statement, 2, SQL_C_SLONG, &value, 0, nullptr);
    // The same one-row batch is used after each change, so whether 5 reaches value depends on the
    // bindings alone.
    const Bytes rowForColumn2 = Batch({Wire(std::int16_t{0}), Item(2, 4, Wire(std::int32_t{5}))});

    // A null buffer unbinds: it travels with the unbinding length, and a value
    // for it (fetched before the unbind) no longer reaches the buffer.
    calls.Answer(Succeeded);
    backEnd->SQLBindCol(statement, 2, SQL_C_SLONG, nullptr, 0, nullptr);
    EXPECT_EQ(LastRequest().second, Wire(std::int32_t{3}, std::uint16_t{2}, std::int16_t{SQL_C_SLONG},
                                         BindingRecord{2, SQL_C_SLONG, NullBufferLength}));
    // The scripted server still sends a value for column 2. It is passed over without an error,
    // and the fetch succeeds.
    calls.Answer(rowForColumn2);
    EXPECT_EQ(backEnd->SQLFetch(statement), SQL_SUCCESS);
    EXPECT_EQ(value, 0);

    // The server hands out handle 3 again: the old bindings are gone.
    calls.Answer(Succeeded);
    backEnd->SQLBindCol(statement, 2, SQL_C_SLONG, &value, 0, nullptr);
    // The binding just made was not undone by any call; allocating the same handle number again is
    // what replaces the statement's state.
    statement = Statement(3);
    calls.Answer(rowForColumn2);
    EXPECT_EQ(backEnd->SQLFetch(statement), SQL_SUCCESS);
    EXPECT_EQ(value, 0);

    // A refused allocation registers nothing.
    calls.Answer(Wire(std::int16_t{-1}, std::int32_t{4}));
    VxOdbcHandle refused = 0;
    EXPECT_EQ(backEnd->SQLAllocStmt(5, &refused), SQL_ERROR);
    EXPECT_EQ(refused, 4u);
    // Both fetches on statements without state send nothing, so the disconnect is the one request
    // added after this.
    const std::size_t sent = calls.Requests().size();
    EXPECT_EQ(backEnd->SQLFetch(refused), SQL_INVALID_HANDLE);

    // A successful disconnect forgets the connection's statements.
    calls.Answer(Succeeded);
    // Statement() allocates on connection 5, so this disconnect covers the statement.
    EXPECT_EQ(backEnd->SQLDisconnect(5), SQL_SUCCESS);
    EXPECT_EQ(backEnd->SQLFetch(statement), SQL_INVALID_HANDLE);
    EXPECT_EQ(calls.Requests().size(), sent + 1);
}

// A statement text longer than half the channel travels ahead in pieces of
// half the channel at the channel sizes the setting allows, the smallest and
// one that is no power of two: the pieces, the
// first marked, are the text with its terminator in order, every one whole
// but the last, and the execute carries no text of its own.
TEST(VxOdbcShmBackEndPiecesTest, ALongTextTravelsAheadInPiecesOfHalfTheChannelSetAtEverySize) {
    // The second size is 262208 bytes, which makes pieces of 131104 bytes.
    for (const std::uint32_t channel : {SmallestThreadChannelSize, std::uint32_t{4 * 65536 + 64}}) {
        const std::size_t piece = channel / 2;
        // A byte past one piece, two whole pieces, and a last piece of all but two bytes.
        for (const std::size_t length : {piece + 1, 2 * piece, 3 * piece - 2}) {
            SCOPED_TRACE(std::to_string(channel) + " bytes of channel, " + std::to_string(length) + " of text");
            // Set before the back end is built and kept for the whole round, so that its channel
            // gets the size under test.
            VxlTest::ScopedVariable setting(BridgeChannelVariable, std::to_string(channel));
            ScriptedCalls calls;
            VxOdbcShmBackEnd backEnd(OdbcArchitecture::Bits32, std::make_unique<ShmTest::InProcessFactory>(calls.Handler()));
            calls.Answer(Wire(std::int16_t{0}, std::int32_t{3}));
            VxOdbcHandle statement = 0;
            ASSERT_EQ(backEnd.SQLAllocStmt(5, &statement), SQL_SUCCESS);
            std::string text(length - 1, 'x');
            // Letters that change every 997 bytes break up the run of x, so pieces that were
            // swapped or repeated would not compare equal.
            for (std::size_t at = 0; at < text.size(); at += 997) {
                text[at] = static_cast<char>('a' + at % 26);
            }
            // Queues one answer per piece, rounding up: a length of piece + 1 gives two.
            for (std::size_t sent = 0; sent < length; sent += piece) {
                calls.Answer(Succeeded);
            }
            calls.Answer(Concat({Succeeded, NoItems}));
            EXPECT_EQ(backEnd.SQLExecDirectA(statement, reinterpret_cast<SQLCHAR*>(text.data()),
                                             static_cast<SQLINTEGER>(text.size())),
                      SQL_SUCCESS);

            const auto requests = calls.Requests();
            ASSERT_GE(requests.size(), 2u);
            Bytes joined;
            // The first request is the allocation and the last the execution; what lies between
            // must be pieces.
            for (std::size_t index = 1; index + 1 < requests.size(); ++index) {
                const auto& [code, request] = requests[index];
                EXPECT_EQ(code, ToWire(VxOdbcCallCode::StatementTextPiece));
                // BufferView takes a pointer to non-const bytes; the cast is harmless because the
                // view is only read from here.
                BufferView view(const_cast<std::uint8_t*>(request.data()), request.size());
                EXPECT_EQ(view.Read<std::int32_t>(), 3);
                EXPECT_EQ(view.Read<std::uint8_t>(), index == 1 ? 1 : 0);
                const Bytes bytes = view.Read<Bytes>();
                // Compared before the piece is appended, so joined.size() is still the amount that
                // arrived earlier and the difference is what was left to send.
                EXPECT_EQ(bytes.size(), std::min(piece, length - joined.size())) << "piece " << index;
                joined.insert(joined.end(), bytes.begin(), bytes.end());
            }
            Bytes expected(text.begin(), text.end());
            expected.push_back(0);
            // The vectors are compared inside EXPECT_TRUE so that a failure prints two sizes and
            // not hundreds of thousands of bytes.
            EXPECT_TRUE(joined == expected) << joined.size() << " bytes arrived of " << expected.size();
            // The execution carries an empty text and a count of zero parameters.
            EXPECT_EQ(requests.back(), std::make_pair(33u, Wire(std::int32_t{3}, Bytes{}, std::uint32_t{0})));
        }
    }
}

TEST_F(VxOdbcShmBackEndTest, SendsInputParametersAtExecuteAndReceivesOutputParameters) {
    char text[] = "abc";
    char shortText[] = "hi";
    SQLINTEGER number = 42;
    SQLINTEGER returned = 0;
    SQLLEN nts = SQL_NTS;
    SQLLEN zero = 0;
    SQLLEN null = SQL_NULL_DATA;
    SQLLEN returnedIndicator = 0;
    struct Parameter {
        const char* name;
        SQLSMALLINT inputOutputType;
        SQLSMALLINT cType;
        void* buffer;
        SQLLEN bufferLength;
        SQLLEN* indicator;
        // The item as it should stand in the execute request, starting with the parameter's
        // number, which has to match its position in the table below.
        Bytes item;  // empty: not sent
    };
    const Parameter parameters[] = {
        // A counted-out text with its NUL, whatever buffer length was bound, and
        // SQL_NTS for the driver to count it out itself.
        {"text with SQL_NTS", SQL_PARAM_INPUT, SQL_C_CHAR, text, 0, &nts,
         Concat({Wire(std::uint16_t{1}, std::int32_t{SQL_NTS}, std::uint32_t{4}), Bytes{'a', 'b', 'c', 0}})},
        // No indicator: a character type reads as SQL_NTS.
        {"text without indicator", SQL_PARAM_INPUT, SQL_C_CHAR, shortText, 3, nullptr,
         Concat({Wire(std::uint16_t{2}, std::int32_t{SQL_NTS}, std::uint32_t{3}), Bytes{'h', 'i', 0}})},
        // A fixed-length value whole, with the length as the caller set it.
        {"integer", SQL_PARAM_INPUT, SQL_C_SLONG, &number, 0, &zero,
         Concat({Wire(std::uint16_t{3}, std::int32_t{0}, std::uint32_t{4}), Wire(std::int32_t{42})})},
        {"null", SQL_PARAM_INPUT, SQL_C_SLONG, &number, 0, &null,
         Wire(std::uint16_t{4}, std::int32_t{-1}, std::uint32_t{0})},
        {"output", SQL_PARAM_OUTPUT, SQL_C_SLONG, &returned, 4, &returnedIndicator, {}},
        // SQL_NTS matters only for text: a fixed-length value travels whole with it.
        {"integer with SQL_NTS", SQL_PARAM_INPUT, SQL_C_SLONG, &number, 0, &nts,
         Concat({Wire(std::uint16_t{6}, std::int32_t{-3}, std::uint32_t{4}), Wire(std::int32_t{42})})},
    };
    const VxOdbcHandle statement = Statement();
    // Six parameters are bound but five are sent, since the output parameter has no value to send.
    Bytes block = Wire(std::uint32_t{5});
    for (std::size_t index = 0; index < std::size(parameters); ++index) {
        const Parameter& p = parameters[index];
        calls.Answer(Succeeded);
        // Parameters are numbered from 1, hence index + 1. Binding sends a request of its own, so
        // each round needs an answer, but the value itself is left for the execution.
        ASSERT_EQ(backEnd->SQLBindParameter(statement, static_cast<SQLUSMALLINT>(index + 1), p.inputOutputType,
                                            p.cType, SQL_VARCHAR, 10, 0, p.buffer, p.bufferLength, p.indicator),
                  SQL_SUCCESS)
            << p.name;
        block.insert(block.end(), p.item.begin(), p.item.end());
    }
    // Only parameter 5 comes back. Its four bytes go to returned and its length to the indicator
    // bound with it.
    calls.Answer(Concat({Succeeded, Item(5, 4, Wire(std::int32_t{99}))}));
    SQLCHAR sql[] = "x";
    EXPECT_EQ(backEnd->SQLExecDirectA(statement, sql, SQL_NTS), SQL_SUCCESS);
    EXPECT_EQ(LastRequest(), std::make_pair(33u, Concat({Wire(std::int32_t{3}, Bytes{'x', 0}), block})));
    EXPECT_EQ(returned, 99);
    EXPECT_EQ(returnedIndicator, 4);

    // A value left for data at execution is refused as a function the driver
    // lacks, another negative length as the caller's fault; nothing travels.
    const struct {
        SQLSMALLINT cType;
        SQLLEN length;
        std::string state;
    } refused[] = {
        {SQL_C_CHAR, SQL_DATA_AT_EXEC, "S1C00"},
        {SQL_C_SLONG, SQL_DATA_AT_EXEC, "S1C00"},
        {SQL_C_CHAR, SQL_LEN_DATA_AT_EXEC(0), "S1C00"},
        {SQL_C_BINARY, SQL_LEN_DATA_AT_EXEC(4), "S1C00"},
        {SQL_C_CHAR, SQL_NO_TOTAL, "S1090"},
        {SQL_C_SLONG, SQL_NO_TOTAL, "S1090"},
    };
    for (const auto& r : refused) {
        SQLLEN length = r.length;
        calls.Answer(Succeeded);
        // Replaces the binding of parameter 1 each round and leaves the others as they were. The
        // binding holds the address of a local of this loop, so it must be replaced before the
        // next execution.
        backEnd->SQLBindParameter(statement, 1, SQL_PARAM_INPUT, r.cType, SQL_VARCHAR, 10, 0, text, 4, &length);
        // Counted after the binding's own request, so that any increase would come from the
        // execution.
        const std::size_t sent = calls.Requests().size();
        try {
            backEnd->SQLExecDirectA(statement, sql, SQL_NTS);
            ADD_FAILURE() << r.length << " was sent";
        } catch (const RefusedCallException& refusal) {
            EXPECT_EQ(refusal.SqlState(), r.state) << r.length;
        }
        EXPECT_EQ(calls.Requests().size(), sent);
    }
}

}  // namespace

namespace {

TEST_F(VxOdbcShmBackEndTest, ABindingThatTheServerRefusesIsNotKept) {
    const VxOdbcHandle statement = Statement();
    const Bytes refused = Wire(std::int16_t{SQL_ERROR});
    SQLINTEGER number = 42;
    SQLLEN length = 0;
    calls.Answer(refused);
    EXPECT_EQ(backEnd->SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &number, 0,
                                        &length),
              SQL_ERROR);
    // The execute sends no value for it, and the driver says what it makes of that.
    calls.Answer(Concat({refused, NoItems}));
    SQLCHAR sql[] = "x";
    EXPECT_EQ(backEnd->SQLExecDirectA(statement, sql, SQL_NTS), SQL_ERROR);
    EXPECT_EQ(LastRequest(), std::make_pair(33u, Concat({Wire(std::int32_t{3}, Bytes{'x', 0}), NoItems})));

    // A refused new binding of a column leaves the old one receiving its values.
    SQLINTEGER bound = 0;
    SQLINTEGER refusedBuffer = 0;
    calls.Answer(Succeeded);
    backEnd->SQLBindCol(statement, 1, SQL_C_SLONG, &bound, 0, nullptr);
    calls.Answer(refused);
    // The refused binding differs in type, buffer and length, so a value delivered through it
    // could not end up as 7 in bound.
    EXPECT_EQ(backEnd->SQLBindCol(statement, 1, SQL_C_CHAR, &refusedBuffer, 2, nullptr), SQL_ERROR);
    calls.Answer(Batch({Succeeded, Item(1, 4, Wire(std::int32_t{7}))}));
    EXPECT_EQ(backEnd->SQLFetch(statement), SQL_SUCCESS);
    EXPECT_EQ(bound, 7);
    EXPECT_EQ(refusedBuffer, 0);
}

TEST_F(VxOdbcShmBackEndTest, AValueWithoutBufferTravelsOnlyAsNullAndAColumnOfLengthZeroGetsItsIndicator) {
    const VxOdbcHandle statement = Statement();
    // Bound by address and set anew further down, so later executions pick up the new length
    // without another binding.
    SQLLEN length = SQL_NULL_DATA;
    calls.Answer(Succeeded);
    backEnd->SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, nullptr, 0, &length);
    // The server learns that there is no buffer, so that the driver gets none either.
    EXPECT_EQ(LastRequest().second, Wire(std::int32_t{3}, std::uint16_t{1}, std::int16_t{SQL_PARAM_INPUT},
                                         std::int16_t{SQL_C_CHAR}, std::int16_t{SQL_VARCHAR}, std::uint64_t{10},
                                         std::int16_t{0}, BindingRecord{1, SQL_C_CHAR, NullBufferLength}));
    calls.Answer(Concat({Succeeded, NoItems}));
    SQLCHAR sql[] = "x";
    EXPECT_EQ(backEnd->SQLExecDirectA(statement, sql, SQL_NTS), SQL_SUCCESS);
    // The parameter is still counted and named, with length -1 and no bytes.
    EXPECT_EQ(LastRequest().second, Concat({Wire(std::int32_t{3}, Bytes{'x', 0}),
                                            Wire(std::uint32_t{1}, std::uint16_t{1}, std::int32_t{-1}, std::uint32_t{0})}));
    EXPECT_EQ(LastRequest().first, 33u);
    // Any other length travels as it is, without bytes: nothing reads the missing buffer.
    for (const SQLLEN other : {SQLLEN{SQL_NTS}, SQLLEN{4}}) {
        length = other;
        calls.Answer(Concat({Succeeded, NoItems}));
        EXPECT_EQ(backEnd->SQLExecDirectA(statement, sql, SQL_NTS), SQL_SUCCESS);
        EXPECT_EQ(LastRequest().second,
                  Concat({Wire(std::int32_t{3}, Bytes{'x', 0}),
                          Wire(std::uint32_t{1}, std::uint16_t{1}, static_cast<std::int32_t>(other), std::uint32_t{0})}));
    }

    // A column bound with length 0 stays bound: it travels with length 0 and its
    // indicator arrives, without bytes.
    char name[1] = {'-'};
    SQLLEN indicator = 0;
    calls.Answer(Succeeded);
    backEnd->SQLBindCol(statement, 2, SQL_C_CHAR, name, 0, &indicator);
    EXPECT_EQ(LastRequest().second,
              Wire(std::int32_t{3}, std::uint16_t{2}, std::int16_t{SQL_C_CHAR}, BindingRecord{2, SQL_C_CHAR, 0}));
    // The item reports length 5 with no bytes. Because the row answers SQL_SUCCESS_WITH_INFO, a
    // records block has to follow, here an empty one.
    calls.Answer(Batch({Wire(std::int16_t{SQL_SUCCESS_WITH_INFO}), Item(2, 5, {}), NoRecords}));
    EXPECT_EQ(backEnd->SQLFetch(statement), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(indicator, 5);
    EXPECT_EQ(name[0], '-');
}

// A server whose first fetch waits until the test lets it go; every other request
// is answered at once. Statements are allocated as 3, 4, ...
class HeldFetchServer {
public:
    CallHandler Handler() {
        return [this](std::uint32_t code, BufferView& arguments) -> ReplyWriter {
            // The arguments are read off and dropped, since the answers depend on the call code
            // alone.
            arguments.ReadRemaining();
            if (code == ToWire(VxOdbcCallCode::AllocStmt)) {
                const std::int32_t handle = nextHandle_++;
                return [handle](BufferView& payload) { payload.WriteAll(std::int16_t{0}, handle); };
            }
            // The counter goes up for fetches alone, because the code is tested first. The first
            // fetch sees 0 and is held; later ones see 1 or more and pass straight through.
            if (code == ToWire(VxOdbcCallCode::FetchBatch) && heldFetches_++ == 0) {
                std::unique_lock lock(mutex_);
                holding_ = true;
                changed_.notify_all();
                // Waiting gives the mutex up, so Holding and Release can take it meanwhile.
                // Checking release_ also covers a Release that came before the wait.
                changed_.wait(lock, [this] { return release_; });
            }
            // One reply for the remaining calls: a successful return code, then a single row that
            // says SQL_NO_DATA and has no items.
            return [](BufferView& payload) {
                payload.WriteAll(std::int16_t{SQL_SUCCESS}, std::int16_t{SQL_NO_DATA}, std::uint32_t{0});
            };
        };
    }
    // True once the first fetch has reached the server and is held there.
    bool Holding(std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return holding_; });
    }
    // The flag changes under the mutex, so a waiter cannot miss it between its check and its
    // sleep. It stays set, which makes repeated calls harmless.
    void Release() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        changed_.notify_all();
    }

private:
    // Atomic because requests on different channels may be handled at the same time, and a held
    // one must not block the rest.
    std::atomic<std::int32_t> nextHandle_{3};
    std::atomic<int> heldFetches_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool release_ = false;
};

TEST(VxOdbcShmBackEndLockTest, AFetchWaitingForTheServerHoldsUpNoOtherStatement) {
    HeldFetchServer server;
    VxOdbcShmBackEnd backEnd(OdbcArchitecture::Bits32, std::make_unique<ShmTest::InProcessFactory>(server.Handler()));
    VxOdbcHandle held = 0;
    VxOdbcHandle other = 0;
    ASSERT_EQ(backEnd.SQLAllocStmt(5, &held), SQL_SUCCESS);
    ASSERT_EQ(backEnd.SQLAllocStmt(5, &other), SQL_SUCCESS);
    VxlTest::GuardedCall heldFetch("the held fetch", [&] { return backEnd.SQLFetch(held); },
                                   [&server] { server.Release(); });
    // Makes sure that the held statement's fetch is the first to arrive; otherwise the other one
    // might be held in its place.
    EXPECT_TRUE(server.Holding(std::chrono::seconds(30)));
    // On a thread and a channel of its own, the other statement's fetch is answered.
    VxlTest::GuardedCall otherFetch("the other statement's fetch", [&] { return backEnd.SQLFetch(other); },
                                    [&server] { server.Release(); });
    // The result is stored and checked only after Release, so that a failure does not leave the
    // first fetch waiting. Asking while the server still holds that fetch is the point of the
    // test.
    const ::testing::AssertionResult answered = otherFetch.EndsWithin(std::chrono::seconds(5));
    server.Release();
    EXPECT_TRUE(answered);
    // The results are read once both calls are known to have ended.
    ASSERT_TRUE(heldFetch.EndsWithin(std::chrono::seconds(30)));
    EXPECT_EQ(otherFetch.Get(), SQL_NO_DATA);
    EXPECT_EQ(heldFetch.Get(), SQL_NO_DATA);
}

TEST(VxOdbcShmBackEndLockTest, DestructionCancelsAFetchInFlightBeforeItsStateGoes) {
    HeldFetchServer server;
    auto backEnd = std::make_unique<VxOdbcShmBackEnd>(OdbcArchitecture::Bits32,
                                                      std::make_unique<ShmTest::InProcessFactory>(server.Handler()));
    VxOdbcHandle statement = 0;
    ASSERT_EQ(backEnd->SQLAllocStmt(5, &statement), SQL_SUCCESS);
    // The thread uses a plain pointer because reset() below changes the unique_ptr itself while
    // the fetch is running.
    VxOdbcShmBackEnd* fetching = backEnd.get();
    VxlTest::GuardedCall fetch(
        "the fetch in flight",
        [fetching, statement] {
            // The result is turned into a word so that the test can tell a normal return from a
            // cancellation, which arrives as an exception.
            try {
                fetching->SQLFetch(statement);
                return std::string("returned");
            } catch (const SharedMemoryBufferClient::SendCanceledException&) {
                return std::string("canceled");
            }
        },
        [&server] { server.Release(); });
    // The fetch must be waiting in the server before the back end is destroyed, or there would be
    // nothing in flight to cancel.
    EXPECT_TRUE(server.Holding(std::chrono::seconds(30)));
    // The server thread is let go only later, so the fetch can end only by the cancellation.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        server.Release();
    });
    backEnd.reset();
    // Joined before the assertion: ASSERT_TRUE leaves the function on failure, and destroying a
    // thread that is still joinable ends the program.
    releaser.join();
    ASSERT_TRUE(fetch.EndsWithin(std::chrono::seconds(30)));
    EXPECT_EQ(fetch.Get(), "canceled");
}

}  // namespace

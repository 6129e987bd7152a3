// The texts of diagnostics in buffers of every kind of length, and an application's bad lengths
// and pointers, through both servers as in process: the bridge writes nothing past a buffer, cuts
// a text as ODBC says, refuses what the driver manager refuses and never ends the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "BridgeRoads.h"
#include "GuardedBuffer.h"

namespace VxlTest {
namespace {

// Makes the same ODBC calls twice, once in process and once through the bridge, and holds the
// second run to the first. Each run gives a vector of CallOutcome in a fixed order, so the index
// alone pairs a bridged call with its in-process twin, and a call left out on one side must still
// leave an entry. The in-process run sets the expected answer; the one thing asked of the bridge
// regardless is that the guards around its buffers stay whole. A good query after the bad calls
// shows that the session still works.
class DiagnosticLengthsRoadTest : public DriverAndRoadTest {
protected:
    void SetUp() override { CheckTheI386ServersHeap(); }
    void TearDown() override { LeaveTheBridge(); }
};

// The texts of a driver's diagnostic record, in buffers of every kind of length:
// the bridge gives what in process gives, cut to the buffer as ODBC says, with
// the whole length told, and writes nothing past the buffer; a negative length
// is refused with SQL_ERROR.
TEST_P(DiagnosticLengthsRoadTest, DiagnosticTextsOfEveryBufferLengthArriveAsInProcessAndWithinTheirBuffers) {
    // unixODBC writes far around the buffer in process for these fields of a
    // SQLite record (memcpy of -1 or -2 bytes into a buffer of length 0): they
    // are not asked in process, where they count as written past the buffer.
    const auto mishandled = [this](bool wide, SQLSMALLINT field, SQLSMALLINT length) {
        // On SQLite this skips five in-process calls: wide SQLSTATE and message text at lengths -1
        // and 0, and narrow SQLSTATE at 0. Narrow SQLSTATE at -1 is still asked.
        return !IsPostgreSql() && (wide ? length <= 0 && (field == SQL_DIAG_SQLSTATE || field == SQL_DIAG_MESSAGE_TEXT)
                                        : length == 0 && field == SQL_DIAG_SQLSTATE);
    };
    // Gives 140 outcomes: for narrow and then wide, 6 fields of 10 lengths each and then 10 calls
    // of SQLGetDiagRec. Only the in-process run passes local as true.
    const auto readAll = [&](RoadSession& session, bool local) {
        std::vector<CallOutcome> calls;
        // The query has to fail: its error is record 1, which every call below reads. Diagnostics
        // functions post no records of their own, so one failure serves them all.
        EXPECT_FALSE(session.Runs("SELECT nothing FROM vxl_no_such_table"));
        const SQLHSTMT statement = session.Statement();
        const SQLSMALLINT fields[] = {SQL_DIAG_SQLSTATE,       SQL_DIAG_MESSAGE_TEXT,     SQL_DIAG_CLASS_ORIGIN,
                                      SQL_DIAG_SUBCLASS_ORIGIN, SQL_DIAG_CONNECTION_NAME, SQL_DIAG_SERVER_NAME};
        // A SQLSTATE is five characters and a terminator, so 5 cuts a narrow one and 6 just holds
        // it. For SQLGetDiagFieldW these are bytes: with a two-byte SQLWCHAR a state needs 12,
        // which 11 misses by one, and the odd lengths end in the middle of a character.
        const SQLSMALLINT lengths[] = {-1, 0, 1, 2, 3, 5, 6, 7, 11, 512};
        for (const bool wide : {false, true}) {
            for (const SQLSMALLINT field : fields) {
                for (const SQLSMALLINT length : lengths) {
                    // A negative length gets a buffer of no bytes, as 0 does, so there is no place
                    // in it where a write would be allowed.
                    GuardedBuffer buffer(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)));
                    buffer.Refill();
                    // Set beforehand so that a call which leaves the length alone can be told from
                    // one which wrote it.
                    SQLSMALLINT told = UntouchedLength;
                    CallOutcome call;
                    if (local && mishandled(wide, field, length)) {
                        // The entry stands in for the call that is not made: it keeps later
                        // indices in step with the bridged run, and its false guardsKept makes the
                        // final loop skip the comparison.
                        call.guardsKept = false;
                        calls.push_back(call);
                        continue;
                    }
                    // SQLGetDiagFieldW takes its length in bytes, as the narrow call does, so the
                    // buffer is exactly length bytes for both.
                    call.result = wide ? SQLGetDiagFieldW(SQL_HANDLE_STMT, statement, 1, field, buffer.Data(), length, &told)
                                       : SQLGetDiagField(SQL_HANDLE_STMT, statement, 1, field, buffer.Data(), length, &told);
                    call.length = told;
                    call.bytes = buffer.Region(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)));
                    call.guardsKept = buffer.GuardsKept();
                    calls.push_back(call);
                }
            }
            for (const SQLSMALLINT length : lengths) {
                // SQLGetDiagRecW counts its length in characters, unlike SQLGetDiagFieldW, so the
                // buffer grows with the unit: a length of 11 makes 22 bytes where SQLWCHAR is two.
                const std::size_t unit = wide ? sizeof(SQLWCHAR) : 1;
                const auto size = static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)) * unit;
                GuardedBuffer message(size);
                message.Refill();
                // Room for five characters and a terminator in wide units, which is more than the
                // narrow call needs from the same storage. The state and the native error do not
                // go into the outcome; only the message is compared.
                std::array<SQLWCHAR, 6> state{};
                SQLINTEGER native = 0;
                SQLSMALLINT told = UntouchedLength;
                CallOutcome call;
                call.result = wide ? SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, state.data(), &native,
                                                    static_cast<SQLWCHAR*>(message.Data()), length, &told)
                                   : SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, reinterpret_cast<SQLCHAR*>(state.data()),
                                                   &native, static_cast<SQLCHAR*>(message.Data()), length, &told);
                call.length = told;
                call.bytes = message.Region(size);
                call.guardsKept = message.GuardsKept();
                calls.push_back(call);
            }
        }
        // The session goes on.
        EXPECT_TRUE(session.Runs("SELECT 1"));
        return calls;
    };
    std::vector<CallOutcome> inProcess;
    {
        // The block ends the in-process session before the one through the bridge is opened.
        const auto session = InProcess();
        inProcess = readAll(*session, true);
    }
    const auto session = ThroughTheBridge();
    const std::vector<CallOutcome> bridged = readAll(*session, false);
    ASSERT_EQ(bridged.size(), inProcess.size());
    // The index printed on a failure tells the call: 70 for each width, then 10 for each field,
    // with SQLGetDiagRec as the seventh group. Call 87 is 70 + 10 + 7: wide,
    // SQL_DIAG_MESSAGE_TEXT, lengths[7], which is 7.
    for (std::size_t call = 0; call < bridged.size(); ++call) {
        EXPECT_TRUE(bridged[call].guardsKept) << "call " << call << ": " << bridged[call];
        if (inProcess[call].guardsKept) {
            EXPECT_TRUE(SameDiagnosticText(bridged[call], inProcess[call]))
                << "call " << call << " through the bridge: " << bridged[call] << "\nin process: " << inProcess[call];
        }
    }
}

// An application's length or pointer that the driver manager refuses is
// refused through the bridge too, with the driver manager's SQLSTATE, and the
// session goes on; none of them ends the program.
TEST_P(DiagnosticLengthsRoadTest, BadLengthsAndPointersAreRefusedAsInProcess) {
    struct BadCall {
        const char* name;
        std::function<SQLRETURN(RoadSession&)> call;
        // The value is the type of the handle whose error is read after the call. With 0 none is
        // read, since the record found there would be the failed query's and not this call's.
        SQLSMALLINT posts;  // on the statement or the connection, or 0 for a diagnostics call
    };
    // The lambdas below hold pointers into these two buffers, and both runs share them, so they
    // are refilled before each call.
    GuardedBuffer narrowBuffer(64);
    GuardedBuffer wideBuffer(64 * sizeof(SQLWCHAR));
    auto* const narrow = static_cast<SQLCHAR*>(narrowBuffer.Data());
    auto* const wide = static_cast<SQLWCHAR*>(wideBuffer.Data());
    SQLSMALLINT told = 0;
    SQLLEN number = 0;
    SQLINTEGER value = 0;
    const SQLWCHAR wideQuery[] = {'S', 'E', 'L', 'E', 'C', 'T', ' ', '1', 0};
    SQLCHAR query[] = "SELECT 1";
    // Gives a diagnostics call a record 1 to read, so that the length is the only thing wrong with
    // it.
    const auto failWith = [](RoadSession& session) {
        EXPECT_FALSE(session.Runs("SELECT nothing FROM vxl_no_such_table"));
        return session.Statement();
    };
    // No expected SQLSTATE is written here: what the driver manager answers in process is the
    // expectation. A new case needs only a name, a call and the handle that its error is posted
    // on.
    const BadCall calls[] = {
        {"SQLGetDiagField of a text with length -1",
         [&](RoadSession& s) { return SQLGetDiagField(SQL_HANDLE_STMT, failWith(s), 1, SQL_DIAG_MESSAGE_TEXT, narrow, -1, &told); },
         0},
        {"SQLGetDiagFieldW of a text with length -1",
         [&](RoadSession& s) { return SQLGetDiagFieldW(SQL_HANDLE_STMT, failWith(s), 1, SQL_DIAG_SQLSTATE, wide, -1, &told); },
         0},
        {"SQLGetDiagRec with length -1",
         [&](RoadSession& s) {
             // The state takes 6 bytes from the start of the buffer, so the message at byte 8 does
             // not overlap it, and both start within the 16 bytes that are recorded.
             return SQLGetDiagRec(SQL_HANDLE_STMT, failWith(s), 1, narrow, &value, narrow + 8, -1, &told);
         },
         0},
        {"SQLGetDiagRecW with length -1",
         [&](RoadSession& s) { return SQLGetDiagRecW(SQL_HANDLE_STMT, failWith(s), 1, wide, &value, wide + 8, -1, &told); },
         0},
        {"SQLBindCol with length -1",
         [&](RoadSession& s) { return SQLBindCol(s.Statement(), 1, SQL_C_CHAR, narrow, -1, &number); }, SQL_HANDLE_STMT},
        {"SQLBindParameter with length -1",
         [&](RoadSession& s) {
             return SQLBindParameter(s.Statement(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, narrow, -1, &number);
         },
         SQL_HANDLE_STMT},
        {"SQLBindParameter without value or indicator",
         [&](RoadSession& s) {
             // A null value pointer is allowed when an indicator can say SQL_NULL_DATA; with both
             // missing the parameter has no source at all.
             return SQLBindParameter(s.Statement(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, nullptr, 0, nullptr);
         },
         SQL_HANDLE_STMT},
        {"SQLExecDirect without text", [&](RoadSession& s) { return SQLExecDirect(s.Statement(), nullptr, SQL_NTS); }, SQL_HANDLE_STMT},
        {"SQLExecDirect with length -5", [&](RoadSession& s) { return SQLExecDirect(s.Statement(), query, -5); }, SQL_HANDLE_STMT},
        {"SQLExecDirect with length 0", [&](RoadSession& s) { return SQLExecDirect(s.Statement(), query, 0); },
         SQL_HANDLE_STMT},
        {"SQLExecDirectW with length -5",
         [&](RoadSession& s) { return SQLExecDirectW(s.Statement(), const_cast<SQLWCHAR*>(wideQuery), -5); }, SQL_HANDLE_STMT},
        {"SQLPrepareW without text", [&](RoadSession& s) { return SQLPrepareW(s.Statement(), nullptr, SQL_NTS); }, SQL_HANDLE_STMT},
        {"SQLDescribeCol with length -1",
         [&](RoadSession& s) {
             // Column 1 must exist, so that the call is refused for its length and not for want of
             // a result.
             EXPECT_TRUE(s.Runs("SELECT 1 AS id"));
             return SQLDescribeCol(s.Statement(), 1, narrow, -1, &told, nullptr, nullptr, nullptr, nullptr);
         },
         SQL_HANDLE_STMT},
        {"SQLDescribeColW with length -1",
         [&](RoadSession& s) {
             EXPECT_TRUE(s.Runs("SELECT 1 AS id"));
             return SQLDescribeColW(s.Statement(), 1, wide, -1, &told, nullptr, nullptr, nullptr, nullptr);
         },
         SQL_HANDLE_STMT},
        {"SQLColumns with length -5",
         [&](RoadSession& s) {
             // SQL_NTS is -3, so -5 is a negative length with no meaning for a text.
             return SQLColumns(s.Statement(), nullptr, 0, nullptr, 0, narrow, -5, nullptr, 0);
         },
         SQL_HANDLE_STMT},
        {"SQLTablesW with length -5",
         [&](RoadSession& s) { return SQLTablesW(s.Statement(), nullptr, 0, nullptr, 0, wide, -5, nullptr, 0); }, SQL_HANDLE_STMT},
        {"SQLColAttributesW of a text with length -1",
         [&](RoadSession& s) {
             EXPECT_TRUE(s.Runs("SELECT 1 AS id"));
             return SQLColAttributesW(s.Statement(), 1, SQL_COLUMN_NAME, wide, -1, &told, &number);
         },
         SQL_HANDLE_STMT},
        {"SQLGetInfo with length -1",
         [&](RoadSession& s) { return SQLGetInfo(s.Connection(), SQL_DBMS_NAME, narrow, -1, &told); }, SQL_HANDLE_DBC},
        {"SQLGetInfoW with length -1",
         [&](RoadSession& s) { return SQLGetInfoW(s.Connection(), SQL_DBMS_NAME, wide, -1, &told); }, SQL_HANDLE_DBC},
    };
    const auto runAll = [&](RoadSession& session) {
        std::vector<CallOutcome> outcomes;
        for (const BadCall& bad : calls) {
            narrowBuffer.Refill();
            wideBuffer.Refill();
            CallOutcome outcome;
            outcome.result = bad.call(session);
            if (outcome.result == SQL_ERROR && bad.posts != 0) {
                // Read before the SELECT 1 below, because the next call on a handle discards the
                // records of the one before.
                outcome.state =
                    (bad.posts == SQL_HANDLE_STMT ? session.Error() : session.ConnectionError()).state;
            }
            // What the call wrote into the buffers it was given.
            outcome.bytes = narrowBuffer.Region(16);
            // Joined to the narrow bytes, so that one comparison of 32 bytes shows a write into
            // either buffer, whichever of them the call was given.
            const std::vector<std::uint8_t> wideBytes = wideBuffer.Region(16);
            outcome.bytes.insert(outcome.bytes.end(), wideBytes.begin(), wideBytes.end());
            outcome.guardsKept = narrowBuffer.GuardsKept() && wideBuffer.GuardsKept();
            outcomes.push_back(outcome);
            EXPECT_TRUE(session.Runs("SELECT 1")) << bad.name;
        }
        return outcomes;
    };
    const auto [inProcess, bridged] = InProcessThenBridged(runAll);
    ASSERT_EQ(bridged.size(), inProcess.size());
    for (std::size_t call = 0; call < bridged.size(); ++call) {
        EXPECT_TRUE(bridged[call].guardsKept) << calls[call].name << ": " << bridged[call];
        // Where the driver manager writes around the buffer in process, it refuses the call too.
        if (inProcess[call].guardsKept) {
            // The whole outcome has to match, the SQLSTATE and the bytes left in the buffers
            // included, so a refused call that wrote something in process must leave the same
            // through the bridge.
            EXPECT_EQ(bridged[call], inProcess[call]) << calls[call].name;
        } else {
            // Bytes from a call that wrote outside its buffer are no model for the bridge, so only
            // the return code is compared.
            EXPECT_EQ(bridged[call].result, inProcess[call].result) << calls[call].name;
        }
    }
}

// Every data source is paired with both servers, so each source adds two runs of each test.
INSTANTIATE_TEST_SUITE_P(Drivers, DiagnosticLengthsRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

}  // namespace
}  // namespace VxlTest

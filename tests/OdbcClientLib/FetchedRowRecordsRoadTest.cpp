// The diagnostics of a fetch through both servers as in process: a row fetched ahead shows its own
// records and every field of them, whatever the server asked the driver since, and a row's warning
// follows today's bindings.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BridgeRoads.h"
#include "GuardedBuffer.h"

namespace VxlTest {
namespace {

// What the application sees after one step: return code and the SQLSTATEs of
// the statement's records, read without changing them.
struct RecordsSight {
    SQLRETURN result = SQL_SUCCESS;
    std::string states;

    bool operator==(const RecordsSight&) const = default;
};

std::string Describe(const std::vector<RecordsSight>& sights) {
    std::ostringstream out;
    for (const RecordsSight& sight : sights) {
        out << "[" << sight.result << " " << sight.states << "] ";
    }
    return out.str();
}

struct RecordsStep {
    const char* name;
    std::function<SQLRETURN(SQLHSTMT)> call;
};

const RecordsStep Fetch{"SQLFetch", [](SQLHSTMT statement) { return SQLFetch(statement); }};
const RecordsStep CountColumns{"SQLNumResultCols", [](SQLHSTMT statement) {
                                   SQLSMALLINT count = 0;
                                   return SQLNumResultCols(statement, &count);
                               }};
const RecordsStep Unbind{"SQLFreeStmt(SQL_UNBIND)",
                         [](SQLHSTMT statement) { return SQLFreeStmt(statement, SQL_UNBIND); }};
const RecordsStep UnbindText{"SQLBindCol(2, no buffer)", [](SQLHSTMT statement) {
                                 return SQLBindCol(statement, 2, SQL_C_CHAR, nullptr, 0, nullptr);
                             }};

class FetchedRowRecordsRoadTest : public DriverAndRoadTest {
protected:
    void SetUp() override {
        RoadSession session(Source(), Orlevant::OdbcArchitecture::Bits64);
        ASSERT_TRUE(session.Runs("DROP TABLE IF EXISTS vxl_records_test"));
        ASSERT_TRUE(session.Runs("CREATE TABLE vxl_records_test (i INTEGER, t VARCHAR(20))"));
        // Rows 2 and 4 are cut in a text buffer of 8 bytes.
        for (const char* row : {"1, 'one'", "2, 'two two two'", "3, 'three'", "4, 'four four'", "5, 'five'"}) {
            ASSERT_TRUE(session.Runs(std::string("INSERT INTO vxl_records_test VALUES (") + row + ")"));
        }
    }

    void TearDown() override {
        LeaveTheBridge();
        RoadSession session(Source(), Orlevant::OdbcArchitecture::Bits64);
        EXPECT_TRUE(session.Runs("DROP TABLE IF EXISTS vxl_records_test"));
    }
};

// Each case runs its steps on the five rows, bound as SQL_C_SLONG and as a
// text of 8 bytes, and sees after each step what in process sees.
TEST_P(FetchedRowRecordsRoadTest, EachFetchShowsTheRecordsOfItsOwnRow) {
    struct Case {
        const char* name;
        std::vector<RecordsStep> steps;
    };
    const std::vector<Case> cases = {
        // The server has fetched row 2, which warns, ahead of the application.
        {"a row without warnings shows none", {Fetch, Fetch, Fetch, Fetch, Fetch, Fetch}},
        // Another call on the statement comes between the fetches.
        {"a cut row keeps its warning past a call between", {Fetch, CountColumns, Fetch, CountColumns, Fetch}},
        // With no column bound, nothing is cut.
        {"rows after an unbind cut nothing", {Fetch, Unbind, Fetch, Fetch, Fetch}},
        // With the text unbound alone, nothing is cut either.
        {"rows after the text's unbinding cut nothing", {Fetch, UnbindText, Fetch, Fetch, Fetch}},
    };
    const auto runAll = [&](RoadSession& session) {
        std::vector<std::vector<RecordsSight>> outcomes;
        const SQLHSTMT statement = session.Statement();
        for (const Case& c : cases) {
            std::vector<RecordsSight> sights;
            EXPECT_TRUE(session.Runs("SELECT i, t FROM vxl_records_test ORDER BY i"));
            SQLINTEGER number = 0;
            SQLLEN numberIndicator = 0;
            char text[8] = {};
            SQLLEN textIndicator = 0;
            SQLBindCol(statement, 1, SQL_C_SLONG, &number, sizeof number, &numberIndicator);
            SQLBindCol(statement, 2, SQL_C_CHAR, text, sizeof text, &textIndicator);
            for (const RecordsStep& step : c.steps) {
                const SQLRETURN result = step.call(statement);
                sights.push_back({result, RecordStates(statement)});
            }
            SQLFreeStmt(statement, SQL_CLOSE);
            outcomes.push_back(sights);
        }
        return outcomes;
    };
    const auto [inProcess, bridged] = InProcessThenBridged(runAll);
    ASSERT_EQ(bridged.size(), inProcess.size());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        EXPECT_EQ(bridged[index], inProcess[index])
            << cases[index].name << "\nthrough the bridge: " << Describe(bridged[index])
            << "\nin process:         " << Describe(inProcess[index]);
    }
}

// The server asks the driver about a text binding's column before it fetches
// ahead, and the SQLite driver refuses one of those questions and keeps its
// record unread. A later call that the driver fails without a record of its
// own (a column attribute after an INSERT) shows the records in process
// shows: none of the server's own.
TEST_P(FetchedRowRecordsRoadTest, ACallFailedLaterShowsNoRecordOfTheServersOwnQuestions) {
    const auto runAll = [&](RoadSession& session) {
        std::vector<RecordsSight> sights;
        const SQLHSTMT statement = session.Statement();
        EXPECT_TRUE(session.Runs("SELECT i, t FROM vxl_records_test ORDER BY i"));
        char text[8] = {};
        SQLLEN textIndicator = 0;
        SQLBindCol(statement, 1, SQL_C_CHAR, text, sizeof text, &textIndicator);
        for (int row = 1; row <= 3; ++row) {
            sights.push_back({SQLFetch(statement), RecordStates(statement)});
        }
        EXPECT_TRUE(session.Runs("SELECT i FROM vxl_records_test"));
        SQLFreeStmt(statement, SQL_CLOSE);
        SQLCHAR insert[] = "INSERT INTO vxl_records_test VALUES (6, 'six')";
        sights.push_back({SQLExecDirect(statement, insert, SQL_NTS), RecordStates(statement)});
        SQLWCHAR name[100] = {};
        SQLSMALLINT told = 0;
        SQLLEN number = 0;
        sights.push_back({SQLColAttributesW(statement, 3, SQL_COLUMN_TYPE_NAME, name, sizeof name, &told, &number),
                          RecordStates(statement)});
        return sights;
    };
    const auto [inProcess, bridged] = InProcessThenBridged(runAll);
    EXPECT_EQ(bridged, inProcess) << "\nthrough the bridge: " << Describe(bridged)
                                  << "\nin process:         " << Describe(inProcess);
}

// Rows 2 to 5 are cut one after the other, as a text of 4 bytes and as a
// binary value of 4, and go ahead in one batch: after each fetch every field of
// the header and of the record, narrow and wide, answers as in process,
// whatever the server fetched since. The buffer holds every field: shorter ones
// unixODBC mishandles in process (DiagnosticLengthsRoadTest).
TEST_P(FetchedRowRecordsRoadTest, EveryDiagnosticFieldOfEachWarnedRowOfABatchAnswersAsInProcess) {
    struct Field {
        SQLSMALLINT record;
        SQLSMALLINT id;
        bool text;
    };
    const Field fields[] = {
        {0, SQL_DIAG_NUMBER, false},          {0, SQL_DIAG_RETURNCODE, false},
        {0, SQL_DIAG_ROW_COUNT, false},       {0, SQL_DIAG_CURSOR_ROW_COUNT, false},
        {0, SQL_DIAG_DYNAMIC_FUNCTION, true}, {0, SQL_DIAG_DYNAMIC_FUNCTION_CODE, false},
        {1, SQL_DIAG_SQLSTATE, true},         {1, SQL_DIAG_MESSAGE_TEXT, true},
        {1, SQL_DIAG_NATIVE, false},          {1, SQL_DIAG_CLASS_ORIGIN, true},
        {1, SQL_DIAG_SUBCLASS_ORIGIN, true},  {1, SQL_DIAG_CONNECTION_NAME, true},
        {1, SQL_DIAG_SERVER_NAME, true},      {1, SQL_DIAG_ROW_NUMBER, false},
        {1, SQL_DIAG_COLUMN_NUMBER, false}};
    constexpr SQLSMALLINT Length = 512;
    struct FieldCall {
        std::string name;
        CallOutcome outcome;
    };
    const auto askField = [&](SQLHSTMT statement, int row, const Field& field, bool wide) {
        GuardedBuffer buffer(Length);
        buffer.Refill();
        SQLSMALLINT told = UntouchedLength;
        FieldCall call{"row " + std::to_string(row) + " record " + std::to_string(field.record) + " field " +
                           std::to_string(field.id) + (wide ? " wide" : " narrow"),
                       {}};
        call.outcome.result =
            wide ? SQLGetDiagFieldW(SQL_HANDLE_STMT, statement, field.record, field.id, buffer.Data(), Length, &told)
                 : SQLGetDiagField(SQL_HANDLE_STMT, statement, field.record, field.id, buffer.Data(), Length, &told);
        // A length told with a failure or with a number is no answer.
        call.outcome.length = field.text && SQL_SUCCEEDED(call.outcome.result) ? told : 0;
        call.outcome.bytes = buffer.Region(Length);
        call.outcome.guardsKept = buffer.GuardsKept();
        return call;
    };
    // With the first two texts short, a row without records comes in a batch
    // before its first warned row.
    const char* const queries[] = {"SELECT i, t FROM vxl_records_test ORDER BY i",
                                   "SELECT i, CASE WHEN i < 3 THEN 'ok' ELSE t END FROM vxl_records_test ORDER BY i"};
    for (const auto& [cType, query] : {std::pair{SQLSMALLINT{SQL_C_CHAR}, queries[0]},
                                        std::pair{SQLSMALLINT{SQL_C_BINARY}, queries[0]},
                                        std::pair{SQLSMALLINT{SQL_C_CHAR}, queries[1]}}) {
        const auto runAll = [&](RoadSession& session) {
            std::vector<FieldCall> calls;
            const SQLHSTMT statement = session.Statement();
            EXPECT_TRUE(session.Runs(query));
            SQLINTEGER number = 0;
            SQLLEN numberIndicator = 0;
            char value[4] = {};
            SQLLEN valueIndicator = 0;
            SQLBindCol(statement, 1, SQL_C_SLONG, &number, sizeof number, &numberIndicator);
            SQLBindCol(statement, 2, cType, value, sizeof value, &valueIndicator);
            for (int row = 1; row <= 6; ++row) {
                const SQLRETURN fetched = SQLFetch(statement);
                calls.push_back({"row " + std::to_string(row) + " fetch", {fetched, "", 0, {}, true}});
                // A row without records has a header all the same: unixODBC's
                // keeps the return code of the last call that posted records,
                // though its narrow call answers a record beyond the count from an
                // old one.
                if (fetched != SQL_SUCCESS_WITH_INFO) {
                    for (const bool wide : {false, true}) {
                        for (const Field& field : {fields[0], fields[1]}) {
                            calls.push_back(askField(statement, row, field, wide));
                        }
                    }
                    continue;
                }
                for (const bool wide : {false, true}) {
                    for (const Field& field : fields) {
                        // The row and column numbers of a SQLite record are
                        // unset memory in process (they change from run to run).
                        if ((field.id != SQL_DIAG_ROW_NUMBER && field.id != SQL_DIAG_COLUMN_NUMBER) ||
                            IsPostgreSql()) {
                            calls.push_back(askField(statement, row, field, wide));
                        }
                    }
                }
            }
            SQLFreeStmt(statement, SQL_CLOSE);
            return calls;
        };
        const auto [inProcess, bridged] = InProcessThenBridged(runAll);
        ASSERT_EQ(bridged.size(), inProcess.size());
        for (std::size_t index = 0; index < bridged.size(); ++index) {
            EXPECT_TRUE(bridged[index].outcome.guardsKept) << bridged[index].name << ": " << bridged[index].outcome;
            EXPECT_TRUE(SameDiagnosticText(bridged[index].outcome, inProcess[index].outcome))
                << query << (cType == SQL_C_CHAR ? ": SQL_C_CHAR[4] " : ": SQL_C_BINARY[4] ") << inProcess[index].name
                << "\nthrough the bridge: " << bridged[index].outcome
                << "\nin process:         " << inProcess[index].outcome;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, FetchedRowRecordsRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

}  // namespace
}  // namespace VxlTest

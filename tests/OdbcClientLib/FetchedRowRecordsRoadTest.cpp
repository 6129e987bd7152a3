// The diagnostics of a fetch through both servers as in process: a row fetched ahead shows its own
// records, whatever the server asked the driver since, and a row's warning follows today's bindings.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BridgeRoads.h"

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

INSTANTIATE_TEST_SUITE_P(Drivers, FetchedRowRecordsRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

}  // namespace
}  // namespace VxlTest

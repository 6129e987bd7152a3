// Calls on a statement whose result is open, through both servers as in process: the driver keeps the
// statement's state, so a call it refuses loses no row and a statement it refuses never runs.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BridgeRoads.h"
#include "CommonNonMfcLib/WideString.h"
#include "OdbcDriverManager/OdbcText.h"

namespace VxlTest {
namespace {

// One call's answer, or one fetched row's.
struct OpenResultAnswer {
    SQLRETURN result = SQL_SUCCESS;
    std::string state;
    SQLINTEGER value = 0;

    bool operator==(const OpenResultAnswer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const OpenResultAnswer& answer) {
    return out << answer.result << " " << answer.state << " " << answer.value;
}

using OpenResultAnswers = std::vector<OpenResultAnswer>;

Orlevant::SqlWString OpenResultWide(const std::string& text) {
    return Orlevant::ToSqlWString(Orlevant::Utf8ToUtf16(text));
}

std::string Describe(const OpenResultAnswers& answers) {
    std::ostringstream out;
    for (const OpenResultAnswer& answer : answers) {
        out << "[" << answer << "] ";
    }
    return out.str();
}

SQLRETURN ExecDirectText(SQLHSTMT statement, const char* sql) {
    return SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS);
}

// A call that replaces a statement's result, made on one whose result is open.
struct ResultCall {
    const char* name;
    std::function<SQLRETURN(SQLHSTMT)> call;
};

std::vector<ResultCall> ResultCalls() {
    return {
        {"SQLPrepareW", [](SQLHSTMT statement) {
             Orlevant::SqlWString text = OpenResultWide("SELECT 1");
             return SQLPrepareW(statement, text.data(), SQL_NTS);
         }},
        {"SQLExecDirect of a query", [](SQLHSTMT statement) { return ExecDirectText(statement, "SELECT 1"); }},
        {"SQLExecDirect of an INSERT",
         [](SQLHSTMT statement) { return ExecDirectText(statement, "INSERT INTO vxl_open_test VALUES (99)"); }},
        {"SQLTablesW", [](SQLHSTMT statement) {
             Orlevant::SqlWString table = OpenResultWide("vxl_open_test");
             return SQLTablesW(statement, nullptr, 0, nullptr, 0, table.data(), SQL_NTS, nullptr, 0);
         }},
        {"SQLColumns", [](SQLHSTMT statement) {
             SQLCHAR table[] = "vxl_open_test";
             return SQLColumns(statement, nullptr, 0, nullptr, 0, table, SQL_NTS, nullptr, 0);
         }},
    };
}

class OpenResultRoadTest : public DriverAndRoadTest {
protected:
    void SetUp() override {
        RoadSession session(Source(), Orlevant::OdbcArchitecture::Bits64);
        ASSERT_TRUE(session.Runs("DROP TABLE IF EXISTS vxl_open_test"));
        ASSERT_TRUE(session.Runs("CREATE TABLE vxl_open_test (i INTEGER)"));
        for (int row = 1; row <= 5; ++row) {
            ASSERT_TRUE(session.Runs("INSERT INTO vxl_open_test VALUES (" + std::to_string(row) + ")"));
        }
    }

    void TearDown() override {
        LeaveTheBridge();
        RoadSession session(Source(), Orlevant::OdbcArchitecture::Bits64);
        EXPECT_TRUE(session.Runs("DROP TABLE IF EXISTS vxl_open_test"));
    }
};

// After 1, 5 and 6 fetches of a five-row result (the last meets its end), each
// call that replaces the result: its answer, every fetch after it, and the
// table's rows afterwards (the INSERT stored or not) are those in process.
TEST_P(OpenResultRoadTest, ACallOnAnOpenResultIsAnsweredAsInProcessAndLosesNoRow) {
    struct Case {
        ResultCall call;
        int fetchedBefore;
    };
    std::vector<Case> cases;
    for (const ResultCall& call : ResultCalls()) {
        for (const int fetched : {1, 5, 6}) {
            cases.push_back({call, fetched});
        }
    }
    const auto runAll = [&](RoadSession& session) {
        std::vector<OpenResultAnswers> outcomes;
        const SQLHSTMT statement = session.Statement();
        for (const Case& c : cases) {
            OpenResultAnswers answers;
            EXPECT_TRUE(session.Runs("DELETE FROM vxl_open_test WHERE i = 99"));
            EXPECT_TRUE(session.Runs("SELECT i FROM vxl_open_test ORDER BY i"));
            SQLINTEGER value = 0;
            SQLLEN indicator = 0;
            SQLBindCol(statement, 1, SQL_C_SLONG, &value, sizeof(value), &indicator);
            for (int row = 0; row < c.fetchedBefore; ++row) {
                answers.push_back({SQLFetch(statement), "", value});
            }
            OpenResultAnswer called{c.call.call(statement), "", 0};
            if (called.result != SQL_SUCCESS) {
                called.state = session.Error().state;
            }
            answers.push_back(called);
            // What the statement delivers now: the old result's rows when the call
            // was refused, the new result's (unbound: no values) when it was taken.
            for (int row = 0; row < 6; ++row) {
                value = 0;
                OpenResultAnswer fetched{SQLFetch(statement), "", value};
                if (fetched.result != SQL_SUCCESS && fetched.result != SQL_NO_DATA) {
                    fetched.state = session.Error().state;
                }
                answers.push_back(fetched);
                if (!SQL_SUCCEEDED(fetched.result)) {
                    break;
                }
            }
            EXPECT_TRUE(session.Runs("SELECT COUNT(*) FROM vxl_open_test"));
            SQLINTEGER count = 0;
            SQLBindCol(statement, 1, SQL_C_SLONG, &count, sizeof(count), &indicator);
            answers.push_back({SQLFetch(statement), "rows", count});
            outcomes.push_back(answers);
        }
        SQLFreeStmt(statement, SQL_CLOSE);
        return outcomes;
    };
    const auto [inProcess, bridged] = InProcessThenBridged(runAll);
    ASSERT_EQ(bridged.size(), inProcess.size());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        EXPECT_EQ(bridged[index], inProcess[index])
            << cases[index].call.name << " after " << cases[index].fetchedBefore << " fetches\nthrough the bridge: "
            << Describe(bridged[index]) << "\nin process:         " << Describe(inProcess[index]);
    }
}

// A prepared query, a fetch before its execution (refused everywhere), a
// close: the statement still describes its columns as in
// process, and runs its next query.
TEST_P(OpenResultRoadTest, APreparedQueryKeepsItsDescriptionAfterAMisplacedFetch) {
    const auto runAll = [&](RoadSession& session) {
        OpenResultAnswers answers;
        const SQLHSTMT statement = session.Statement();
        const auto answered = [&](SQLRETURN result, SQLINTEGER value) {
            answers.push_back({result, result == SQL_SUCCESS ? "" : RecordStates(statement), value});
        };
        SQLFreeStmt(statement, SQL_CLOSE);
        SQLFreeStmt(statement, SQL_UNBIND);
        Orlevant::SqlWString text = OpenResultWide("SELECT i, i + 1 FROM vxl_open_test WHERE i > ? ORDER BY i");
        answered(SQLPrepareW(statement, text.data(), SQL_NTS), 0);
        answered(SQLFetch(statement), 0);
        answered(SQLFreeStmt(statement, SQL_CLOSE), 0);
        SQLSMALLINT columns = 0;
        const SQLRETURN counted = SQLNumResultCols(statement, &columns);
        answered(counted, columns);
        SQLCHAR name[64] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        const SQLRETURN described =
            SQLDescribeCol(statement, 1, name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
        answered(described, type);
        SQLLEN numeric = 0;
        const SQLRETURN attributed = SQLColAttributesW(statement, 2, SQL_COLUMN_TYPE, nullptr, 0, nullptr, &numeric);
        answered(attributed, static_cast<SQLINTEGER>(numeric));
        answered(ExecDirectText(statement, "SELECT i FROM vxl_open_test WHERE i = 4"), 0);
        SQLINTEGER value = 0;
        SQLLEN indicator = 0;
        SQLBindCol(statement, 1, SQL_C_SLONG, &value, sizeof value, &indicator);
        const SQLRETURN fetched = SQLFetch(statement);
        answered(fetched, value);
        SQLFreeStmt(statement, SQL_CLOSE);
        SQLFreeStmt(statement, SQL_UNBIND);
        return answers;
    };
    const auto [inProcess, bridged] = InProcessThenBridged(runAll);
    EXPECT_EQ(bridged, inProcess) << "\nthrough the bridge: " << Describe(bridged)
                                  << "\nin process:         " << Describe(inProcess);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OpenResultRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

}  // namespace
}  // namespace VxlTest

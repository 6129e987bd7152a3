// One statement used by two client threads through the bridge: a cancel against each of the
// statement's calls, and long statement texts that travel in pieces beside another thread's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "NativeServerRoad.h"
#include "RealDriversFixture.h"
#include "TestDatabases.h"

namespace VxlTest {
namespace {

using Clock = std::chrono::steady_clock;

// Through the native x86-64 server ("64", a bridge of that architecture in place
// of the in-process back end) and through the i386 one ("32") as the program uses it.
class SharedStatementTest : public RealDriversTest {
public:
    using RealDriversTest::statement_;

    SharedStatementTest() : nativeServer_(Architecture()) {}

    SQLRETURN ExecuteOnly(const std::string& sql) {
        return SQLExecDirect(statement_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    }

    // How many rows of the table have that id; -1 when they cannot be counted.
    int CountOf(int id) {
        SQLINTEGER count = -1;
        if (!Succeeds("SELECT COUNT(*) FROM vxl_odbc_test WHERE id = " + std::to_string(id)) ||
            SQLBindCol(statement_, 1, SQL_C_SLONG, &count, 0, nullptr) != SQL_SUCCESS ||
            SQLFetch(statement_) != SQL_SUCCESS) {
            count = -1;
        }
        SQLFreeStmt(statement_, SQL_CLOSE);
        SQLFreeStmt(statement_, SQL_UNBIND);
        return count;
    }

protected:
    // Either road over a new bridge of channels of that size.
    explicit SharedStatementTest(std::uint32_t channelSize) : nativeServer_(Architecture(), channelSize) {}

private:
    NativeServerRoad nativeServer_;
};

// The cancel test's table holds the ids 1 to Rows.
constexpr int SharedStatementThreadsRows = 5;
const std::string SelectRows = "SELECT id FROM vxl_odbc_test ORDER BY id";

using SharedStatementCancelTest = SharedStatementTest;

// What a call answered: its code and, for a code with diagnostics, the first SQLSTATE.
using StepOutcome = std::pair<SQLRETURN, std::string>;

// One call of a round on the statement. It returns the call's code and puts into
// wrong what is wrong with what it read (rows, names), if anything.
struct CancelledStep {
    const char* name = "";
    std::function<SQLRETURN(SharedStatementCancelTest&, std::string& wrong)> call;
    // The call has the database run a statement, which a cancel of another thread
    // may meet while it runs: ODBC has it fail then, with the driver's state for
    // a cancelled operation (the server's 57014 from psqlODBC).
    bool runsAStatement = false;
};

// A call that a cancel met while its statement ran, as ODBC and the drivers
// answer it; the state is gone when a further cancel dropped the record first.
bool CancelledWhileRunning(const StepOutcome& outcome) {
    static const std::set<std::string> states = {"", "57014", "HY008", "S1008"};
    return outcome.first == SQL_ERROR && states.count(outcome.second) != 0;
}

std::string Describe(const StepOutcome& outcome) {
    return std::to_string(outcome.first) + (outcome.second.empty() ? "" : " " + outcome.second);
}

// Fetches to the end of the result: every row that comes is the next id from 1
// on; a cancel may end the result early, never with wrong rows.
SQLRETURN FetchRowsInOrder(SQLHSTMT statement, std::string& wrong) {
    SQLINTEGER id = 0;
    if (SQLBindCol(statement, 1, SQL_C_SLONG, &id, 0, nullptr) != SQL_SUCCESS) {
        wrong = "binding refused";
        return SQL_ERROR;
    }
    for (int expected = 1;; ++expected) {
        const SQLRETURN fetched = SQLFetch(statement);
        if (fetched != SQL_SUCCESS) {
            return fetched;
        }
        if (id != expected || expected > SharedStatementThreadsRows) {
            wrong = "row " + std::to_string(expected) + " has id " + std::to_string(id);
            return fetched;
        }
    }
}

struct CancelTargetCase {
    const char* name = "";
    // The first thread's calls of one round, while the second thread cancels the
    // statement over and over.
    std::vector<CancelledStep> steps;
};

// Whatever call of the statement a cancel of another thread meets, the server
// does not run the two side by side in the driver, where both free what the
// other touches: every call answers as on one thread with a cancel of its own
// before one or more of the round's calls, every row that comes is right, and
// the server lives (a server that frees twice ends the program with "Send
// canceled by handle").
TEST_P(SharedStatementCancelTest, ACancelOfAnotherThreadMeetsEveryCallOfTheStatement) {
    ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (id INTEGER, name VARCHAR(20))"));
    for (int id = 1; id <= SharedStatementThreadsRows; ++id) {
        ASSERT_TRUE(Succeeds("INSERT INTO vxl_odbc_test VALUES (" + std::to_string(id) + ", 'n')"));
    }
    const auto close = CancelledStep{"close", [](SharedStatementCancelTest& test, std::string&) {
                                         return SQLFreeStmt(test.statement_, SQL_CLOSE);
                                     }};
    const auto execute = [](std::string sql) {
        return CancelledStep{"execute",
                             [sql](SharedStatementCancelTest& test, std::string&) { return test.ExecuteOnly(sql); },
                             true};
    };
    static SQLINTEGER value = 0;
    static SQLLEN indicator = 0;
    const CancelTargetCase cases[] = {
        {"closes, executes and fetches to the end",
         {close, execute(SelectRows),
          {"fetch to the end",
           [](SharedStatementCancelTest& test, std::string& wrong) {
               return FetchRowsInOrder(test.statement_, wrong);
           }}}},
        {"describes the result",
         {close, execute(SelectRows),
          {"count columns",
           [](SharedStatementCancelTest& test, std::string& wrong) {
               SQLSMALLINT columns = 0;
               const SQLRETURN counted = SQLNumResultCols(test.statement_, &columns);
               if (counted == SQL_SUCCESS && columns != 1) {
                   wrong = std::to_string(columns) + " columns";
               }
               return counted;
           }},
          {"describe column",
           [](SharedStatementCancelTest& test, std::string& wrong) {
               SQLCHAR name[32] = {};
               SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
               SQLULEN size = 0;
               const SQLRETURN described = SQLDescribeCol(test.statement_, 1, name, sizeof name, &length, &type,
                                                          &size, &digits, &nullable);
               if (described == SQL_SUCCESS && std::string(reinterpret_cast<const char*>(name)) != "id") {
                   wrong = std::string("the first column named ") + reinterpret_cast<const char*>(name);
               }
               return described;
           }},
          {"column attribute",
           [](SharedStatementCancelTest& test, std::string&) {
               SQLLEN display = 0;
               return SQLColAttributes(test.statement_, 1, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr, &display);
           }}}},
        {"counts rows and asks for more results",
         {close, execute("UPDATE vxl_odbc_test SET name = 'n' WHERE id = 1"),
          {"count rows",
           [](SharedStatementCancelTest& test, std::string&) {
               SQLLEN count = 0;
               return SQLRowCount(test.statement_, &count);
           }},
          {"more results",
           [](SharedStatementCancelTest& test, std::string&) { return SQLMoreResults(test.statement_); }}}},
        {"binds and unbinds columns and parameters",
         {{"bind column",
           [](SharedStatementCancelTest& test, std::string&) {
               return SQLBindCol(test.statement_, 1, SQL_C_SLONG, &value, 0, &indicator);
           }},
          {"unbind",
           [](SharedStatementCancelTest& test, std::string&) { return SQLFreeStmt(test.statement_, SQL_UNBIND); }},
          {"bind parameter",
           [](SharedStatementCancelTest& test, std::string&) {
               return SQLBindParameter(test.statement_, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &value,
                                       0, &indicator);
           }},
          {"reset parameters", [](SharedStatementCancelTest& test, std::string&) {
               return SQLFreeStmt(test.statement_, SQL_RESET_PARAMS);
           }}}},
        {"prepares and lists tables",
         {close,
          {"prepare",
           [](SharedStatementCancelTest& test, std::string&) {
               std::u16string select(SelectRows.begin(), SelectRows.end());
               return SQLPrepareW(test.statement_, reinterpret_cast<SQLWCHAR*>(select.data()), SQL_NTS);
           }},
          close,
          {"list tables",
           [](SharedStatementCancelTest& test, std::string&) {
               std::u16string table = u"vxl_odbc_test";
               return SQLTablesW(test.statement_, nullptr, 0, nullptr, 0, reinterpret_cast<SQLWCHAR*>(table.data()),
                                 SQL_NTS, nullptr, 0);
           },
           true},
          close}},
    };
    const auto run = [this](const CancelledStep& step, std::string& wrong) {
        const SQLRETURN result = step.call(*this, wrong);
        const bool diagnosed = result != SQL_SUCCESS && result != SQL_NO_DATA;
        return StepOutcome{result, diagnosed ? ReadError(environment_, connection_, statement_).state : ""};
    };
    constexpr auto CaseTime = std::chrono::milliseconds(1500);
    int metCalls = 0;  // calls that answered otherwise than without a cancel
    for (const CancelTargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // What one thread gets from each call, with its own cancel before any of
        // the round's calls or none.
        const std::size_t steps = c.steps.size();
        std::vector<std::set<StepOutcome>> oneThread(steps);
        std::vector<StepOutcome> uncancelled(steps);
        for (unsigned cancelledBefore = 0; cancelledBefore < (1u << steps); ++cancelledBefore) {
            for (std::size_t step = 0; step < steps; ++step) {
                if ((cancelledBefore >> step & 1) != 0) {
                    ASSERT_EQ(SQLCancel(statement_), SQL_SUCCESS);
                }
                std::string wrong;
                const StepOutcome outcome = run(c.steps[step], wrong);
                oneThread[step].insert(outcome);
                if (cancelledBefore == 0) {
                    uncancelled[step] = outcome;
                }
                ASSERT_EQ(wrong, "") << c.steps[step].name << " on one thread";
            }
        }
        std::atomic<bool> done{false};
        std::atomic<int> cancels{0};
        std::atomic<SQLRETURN> oddCancel{SQL_SUCCESS};
        std::thread canceller([&] {
            while (!done.load()) {
                const SQLRETURN result = SQLCancel(statement_);
                if (result != SQL_SUCCESS && result != SQL_SUCCESS_WITH_INFO && result != SQL_ERROR) {
                    oddCancel = result;
                }
                cancels.fetch_add(1);
            }
        });
        int rounds = 0;
        std::string failure;
        for (const auto started = Clock::now(); failure.empty() && (Clock::now() - started < CaseTime || rounds < 20);
             ++rounds) {
            for (std::size_t step = 0; step < steps && failure.empty(); ++step) {
                std::string wrong;
                const StepOutcome outcome = run(c.steps[step], wrong);
                // Another thread's cancel may drop the record before it is read:
                // then only the code is compared.
                const bool known =
                    std::any_of(oneThread[step].begin(), oneThread[step].end(),
                                [&](const auto& one) {
                                    return one.first == outcome.first &&
                                           (one.second == outcome.second || outcome.second.empty());
                                }) ||
                    (c.steps[step].runsAStatement && CancelledWhileRunning(outcome));
                if (!wrong.empty() || !known) {
                    std::string expected;
                    for (const StepOutcome& one : oneThread[step]) {
                        expected += " " + Describe(one);
                    }
                    failure = "round " + std::to_string(rounds) + ", " + c.steps[step].name + ": " +
                              Describe(outcome) + " " + wrong + "; one thread gets" + expected;
                }
                metCalls += outcome != uncancelled[step] ? 1 : 0;
            }
        }
        done = true;
        canceller.join();
        EXPECT_EQ(failure, "");
        EXPECT_EQ(oddCancel.load(), SQL_SUCCESS);
        EXPECT_GT(cancels.load(), 0);
        SQLFreeStmt(statement_, SQL_UNBIND);
        SQLFreeStmt(statement_, SQL_RESET_PARAMS);
        // Without cancels the statement answers as ever.
        SQLFreeStmt(statement_, SQL_CLOSE);
        ASSERT_TRUE(Succeeds(SelectRows));
        SQLINTEGER id = 0;
        ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_SLONG, &id, 0, nullptr), SQL_SUCCESS);
        for (int expected = 1; expected <= SharedStatementThreadsRows; ++expected) {
            ASSERT_EQ(SQLFetch(statement_), SQL_SUCCESS);
            EXPECT_EQ(id, expected);
        }
        EXPECT_EQ(SQLFetch(statement_), SQL_NO_DATA);
        SQLFreeStmt(statement_, SQL_CLOSE);
        SQLFreeStmt(statement_, SQL_UNBIND);
    }
    // The cancels met the calls.
    EXPECT_GT(metCalls, 0);
}

using SharedStatementCancelWaitingTest = SharedStatementTest;

// An execution that waits in the database is what a cancel is for: it reaches the
// execution there, beside it, as the road's stop needs it to.
TEST_P(SharedStatementCancelWaitingTest, ACancelReachesAnExecutionThatWaitsInTheDatabase) {
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        EXPECT_EQ(SQLCancel(statement_), SQL_SUCCESS);
    });
    const auto started = Clock::now();
    const SQLRETURN executed = ExecuteOnly("SELECT pg_sleep(20)");
    const auto took = Clock::now() - started;
    const OdbcDiagnostic diagnostic = ReadError(environment_, connection_, statement_);
    canceller.join();
    EXPECT_EQ(executed, SQL_ERROR);
    EXPECT_NE(diagnostic.message.find("canceling statement due to user request"), std::string::npos)
        << diagnostic.message;
    EXPECT_LT(took, std::chrono::seconds(10));
    SQLFreeStmt(statement_, SQL_CLOSE);
    EXPECT_TRUE(Succeeds("SELECT 1"));
}

// Only PostgreSQL runs a statement in a server that a cancel can reach; SQLite3
// runs it inside the driver's own call.
INSTANTIATE_TEST_SUITE_P(Drivers, SharedStatementCancelWaitingTest,
                         ::testing::Combine(::testing::Values(TestDataSources()[1]), BothArchitectures),
                         DriverAndArchitectureName);

INSTANTIATE_TEST_SUITE_P(Drivers, SharedStatementCancelTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()), BothArchitectures),
                         DriverAndArchitectureName);

// Longer than a text piece (half a channel): the text goes ahead of its call,
// over the small channels of this test's bridge in some seven pieces, the last
// one short.
constexpr std::size_t LongTail = 900007;
static_assert(LongTail > 3 * SmallChannelSize);
constexpr int LongRounds = 4;

std::string InsertText(int id, std::size_t commentLength) {
    std::string sql = "INSERT INTO vxl_odbc_test VALUES (" + std::to_string(id) + ")";
    if (commentLength > 0) {
        sql += " --" + std::string(commentLength, 'x');
    }
    return sql;
}

class SharedStatementLongTextTest : public SharedStatementTest {
public:
    SharedStatementLongTextTest() : SharedStatementTest(SmallChannelSize) {}
};

struct LongTextCase {
    const char* name = "";
    // The first thread's call with its long text, which inserts a row of id 1 when executed.
    std::function<SQLRETURN(SQLHSTMT statement, const std::string& sql)> longCall;
    bool executes = true;
    // How long the comment of the second thread's inserts of id 2 is.
    std::size_t otherTail = 0;
};

SQLRETURN WideCall(SQLRETURN (*call)(SQLHSTMT, SQLWCHAR*, SQLINTEGER), SQLHSTMT statement, const std::string& sql) {
    std::u16string wide(sql.begin(), sql.end());
    return call(statement, reinterpret_cast<SQLWCHAR*>(wide.data()), static_cast<SQLINTEGER>(wide.size()));
}

// A text that goes ahead in pieces is run by the call of the thread that sent it,
// and by no other: a second thread's executions on the same statement meanwhile
// run their own texts, long or short.
TEST_P(SharedStatementLongTextTest, EachThreadsCallRunsTheTextItSent) {
    const LongTextCase cases[] = {
        {"narrow execution beside short ones",
         [](SQLHSTMT statement, const std::string& sql) {
             return SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                                  static_cast<SQLINTEGER>(sql.size()));
         }},
        {"wide execution beside short ones",
         [](SQLHSTMT statement, const std::string& sql) { return WideCall(&SQLExecDirectW, statement, sql); }},
        {"wide preparation beside short ones",
         [](SQLHSTMT statement, const std::string& sql) { return WideCall(&SQLPrepareW, statement, sql); }, false},
        {"narrow execution beside long ones",
         [](SQLHSTMT statement, const std::string& sql) {
             return SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                                  static_cast<SQLINTEGER>(sql.size()));
         },
         true, LongTail},
    };
    const std::string longText = InsertText(1, LongTail);
    for (const LongTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Succeeds("DROP TABLE IF EXISTS vxl_odbc_test"));
        ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (id INTEGER)"));
        SQLFreeStmt(statement_, SQL_CLOSE);
        std::atomic<bool> done{false};
        int otherSucceeded = 0;
        int otherFailed = 0;
        std::thread other([&] {
            const std::string sql = InsertText(2, c.otherTail);
            // At least a few, also when the long calls are quicker.
            for (int round = 0; !done.load() || round < 3; ++round) {
                (SQL_SUCCEEDED(ExecuteOnly(sql)) ? otherSucceeded : otherFailed) += 1;
            }
        });
        int longSucceeded = 0;
        for (int round = 0; round < LongRounds; ++round) {
            const SQLRETURN result = c.longCall(statement_, longText);
            EXPECT_TRUE(SQL_SUCCEEDED(result)) << "round " << round << " returned " << result;
            longSucceeded += SQL_SUCCEEDED(result) ? 1 : 0;
        }
        done = true;
        other.join();
        EXPECT_EQ(otherFailed, 0);
        EXPECT_EQ(CountOf(1), c.executes ? longSucceeded : 0);
        EXPECT_EQ(CountOf(2), otherSucceeded);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, SharedStatementLongTextTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()), BothArchitectures),
                         DriverAndArchitectureName);

}  // namespace
}  // namespace VxlTest

// Bindings undone while rows wait, and statements freed, unbound or reset by another thread in the
// middle of a call: every call answers with an ODBC return code, and rows reach only what is bound.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "NativeServerRoad.h"
#include "RealDriversFixture.h"
#include "TestDatabases.h"

namespace VxlTest {
namespace {

// Few enough rows that every road fetches the whole result in its first batch.
constexpr int ResultRows = 6;

std::string NameOf(int id) { return "n" + std::to_string(id); }

std::string Text(const std::array<SQLCHAR, 32>& buffer) { return reinterpret_cast<const char*>(buffer.data()); }

void SetText(std::array<SQLCHAR, 32>& buffer, const char* text) {
    buffer.fill(0);
    std::memcpy(buffer.data(), text, std::strlen(text));
}

// Public, so that the table of cases reaches the statement.
class UnboundColumnsRoadTest : public RealDriversTest {
public:
    using RealDriversTest::statement_;

    void SetUp() override {
        RealDriversTest::SetUp();
        ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (id INTEGER, name VARCHAR(20))"));
        std::string values;
        for (int id = 1; id <= ResultRows; ++id) {
            values += (id == 1 ? "(" : ", (") + std::to_string(id) + ", '" + NameOf(id) + "')";
        }
        ASSERT_TRUE(Succeeds("INSERT INTO vxl_odbc_test VALUES " + values));
    }

    void UnbindsMidResult();
    void RebindsMidResult();
};

struct UnbindCase {
    const char* name = "";
    bool nameBoundFirst = false;  // column 2 bound with column 1 for the first rows
    bool nameBoundAfter = false;  // column 2 bound to a new buffer after the unbind
};

// As in process: after SQL_UNBIND every fetch answers and leaves the unbound
// buffers alone; a column bound afterwards takes the rows' values from then on.
void UnboundColumnsRoadTest::UnbindsMidResult() {
    const UnbindCase cases[] = {
        {"both columns unbound", true, false},
        {"both unbound, name bound anew", true, true},
        // Rows fetched ahead carry only the columns bound when they were fetched:
        // through the bridge the new buffer may stay as it was for them, but it
        // never takes another row's value.
        {"id alone unbound, name bound for the first time", false, true},
    };
    for (const UnbindCase& unbind : cases) {
        SCOPED_TRACE(unbind.name);
        ASSERT_TRUE(Succeeds("SELECT id, name FROM vxl_odbc_test ORDER BY id"));
        SQLINTEGER id = 0;
        std::array<SQLCHAR, 32> name{};
        SQLLEN nameIndicator = 0;
        ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_SLONG, &id, 0, nullptr), SQL_SUCCESS);
        if (unbind.nameBoundFirst) {
            ASSERT_EQ(SQLBindCol(statement_, 2, SQL_C_CHAR, name.data(), name.size(), &nameIndicator), SQL_SUCCESS);
        }
        constexpr int TakenFirst = 3;
        for (int row = 1; row <= TakenFirst; ++row) {
            ASSERT_EQ(SQLFetch(statement_), SQL_SUCCESS);
            ASSERT_EQ(id, row);
        }
        ASSERT_EQ(SQLFreeStmt(statement_, SQL_UNBIND), SQL_SUCCESS);
        id = -7;
        SetText(name, "unbound");
        nameIndicator = -70;
        std::array<SQLCHAR, 32> later{};
        SetText(later, "untouched");
        SQLLEN laterIndicator = -80;
        if (unbind.nameBoundAfter) {
            ASSERT_EQ(SQLBindCol(statement_, 2, SQL_C_CHAR, later.data(), later.size(), &laterIndicator),
                      SQL_SUCCESS);
        }
        for (int row = TakenFirst + 1; row <= ResultRows; ++row) {
            ASSERT_EQ(SQLFetch(statement_), SQL_SUCCESS) << "row " << row;
            EXPECT_EQ(id, -7) << "row " << row;
            EXPECT_EQ(Text(name), "unbound") << "row " << row;
            EXPECT_EQ(nameIndicator, -70) << "row " << row;
            if (!unbind.nameBoundAfter) {
                EXPECT_EQ(Text(later), "untouched");
            } else if (unbind.nameBoundFirst || Text(later) != "untouched") {
                EXPECT_EQ(Text(later), NameOf(row)) << "row " << row;
                EXPECT_EQ(laterIndicator, static_cast<SQLLEN>(NameOf(row).size())) << "row " << row;
            }
        }
        EXPECT_EQ(SQLFetch(statement_), SQL_NO_DATA);
        SQLFreeStmt(statement_, SQL_CLOSE);
        SQLFreeStmt(statement_, SQL_UNBIND);
    }
}

struct RebindCase {
    const char* name = "";
    SQLUSMALLINT column = 0;
    SQLSMALLINT firstType = 0;      // how the column is bound for the first rows
    SQLSMALLINT laterType = 0;      // how it is bound again after them
    SQLLEN laterLength = 0;         // the new buffer's length
    const char* inProcessName = ""; // what the driver puts in the new buffer, row 4 on
};

// A column bound again mid-result, to another C type or a shorter buffer: in
// process the driver converts the next rows for the new binding; rows the
// bridge fetched ahead were converted for the old one, so the new buffer keeps
// what it held, never a value made for another type or longer than it.
void UnboundColumnsRoadTest::RebindsMidResult() {
    const RebindCase cases[] = {
        {"id bound again as text", 1, SQL_C_SLONG, SQL_C_CHAR, 32, "%d"},
        {"name bound again to a buffer shorter than its values", 2, SQL_C_CHAR, SQL_C_CHAR, 2, "n"},
    };
    for (const RebindCase& rebind : cases) {
        SCOPED_TRACE(rebind.name);
        ASSERT_TRUE(Succeeds("SELECT id, name FROM vxl_odbc_test ORDER BY id"));
        std::array<SQLCHAR, 32> first{};
        SQLLEN firstIndicator = 0;
        ASSERT_EQ(SQLBindCol(statement_, rebind.column, rebind.firstType, first.data(), first.size(), &firstIndicator),
                  SQL_SUCCESS);
        constexpr int TakenFirst = 3;
        for (int row = 1; row <= TakenFirst; ++row) {
            ASSERT_EQ(SQLFetch(statement_), SQL_SUCCESS);
        }
        std::array<SQLCHAR, 32> later{};
        SetText(later, "x");
        SQLLEN laterIndicator = -80;
        ASSERT_EQ(SQLBindCol(statement_, rebind.column, rebind.laterType, later.data(), rebind.laterLength,
                             &laterIndicator),
                  SQL_SUCCESS);
        for (int row = TakenFirst + 1; row <= ResultRows; ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            const SQLRETURN fetched = SQLFetch(statement_);
            ASSERT_TRUE(SQL_SUCCEEDED(fetched)) << fetched;
            char converted[32] = {};
            std::snprintf(converted, sizeof converted, rebind.inProcessName, row);
            if (Text(later) == "x") {
                EXPECT_EQ(laterIndicator, -80);
            } else {
                EXPECT_EQ(Text(later), converted);
            }
            for (auto past = static_cast<std::size_t>(rebind.laterLength); past < later.size(); ++past) {
                ASSERT_EQ(later[past], 0) << "written past the new buffer";
            }
        }
        EXPECT_EQ(SQLFetch(statement_), SQL_NO_DATA);
        SQLFreeStmt(statement_, SQL_CLOSE);
        SQLFreeStmt(statement_, SQL_UNBIND);
    }
}

TEST_P(UnboundColumnsRoadTest, AFetchAfterAnUnbindLeavesUnboundBuffersAlone) { UnbindsMidResult(); }
TEST_P(UnboundColumnsRoadTest, AColumnBoundAgainTakesNoValueConvertedForItsOldBinding) { RebindsMidResult(); }

INSTANTIATE_TEST_SUITE_P(Drivers, UnboundColumnsRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()), BothArchitectures),
                         DriverAndArchitectureName);

// The same through the native x86-64 server.
class UnboundColumnsNativeServerTest : public UnboundColumnsRoadTest {
private:
    NativeServerRoad road_{Architecture()};
};

TEST_P(UnboundColumnsNativeServerTest, AFetchAfterAnUnbindLeavesUnboundBuffersAlone) { UnbindsMidResult(); }
TEST_P(UnboundColumnsNativeServerTest, AColumnBoundAgainTakesNoValueConvertedForItsOldBinding) { RebindsMidResult(); }

INSTANTIATE_TEST_SUITE_P(Drivers, UnboundColumnsNativeServerTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(OdbcArchitecture::Bits64)),
                         DriverAndArchitectureName);

// Two client threads on one statement, through both servers only: the server
// runs the calls on one statement one after the other, which drivers need
// (psqlODBC is not safe for it in process).
class BridgeStatementThreadsTest : public UnboundColumnsRoadTest {
public:
    using RealDriversTest::connection_;
    using RealDriversTest::environment_;

    // Runs loop on a second thread while other runs on this one, until loop
    // returns false.
    static void Concurrently(const std::function<bool()>& loop, const std::function<void()>& other) {
        std::atomic<bool> done{false};
        std::thread second([&] {
            while (loop()) {
            }
            done = true;
        });
        while (!done) {
            other();
        }
        second.join();
    }

    // Runs loop on a second thread while this one frees the statement with
    // option again and again, and once more when the loop is done: the loop may
    // have bound buffers of the test's own after the last free, and the
    // tear-down's statements must not read them once the test has returned.
    void AgainstFreeStmt(SQLUSMALLINT option, const std::function<bool()>& loop) {
        Concurrently(loop, [&] {
            EXPECT_EQ(SQLFreeStmt(statement_, option), SQL_SUCCESS);
            Pause(300);
        });
        EXPECT_EQ(SQLFreeStmt(statement_, option), SQL_SUCCESS);
    }

    // A pause of 0 to most microseconds, the same series in every run.
    void Pause(int most) {
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, most)(random_)));
    }

private:
    NativeServerRoad road_{Architecture()};
    std::mt19937 random_{58};
};

// Another thread's SQL_UNBIND between a thread's SQLBindCol and its SQLFetch,
// or between its fetches: every fetch answers, and each bound buffer takes its
// own row's value or, once unbound, keeps what it had.
TEST_P(BridgeStatementThreadsTest, AnotherThreadsUnbindLeavesEveryFetchWhole) {
    constexpr int Executions = 40;
    int execution = 0;
    std::string failure;
    SQLINTEGER id = 0;
    std::array<SQLCHAR, 32> name{};
    SQLLEN nameIndicator = 0;
    AgainstFreeStmt(SQL_UNBIND, [&] {
        id = 0;
        name.fill(0);
        if (!Succeeds("SELECT id, name FROM vxl_odbc_test ORDER BY id") ||
            SQLBindCol(statement_, 1, SQL_C_SLONG, &id, 0, nullptr) != SQL_SUCCESS ||
            SQLBindCol(statement_, 2, SQL_C_CHAR, name.data(), name.size(), &nameIndicator) != SQL_SUCCESS) {
            failure = "execution " + std::to_string(execution) + " not started";
            return false;
        }
        for (int row = 1; row <= ResultRows + 1; ++row) {
            const SQLINTEGER idBefore = id;
            const std::string nameBefore = Text(name);
            const SQLRETURN fetched = SQLFetch(statement_);
            if (fetched != (row <= ResultRows ? SQL_SUCCESS : SQL_NO_DATA) ||
                (fetched == SQL_SUCCESS && ((id != row && id != idBefore) ||
                                            (Text(name) != NameOf(row) && Text(name) != nameBefore)))) {
                failure = "row " + std::to_string(row) + ": " + std::to_string(fetched) + " id " +
                          std::to_string(id) + " name " + Text(name);
                return false;
            }
        }
        return ++execution < Executions;
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(execution, Executions);
}

// What a looping call on the victim statement did, and what freed it.
struct FreedUnderCallCase {
    const char* name = "";
    // One round of the call on the statement; its first SQL_INVALID_HANDLE ends the loop.
    std::function<SQLRETURN(SQLHSTMT)> call;
    bool disconnects = false;  // the connection is disconnected, else the statement dropped
};

SQLRETURN ExecuteText(SQLHSTMT statement, std::string sql) {
    SQLFreeStmt(statement, SQL_CLOSE);
    return SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
}

// A handle freed (dropped, or its connection disconnected) by another thread
// while a call on it is under way answers SQL_INVALID_HANDLE; the program goes on.
TEST_P(BridgeStatementThreadsTest, AStatementFreedUnderAnotherThreadsCallAnswersInvalidHandle) {
    static SQLINTEGER value = 0;
    const auto fetchOrExecute = [](SQLHSTMT statement) {
        const SQLRETURN fetched = SQLFetch(statement);
        return fetched == SQL_NO_DATA ? ExecuteText(statement, "SELECT id, name FROM vxl_odbc_test") : fetched;
    };
    const FreedUnderCallCase cases[] = {
        {"SQLBindCol, dropped",
         [](SQLHSTMT statement) { return SQLBindCol(statement, 1, SQL_C_SLONG, &value, 0, nullptr); }},
        {"SQLBindParameter, dropped",
         [](SQLHSTMT statement) {
             return SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &value, 0,
                                     nullptr);
         }},
        {"SQLFetch, dropped", fetchOrExecute},
        {"SQLExecDirect, dropped",
         [](SQLHSTMT statement) { return ExecuteText(statement, "SELECT id FROM vxl_odbc_test WHERE id = 1"); }},
        {"SQLFetch, disconnected", fetchOrExecute, true},
    };
    constexpr int Rounds = 30;
    for (const FreedUnderCallCase& freed : cases) {
        SCOPED_TRACE(freed.name);
        // SQLite's driver refuses to disconnect while one of its statements has
        // been executed and not dropped ("unfinished statements", 25000).
        if (freed.disconnects && !IsPostgreSql()) {
            continue;
        }
        SQLHDBC connection = SQL_NULL_HDBC;
        for (int round = 0; round < Rounds && !HasFailure(); ++round) {
            if (connection == SQL_NULL_HDBC) {
                const TestDataSource& source = Source();
                ASSERT_EQ(SQLAllocConnect(environment_, &connection), SQL_SUCCESS);
                ASSERT_EQ(Orlevant::OdbcClient::Connect(connection, source.dsn.c_str(), source.user.c_str(),
                                                        source.password.c_str(), Architecture()),
                          SQL_SUCCESS);
            }
            SQLHSTMT victim = SQL_NULL_HSTMT;
            ASSERT_EQ(SQLAllocStmt(connection, &victim), SQL_SUCCESS);
            SQLBindCol(victim, 1, SQL_C_SLONG, &value, 0, nullptr);
            ASSERT_TRUE(SQL_SUCCEEDED(ExecuteText(victim, "SELECT id, name FROM vxl_odbc_test")));
            SQLRETURN unexpected = SQL_SUCCESS;
            bool freedOnce = false;
            SQLRETURN freeResult = SQL_SUCCESS;
            std::string refusal;
            std::atomic<bool> refused{false};
            Concurrently(
                [&] {
                    if (refused) {
                        return false;
                    }
                    const SQLRETURN result = freed.call(victim);
                    if (result == SQL_INVALID_HANDLE) {
                        return false;
                    }
                    if (result != SQL_SUCCESS && result != SQL_SUCCESS_WITH_INFO && result != SQL_NO_DATA &&
                        result != SQL_ERROR) {
                        unexpected = result;
                    }
                    return true;
                },
                [&] {
                    if (freedOnce) {
                        std::this_thread::yield();
                        return;
                    }
                    Pause(300);
                    freedOnce = true;
                    freeResult = freed.disconnects ? SQLDisconnect(connection) : SQLFreeStmt(victim, SQL_DROP);
                    if (freeResult != SQL_SUCCESS) {
                        const OdbcDiagnostic diagnostic =
                            ReadError(environment_, connection, freed.disconnects ? SQL_NULL_HSTMT : victim);
                        refusal = diagnostic.state + " " + diagnostic.message;
                        refused = true;
                    }
                });
            EXPECT_EQ(freeResult, SQL_SUCCESS) << "round " << round << ": " << refusal;
            EXPECT_EQ(unexpected, SQL_SUCCESS) << "round " << round;
            if (freed.disconnects) {
                EXPECT_EQ(SQLFreeConnect(connection), SQL_SUCCESS);
                connection = SQL_NULL_HDBC;
            }
        }
        if (connection != SQL_NULL_HDBC) {
            EXPECT_EQ(SQLDisconnect(connection), SQL_SUCCESS);
            EXPECT_EQ(SQLFreeConnect(connection), SQL_SUCCESS);
        }
    }
}

// Another thread's SQL_RESET_PARAMS between a thread's SQLBindParameter and its
// SQLExecDirect: the execution succeeds with the value, or fails as on one thread
// after the reset.
TEST_P(BridgeStatementThreadsTest, AnotherThreadsParameterResetFailsTheExecutionAsOnOneThread) {
    const std::string sql = "SELECT id FROM vxl_odbc_test WHERE id = ?";
    SQLINTEGER wanted = 4;
    SQLINTEGER id = 0;
    ASSERT_EQ(SQLBindParameter(statement_, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &wanted, 0, nullptr),
              SQL_SUCCESS);
    ASSERT_EQ(SQLFreeStmt(statement_, SQL_RESET_PARAMS), SQL_SUCCESS);
    const SQLRETURN afterReset = Execute(sql);
    const OdbcDiagnostic oneThread = ReadError(environment_, connection_, statement_);
    ASSERT_EQ(afterReset, SQL_ERROR);
    // SQLite's driver reports unbound parameters as a general error.
    EXPECT_EQ(oneThread.state, IsPostgreSql() ? "07002" : "S1000") << oneThread.message;

    ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_SLONG, &id, 0, nullptr), SQL_SUCCESS);
    constexpr int Executions = 60;
    int execution = 0;
    int failed = 0;
    std::string failure;
    AgainstFreeStmt(SQL_RESET_PARAMS, [&] {
        SQLFreeStmt(statement_, SQL_CLOSE);
        wanted = 1 + execution % ResultRows;
        if (SQLBindParameter(statement_, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &wanted, 0,
                             nullptr) != SQL_SUCCESS) {
            failure = "binding refused";
            return false;
        }
        const SQLRETURN executed =
            SQLExecDirect(statement_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        if (executed == SQL_SUCCESS) {
            id = 0;
            if (SQLFetch(statement_) != SQL_SUCCESS || id != wanted || SQLFetch(statement_) != SQL_NO_DATA) {
                failure = "execution " + std::to_string(execution) + " fetched id " + std::to_string(id);
                return false;
            }
        } else if (executed == afterReset) {
            ++failed;
        } else {
            failure = "execution " + std::to_string(execution) + " returned " + std::to_string(executed);
            return false;
        }
        return ++execution < Executions;
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(execution, Executions);
    RecordProperty("FailedExecutions", failed);
}

INSTANTIATE_TEST_SUITE_P(Drivers, BridgeStatementThreadsTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()), BothArchitectures),
                         DriverAndArchitectureName);

}  // namespace
}  // namespace VxlTest

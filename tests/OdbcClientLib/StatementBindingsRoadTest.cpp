// Bindings undone while rows wait, and statements freed, unbound or reset by another thread in the
// middle of a call: every call answers with an ODBC return code, and rows reach only what is bound.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "NativeServerRoad.h"
#include "RealDriversFixture.h"
#include "TestDatabases.h"
#include "TestSeed.h"

namespace VxlTest {
namespace {

// Few enough rows that every road fetches the whole result in its first batch.
constexpr int StatementBindingsResultRows = 6;

std::string StatementBindingsNameOf(int id) { return "n" + std::to_string(id); }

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
        for (int id = 1; id <= StatementBindingsResultRows; ++id) {
            values += (id == 1 ? "(" : ", (") + std::to_string(id) + ", '" + StatementBindingsNameOf(id) + "')";
        }
        ASSERT_TRUE(Succeeds("INSERT INTO vxl_odbc_test VALUES " + values));
    }

    void UnbindsMidResult();
    void RebindsMidResult();
    void RebindsAtABatchEnd();

protected:
    // "32" goes through the i386 server, "64" runs in process unless a suite
    // puts the native server in its place.
    virtual bool ThroughTheBridge() const { return Architecture() == OdbcArchitecture::Bits32; }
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
        // Bound after the first fetch: through the bridge, refused while rows
        // fetched ahead remain.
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
        bool nameTaken = false;
        if (unbind.nameBoundAfter) {
            const SQLRETURN bound = SQLBindCol(statement_, 2, SQL_C_CHAR, later.data(), later.size(), &laterIndicator);
            nameTaken = bound == SQL_SUCCESS;
            if (!nameTaken) {
                // Rows fetched ahead carry only the columns bound when they were
                // fetched: the bridge refuses a column they do not carry.
                const OdbcDiagnostic refusal = ReadError(environment_, connection_, statement_);
                ASSERT_EQ(bound, SQL_ERROR) << refusal.state << " " << refusal.message;
                EXPECT_TRUE(ThroughTheBridge());
                EXPECT_FALSE(unbind.nameBoundFirst);
                EXPECT_EQ(refusal.state, "S1000") << refusal.message;
            }
        }
        for (int row = TakenFirst + 1; row <= StatementBindingsResultRows; ++row) {
            ASSERT_EQ(SQLFetch(statement_), SQL_SUCCESS) << "row " << row;
            EXPECT_EQ(id, -7) << "row " << row;
            EXPECT_EQ(Text(name), "unbound") << "row " << row;
            EXPECT_EQ(nameIndicator, -70) << "row " << row;
            if (nameTaken) {
                EXPECT_EQ(Text(later), StatementBindingsNameOf(row)) << "row " << row;
                EXPECT_EQ(laterIndicator, static_cast<SQLLEN>(StatementBindingsNameOf(row).size())) << "row " << row;
            } else {
                EXPECT_EQ(Text(later), "untouched") << "row " << row;
                EXPECT_EQ(laterIndicator, -80) << "row " << row;
            }
        }
        EXPECT_EQ(SQLFetch(statement_), SQL_NO_DATA);
        SQLFreeStmt(statement_, SQL_CLOSE);
        SQLFreeStmt(statement_, SQL_UNBIND);
    }
}

// A result long enough that the bridge holds many of its rows fetched ahead.
constexpr int LongResultRows = 20000;
constexpr int TakenBeforeRebinding = 5;

int CheckOf(int id) { return id * 3; }
std::string TextOf(int id) { return "t" + std::to_string(id); }

// One column's buffer and indicator, with what it held before the rows came.
struct ColumnBuffer {
    std::array<SQLCHAR, 32> bytes{};
    SQLLEN indicator = -80;

    void Mark() {
        SetText(bytes, "x");
        indicator = -80;
    }
    bool Untouched() const { return Text(bytes) == "x" && indicator == -80; }
    SQLINTEGER Number() const {
        SQLINTEGER number = 0;
        std::memcpy(&number, bytes.data(), sizeof number);
        return number;
    }
};

// How a column is bound: C type and buffer length; SQL_C_DEFAULT leaves it unbound.
struct ColumnBinding {
    SQLSMALLINT cType = SQL_C_DEFAULT;
    SQLLEN length = 0;
};

struct RebindCase {
    const char* name = "";
    std::array<ColumnBinding, 2> first;  // chk and txt, bound with id for the first rows
    std::array<ColumnBinding, 2> later;  // bound anew after them; SQL_C_DEFAULT: left as it is
    bool afterTheLastRow = false;        // bound anew once every row has come
};

// Whether the row's value of the column is in the buffer as the binding converts it.
::testing::AssertionResult HoldsValue(const ColumnBuffer& buffer, const ColumnBinding& binding, int id, bool isText) {
    const std::string text = isText ? TextOf(id) : std::to_string(CheckOf(id));
    if (binding.cType == SQL_C_SLONG) {
        if (buffer.Number() == CheckOf(id)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "holds the number " << buffer.Number() << ", not " << CheckOf(id);
    }
    const std::string expected = text.substr(0, static_cast<std::size_t>(binding.length) - 1);
    if (Text(buffer.bytes) == expected && buffer.indicator == static_cast<SQLLEN>(text.size())) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "holds '" << Text(buffer.bytes) << "' with indicator " << buffer.indicator
                                         << ", not '" << expected << "' with " << text.size();
}

// A column bound anew mid-result, to another C type or buffer length, or for the
// first time: in process the driver converts the next rows for the new binding.
// Through the bridge too, or, while rows fetched ahead for the old binding
// remain, the binding call fails with the bridge's own record and the old
// binding stays, its values right: never a successful fetch that leaves a bound
// buffer without the row's value.
void UnboundColumnsRoadTest::RebindsMidResult() {
    ASSERT_TRUE(Succeeds("DROP TABLE IF EXISTS vxl_odbc_test"));
    ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (id INTEGER, chk INTEGER, txt VARCHAR(20))"));
    ASSERT_TRUE(Succeeds("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                         std::to_string(LongResultRows) +
                         ") INSERT INTO vxl_odbc_test SELECT i, i * 3, 't' || i FROM n"));
    constexpr ColumnBinding Unbound{};
    constexpr ColumnBinding Number{SQL_C_SLONG, 4};
    constexpr ColumnBinding LongText{SQL_C_CHAR, 32};
    const RebindCase cases[] = {
        {"chk bound again as text", {Number, LongText}, {LongText, Unbound}},
        {"chk and txt bound for the first time", {Unbound, Unbound}, {Number, LongText}},
        {"txt bound again to a buffer shorter than its values", {Number, LongText}, {Unbound, {SQL_C_CHAR, 3}}},
        {"txt bound again as before, to another buffer", {Number, LongText}, {Unbound, LongText}},
        {"chk bound again as text after the last row", {Number, LongText}, {LongText, Unbound}, true},
    };
    for (const RebindCase& rebind : cases) {
        SCOPED_TRACE(rebind.name);
        ASSERT_TRUE(Succeeds("SELECT id, chk, txt FROM vxl_odbc_test ORDER BY id"));
        SQLINTEGER id = 0;
        std::array<ColumnBuffer, 2> first;
        std::array<ColumnBuffer, 2> later;
        ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_SLONG, &id, 0, nullptr), SQL_SUCCESS);
        for (std::size_t column = 0; column < 2; ++column) {
            if (rebind.first[column].cType != SQL_C_DEFAULT) {
                ASSERT_EQ(SQLBindCol(statement_, static_cast<SQLUSMALLINT>(column + 2), rebind.first[column].cType,
                                     first[column].bytes.data(), rebind.first[column].length,
                                     &first[column].indicator),
                          SQL_SUCCESS);
            }
        }
        const int takenFirst = rebind.afterTheLastRow ? LongResultRows : TakenBeforeRebinding;
        for (int row = 1; row <= takenFirst; ++row) {
            ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(statement_)));
            ASSERT_EQ(id, row);
        }
        // Binding the columns anew, in order: a refusal stops there.
        std::array<ColumnBinding, 2> now = rebind.first;
        std::array<const ColumnBuffer*, 2> current = {&first[0], &first[1]};
        std::array<bool, 2> offered = {false, false};
        bool refused = false;
        for (std::size_t column = 0; column < 2 && !refused; ++column) {
            if (rebind.later[column].cType == SQL_C_DEFAULT) {
                continue;
            }
            offered[column] = true;
            first[column].Mark();
            later[column].Mark();
            const SQLRETURN bound =
                SQLBindCol(statement_, static_cast<SQLUSMALLINT>(column + 2), rebind.later[column].cType,
                           later[column].bytes.data(), rebind.later[column].length, &later[column].indicator);
            if (bound == SQL_SUCCESS) {
                now[column] = rebind.later[column];
                current[column] = &later[column];
                continue;
            }
            const OdbcDiagnostic refusal = ReadError(environment_, connection_, statement_);
            ASSERT_EQ(bound, SQL_ERROR) << refusal.state << " " << refusal.message;
            // In process the driver takes every binding; the bridge refuses one only
            // while rows fetched ahead remain.
            EXPECT_TRUE(ThroughTheBridge()) << refusal.message;
            EXPECT_FALSE(rebind.afterTheLastRow);
            EXPECT_EQ(refusal.state, "S1000");
            EXPECT_NE(refusal.message.find("fetched ahead"), std::string::npos) << refusal.message;
            refused = true;
        }
        for (int row = takenFirst + 1; row <= LongResultRows && !HasFailure(); ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            const SQLRETURN fetched = SQLFetch(statement_);
            ASSERT_TRUE(SQL_SUCCEEDED(fetched)) << fetched;
            ASSERT_EQ(id, row);
            for (std::size_t column = 0; column < 2; ++column) {
                if (now[column].cType != SQL_C_DEFAULT) {
                    EXPECT_TRUE(HoldsValue(*current[column], now[column], row, column == 1)) << "column " << column + 2;
                }
                if (offered[column] && current[column] != &later[column]) {
                    EXPECT_TRUE(later[column].Untouched()) << "column " << column + 2 << " refused";
                }
            }
        }
        if (!HasFailure()) {
            EXPECT_EQ(SQLFetch(statement_), SQL_NO_DATA);
        }
        SQLFreeStmt(statement_, SQL_CLOSE);
        SQLFreeStmt(statement_, SQL_UNBIND);
    }
}

// Rows long enough that their result fills more than one batch of the bridge,
// which fetches them one at a time (their text may not fit its buffer).
constexpr int LongRows = 9000;
constexpr int LongTextLength = 2000;

// A column bound anew to another C type after each row until a binding call
// succeeds: through the bridge it does once no row fetched ahead remains in the
// client, at a batch's end, where the server may hold the next row, fetched for
// the old binding, that did not fit. Every row after that holds its value
// converted for the new binding, or the binding is refused and the old one
// keeps taking the values. Then the same column bound again as before, to
// another buffer, after every row.
void UnboundColumnsRoadTest::RebindsAtABatchEnd() {
    ASSERT_TRUE(Succeeds("DROP TABLE IF EXISTS vxl_odbc_test"));
    ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (id INTEGER, chk INTEGER, txt VARCHAR(2100))"));
    const std::string text = IsPostgreSql() ? "repeat('0', " + std::to_string(LongTextLength) + ")"
                                            : "hex(zeroblob(" + std::to_string(LongTextLength / 2) + "))";
    ASSERT_TRUE(Succeeds("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                         std::to_string(LongRows) + ") INSERT INTO vxl_odbc_test SELECT i, i * 3, " + text +
                         " FROM n"));
    ASSERT_TRUE(Succeeds("SELECT id, chk, txt FROM vxl_odbc_test ORDER BY id"));
    SQLINTEGER id = 0;
    SQLINTEGER check = 0;
    std::vector<SQLCHAR> longText(2 * LongTextLength);
    SQLLEN textIndicator = 0;
    ColumnBuffer later;
    ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_SLONG, &id, 0, nullptr), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(statement_, 2, SQL_C_SLONG, &check, 0, nullptr), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(statement_, 3, SQL_C_CHAR, longText.data(), static_cast<SQLLEN>(longText.size()),
                         &textIndicator),
              SQL_SUCCESS);
    constexpr ColumnBinding Text{SQL_C_CHAR, 32};
    int reboundAfter = 0;
    int refusals = 0;
    for (int row = 1; row <= LongRows && !HasFailure(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        check = -1;
        later.Mark();
        ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(statement_)));
        ASSERT_EQ(id, row);
        ASSERT_EQ(textIndicator, LongTextLength);
        if (reboundAfter != 0) {
            EXPECT_TRUE(HoldsValue(later, Text, row, false));
            continue;
        }
        ASSERT_EQ(check, CheckOf(row));
        const SQLRETURN bound = SQLBindCol(statement_, 2, Text.cType, later.bytes.data(), Text.length, &later.indicator);
        if (bound == SQL_SUCCESS) {
            reboundAfter = row;
            continue;
        }
        const OdbcDiagnostic refusal = ReadError(environment_, connection_, statement_);
        ASSERT_EQ(bound, SQL_ERROR) << refusal.state << " " << refusal.message;
        ASSERT_TRUE(ThroughTheBridge()) << refusal.message;
        ASSERT_EQ(refusal.state, "S1000") << refusal.message;
        ++refusals;
    }
    if (!HasFailure()) {
        EXPECT_EQ(SQLFetch(statement_), SQL_NO_DATA);
    }
    EXPECT_NE(reboundAfter, 0);
    RecordProperty("ReboundAfterRow", reboundAfter);
    RecordProperty("Refusals", refusals);
    SQLFreeStmt(statement_, SQL_CLOSE);

    // Bound again as before, to the other of two buffers after every row: each
    // binding is taken, and the row that waited at a batch's end keeps its value.
    ASSERT_TRUE(Succeeds("SELECT id, chk, txt FROM vxl_odbc_test ORDER BY id"));
    std::array<SQLINTEGER, 2> checks{};
    ASSERT_EQ(SQLBindCol(statement_, 2, SQL_C_SLONG, &checks[0], 0, nullptr), SQL_SUCCESS);
    for (int row = 1; row <= LongRows && !HasFailure(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        SQLINTEGER& bound = checks[static_cast<std::size_t>(row - 1) % 2];
        bound = -1;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(statement_)));
        ASSERT_EQ(id, row);
        ASSERT_EQ(bound, CheckOf(row));
        ASSERT_EQ(SQLBindCol(statement_, 2, SQL_C_SLONG, &checks[static_cast<std::size_t>(row) % 2], 0, nullptr),
                  SQL_SUCCESS);
    }
    if (!HasFailure()) {
        EXPECT_EQ(SQLFetch(statement_), SQL_NO_DATA);
    }
    SQLFreeStmt(statement_, SQL_CLOSE);
    SQLFreeStmt(statement_, SQL_UNBIND);
}

TEST_P(UnboundColumnsRoadTest, AFetchAfterAnUnbindLeavesUnboundBuffersAlone) { UnbindsMidResult(); }
TEST_P(UnboundColumnsRoadTest, AColumnBoundAnewMidResultTakesItsValueOrIsRefused) { RebindsMidResult(); }
TEST_P(UnboundColumnsRoadTest, AColumnBoundAnewAtABatchEndTakesItsValueOrIsRefused) { RebindsAtABatchEnd(); }

INSTANTIATE_TEST_SUITE_P(Drivers, UnboundColumnsRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()), BothArchitectures),
                         DriverAndArchitectureName);

// The same through the native x86-64 server.
class UnboundColumnsNativeServerTest : public UnboundColumnsRoadTest {
protected:
    bool ThroughTheBridge() const override { return true; }

private:
    NativeServerRoad road_{Architecture()};
};

TEST_P(UnboundColumnsNativeServerTest, AFetchAfterAnUnbindLeavesUnboundBuffersAlone) { UnbindsMidResult(); }
TEST_P(UnboundColumnsNativeServerTest, AColumnBoundAnewMidResultTakesItsValueOrIsRefused) { RebindsMidResult(); }
TEST_P(UnboundColumnsNativeServerTest, AColumnBoundAnewAtABatchEndTakesItsValueOrIsRefused) { RebindsAtABatchEnd(); }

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

    bool ThroughTheBridge() const override { return true; }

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
        for (int row = 1; row <= StatementBindingsResultRows + 1; ++row) {
            const SQLINTEGER idBefore = id;
            const std::string nameBefore = Text(name);
            const SQLRETURN fetched = SQLFetch(statement_);
            if (fetched != (row <= StatementBindingsResultRows ? SQL_SUCCESS : SQL_NO_DATA) ||
                (fetched == SQL_SUCCESS &&
                 ((id != row && id != idBefore) ||
                  (Text(name) != StatementBindingsNameOf(row) && Text(name) != nameBefore)))) {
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
                                                        source.password.c_str(), Architecture(),
                                                        Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30))),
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
// after the reset, with the same SQLSTATE.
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
    // Until the resets have met this many executions and the record of one of
    // them was read before the next reset dropped it, within a bound: on a busy
    // machine the next reset often comes first.
    constexpr int LeastFailed = 3;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int execution = 0;
    int failed = 0;
    int stated = 0;  // failed executions whose record the next reset had not dropped yet
    std::string failure;
    AgainstFreeStmt(SQL_RESET_PARAMS, [&] {
        SQLFreeStmt(statement_, SQL_CLOSE);
        wanted = 1 + execution % StatementBindingsResultRows;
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
            // The other thread's next reset drops the record, as any call on the
            // statement does: a record read must be the one of one thread.
            const OdbcDiagnostic diagnostic = ReadError(environment_, connection_, statement_);
            if (diagnostic.result == SQL_SUCCESS && diagnostic.state != oneThread.state) {
                failure = "execution " + std::to_string(execution) + " failed with " + diagnostic.state + " " +
                          diagnostic.message;
                return false;
            }
            stated += diagnostic.result == SQL_SUCCESS ? 1 : 0;
        } else {
            failure = "execution " + std::to_string(execution) + " returned " + std::to_string(executed);
            return false;
        }
        ++execution;
        return execution < Executions ||
               ((failed < LeastFailed || stated == 0) && std::chrono::steady_clock::now() < deadline);
    });
    EXPECT_EQ(failure, "");
    EXPECT_GE(execution, Executions);
    // The race took place: resets met executions, and their records were read.
    EXPECT_GE(failed, LeastFailed);
    EXPECT_GT(stated, 0);
    RecordProperty("FailedExecutions", failed);
}

// Another thread's cancels and closes, at random moments, against executions of a
// result, or of two results where the database runs two statements in one
// execution, one after the other: each ends the result it was aimed at, or leaves
// it whole, never a result executed after it. Every result ends with its last row
// or with an error, or, when a cancel came after its execution was asked for,
// with SQL_NO_DATA: SQLite's driver closes its cursor at a cancel while the driver
// manager goes on fetching from it, in process too. A result that ends early with
// no cancel or close begun since its execution was asked for, nor under way then,
// has lost rows: a cancel or close counts as begun before it enters the library,
// and may enter it only after the execution when its thread is delayed. Some
// rounds begin only once every cancel and close has returned, and none begins
// during them: such a round ends with its last row, whatever came before.
// Seeded by the test seed (VXL_TEST_SEED), which is printed.
TEST_P(BridgeStatementThreadsTest, AnotherThreadsCancelOrCloseEndsNoLaterResultEarly) {
    constexpr int Rows = 300;
    ASSERT_TRUE(Succeeds("DROP TABLE IF EXISTS vxl_odbc_test"));
    ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (id INTEGER)"));
    ASSERT_TRUE(Succeeds("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                         std::to_string(Rows) + ") INSERT INTO vxl_odbc_test SELECT i FROM n"));
    const unsigned seed = VxlTest::TestSeed();
    SCOPED_TRACE("VXL_TEST_SEED=" + std::to_string(seed));
    std::mt19937 executing(seed);
    std::mt19937 interrupting(seed + 1);
    const auto pause = [](std::mt19937& random, int most) {
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, most)(random)));
    };
    // SQLite's driver runs one statement an execution.
    const bool twoResults = IsPostgreSql();
    const std::string single = "SELECT id FROM vxl_odbc_test ORDER BY id";
    constexpr auto RunTime = std::chrono::seconds(4);
    constexpr int LeastRounds = 200;
    SQLINTEGER id = 0;
    ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_SLONG, &id, 0, nullptr), SQL_SUCCESS);
    std::atomic<bool> done{false};
    std::atomic<bool> quiet{false};     // no cancel or close may begin
    std::atomic<int> underWay{0};       // cancels and closes begun and not yet returned
    std::atomic<int> interruptions{0};  // begun
    std::atomic<int> returned{0};       // of those begun
    std::thread interrupter([&] {
        while (!done.load()) {
            pause(interrupting, 3000);
            underWay.fetch_add(1);
            if (quiet.load()) {
                underWay.fetch_sub(1);
                continue;
            }
            interruptions.fetch_add(1);
            if (std::bernoulli_distribution(0.5)(interrupting)) {
                SQLCancel(statement_);
            } else {
                SQLFreeStmt(statement_, SQL_CLOSE);
            }
            returned.fetch_add(1);
            underWay.fetch_sub(1);
        }
    });
    int rounds = 0;
    int interrupted = 0;  // rounds that an interruption met
    int quietRounds = 0;
    std::string failure;
    for (const auto started = std::chrono::steady_clock::now();
         failure.empty() && (std::chrono::steady_clock::now() - started < RunTime || rounds < LeastRounds);
         ++rounds) {
        const bool calm = std::bernoulli_distribution(0.25)(executing);
        const bool both = twoResults && std::bernoulli_distribution(0.5)(executing);
        if (calm) {
            quiet = true;
            while (underWay.load() != 0) {
                std::this_thread::yield();
            }
            ++quietRounds;
        }
        // Only what had returned before the execution was asked for is earlier.
        const int returnedBefore = returned.load();
        const auto interruptedSince = [&] { return interruptions.load() != returnedBefore; };
        const std::string round = std::string(calm ? "quiet " : "") + (both ? "two-result " : "") + "round " +
                                  std::to_string(rounds);
        SQLFreeStmt(statement_, SQL_CLOSE);
        const std::string sql = both ? single + "; " + single : single;
        if (!SQL_SUCCEEDED(SQLExecDirect(statement_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                                         SQL_NTS))) {
            if (!interruptedSince()) {
                failure = round + ": the execution failed";
            }
            quiet = false;
            ++interrupted;
            continue;
        }
        for (int result = 1; failure.empty() && result <= (both ? 2 : 1); ++result) {
            if (result == 2) {
                const SQLRETURN more = SQLMoreResults(statement_);
                if (more == SQL_ERROR || (more == SQL_NO_DATA && interruptedSince())) {
                    break;
                }
                if (more != SQL_SUCCESS) {
                    failure = round + ": the second result answered " + std::to_string(more);
                    break;
                }
            }
            bool ended = false;
            for (int row = 1; !ended; ++row) {
                if (row % 50 == 0) {
                    pause(executing, 200);
                }
                const SQLRETURN fetched = SQLFetch(statement_);
                if ((fetched == SQL_ERROR || fetched == SQL_NO_DATA) && interruptedSince()) {
                    ended = true;
                    result = 2;
                } else if (fetched == SQL_NO_DATA && row == Rows + 1) {
                    ended = true;
                } else if (fetched != SQL_SUCCESS || id != row) {
                    const OdbcDiagnostic diagnostic = ReadError(environment_, connection_, statement_);
                    failure = round + ", result " + std::to_string(result) + ", row " + std::to_string(row) +
                              ": fetch answered " + std::to_string(fetched) + " with id " + std::to_string(id) +
                              " " + diagnostic.state + " " + diagnostic.message;
                    ended = true;
                }
            }
        }
        interrupted += interruptedSince() ? 1 : 0;
        quiet = false;
    }
    done = true;
    interrupter.join();
    ASSERT_EQ(failure, "");
    // The race took place: interruptions met results under way, and rounds began after them.
    EXPECT_GT(interrupted, LeastRounds / 4) << rounds << " rounds";
    EXPECT_GT(quietRounds, LeastRounds / 10) << rounds << " rounds";
    RecordProperty("Rounds", rounds);
    RecordProperty("Interrupted", interrupted);
    SQLFreeStmt(statement_, SQL_CLOSE);
    SQLFreeStmt(statement_, SQL_UNBIND);
}

INSTANTIATE_TEST_SUITE_P(Drivers, BridgeStatementThreadsTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()), BothArchitectures),
                         DriverAndArchitectureName);

}  // namespace
}  // namespace VxlTest

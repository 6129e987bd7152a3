// Calls made while the server still writes the fetch batch that the client hands out: each leaves
// what the application sees as it was, and a server that dies ends the program as before.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ChildProcesses.h"
#include "NativeServerRoad.h"
#include "RealDriversFixture.h"
#include "TestDatabases.h"

namespace VxlTest {
namespace {

// Far more rows than the client takes before its call: the server is still
// fetching them, in one batch, while the client makes it.
constexpr int StreamedBatchRows = 20000;
constexpr int StreamedBatchTakenFirst = 10;

std::string StreamedBatchNameOf(int id) { return "n" + std::to_string(id % 100); }

// Public, so that the table of cases reaches the statement and the checks.
class StreamedBatchRoadTest : public RealDriversTest {
public:
    using RealDriversTest::connection_;
    using RealDriversTest::statement_;

    explicit StreamedBatchRoadTest(int rows = StreamedBatchRows, int takenFirst = StreamedBatchTakenFirst)
        : rows_(rows), takenFirst_(takenFirst) {}

    void SetUp() override {
        RealDriversTest::SetUp();
        ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (id INTEGER, name VARCHAR(20))"));
        ASSERT_TRUE(Succeeds("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                             std::to_string(rows_) + ") INSERT INTO vxl_odbc_test SELECT i, 'n' || (i % 100) FROM n"));
    }

    // Executes the ordered SELECT with id and name bound, and takes the first rows.
    void StartResult() {
        ASSERT_TRUE(Succeeds("SELECT id, name FROM vxl_odbc_test ORDER BY id"));
        ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_SLONG, &id_, 0, nullptr), SQL_SUCCESS);
        ASSERT_EQ(SQLBindCol(statement_, 2, SQL_C_CHAR, name_.data(), name_.size(), &nameIndicator_), SQL_SUCCESS);
        for (int row = 1; row <= takenFirst_; ++row) {
            ASSERT_EQ(SQLFetch(statement_), SQL_SUCCESS);
            ASSERT_EQ(id_, row);
        }
    }

    // What reading the statement's first diagnostic record returns.
    SQLRETURN FirstDiagnostic() {
        std::array<SQLCHAR, 6> state{};
        std::array<SQLCHAR, 256> message{};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        return SQLGetDiagRec(SQL_HANDLE_STMT, statement_, 1, state.data(), &native, message.data(), message.size(),
                             &length);
    }

    // Runs check after the first rows were taken; the statement is closed and
    // unbound afterwards, ready for the next check.
    void AfterTheFirstRows(const std::function<void()>& check) {
        StartResult();
        check();
        SQLFreeStmt(statement_, SQL_CLOSE);
        SQLFreeStmt(statement_, SQL_UNBIND);
    }

    // The rest of the result: every id in order with the name in names, then its end.
    ::testing::AssertionResult RestArrives(const std::array<SQLCHAR, 32>& names) {
        for (int row = takenFirst_ + 1; row <= rows_; ++row) {
            const SQLRETURN result = SQLFetch(statement_);
            const std::string name = reinterpret_cast<const char*>(names.data());
            if (result != SQL_SUCCESS || id_ != row || name != StreamedBatchNameOf(row)) {
                return ::testing::AssertionFailure()
                       << "row " << row << ": " << result << " " << id_ << " " << name;
            }
        }
        const SQLRETURN end = SQLFetch(statement_);
        return end == SQL_NO_DATA ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "end " << end;
    }

    // The statement, and a second one of the connection, answer a new query.
    ::testing::AssertionResult CountsRowsAgain() {
        SQLFreeStmt(statement_, SQL_UNBIND);
        for (SQLHSTMT counting : std::array<SQLHSTMT, 2>{statement_, SQL_NULL_HSTMT}) {
            SQLHSTMT used = counting;
            if (used == SQL_NULL_HSTMT && SQLAllocStmt(connection_, &used) != SQL_SUCCESS) {
                return ::testing::AssertionFailure() << "no second statement";
            }
            SQLFreeStmt(used, SQL_CLOSE);
            SQLINTEGER count = 0;
            std::string sql = "SELECT COUNT(*) FROM vxl_odbc_test";
            const bool counted =
                SQL_SUCCEEDED(SQLExecDirect(used, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)) &&
                SQLBindCol(used, 1, SQL_C_SLONG, &count, 0, nullptr) == SQL_SUCCESS &&
                SQLFetch(used) == SQL_SUCCESS && SQLFetch(used) == SQL_NO_DATA;
            if (counting == SQL_NULL_HSTMT) {
                SQLFreeStmt(used, SQL_DROP);
            }
            if (!counted || count != rows_) {
                return ::testing::AssertionFailure() << "count " << count;
            }
        }
        return ::testing::AssertionSuccess();
    }

    SQLINTEGER id_ = 0;
    std::array<SQLCHAR, 32> name_{};
    SQLLEN nameIndicator_ = 0;

private:
    int rows_;
    int takenFirst_;
};

struct MidBatchCase {
    const char* name = "";
    // Runs after the first rows were taken; returns what went wrong, or nothing.
    std::function<::testing::AssertionResult(StreamedBatchRoadTest&)> call;
};

TEST_P(StreamedBatchRoadTest, CallsWhileTheServerStillFillsTheBatchSeeWhatTheyAlwaysSaw) {
    const MidBatchCase cases[] = {
        {"reads diagnostics and descriptions, then takes the rest",
         [](StreamedBatchRoadTest& test) {
             const SQLRETURN diagnostic = test.FirstDiagnostic();
             SQLSMALLINT length = 0;
             SQLSMALLINT columns = 0;
             SQLNumResultCols(test.statement_, &columns);
             std::array<SQLCHAR, 32> column{};
             SQLSMALLINT type = 0, digits = 0, nullable = 0;
             SQLULEN size = 0;
             SQLDescribeCol(test.statement_, 2, column.data(), column.size(), &length, &type, &size, &digits,
                            &nullable);
             if (diagnostic != SQL_NO_DATA || columns != 2 ||
                 std::string(reinterpret_cast<const char*>(column.data())) != "name") {
                 return ::testing::AssertionFailure() << "diagnostic " << diagnostic << ", " << columns << " columns";
             }
             return test.RestArrives(test.name_);
         }},
        {"rebinds a column to another buffer, which takes every later row",
         [](StreamedBatchRoadTest& test) {
             std::array<SQLCHAR, 32> other{};
             SQLLEN indicator = 0;
             if (SQLBindCol(test.statement_, 2, SQL_C_CHAR, other.data(), other.size(), &indicator) != SQL_SUCCESS) {
                 return ::testing::AssertionFailure() << "rebinding refused";
             }
             const ::testing::AssertionResult rest = test.RestArrives(other);
             if (rest && std::string(reinterpret_cast<const char*>(test.name_.data())) !=
                             StreamedBatchNameOf(StreamedBatchTakenFirst)) {
                 return ::testing::AssertionFailure() << "the old buffer was written after the rebinding";
             }
             return rest;
         }},
        {"runs a query on another statement, then takes the rest",
         [](StreamedBatchRoadTest& test) {
             SQLHSTMT other = SQL_NULL_HSTMT;
             SQLAllocStmt(test.connection_, &other);
             SQLINTEGER count = 0;
             std::string sql = "SELECT COUNT(*) FROM vxl_odbc_test WHERE id > 5";
             SQLExecDirect(other, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
             SQLBindCol(other, 1, SQL_C_SLONG, &count, 0, nullptr);
             const SQLRETURN fetched = SQLFetch(other);
             SQLFreeStmt(other, SQL_DROP);
             if (fetched != SQL_SUCCESS || count != StreamedBatchRows - 5) {
                 return ::testing::AssertionFailure() << "count " << count;
             }
             return test.RestArrives(test.name_);
         }},
        {"closes the cursor and executes anew",
         [](StreamedBatchRoadTest& test) {
             if (SQLFreeStmt(test.statement_, SQL_CLOSE) != SQL_SUCCESS) {
                 return ::testing::AssertionFailure() << "close refused";
             }
             return test.CountsRowsAgain();
         }},
        {"cancels and executes anew",
         [](StreamedBatchRoadTest& test) {
             if (SQLCancel(test.statement_) != SQL_SUCCESS) {
                 return ::testing::AssertionFailure() << "cancel refused";
             }
             return test.CountsRowsAgain();
         }},
    };
    for (const MidBatchCase& midBatch : cases) {
        AfterTheFirstRows([&] { EXPECT_TRUE(midBatch.call(*this)) << midBatch.name; });
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, StreamedBatchRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()), BothArchitectures),
                         DriverAndArchitectureName);

// Far more rows than the server has written when the client's second thread calls:
// the batch holds all of them, so that the server still writes it meanwhile.
constexpr int ManyRows = 200000;

// Through the native x86-64 server ("64", a bridge of that architecture in place
// of the in-process back end) and through the i386 one ("32") as the program uses it.
class StreamedBatchThreadsTest : public StreamedBatchRoadTest {
public:
    StreamedBatchThreadsTest() : StreamedBatchRoadTest(ManyRows, 1) {}

private:
    NativeServerRoad road_{Architecture()};
};

struct SecondThreadCase {
    const char* name = "";
    // Made on a second client thread while the server still writes the batch;
    // returns what went wrong, or nothing.
    std::function<::testing::AssertionResult(StreamedBatchThreadsTest&)> call;
    // Then on the first thread.
    std::function<::testing::AssertionResult(StreamedBatchThreadsTest&)> after;
};

::testing::AssertionResult Returned(const char* call, SQLRETURN result, SQLRETURN expected) {
    if (result == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << call << " returned " << result;
}

// Every call may come from any thread: made while the server still writes the
// batch whose first row the first thread has taken, each answers as it would
// between batches, and the first thread then goes on as it would after it.
TEST_P(StreamedBatchThreadsTest, ASecondThreadsCallsWhileTheServerWritesTheBatchAnswerAsBetweenBatches) {
    const SecondThreadCase cases[] = {
        {"describes the result",
         [](StreamedBatchThreadsTest& test) {
             SQLSMALLINT columns = 0;
             std::array<SQLCHAR, 32> column{};
             SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
             SQLULEN size = 0;
             SQLLEN numeric = 0;
             const SQLRETURN described = SQLDescribeCol(test.statement_, 2, column.data(), column.size(), &length,
                                                        &type, &size, &digits, &nullable);
             const SQLRETURN attribute =
                 SQLColAttributes(test.statement_, 2, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr, &numeric);
             if (SQLNumResultCols(test.statement_, &columns) != SQL_SUCCESS || columns != 2 ||
                 described != SQL_SUCCESS || std::string(reinterpret_cast<const char*>(column.data())) != "name" ||
                 attribute != SQL_SUCCESS || numeric < 20) {
                 return ::testing::AssertionFailure() << columns << " columns, " << described << " " << attribute;
             }
             return ::testing::AssertionSuccess();
         },
         [](StreamedBatchThreadsTest& test) { return test.RestArrives(test.name_); }},
        {"reads the statement's diagnostics",
         [](StreamedBatchThreadsTest& test) {
             return Returned("SQLGetDiagRec", test.FirstDiagnostic(), SQL_NO_DATA);
         },
         [](StreamedBatchThreadsTest& test) { return test.RestArrives(test.name_); }},
        {"closes the cursor",
         [](StreamedBatchThreadsTest& test) {
             return Returned("SQLFreeStmt(SQL_CLOSE)", SQLFreeStmt(test.statement_, SQL_CLOSE), SQL_SUCCESS);
         },
         [](StreamedBatchThreadsTest& test) { return test.CountsRowsAgain(); }},
        {"cancels",
         [](StreamedBatchThreadsTest& test) {
             return Returned("SQLCancel", SQLCancel(test.statement_), SQL_SUCCESS);
         },
         [](StreamedBatchThreadsTest& test) { return test.CountsRowsAgain(); }},
        {"frees the statement",
         [](StreamedBatchThreadsTest& test) {
             return Returned("SQLFreeStmt(SQL_DROP)", SQLFreeStmt(test.statement_, SQL_DROP), SQL_SUCCESS);
         },
         [](StreamedBatchThreadsTest& test) {
             // The handle is gone; a new statement of the connection works.
             test.statement_ = SQL_NULL_HSTMT;
             if (SQLAllocStmt(test.connection_, &test.statement_) != SQL_SUCCESS) {
                 return ::testing::AssertionFailure() << "no new statement";
             }
             return test.CountsRowsAgain();
         }},
    };
    for (const SecondThreadCase& secondThread : cases) {
        AfterTheFirstRows([&] {
            ::testing::AssertionResult called = ::testing::AssertionFailure() << "not called";
            std::thread([&] { called = secondThread.call(*this); }).join();
            EXPECT_TRUE(called) << secondThread.name;
            EXPECT_TRUE(secondThread.after(*this)) << secondThread.name;
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, StreamedBatchThreadsTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()), BothArchitectures),
                         DriverAndArchitectureName);

using StreamedBatchEndTest = StreamedBatchRoadTest;

// The rows handed out before the server died are the result's own, in order; the
// fetch that needs more ends the program with the dispatcher's report.
TEST_P(StreamedBatchEndTest, AServerKilledMidBatchEndsTheProgramAfterTheRowsItPublished) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            StartResult();
            for (const pid_t pid : ChildProcesses(::getpid(), "VxOdbcShmServer")) {
                ::kill(pid, SIGKILL);
            }
            for (int row = StreamedBatchTakenFirst + 1; SQLFetch(statement_) == SQL_SUCCESS; ++row) {
                if (id_ != row ||
                    std::string(reinterpret_cast<const char*>(name_.data())) != StreamedBatchNameOf(row)) {
                    std::exit(5);
                }
            }
            // The whole result may have been published before the server died.
            SQLHSTMT next = SQL_NULL_HSTMT;
            SQLAllocStmt(connection_, &next);
            std::exit(4);
        },
        "An internal error has occurred and this application will exit.\n\nSend canceled by handle");
}

INSTANTIATE_TEST_SUITE_P(Drivers, StreamedBatchEndTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(OdbcArchitecture::Bits32)),
                         DriverAndArchitectureName);

}  // namespace
}  // namespace VxlTest

// The application's own buffers through both servers as in process: a value takes only the bytes the
// driver writes there, its indicator comes after it, neighbouring variables keep theirs, a buffer
// that ends where memory ends is read and written no further, and a buffer of any size works.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BridgeRoads.h"

namespace VxlTest {
namespace {

// What one fetch or execution left in the application's variables.
struct LayoutSight {
    SQLRETURN result = SQL_SUCCESS;
    std::string state;
    std::vector<std::int64_t> values;

    bool operator==(const LayoutSight&) const = default;
};

using LayoutSights = std::vector<LayoutSight>;

std::ostream& operator<<(std::ostream& out, const LayoutSight& sight) {
    out << "[" << sight.result << " " << sight.state;
    for (const std::int64_t value : sight.values) {
        out << " " << value;
    }
    return out << "]";
}

std::string Describe(const LayoutSights& sights) {
    std::ostringstream out;
    for (const LayoutSight& sight : sights) {
        out << "\n  " << sight;
    }
    return out.str();
}

LayoutSight Saw(RoadSession& session, SQLRETURN result, std::vector<std::int64_t> values) {
    LayoutSight sight{result, "", std::move(values)};
    if (result != SQL_SUCCESS && result != SQL_NO_DATA) {
        sight.state = RecordStates(session.Statement());
    }
    return sight;
}

// A NULL's value, which ODBC leaves undefined (the SQLite driver writes zeros
// there, psqlODBC nothing): not compared.
constexpr std::int64_t UndefinedValue = -7777777;

std::int64_t DefinedValue(SQLINTEGER value, SQLLEN indicator) {
    return indicator == SQL_NULL_DATA ? UndefinedValue : value;
}

// The rows of the table: 14 ids, an INTEGER that is NULL in every third row,
// a BIGINT and a binary value of 1 to 22 bytes.
constexpr int LayoutRows = 14;

class ApplicationLayoutsRoadTest : public DriverAndRoadTest {
protected:
    void SetUp() override {
        CheckTheI386ServersHeap();
        RoadSession session(Source(), Orlevant::OdbcArchitecture::Bits64);
        ASSERT_TRUE(session.Runs("DROP TABLE IF EXISTS vxl_layout_test"));
        ASSERT_TRUE(session.Runs(std::string("CREATE TABLE vxl_layout_test (id INTEGER, i INTEGER, b BIGINT, bl ") +
                                 (IsPostgreSql() ? "BYTEA" : "BLOB") + ")"));
        for (int id = 1; id <= LayoutRows; ++id) {
            std::string hex;
            for (int byte = 0; byte < (id * 3) % 22 + 1; ++byte) {
                hex += byte % 2 == 0 ? "5a" : "0f";
            }
            const std::string bytes = IsPostgreSql() ? "decode('" + hex + "', 'hex')" : "X'" + hex + "'";
            const std::string number = id % 3 == 0 ? "NULL" : std::to_string(id * 1000 + 7);
            ASSERT_TRUE(session.Runs("INSERT INTO vxl_layout_test VALUES (" + std::to_string(id) + ", " + number +
                                     ", " + std::to_string(id * 5000000000LL) + ", " + bytes + ")"));
        }
    }

    void TearDown() override {
        LeaveTheBridge();
        RoadSession session(Source(), Orlevant::OdbcArchitecture::Bits64);
        EXPECT_TRUE(session.Runs("DROP TABLE IF EXISTS vxl_layout_test"));
    }

    void ExpectSameAsInProcess(const std::function<LayoutSights(RoadSession&)>& run, const std::string& what) {
        const auto [inProcess, bridged] = InProcessThenBridged(run);
        EXPECT_TRUE(bridged == inProcess) << what << "\nthrough the bridge:" << Describe(bridged)
                                          << "\nin process:" << Describe(inProcess);
    }
};

// A row structure of a value and its indicator, the value bound as
// SQL_C_DEFAULT with the length the application gives a fixed-size value (4,
// or 0, which ODBC has the driver ignore), and the id bound to the variable
// right after the structure: every row's value, indicator (a NULL's among
// them) and id are those in process.
TEST_P(ApplicationLayoutsRoadTest, ARowStructureAndItsNeighbourGetTheirOwnValues) {
    struct Row {
        SQLINTEGER v;
        SQLLEN ind;
    };
    for (const SQLLEN length : {SQLLEN{4}, SQLLEN{0}}) {
        ExpectSameAsInProcess(
            [&](RoadSession& session) {
                LayoutSights sights;
                EXPECT_TRUE(session.Runs("SELECT i, id FROM vxl_layout_test ORDER BY id"));
                struct {
                    Row row;
                    SQLINTEGER id;
                    SQLLEN idIndicator;
                } memory{};
                EXPECT_EQ(SQLBindCol(session.Statement(), 1, SQL_C_DEFAULT, &memory.row.v, length, &memory.row.ind),
                          SQL_SUCCESS);
                EXPECT_EQ(SQLBindCol(session.Statement(), 2, SQL_C_SLONG, &memory.id, 0, &memory.idIndicator),
                          SQL_SUCCESS);
                for (;;) {
                    memory.row = Row{-1, 4242};
                    memory.id = 0;
                    const SQLRETURN result = SQLFetch(session.Statement());
                    sights.push_back(
                        Saw(session, result, {DefinedValue(memory.row.v, memory.row.ind), memory.row.ind, memory.id}));
                    if (!SQL_SUCCEEDED(result)) {
                        return sights;
                    }
                }
            },
            "SQL_C_DEFAULT of length " + std::to_string(length));
    }
}

// An output parameter bound as SQL_C_DEFAULT into a row structure: a NULL
// sets the indicator after it, a number the value, as in process.
TEST_P(ApplicationLayoutsRoadTest, AnOutputParameterInARowStructureGetsItsIndicator) {
    struct Row {
        SQLINTEGER v;
        SQLLEN ind;
    };
    ExpectSameAsInProcess(
        [&](RoadSession& session) {
            LayoutSights sights;
            for (const char* sql : {"{? = call abs(CAST(NULL AS INTEGER))}", "{? = call abs(-7)}"}) {
                SQLFreeStmt(session.Statement(), SQL_CLOSE);
                SQLFreeStmt(session.Statement(), SQL_RESET_PARAMS);
                Row row{-1, 4242};
                SQLRETURN result = SQLBindParameter(session.Statement(), 1, SQL_PARAM_OUTPUT, SQL_C_DEFAULT,
                                                    SQL_INTEGER, 10, 0, &row.v, 4, &row.ind);
                if (SQL_SUCCEEDED(result)) {
                    result = SQLExecDirect(session.Statement(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)),
                                           SQL_NTS);
                }
                sights.push_back(Saw(session, result, {DefinedValue(row.v, row.ind), row.ind}));
            }
            SQLFreeStmt(session.Statement(), SQL_CLOSE);
            SQLFreeStmt(session.Statement(), SQL_RESET_PARAMS);
            return sights;
        },
        "output parameter");
}

// Two pages of which the second can be neither read nor written.
class PageEnd {
public:
    PageEnd() : size_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
        memory_ = ::mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(memory_, MAP_FAILED);
        EXPECT_EQ(::mprotect(static_cast<char*>(memory_) + size_, size_, PROT_NONE), 0);
    }
    ~PageEnd() { ::munmap(memory_, 2 * size_); }
    PageEnd(const PageEnd&) = delete;
    PageEnd& operator=(const PageEnd&) = delete;

    // The last bytes of the readable page.
    void* Last(std::size_t bytes) { return static_cast<char*>(memory_) + size_ - bytes; }

private:
    std::size_t size_;
    void* memory_;
};

// A 4-byte SQL_C_DEFAULT buffer that ends where readable memory ends takes
// every row of an INTEGER as in process: nothing is read or written past it.
TEST_P(ApplicationLayoutsRoadTest, ABufferAtTheEndOfReadableMemoryTakesEveryRow) {
    ExpectSameAsInProcess(
        [&](RoadSession& session) {
            LayoutSights sights;
            PageEnd page;
            auto* value = static_cast<SQLINTEGER*>(page.Last(sizeof(SQLINTEGER)));
            SQLLEN indicator = 0;
            EXPECT_TRUE(session.Runs("SELECT i FROM vxl_layout_test ORDER BY id"));
            EXPECT_EQ(SQLBindCol(session.Statement(), 1, SQL_C_DEFAULT, value, 4, &indicator), SQL_SUCCESS);
            for (;;) {
                *value = -1;
                const SQLRETURN result = SQLFetch(session.Statement());
                sights.push_back(Saw(session, result, {DefinedValue(*value, indicator), indicator}));
                if (!SQL_SUCCEEDED(result)) {
                    SQLFreeStmt(session.Statement(), SQL_UNBIND);
                    return sights;
                }
            }
        },
        "a buffer at the end of readable memory");
}

// A binary buffer of 20,000,000 bytes takes values of 1 to 22 bytes as in
// process: each row's indicator and bytes, and the sum of the whole buffer.
TEST_P(ApplicationLayoutsRoadTest, ABinaryBufferOfAnySizeTakesEveryRow) {
    constexpr std::size_t Size = 20000000;
    ExpectSameAsInProcess(
        [&](RoadSession& session) {
            LayoutSights sights;
            std::vector<std::uint8_t> buffer(Size, 0xA5);
            SQLLEN indicator = 0;
            EXPECT_TRUE(session.Runs("SELECT bl FROM vxl_layout_test ORDER BY id"));
            EXPECT_EQ(SQLBindCol(session.Statement(), 1, SQL_C_BINARY, buffer.data(), Size, &indicator),
                      SQL_SUCCESS);
            for (;;) {
                const SQLRETURN result = SQLFetch(session.Statement());
                std::int64_t sum = 0;
                for (const std::uint8_t byte : buffer) {
                    sum += byte;
                }
                std::int64_t first = 0;
                std::memcpy(&first, buffer.data(), sizeof first);
                sights.push_back(Saw(session, result, {indicator, first, sum}));
                if (!SQL_SUCCEEDED(result)) {
                    SQLFreeStmt(session.Statement(), SQL_UNBIND);
                    return sights;
                }
            }
        },
        "a binary buffer of 20,000,000 bytes");
}

// A value larger than a channel, in a binary buffer larger still: in process
// it arrives whole; through the bridge, which does not carry a value in pieces,
// the driver cuts it and the application has its cut record and whole length,
// and its bytes are the value's start.
TEST_P(ApplicationLayoutsRoadTest, AValueLargerThanAChannelIsCutWithItsRecordAndLength) {
    constexpr std::size_t Size = 20000000;
    constexpr std::int64_t ValueBytes = 17000000;
    const auto [inProcess, bridged] = InProcessThenBridged([&](RoadSession& session) {
        LayoutSights sights;
        std::vector<std::uint8_t> buffer(Size, 0xA5);
        SQLLEN indicator = 0;
        const std::string count = std::to_string(ValueBytes);
        const std::string sql = IsPostgreSql()
                                    ? "SELECT convert_to(repeat('Z', " + count + "), 'UTF8')"
                                    : "SELECT CAST(replace(hex(zeroblob(" + count + ")), '00', 'Z') AS BLOB)";
        EXPECT_TRUE(session.Runs(sql));
        EXPECT_EQ(SQLBindCol(session.Statement(), 1, SQL_C_BINARY, buffer.data(), Size, &indicator), SQL_SUCCESS);
        const SQLRETURN result = SQLFetch(session.Statement());
        const auto value = std::find_if(buffer.begin(), buffer.end(), [](std::uint8_t byte) { return byte != 'Z'; });
        const auto written =
            std::find_if(buffer.rbegin(), buffer.rend(), [](std::uint8_t byte) { return byte != 0xA5; });
        sights.push_back(Saw(session, result,
                             {indicator, value - buffer.begin(), static_cast<std::int64_t>(buffer.rend() - written)}));
        SQLFreeStmt(session.Statement(), SQL_CLOSE);
        SQLFreeStmt(session.Statement(), SQL_UNBIND);
        return sights;
    });
    EXPECT_EQ(inProcess, (LayoutSights{{SQL_SUCCESS, "", {ValueBytes, ValueBytes, ValueBytes}}}));
    ASSERT_EQ(bridged.size(), 1u);
    EXPECT_EQ(bridged[0].result, SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(bridged[0].state, "01004");
    ASSERT_EQ(bridged[0].values.size(), 3u);
    EXPECT_EQ(bridged[0].values[0], ValueBytes);
    EXPECT_GT(bridged[0].values[1], 0);
    EXPECT_EQ(bridged[0].values[1], bridged[0].values[2]) << "the bytes written are the value's start";
}

// Fetches that fail (a BIGINT cut into 4 bytes of SQL_C_BINARY: psqlODBC
// fails each with 07006), then SQL_UNBIND and the id bound alone: the rows
// after the failed ones arrive as in process, none lost.
TEST_P(ApplicationLayoutsRoadTest, RowsAfterFailedFetchesAndAnUnbindArrive) {
    for (const int failed : {3, 11}) {
        ExpectSameAsInProcess(
            [&](RoadSession& session) {
                LayoutSights sights;
                const SQLHSTMT statement = session.Statement();
                EXPECT_TRUE(session.Runs("SELECT id, b FROM vxl_layout_test WHERE id <= 14 ORDER BY id"));
                SQLINTEGER id = 0;
                SQLLEN idIndicator = 0;
                std::uint8_t bytes[4] = {};
                SQLLEN bytesIndicator = 0;
                EXPECT_EQ(SQLBindCol(statement, 1, SQL_C_SLONG, &id, 0, &idIndicator), SQL_SUCCESS);
                EXPECT_EQ(SQLBindCol(statement, 2, SQL_C_BINARY, bytes, sizeof bytes, &bytesIndicator), SQL_SUCCESS);
                for (int fetch = 0; fetch < failed; ++fetch) {
                    id = 0;
                    const SQLRETURN result = SQLFetch(statement);
                    sights.push_back(Saw(session, result, {id}));
                }
                sights.push_back(Saw(session, SQLFreeStmt(statement, SQL_UNBIND), {}));
                EXPECT_EQ(SQLBindCol(statement, 1, SQL_C_SLONG, &id, 0, &idIndicator), SQL_SUCCESS);
                for (;;) {
                    id = 0;
                    const SQLRETURN result = SQLFetch(statement);
                    sights.push_back(Saw(session, result, {id}));
                    if (!SQL_SUCCEEDED(result)) {
                        return sights;
                    }
                }
            },
            std::to_string(failed) + " failed fetches");
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ApplicationLayoutsRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

}  // namespace
}  // namespace VxlTest

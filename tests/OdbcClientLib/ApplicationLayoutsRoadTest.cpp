// The application's own buffers through both servers as in process: a value takes only the bytes the
// driver writes there, its indicator comes after it, neighbouring variables keep theirs, a buffer
// that ends where memory ends is read and written no further, and rows and values of any size arrive
// whole.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iostream>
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

    // The same with the bridged part in a child process of its own (a death
    // test's): a bridge that ends the program there, as its fatal stop does, or
    // a fault that kills it, fails this case by name with the child's report,
    // and the cases after it still run.
    void ExpectSameAsInProcessInAChild(const std::function<LayoutSights(RoadSession&)>& run,
                                       const std::string& what) {
        LayoutSights inProcess;
        {
            const auto session = InProcess();
            inProcess = run(*session);
        }
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                LayoutSights bridged;
                {
                    const auto session = ThroughTheBridge();
                    bridged = run(*session);
                }
                LeaveTheBridge();
                const bool same = bridged == inProcess;
                if (!same) {
                    std::cerr << "through the bridge:" << Describe(bridged) << "\nin process:" << Describe(inProcess)
                              << std::endl;
                }
                std::_Exit(same ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << what;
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
    ExpectSameAsInProcessInAChild(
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

// FNV-1a of the bytes: a value of megabytes shown in a line.
std::int64_t Digest(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::size_t at = 0; at < count; ++at) {
        hash = (hash ^ bytes[at]) * 1099511628211ULL;
    }
    return static_cast<std::int64_t>(hash);
}

// Rows whose bound values together pass a channel, and a value of about four
// channels, each in buffers large enough: the middle row of three carries
// them, the others a short text. Every row arrives whole as in process: each
// value's indicator and its bytes with the terminator. The bridge's channels
// are small (SmallChannelSize), so that the values take every path of pieces
// in little time; their sizes fall on no piece's boundary. One test per case
// keeps each within its time under the emulator.
struct LargeRowCase {
    std::int16_t cType;
    int columns;
    std::int64_t characters;  // of each large value
};

class LargeRowsRoadTest : public ApplicationLayoutsRoadTest {
protected:
    void SetUp() override {
        UseSmallChannels();
        ApplicationLayoutsRoadTest::SetUp();
    }

    void ExpectArriveWhole(const LargeRowCase& large) {
        const std::string count = std::to_string(large.characters);
        std::string sql = "WITH RECURSIVE ids(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM ids WHERE id < 3) SELECT ";
        for (int column = 1; column <= large.columns; ++column) {
            const std::string letter = std::string(1, static_cast<char>('a' + column));
            std::string value = IsPostgreSql() ? "repeat('" + letter + "', " + count + ")"
                                               : "replace(hex(zeroblob(" + std::to_string(large.characters / 2) +
                                                     ")), '0', '" + letter + "')";
            std::string small = "'small'";
            if (large.cType == SQL_C_BINARY) {
                value = IsPostgreSql() ? "convert_to(" + value + ", 'UTF8')" : "CAST(" + value + " AS BLOB)";
                small = IsPostgreSql() ? "convert_to('small', 'UTF8')" : "CAST('small' AS BLOB)";
            }
            sql += std::string(column > 1 ? ", " : "") + "CASE WHEN id = 2 THEN " + value + " ELSE " + small + " END";
        }
        sql += " FROM ids ORDER BY id";
        const std::size_t unit = large.cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 1;
        const std::size_t terminator = large.cType == SQL_C_BINARY ? 0 : unit;
        const std::size_t size = static_cast<std::size_t>(large.characters) * unit + 64;
        ExpectSameAsInProcessInAChild(
            [&](RoadSession& session) {
                LayoutSights sights;
                std::vector<std::vector<std::uint8_t>> buffers(static_cast<std::size_t>(large.columns));
                std::vector<SQLLEN> indicators(buffers.size());
                EXPECT_TRUE(session.Runs(sql));
                for (std::size_t column = 0; column < buffers.size(); ++column) {
                    buffers[column].assign(size, 0xA5);
                    EXPECT_EQ(SQLBindCol(session.Statement(), static_cast<SQLUSMALLINT>(column + 1), large.cType,
                                         buffers[column].data(), static_cast<SQLLEN>(size), &indicators[column]),
                              SQL_SUCCESS);
                }
                for (;;) {
                    const SQLRETURN result = SQLFetch(session.Statement());
                    std::vector<std::int64_t> values;
                    for (std::size_t column = 0; column < buffers.size(); ++column) {
                        const SQLLEN indicator = indicators[column];
                        const std::size_t written =
                            indicator < 0 ? 0 : std::min(static_cast<std::size_t>(indicator) + terminator, size);
                        values.push_back(indicator);
                        values.push_back(Digest(buffers[column].data(), written));
                    }
                    sights.push_back(Saw(session, result, values));
                    if (!SQL_SUCCEEDED(result)) {
                        SQLFreeStmt(session.Statement(), SQL_UNBIND);
                        return sights;
                    }
                }
            },
            sql.substr(0, 200));
    }
};

// Each value of the two or three fits a channel, the row does not; as wide
// characters each value alone passes a channel too.
static_assert(250006 < SmallChannelSize && 2 * 250006 > SmallChannelSize && 3 * 200002 > SmallChannelSize);

TEST_P(LargeRowsRoadTest, TwoBinaryValuesOfMostOfAChannelArriveWhole) {
    ExpectArriveWhole({SQL_C_BINARY, 2, 250006});
}

TEST_P(LargeRowsRoadTest, TwoTextsOfMostOfAChannelAsCharArriveWhole) { ExpectArriveWhole({SQL_C_CHAR, 2, 250006}); }

TEST_P(LargeRowsRoadTest, TwoTextsOfMostOfAChannelAsWideCharArriveWhole) {
    ExpectArriveWhole({SQL_C_WCHAR, 2, 250006});
}

TEST_P(LargeRowsRoadTest, ThreeTextsOfMostOfAChannelArriveWhole) { ExpectArriveWhole({SQL_C_CHAR, 3, 200002}); }

TEST_P(LargeRowsRoadTest, OneBinaryValueOfFourChannelsArrivesWhole) { ExpectArriveWhole({SQL_C_BINARY, 1, 1000006}); }

INSTANTIATE_TEST_SUITE_P(Drivers, LargeRowsRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

// Parameter values of about four channels (the bridge's channels small, as
// for the large rows), each in a buffer large enough: an input value arrives
// whole, read back as the result of "SELECT ?", and an output value arrives
// whole, each value's indicator and bytes as in process. One test per case
// keeps each within its time under the emulator.
struct LargeParameterCase {
    std::int16_t cType;
    std::int64_t characters;
};

// The value's bytes: a text of letters or bytes of every value, so that a
// piece out of place shows in the digest.
std::vector<std::uint8_t> LargeParameterValue(const LargeParameterCase& large) {
    const std::size_t unit = large.cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 1;
    const std::size_t terminator = large.cType == SQL_C_BINARY ? 0 : unit;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(large.characters) * unit + terminator, 0);
    for (std::size_t at = 0; at < static_cast<std::size_t>(large.characters); ++at) {
        const std::size_t mixed = at * 7919 + at / 4093;
        const auto value = static_cast<std::uint8_t>(large.cType == SQL_C_BINARY ? mixed : 'a' + mixed % 26);
        bytes[at * unit] = value;
    }
    return bytes;
}

class LargeParametersRoadTest : public ApplicationLayoutsRoadTest {
protected:
    void SetUp() override {
        UseSmallChannels();
        ApplicationLayoutsRoadTest::SetUp();
    }

    static std::int16_t SqlTypeOf(std::int16_t cType) {
        return cType == SQL_C_BINARY ? SQL_LONGVARBINARY : cType == SQL_C_WCHAR ? SQL_WLONGVARCHAR : SQL_LONGVARCHAR;
    }

    // The value's indicator and digest as a bound buffer of its size received it.
    static std::vector<std::int64_t> Received(const LargeParameterCase& large, const std::vector<std::uint8_t>& buffer,
                                              SQLLEN indicator) {
        const std::size_t terminator = large.cType == SQL_C_BINARY ? 0 : large.cType == SQL_C_WCHAR ? 2 : 1;
        const std::size_t written =
            indicator < 0 ? 0 : std::min(static_cast<std::size_t>(indicator) + terminator, buffer.size());
        return {indicator, Digest(buffer.data(), written)};
    }

    void ExpectInputArrivesWhole(const LargeParameterCase& large) {
        const std::string cast = large.cType == SQL_C_BINARY ? "BYTEA" : "TEXT";
        const std::string sql = IsPostgreSql() ? "SELECT CAST(? AS " + cast + ")" : "SELECT ?";
        const std::vector<std::uint8_t> value = LargeParameterValue(large);
        ExpectSameAsInProcessInAChild(
            [&](RoadSession& session) {
                LayoutSights sights;
                SQLFreeStmt(session.Statement(), SQL_CLOSE);
                SQLFreeStmt(session.Statement(), SQL_RESET_PARAMS);
                SQLLEN length = large.cType == SQL_C_BINARY ? static_cast<SQLLEN>(value.size()) : SQL_NTS;
                SQLRETURN result = SQLBindParameter(session.Statement(), 1, SQL_PARAM_INPUT, large.cType,
                                                    SqlTypeOf(large.cType), static_cast<SQLULEN>(large.characters), 0,
                                                    const_cast<std::uint8_t*>(value.data()),
                                                    static_cast<SQLLEN>(value.size()), &length);
                if (SQL_SUCCEEDED(result)) {
                    result = SQLExecDirect(session.Statement(),
                                           reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
                }
                sights.push_back(Saw(session, result, {}));
                std::vector<std::uint8_t> buffer(value.size() + 64, 0xA5);
                SQLLEN indicator = 0;
                if (SQL_SUCCEEDED(result)) {
                    EXPECT_EQ(SQLBindCol(session.Statement(), 1, large.cType, buffer.data(),
                                         static_cast<SQLLEN>(buffer.size()), &indicator),
                              SQL_SUCCESS);
                    result = SQLFetch(session.Statement());
                    sights.push_back(Saw(session, result, Received(large, buffer, indicator)));
                }
                SQLFreeStmt(session.Statement(), SQL_CLOSE);
                SQLFreeStmt(session.Statement(), SQL_UNBIND);
                SQLFreeStmt(session.Statement(), SQL_RESET_PARAMS);
                return sights;
            },
            sql + " of " + std::to_string(value.size()) + " bytes");
    }

    void ExpectOutputArrivesWhole(const LargeParameterCase& large) {
        // The value's characters as PostgreSQL builds them: the same letters in
        // every case, bytes of two hex digits each for a BYTEA.
        const std::string count = std::to_string(large.characters / 2);
        const std::string sql = large.cType == SQL_C_BINARY
                                    ? "{? = call decode(repeat('a5c3', " + count + "), 'hex')}"
                                    : "{? = call repeat('ab', " + count + ")}";
        const std::size_t unit = large.cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 1;
        const std::size_t size = static_cast<std::size_t>(large.characters) * unit + 64;
        ExpectSameAsInProcessInAChild(
            [&](RoadSession& session) {
                LayoutSights sights;
                SQLFreeStmt(session.Statement(), SQL_CLOSE);
                SQLFreeStmt(session.Statement(), SQL_RESET_PARAMS);
                std::vector<std::uint8_t> buffer(size, 0xA5);
                SQLLEN indicator = 0;
                SQLRETURN result = SQLBindParameter(session.Statement(), 1, SQL_PARAM_OUTPUT, large.cType,
                                                    SqlTypeOf(large.cType), static_cast<SQLULEN>(large.characters), 0,
                                                    buffer.data(), static_cast<SQLLEN>(size), &indicator);
                if (SQL_SUCCEEDED(result)) {
                    result = SQLExecDirect(session.Statement(),
                                           reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
                }
                sights.push_back(Saw(session, result, Received(large, buffer, indicator)));
                SQLFreeStmt(session.Statement(), SQL_CLOSE);
                SQLFreeStmt(session.Statement(), SQL_RESET_PARAMS);
                return sights;
            },
            sql);
    }
};

TEST_P(LargeParametersRoadTest, AnInputTextOfFourChannelsAsCharArrivesWhole) {
    ExpectInputArrivesWhole({SQL_C_CHAR, 1000003});
}

TEST_P(LargeParametersRoadTest, AnInputTextOfFourChannelsAsWideCharArrivesWhole) {
    ExpectInputArrivesWhole({SQL_C_WCHAR, 500003});
}

TEST_P(LargeParametersRoadTest, AnInputBinaryValueOfFourChannelsArrivesWhole) {
    ExpectInputArrivesWhole({SQL_C_BINARY, 1000003});
}

INSTANTIATE_TEST_SUITE_P(Drivers, LargeParametersRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

class LargeOutputParametersRoadTest : public LargeParametersRoadTest {};

TEST_P(LargeOutputParametersRoadTest, AnOutputTextOfFourChannelsAsCharArrivesWhole) {
    ExpectOutputArrivesWhole({SQL_C_CHAR, 1000006});
}

TEST_P(LargeOutputParametersRoadTest, AnOutputTextOfFourChannelsAsWideCharArrivesWhole) {
    ExpectOutputArrivesWhole({SQL_C_WCHAR, 500006});
}

TEST_P(LargeOutputParametersRoadTest, AnOutputBinaryValueOfFourChannelsArrivesWhole) {
    ExpectOutputArrivesWhole({SQL_C_BINARY, 1000006});
}

// The SQLite driver writes no output parameter: a statement of its has none.
INSTANTIATE_TEST_SUITE_P(Drivers, LargeOutputParametersRoadTest,
                         ::testing::Combine(::testing::ValuesIn(PostgreSqlSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

// An indicator that lies inside its value's buffer, over the value's last
// bytes: the driver writes the value, then the indicator, which the
// application reads as written last, as in process.
TEST_P(ApplicationLayoutsRoadTest, AnIndicatorInsideItsValuesBufferIsWrittenAfterTheValue) {
    ExpectSameAsInProcess(
        [&](RoadSession& session) {
            LayoutSights sights;
            alignas(SQLLEN) std::array<std::uint8_t, 32> memory{};
            auto* indicator = reinterpret_cast<SQLLEN*>(memory.data() + 8);
            EXPECT_TRUE(session.Runs("SELECT 'abcdefghijkl' FROM vxl_layout_test WHERE id <= 2"));
            EXPECT_EQ(SQLBindCol(session.Statement(), 1, SQL_C_CHAR, memory.data(), memory.size(), indicator),
                      SQL_SUCCESS);
            for (;;) {
                memory.fill(0xA5);
                const SQLRETURN result = SQLFetch(session.Statement());
                std::int64_t start = 0;
                std::int64_t over = 0;
                std::memcpy(&start, memory.data(), sizeof start);
                std::memcpy(&over, memory.data() + 8, sizeof over);
                sights.push_back(Saw(session, result, {start, over}));
                if (!SQL_SUCCEEDED(result)) {
                    SQLFreeStmt(session.Statement(), SQL_UNBIND);
                    return sights;
                }
            }
        },
        "an indicator inside its value's buffer");
}

// SQL_UNBIND, the id bound alone, and every later row's id up to the first
// fetch that does not succeed.
void UnbindAndFetchIdsToTheEnd(RoadSession& session, SQLINTEGER& id, SQLLEN& idIndicator, LayoutSights& sights) {
    const SQLHSTMT statement = session.Statement();
    sights.push_back(Saw(session, SQLFreeStmt(statement, SQL_UNBIND), {}));
    EXPECT_EQ(SQLBindCol(statement, 1, SQL_C_SLONG, &id, 0, &idIndicator), SQL_SUCCESS);
    for (;;) {
        id = 0;
        const SQLRETURN result = SQLFetch(statement);
        sights.push_back(Saw(session, result, {id}));
        if (!SQL_SUCCEEDED(result)) {
            return;
        }
    }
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
                UnbindAndFetchIdsToTheEnd(session, id, idIndicator, sights);
                return sights;
            },
            std::to_string(failed) + " failed fetches");
    }
}

// A text bound as SQL_C_GUID that the driver cannot convert in every tenth row
// from the second (psqlODBC fails those fetches with 07006): after three rows
// the application unbinds and binds the id alone, and every later row arrives
// as in process, converted for the bindings of its own fetch; none fails for
// the column no longer bound. Once with rows the server may fetch many at a
// time, once with a binary column bound too, whose values it fetches one row
// at a time.
TEST_P(ApplicationLayoutsRoadTest, RowsAfterAFailedConversionMeetTheBindingsOfTheirFetch) {
    for (const bool oneRowAtATime : {false, true}) {
        ExpectSameAsInProcess(
            [&](RoadSession& session) {
                LayoutSights sights;
                const SQLHSTMT statement = session.Statement();
                EXPECT_TRUE(session.Runs(
                    "WITH RECURSIVE ids(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM ids WHERE id < 60) "
                    "SELECT id, CASE WHEN id % 10 = 2 THEN 'nothing' ELSE '6f9619ff-8b86-d011-b42d-00c04fc964ff' "
                    "END, 'x' FROM ids ORDER BY id"));
                SQLINTEGER id = 0;
                SQLLEN idIndicator = 0;
                SQLGUID guid{};
                SQLLEN guidIndicator = 0;
                std::array<std::uint8_t, 16> bytes{};
                SQLLEN bytesIndicator = 0;
                EXPECT_EQ(SQLBindCol(statement, 1, SQL_C_SLONG, &id, 0, &idIndicator), SQL_SUCCESS);
                // The SQLite driver refuses SQL_C_GUID, and its rows then fail nowhere.
                sights.push_back(
                    Saw(session, SQLBindCol(statement, 2, SQL_C_GUID, &guid, sizeof guid, &guidIndicator), {}));
                if (oneRowAtATime) {
                    EXPECT_EQ(SQLBindCol(statement, 3, SQL_C_BINARY, bytes.data(), bytes.size(), &bytesIndicator),
                              SQL_SUCCESS);
                }
                for (int fetch = 0; fetch < 3; ++fetch) {
                    id = 0;
                    const SQLRETURN result = SQLFetch(statement);
                    // A failed fetch leaves the buffers undefined.
                    sights.push_back(Saw(session, result,
                                         {SQL_SUCCEEDED(result) ? id : 0,
                                          SQL_SUCCEEDED(result) ? std::int64_t{guid.Data1} : 0}));
                }
                UnbindAndFetchIdsToTheEnd(session, id, idIndicator, sights);
                return sights;
            },
            oneRowAtATime ? "a failed conversion of a row fetched alone, then SQL_UNBIND"
                          : "a failed conversion, then SQL_UNBIND");
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ApplicationLayoutsRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

}  // namespace
}  // namespace VxlTest

// What the driver writes, and only that, reaches the application through both servers as in process:
// values of any bytes, the application's own bytes where the driver leaves them at that very call,
// and nothing for a column or parameter the statement does not have.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BridgeRoads.h"
#include "CommonNonMfcLib/WideString.h"
#include "DefinedBytes.h"
#include "GuardedBuffer.h"
#include "OdbcDriverManager/OdbcText.h"

namespace VxlTest {
namespace {

using HeldValues = std::vector<CallOutcome>;

::testing::AssertionResult SameAsInProcess(const HeldValues& bridged, const HeldValues& inProcess) {
    if (bridged == inProcess) {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream rows;
    for (std::size_t row = 0; row < std::max(bridged.size(), inProcess.size()); ++row) {
        rows << "\ncall " << row + 1 << " through the bridge: ";
        if (row < bridged.size()) {
            rows << bridged[row];
        }
        rows << "\n       in process:          ";
        if (row < inProcess.size()) {
            rows << inProcess[row];
        }
    }
    return ::testing::AssertionFailure() << rows.str();
}

// What a call left in a buffer and its indicator: its whole buffer.
CallOutcome Held(RoadSession& session, SQLRETURN result, SQLLEN indicator, const GuardedBuffer& buffer,
                 std::size_t size) {
    CallOutcome held;
    held.result = result;
    if (result != SQL_SUCCESS && result != SQL_NO_DATA) {
        held.state = session.Error().state;
    }
    held.length = indicator;
    held.bytes = buffer.Region(size);
    held.guardsKept = buffer.GuardsKept();
    return held;
}

// What a call left of a value of that C type, length and SQL type: for a
// binary or SQL_C_DEFAULT value the bytes ODBC defines (DefinedValueBytes),
// else the whole buffer.
CallOutcome HeldValue(RoadSession& session, SQLRETURN result, SQLLEN indicator, const GuardedBuffer& buffer,
                      std::size_t size, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLLEN length) {
    CallOutcome held = Held(session, result, indicator, buffer, size);
    if (Orlevant::MeasuresDriverWrites(cType)) {
        const std::size_t defined = DefinedValueBytes(cType, sqlType, length, ValueAnswer{result, indicator});
        held.bytes.resize(std::min(held.bytes.size(), defined));
    }
    return held;
}

// Every row of the query's one column bound so into a buffer of size bytes, up
// to the end of the result; before each fetch the application writes the given
// byte into its buffer, or leaves it as the last fetch left it for none.
HeldValues FetchEveryRow(RoadSession& session, const std::string& query, SQLSMALLINT cType, SQLLEN length,
                         std::size_t size, std::optional<std::uint8_t> (*writtenBefore)(int row)) {
    HeldValues rows;
    EXPECT_TRUE(session.Runs(query));
    const SQLSMALLINT sqlType = DescribedType(session.Statement(), 1);
    GuardedBuffer buffer(size);
    buffer.Refill();
    SQLLEN indicator = UntouchedLength;
    EXPECT_EQ(SQLBindCol(session.Statement(), 1, cType, buffer.Data(), length, &indicator), SQL_SUCCESS);
    for (int row = 1;; ++row) {
        if (const std::optional<std::uint8_t> byte = writtenBefore(row)) {
            std::memset(buffer.Data(), *byte, size);
        }
        const SQLRETURN result = SQLFetch(session.Statement());
        rows.push_back(HeldValue(session, result, indicator, buffer, size, cType, sqlType, length));
        if (!SQL_SUCCEEDED(result)) {
            return rows;
        }
    }
}

// The call of a function whose value goes to an output parameter of that SQL
// type and column size, bound as SQL_C_DEFAULT of that length into a buffer
// that holds any value of fixed size: what the call left of it. The statement
// is closed and its parameters reset after.
CallOutcome DefaultOutputParameter(RoadSession& session, SQLSMALLINT sqlType, SQLULEN columnSize, SQLLEN length,
                                   const std::string& sql) {
    GuardedBuffer buffer(28);
    buffer.Refill();
    SQLLEN indicator = 0;
    SQLRETURN result = SQLBindParameter(session.Statement(), 1, SQL_PARAM_OUTPUT, SQL_C_DEFAULT, sqlType, columnSize,
                                        0, buffer.Data(), length, &indicator);
    if (SQL_SUCCEEDED(result)) {
        result = SQLExecDirect(session.Statement(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    }
    CallOutcome held = HeldValue(session, result, indicator, buffer, 28, SQL_C_DEFAULT, sqlType, length);
    SQLFreeStmt(session.Statement(), SQL_CLOSE);
    SQLFreeStmt(session.Statement(), SQL_RESET_PARAMS);
    return held;
}

class DriverWritesRoadTest : public DriverAndRoadTest {
protected:
    void SetUp() override { CheckTheI386ServersHeap(); }

    void TearDown() override {
        LeaveTheBridge();
        RoadSession session(Source(), Orlevant::OdbcArchitecture::Bits64);
        EXPECT_TRUE(session.Runs("DROP TABLE IF EXISTS vxl_writes_test"));
    }

    // A table of an id and the given columns, with the given rows.
    void MakeTable(const std::string& columns, const std::vector<std::string>& rows) {
        RoadSession session(Source(), Orlevant::OdbcArchitecture::Bits64);
        ASSERT_TRUE(session.Runs("DROP TABLE IF EXISTS vxl_writes_test"));
        ASSERT_TRUE(session.Runs("CREATE TABLE vxl_writes_test (id INTEGER, " + columns + ")"));
        for (const std::string& row : rows) {
            ASSERT_TRUE(session.Runs("INSERT INTO vxl_writes_test VALUES (" + row + ")"));
        }
    }

    std::string Bytes(const std::string& hex) const {
        return IsPostgreSql() ? "decode('" + hex + "', 'hex')" : "X'" + hex + "'";
    }
};

// Values made wholly of one byte value, as long as their buffer, among rows of
// other values: each row's buffer through the bridge is the buffer in process,
// whatever byte the value is made of (0x5A, 0xA5 of the application's own
// fill, 0x00), and so is a double whose first byte alone differs in buffers
// shorter than the double, which ODBC fills whole anyway.
TEST_P(DriverWritesRoadTest, ValuesOfAnyBytesArriveAsInProcess) {
    MakeTable(IsPostgreSql() ? "i INTEGER, s SMALLINT, b BIGINT, d DOUBLE PRECISION, r REAL, bl BYTEA"
                             : "i INTEGER, s SMALLINT, b BIGINT, d DOUBLE PRECISION, r REAL, bl BLOB",
              {
                  "1, 1515870810, 23130, 6510615555426900570, 1.7838867517321418e+127, 1.5365221879e+16, " +
                      Bytes("5a5a5a5a5a5a5a5a"),
                  "2, 7, 2, 2, 2.5, 2.5, " + Bytes("0102030405060708"),
                  "3, 1515870810, 23130, 6510615555426900570, 1.7838867517321418e+127, 1.5365221879e+16, " +
                      Bytes("5a5a5a5a5a5a5a5a"),
                  "4, -1515870811, -23131, -6510615555426900571, -2.0169885e-126, -3.5e-14, " +
                      Bytes("a5a5a5a5a5a5a5a5"),
                  "5, 0, 0, 0, 0, 0, " + Bytes("0000000000000000"),
                  "6, 1515870810, 23130, 6510615555426900570, 1.78388675173214e+127, 1.5365221879e+16, " +
                      Bytes("5a5a5a5a5a5a5a5a"),
              });
    struct Case {
        const char* column;
        SQLSMALLINT cType;
        SQLLEN length;
    };
    const Case cases[] = {
        {"i", SQL_C_DEFAULT, 4},  {"s", SQL_C_DEFAULT, 2},  {"b", SQL_C_DEFAULT, 8}, {"d", SQL_C_DEFAULT, 8},
        {"d", SQL_C_DEFAULT, 1},  {"d", SQL_C_DEFAULT, 7},  {"r", SQL_C_DEFAULT, 4}, {"bl", SQL_C_DEFAULT, 8},
        {"bl", SQL_C_BINARY, 8}, {"i", SQL_C_BINARY, 4},   {"i", SQL_C_SLONG, 4},
    };
    const auto fetchAll = [&](RoadSession& session) {
        std::vector<HeldValues> outcomes;
        for (const Case& c : cases) {
            // The application's buffer for SQL_C_DEFAULT holds any value of fixed size.
            const std::size_t size = c.cType == SQL_C_DEFAULT ? std::max<std::size_t>(c.length, 28) : c.length;
            outcomes.push_back(FetchEveryRow(session, std::string("SELECT ") + c.column + " FROM vxl_writes_test ORDER BY id",
                                             c.cType, c.length, size,
                                             [](int) -> std::optional<std::uint8_t> { return std::nullopt; }));
        }
        return outcomes;
    };
    const auto [inProcess, bridged] = InProcessThenBridged(fetchAll);
    ASSERT_EQ(bridged.size(), inProcess.size());
    for (std::size_t index = 0; index < bridged.size(); ++index) {
        EXPECT_TRUE(SameAsInProcess(bridged[index], inProcess[index]))
            << cases[index].column << " as C type " << cases[index].cType << " in " << cases[index].length
            << " bytes";
    }
}

// An output parameter whose value is made wholly of 0x5A bytes, bound as
// SQL_C_DEFAULT, arrives as in process, and so does its neighbour of other bytes.
TEST_P(DriverWritesRoadTest, OutputParametersOfAnyBytesArriveAsInProcess) {
    struct Case {
        SQLSMALLINT sqlType;
        const char* sql;
    };
    const Case cases[] = {
        {SQL_INTEGER, "{? = call abs(1515870810)}"},
        {SQL_INTEGER, "{? = call abs(-7)}"},
        {SQL_SMALLINT, "{? = call abs(CAST(23130 AS SMALLINT))}"},
        {SQL_DOUBLE, "{? = call abs(CAST(1.7838867517321418e+127 AS DOUBLE PRECISION))}"},
    };
    const auto runAll = [&](RoadSession& session) {
        HeldValues outcomes;
        GuardedBuffer buffer(28);
        buffer.Refill();
        for (const Case& c : cases) {
            SQLFreeStmt(session.Statement(), SQL_CLOSE);
            SQLFreeStmt(session.Statement(), SQL_RESET_PARAMS);
            SQLLEN indicator = 0;
            SQLRETURN result = SQLBindParameter(session.Statement(), 1, SQL_PARAM_OUTPUT, SQL_C_DEFAULT, c.sqlType, 20,
                                                0, buffer.Data(), 8, &indicator);
            if (SQL_SUCCEEDED(result)) {
                result = SQLExecDirect(session.Statement(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(c.sql)),
                                       SQL_NTS);
            }
            outcomes.push_back(Held(session, result, indicator, buffer, 28));
        }
        SQLFreeStmt(session.Statement(), SQL_CLOSE);
        SQLFreeStmt(session.Statement(), SQL_RESET_PARAMS);
        return outcomes;
    };
    const auto [inProcess, bridged] = InProcessThenBridged(runAll);
    EXPECT_TRUE(SameAsInProcess(bridged, inProcess));
}

// Numbers, uuids and binary values bound as SQL_C_DEFAULT into lengths shorter
// than their fixed size, 0 among them, whose bytes past the length are bytes
// a server could fill there before the driver writes (1 + (59 × position + 92)
// mod 255: 0x5D at 0, 0x98 at 1, 0xD3 0x0F at 2 and 3, 0x4A 0x85 0xC0 0xFB at
// 4 to 7), or that a text's terminators could be taken for (a binary value
// ending in 00 00 a7 into its own length, one with a7 a7 cut for a length
// of 4), in rows and in an output parameter: the driver writes them as its C
// type says, and they arrive so, as in process, beside rows of other values.
TEST_P(DriverWritesRoadTest, NumbersLikeTheServersFillPastTheirLengthArriveWhole) {
    const std::string uuid = IsPostgreSql() ? ", g UUID" : "";
    MakeTable("s SMALLINT, i INTEGER, b BIGINT, d DOUBLE PRECISION, r REAL, bl " +
                  std::string(IsPostgreSql() ? "BYTEA" : "BLOB") + uuid,
              {"1, -26623, 265486594, -306098221702838520, -1.2578048921524542e+288, 1.5, " + Bytes("01") +
                   (IsPostgreSql() ? ", NULL" : ""),
               "2, 7, 7, 7, 2.5, 2.5, " + Bytes("0000a7") +
                   (IsPostgreSql() ? ", '0fd3985d-854a-fbc0-3772-ade8245f9ad5'" : ""),
               "3, -26623, 265486594, -306098221702838520, -1.2578049411766095e+288, -2.5, " + Bytes("0102a7a70506") +
                   (IsPostgreSql() ? ", '00000000-0000-0000-0000-000000000001'" : ""),
               "4, -26531, 265525341, -306098221521594275, -1.25780494117663e+288, 2.0864895e-29, " +
                   Bytes("a7a7a7") + (IsPostgreSql() ? ", '0fd3985d-854a-fbc0-3772-ade8245f9ad5'" : "")});
    struct Case {
        const char* column;
        SQLLEN length;
    };
    std::vector<Case> cases = {{"s", 1}, {"i", 2}, {"b", 4}, {"d", 4}, {"d", 1}, {"s", 0}, {"i", 0}, {"b", 0},
                               {"d", 0}, {"r", 0}, {"r", 2}, {"bl", 3}, {"bl", 4}, {"bl", 6}};
    if (IsPostgreSql()) {
        cases.insert(cases.end(), {{"g", 0}, {"g", 5}});
    }
    const auto runAll = [&](RoadSession& session) {
        std::vector<HeldValues> outcomes;
        for (const Case& c : cases) {
            outcomes.push_back(FetchEveryRow(session, std::string("SELECT ") + c.column + " FROM vxl_writes_test ORDER BY id",
                                             SQL_C_DEFAULT, c.length, 28,
                                             [](int) -> std::optional<std::uint8_t> { return 0x3C; }));
        }
        outcomes.push_back({DefaultOutputParameter(session, SQL_INTEGER, 10, 2, "{? = call abs(265486594)}")});
        outcomes.push_back({DefaultOutputParameter(session, SQL_INTEGER, 10, 0, "{? = call abs(265525341)}")});
        return outcomes;
    };
    const auto [inProcess, bridged] = InProcessThenBridged(runAll);
    ASSERT_EQ(bridged.size(), inProcess.size());
    for (std::size_t index = 0; index < bridged.size(); ++index) {
        std::ostringstream what;
        if (index < cases.size()) {
            what << "column " << cases[index].column << " as SQL_C_DEFAULT[" << cases[index].length << "]";
        } else {
            what << "an INTEGER output parameter as SQL_C_DEFAULT[" << (index == cases.size() ? 2 : 0) << "]";
        }
        // In process, psqlODBC now and then writes outside the buffer of an output
        // parameter bound with no length; the bridge never may, so only that
        // departure from in process is taken.
        HeldValues expected = inProcess[index];
        if (index >= cases.size()) {
            for (CallOutcome& call : expected) {
                call.guardsKept = true;
            }
        }
        EXPECT_TRUE(SameAsInProcess(bridged[index], expected)) << what.str();
    }
}

// The application writes into its buffers before each fetch, and the driver
// leaves some of them alone (psqlODBC writes nothing of an INTEGER cut into one
// byte of SQL_C_BINARY, nor anything of a NULL): each fetch leaves the bytes of
// that very moment, also for rows the driver could have fetched in one go.
TEST_P(DriverWritesRoadTest, TheBytesTheDriverLeavesAreTheApplicationsOfThatFetch) {
    MakeTable("i INTEGER", {"1, 1", "2, 2", "3, NULL", "4, 4", "5, 300", "6, NULL"});
    struct Case {
        SQLSMALLINT cType;
        SQLLEN length;
    };
    // A NULL's buffer of a C type whose writes ODBC fixes is left undefined
    // (the SQLite driver writes an empty text there): SQL_C_CHAR is no case here.
    const Case cases[] = {{SQL_C_BINARY, 1}, {SQL_C_BINARY, 4}, {SQL_C_DEFAULT, 4}};
    const auto fetchAll = [&](RoadSession& session) {
        std::vector<HeldValues> outcomes;
        for (const Case& c : cases) {
            const std::size_t size = c.cType == SQL_C_DEFAULT ? 28 : static_cast<std::size_t>(c.length);
            outcomes.push_back(FetchEveryRow(session, "SELECT i FROM vxl_writes_test ORDER BY id", c.cType, c.length,
                                             size, [](int row) -> std::optional<std::uint8_t> {
                                                 return static_cast<std::uint8_t>(0x11 * row);
                                             }));
        }
        return outcomes;
    };
    const auto [inProcess, bridged] = InProcessThenBridged(fetchAll);
    ASSERT_EQ(bridged.size(), inProcess.size());
    for (std::size_t index = 0; index < bridged.size(); ++index) {
        EXPECT_TRUE(SameAsInProcess(bridged[index], inProcess[index]))
            << "C type " << cases[index].cType << " in " << cases[index].length << " bytes";
    }
}

// A column bound as SQL_C_DEFAULT again mid-result, into another buffer of the
// same length: the rows after it are what the driver makes of the new binding,
// in the new buffer, and the old one keeps what it held. The first binding is
// made while another result's column is a text (the SQLite driver resolves
// SQL_C_DEFAULT as the column is bound, and keeps it through the next query),
// so that the two bindings differ in process: text first, SQLINTEGER after.
TEST_P(DriverWritesRoadTest, AColumnBoundAgainMidResultTakesTheRowsAfterAsInProcess) {
    MakeTable("i INTEGER", {"1, 1", "2, 2", "3, 3", "4, 4"});
    const auto fetchAll = [&](RoadSession& session) {
        HeldValues rows;
        const SQLHSTMT statement = session.Statement();
        const auto held = [&](SQLRETURN result, SQLLEN indicator, const GuardedBuffer& buffer) {
            return HeldValue(session, result, indicator, buffer, 28, SQL_C_DEFAULT, SQL_INTEGER, 8);
        };
        GuardedBuffer first(28);
        GuardedBuffer second(28);
        first.Refill();
        second.Refill();
        // Each buffer with its own indicator: the SQLite driver sets the one it is
        // given to 0 as the column is bound, and every bound one as a statement
        // runs, which the bridge does not carry back: set again after each.
        SQLLEN firstIndicator = UntouchedLength;
        SQLLEN secondIndicator = UntouchedLength;
        EXPECT_TRUE(session.Runs("SELECT 'some text'"));
        EXPECT_EQ(SQLBindCol(statement, 1, SQL_C_DEFAULT, first.Data(), 8, &firstIndicator), SQL_SUCCESS);
        EXPECT_EQ(SQLFreeStmt(statement, SQL_CLOSE), SQL_SUCCESS);
        SQLCHAR query[] = "SELECT i FROM vxl_writes_test ORDER BY id";
        EXPECT_EQ(SQLExecDirect(statement, query, SQL_NTS), SQL_SUCCESS);
        firstIndicator = UntouchedLength;
        SQLRETURN result = SQLFetch(statement);
        rows.push_back(held(result, firstIndicator, first));
        result = SQLBindCol(statement, 1, SQL_C_DEFAULT, second.Data(), 8, &secondIndicator);
        rows.push_back(held(result, firstIndicator, first));
        secondIndicator = UntouchedLength;
        for (int row = 2; row <= 5; ++row) {
            result = SQLFetch(statement);
            rows.push_back(held(result, secondIndicator, second));
            rows.push_back(held(result, firstIndicator, first));
        }
        return rows;
    };
    const auto [inProcess, bridged] = InProcessThenBridged(fetchAll);
    EXPECT_TRUE(SameAsInProcess(bridged, inProcess));
}

// Columns bound beyond the result's own, and an output parameter of a
// statement without that marker: the driver writes nothing there, and neither
// does the bridge, into the buffer or the indicator.
TEST_P(DriverWritesRoadTest, BindingsTheStatementLacksKeepTheApplicationsBytes) {
    MakeTable("i INTEGER", {"1, 10", "2, 20"});
    const auto fetchAll = [&](RoadSession& session) {
        HeldValues rows;
        const SQLHSTMT statement = session.Statement();
        SQLFreeStmt(statement, SQL_CLOSE);
        SQLFreeStmt(statement, SQL_UNBIND);
        GuardedBuffer number(4);
        GuardedBuffer real(8);
        GuardedBuffer text(8);
        SQLLEN numberIndicator = 77;
        SQLLEN realIndicator = 77;
        SQLLEN textIndicator = 77;
        for (GuardedBuffer* buffer : {&number, &real, &text}) {
            buffer->Refill();
        }
        std::memcpy(text.Data(), "abcdefg", 8);
        rows.push_back(Held(session, SQLBindCol(statement, 2, SQL_C_SLONG, number.Data(), 4, &numberIndicator),
                            numberIndicator, number, 4));
        rows.push_back(Held(session, SQLBindCol(statement, 3, SQL_C_DOUBLE, real.Data(), 8, &realIndicator),
                            realIndicator, real, 8));
        rows.push_back(Held(session, SQLBindCol(statement, 4, SQL_C_CHAR, text.Data(), 8, &textIndicator),
                            textIndicator, text, 8));
        SQLCHAR query[] = "SELECT i FROM vxl_writes_test ORDER BY id";
        EXPECT_EQ(SQLExecDirect(statement, query, SQL_NTS), SQL_SUCCESS);
        // The SQLite driver sets every bound column's indicator to 0 as the
        // statement runs, which the bridge does not carry back: the application
        // sets them again, and each fetch is what is compared.
        numberIndicator = realIndicator = textIndicator = 77;
        for (;;) {
            const SQLRETURN result = SQLFetch(statement);
            rows.push_back(Held(session, result, numberIndicator, number, 4));
            rows.push_back(Held(session, result, realIndicator, real, 8));
            rows.push_back(Held(session, result, textIndicator, text, 8));
            if (!SQL_SUCCEEDED(result)) {
                break;
            }
        }
        SQLFreeStmt(statement, SQL_CLOSE);
        SQLFreeStmt(statement, SQL_UNBIND);
        // An output parameter for a statement without any marker.
        GuardedBuffer wide(16);
        wide.Refill();
        SQLLEN wideIndicator = 77;
        SQLRETURN result = SQLBindParameter(statement, 1, SQL_PARAM_OUTPUT, SQL_C_WCHAR, SQL_WVARCHAR, 8, 0,
                                            wide.Data(), 16, &wideIndicator);
        rows.push_back(Held(session, result, wideIndicator, wide, 16));
        SQLCHAR sql[] = "SELECT 1";
        result = SQLExecDirect(statement, sql, SQL_NTS);
        rows.push_back(Held(session, result, wideIndicator, wide, 16));
        SQLFreeStmt(statement, SQL_CLOSE);
        SQLFreeStmt(statement, SQL_RESET_PARAMS);
        return rows;
    };
    const auto [inProcess, bridged] = InProcessThenBridged(fetchAll);
    EXPECT_TRUE(SameAsInProcess(bridged, inProcess));
}

// Values made wholly of 0x5A bytes in rows where a text beside them is cut
// (01004): an INTEGER bound as SQL_C_DEFAULT with length 0, which ODBC has the
// driver ignore for a fixed-size value, and binary values whole and cut. Each
// arrives as in process, and in process they are the table's values.
TEST_P(DriverWritesRoadTest, ValuesOf5ABytesArriveBesideACutText) {
    MakeTable(IsPostgreSql() ? "i INTEGER, t VARCHAR(20), bl BYTEA, bc BYTEA" : "i INTEGER, t TEXT, bl BLOB, bc BLOB",
              {
                  "1, 1515870810, 'a long text', " + Bytes("5a5a5a5a5a5a5a5a") + ", " + Bytes("5a5a5a5a5a5a"),
                  "2, 1515870810, 'ab', " + Bytes("5a5a5a5a5a5a5a5a") + ", " + Bytes("5a5a"),
                  "3, 7, 'a long text', " + Bytes("0102030405060708") + ", " + Bytes("5a5a5a5a5a5a"),
              });
    const auto fetchAll = [&](RoadSession& session) {
        HeldValues rows;
        const SQLHSTMT statement = session.Statement();
        EXPECT_TRUE(session.Runs("SELECT i, t, bl, bc FROM vxl_writes_test ORDER BY id"));
        GuardedBuffer number(4);
        GuardedBuffer text(4);
        GuardedBuffer whole(8);
        GuardedBuffer cut(4);
        SQLLEN numberIndicator = 0;
        SQLLEN textIndicator = 0;
        SQLLEN wholeIndicator = 0;
        SQLLEN cutIndicator = 0;
        EXPECT_EQ(SQLBindCol(statement, 1, SQL_C_DEFAULT, number.Data(), 0, &numberIndicator), SQL_SUCCESS);
        EXPECT_EQ(SQLBindCol(statement, 2, SQL_C_CHAR, text.Data(), 4, &textIndicator), SQL_SUCCESS);
        EXPECT_EQ(SQLBindCol(statement, 3, SQL_C_BINARY, whole.Data(), 8, &wholeIndicator), SQL_SUCCESS);
        EXPECT_EQ(SQLBindCol(statement, 4, SQL_C_BINARY, cut.Data(), 4, &cutIndicator), SQL_SUCCESS);
        for (;;) {
            for (GuardedBuffer* buffer : {&number, &text, &whole, &cut}) {
                buffer->Refill();
            }
            const SQLRETURN result = SQLFetch(statement);
            // Only the text is cut.
            rows.push_back(
                HeldValue(session, result, numberIndicator, number, 4, SQL_C_DEFAULT, SQL_INTEGER, 0));
            rows.push_back(Held(session, result, textIndicator, text, 4));
            rows.push_back(HeldValue(session, result, wholeIndicator, whole, 8, SQL_C_BINARY, SQL_VARBINARY, 8));
            rows.push_back(HeldValue(session, result, cutIndicator, cut, 4, SQL_C_BINARY, SQL_VARBINARY, 4));
            if (!SQL_SUCCEEDED(result)) {
                break;
            }
        }
        SQLFreeStmt(statement, SQL_CLOSE);
        SQLFreeStmt(statement, SQL_UNBIND);
        return rows;
    };
    const auto [inProcess, bridged] = InProcessThenBridged(fetchAll);
    EXPECT_TRUE(SameAsInProcess(bridged, inProcess));
    const std::vector<std::uint8_t> marks(8, 0x5A);
    ASSERT_EQ(inProcess.size(), 16u);
    for (const std::size_t row : {0u, 4u}) {
        EXPECT_EQ(inProcess[row].bytes, std::vector<std::uint8_t>(marks.begin(), marks.begin() + 4)) << row;
        EXPECT_EQ(inProcess[row + 2].bytes, marks) << row;
        const std::size_t cutBytes = row == 0 ? 4 : 2;
        EXPECT_EQ(inProcess[row + 3].bytes, std::vector<std::uint8_t>(marks.begin(), marks.begin() + cutBytes)) << row;
    }
    EXPECT_EQ(inProcess[0].state, "01004");
}

// Every row of a result, its column bound as SQL_C_DEFAULT into a buffer that
// keeps what the last row left: each fetch leaves the bytes it leaves in process.
HeldValues FetchDefaultRows(RoadSession& session, SQLUSMALLINT column, SQLLEN length) {
    HeldValues rows;
    GuardedBuffer buffer(static_cast<std::size_t>(std::max<SQLLEN>(length, 28)));
    const std::size_t size = static_cast<std::size_t>(std::max<SQLLEN>(length, 28));
    buffer.Refill();
    SQLLEN indicator = UntouchedLength;
    const SQLRETURN bound = SQLBindCol(session.Statement(), column, SQL_C_DEFAULT, buffer.Data(), length, &indicator);
    rows.push_back(Held(session, bound, 0, buffer, 0));
    for (;;) {
        const SQLRETURN result = SQLFetch(session.Statement());
        rows.push_back(HeldValue(session, result, indicator, buffer, size, SQL_C_DEFAULT, 0, length));
        if (!SQL_SUCCEEDED(result)) {
            break;
        }
    }
    SQLFreeStmt(session.Statement(), SQL_CLOSE);
    SQLFreeStmt(session.Statement(), SQL_UNBIND);
    return rows;
}

// SQL_C_DEFAULT over numbers, texts and catalog results, whose C type each
// driver chooses (the SQLite driver a text for every BIGINT, psqlODBC a narrow
// text for a column it describes as SQL_WVARCHAR once autocommit is set), at
// odd and even lengths, each row into the bytes the last one left, on one
// connection: each value arrives as the driver wrote it, its terminator among
// them, and nothing past it. Compared with in process: the value's bytes and
// two more, where a text's narrow or wide terminator goes.
TEST_P(DriverWritesRoadTest, DefaultValuesArriveAsTheDriverWroteThem) {
    MakeTable(IsPostgreSql() ? "b BIGINT, n INTEGER, m NUMERIC(10, 2), t VARCHAR(40), bl BYTEA, f BOOLEAN"
                             : "b BIGINT, n INTEGER, m NUMERIC(10, 2), t VARCHAR(40), bl BLOB, f BIT",
              {
                  "1, 9223372036854775807, 2147483647, 99999999.99, 'a text longer than the rest', " +
                      Bytes("0102030405060708090a") + ", " + (IsPostgreSql() ? "true" : "1"),
                  "2, 12345678, 1234, 12345.67, 'abcd', " + Bytes("00") + ", " + (IsPostgreSql() ? "false" : "0"),
                  "3, 10000000, -1, 0, '', " + Bytes("5a5a") + ", NULL",
                  "4, NULL, NULL, NULL, NULL, NULL, NULL",
              });
    struct Query {
        const char* column;
        SQLLEN length;
    };
    std::vector<Query> queries;
    for (const char* column : {"b", "n", "m", "t", "bl", "f"}) {
        for (const SQLLEN length : {SQLLEN{32}, SQLLEN{1}, SQLLEN{5}, SQLLEN{6}, SQLLEN{8}, SQLLEN{27}}) {
            queries.push_back({column, length});
        }
    }
    // Catalog columns: TABLE_NAME (3), and SQLColumns' DATA_TYPE (5).
    struct Catalog {
        bool columns;
        SQLUSMALLINT column;
        SQLLEN length;
    };
    const Catalog catalogs[] = {{false, 3, 6}, {false, 3, 1}, {false, 3, 200}, {true, 3, 1},
                                {true, 3, 200}, {true, 5, 16},  {true, 5, 1},    {true, 3, 7}};
    const auto runAll = [&](RoadSession& session) {
        std::vector<HeldValues> outcomes;
        const auto runQueries = [&] {
            for (const Query& query : queries) {
                EXPECT_TRUE(session.Runs(std::string("SELECT ") + query.column + " FROM vxl_writes_test ORDER BY id"));
                outcomes.push_back(FetchDefaultRows(session, 1, query.length));
            }
        };
        runQueries();
        for (const Catalog& catalog : catalogs) {
            SQLFreeStmt(session.Statement(), SQL_CLOSE);
            Orlevant::SqlWString table = Orlevant::ToSqlWString(Orlevant::Utf8ToUtf16("vxl_writes_test"));
            const SQLRETURN result =
                catalog.columns
                    ? SQLColumnsW(session.Statement(), nullptr, 0, nullptr, 0, table.data(), SQL_NTS, nullptr, 0)
                    : SQLTablesW(session.Statement(), nullptr, 0, nullptr, 0, table.data(), SQL_NTS, nullptr, 0);
            EXPECT_TRUE(SQL_SUCCEEDED(result)) << session.Error().message;
            outcomes.push_back(FetchDefaultRows(session, catalog.column, catalog.length));
        }
        // An output parameter of a function returning a boolean.
        outcomes.push_back({DefaultOutputParameter(session, SQL_BIT, 1, 27,
                                                   IsPostgreSql() ? "{? = call booleq(true, true)}" : "{? = call abs(1)}")});
        // The same queries once autocommit is set (psqlODBC then describes texts as SQL_WVARCHAR).
        EXPECT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttrW(session.Connection(), SQL_ATTR_AUTOCOMMIT,
                                                     reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0)));
        runQueries();
        return outcomes;
    };
    const auto [inProcess, bridged] = InProcessThenBridged(runAll);
    ASSERT_EQ(bridged.size(), inProcess.size());
    const std::size_t catalogStart = queries.size();
    const std::size_t parameterAt = catalogStart + std::size(catalogs);
    for (std::size_t index = 0; index < bridged.size(); ++index) {
        std::ostringstream what;
        if (index < catalogStart || index > parameterAt) {
            const Query& query = queries[index < catalogStart ? index : index - parameterAt - 1];
            what << "column " << query.column << " as SQL_C_DEFAULT[" << query.length << "]"
                 << (index > parameterAt ? " after autocommit is set" : "");
        } else if (index < parameterAt) {
            const Catalog& catalog = catalogs[index - catalogStart];
            what << (catalog.columns ? "SQLColumnsW" : "SQLTablesW") << " column " << catalog.column
                 << " as SQL_C_DEFAULT[" << catalog.length << "]";
        } else {
            what << "a boolean output parameter as SQL_C_DEFAULT[27]";
        }
        EXPECT_TRUE(SameAsInProcess(bridged[index], inProcess[index])) << what.str();
    }
}

// Texts, an empty one among them, bound as SQL_C_WCHAR into a buffer of 1
// byte, which holds not even a wide terminator: each is cut as in process,
// with its 01004. The SQLite driver writes its terminator past such a buffer
// in process (its i386 build corrupts its heap), so the bridge gives it room
// for one, and it tells no cut: compared on psqlODBC only.
TEST_P(DriverWritesRoadTest, TextsInAWideBufferOfOneByteAreCutAsInProcess) {
    if (!IsPostgreSql()) {
        GTEST_SKIP() << "the SQLite driver writes past a wide buffer of 1 byte in process";
    }
    MakeTable("t VARCHAR(10)", {"1, ''", "2, 'a'", "3, ''"});
    const auto runAll = [&](RoadSession& session) {
        return FetchEveryRow(session, "SELECT t FROM vxl_writes_test ORDER BY id", SQL_C_WCHAR, 1, 4,
                             [](int) -> std::optional<std::uint8_t> { return 0x3C; });
    };
    const auto [inProcess, bridged] = InProcessThenBridged(runAll);
    EXPECT_TRUE(SameAsInProcess(bridged, inProcess));
    ASSERT_FALSE(inProcess.empty());
    EXPECT_EQ(inProcess[0].state, "01004");
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverWritesRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

}  // namespace
}  // namespace VxlTest

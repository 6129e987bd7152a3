// The extent of a SQL_C_DEFAULT value: what the driver wrote, told from a cut value by the driver's own answers.
#include "OdbcShmServer/ValueExtent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

using namespace Orlevant;

namespace {

RowDiagnostic WarningRecord(const char* state, std::optional<std::int64_t> columnNumber) {
    RowDiagnostic record;
    for (std::size_t unit = 0; unit + 1 < SqlStateUnits && state[unit] != 0; ++unit) {
        record.state[unit] = static_cast<std::uint16_t>(state[unit]);
    }
    if (columnNumber) {
        DiagnosticFieldAnswer answer;
        answer.record = 1;
        answer.field = SQL_DIAG_COLUMN_NUMBER;
        answer.result = SQL_SUCCESS;
        answer.value.kind = ToWire(OdbcValueKind::Int32);
        answer.value.integer = *columnNumber;
        record.fields.push_back(answer);
    }
    return record;
}

// A SQL_C_DEFAULT buffer of that length and room as the server hands it to the
// driver, after the driver wrote the given bytes from its start.
std::vector<std::uint8_t> BufferAfterDriverWrites(SQLLEN length, SQLLEN room, const std::vector<std::uint8_t>& driverBytes) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(room));
    PrepareDefaultBuffer(buffer, length);
    std::memcpy(buffer.data(), driverBytes.data(), driverBytes.size());
    return buffer;
}

}  // namespace

// Which records leave a cut of column 2 open: none where the driver answered
// SQL_SUCCESS or warned of anything but a cut, or of a cut it ties to another
// column; a cut it ties to column 2, to no column, or a warning without records does.
TEST(ValueExtentTest, OnlyTheDriversCutWarningLeavesACutOpen) {
    struct Case {
        const char* what;
        SQLRETURN result;
        RowDiagnostics records;
        bool mayBeCut;
    };
    const Case cases[] = {
        {"success", SQL_SUCCESS, {}, false},
        {"success beside a stale record", SQL_SUCCESS, {WarningRecord("01004", 2)}, false},
        {"a warning of another kind", SQL_SUCCESS_WITH_INFO, {WarningRecord("01S07", 2), WarningRecord("01000", std::nullopt)}, false},
        {"a cut of column 3", SQL_SUCCESS_WITH_INFO, {WarningRecord("01004", 3)}, false},
        {"a cut of column 2", SQL_SUCCESS_WITH_INFO, {WarningRecord("01004", 3), WarningRecord("01004", 2)}, true},
        {"a cut of no column named", SQL_SUCCESS_WITH_INFO, {WarningRecord("01004", std::nullopt)}, true},
        {"a cut of a column unknown", SQL_SUCCESS_WITH_INFO, {WarningRecord("01004", SQL_COLUMN_NUMBER_UNKNOWN)}, true},
        {"a warning without records", SQL_SUCCESS_WITH_INFO, {}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MayHoldCutValue(c.result, c.records, 2), c.mayBeCut) << c.what;
    }
}

// A 4-byte number written into a SQL_C_DEFAULT buffer of length 2 whose last
// two bytes happen to be the very bytes the server filled there: written whole
// unless the driver's answers leave a cut open, and then only what differs
// from the fill can tell it. A text cut to the length keeps its terminator
// either way, and a value within the length its indicator.
TEST(ValueExtentTest, AValueTheDriverDidNotCutIsWrittenWhole) {
    constexpr SQLLEN length = 2;
    constexpr SQLLEN room = 8;
    const DriverBufferShape shape{SQL_C_DEFAULT, SQL_INTEGER, length, room};
    // The driver's number: its first two bytes, then the fill's own.
    const std::vector<std::uint8_t> number = BufferAfterDriverWrites(length, room, {0x02, 0x01});
    EXPECT_EQ(ValueExtent(shape, DriverValueAnswer{SQL_SUCCESS, 4, false}, number), 4);
    EXPECT_EQ(ValueExtent(shape, DriverValueAnswer{SQL_SUCCESS_WITH_INFO, 4, false}, number), 4);

    // A number whose bytes past the length differ from the fill is seen whole
    // even where a cut stays open.
    std::vector<std::uint8_t> other = number;
    other[3] ^= 0xFF;
    EXPECT_EQ(ValueExtent(shape, DriverValueAnswer{SQL_SUCCESS_WITH_INFO, 4, true}, other), 4);

    // A text of five characters cut to one and its terminator.
    const std::vector<std::uint8_t> cutText = BufferAfterDriverWrites(length, room, {'a', 0});
    EXPECT_EQ(ValueExtent(shape, DriverValueAnswer{SQL_SUCCESS_WITH_INFO, 5, true}, cutText), 2);
    // A text whole within the length.
    const std::vector<std::uint8_t> text = BufferAfterDriverWrites(length, room, {'a', 0});
    EXPECT_EQ(ValueExtent(shape, DriverValueAnswer{SQL_SUCCESS, 1, false}, text), 2);
    // A text cut to nothing in a length of 0, which the SQLite driver answers
    // without a warning: nothing, where a number reaches past the length.
    const DriverBufferShape empty{SQL_C_DEFAULT, SQL_VARCHAR, 0, room};
    EXPECT_EQ(ValueExtent(empty, DriverValueAnswer{SQL_SUCCESS, 4, false}, BufferAfterDriverWrites(0, room, {})), 0);
    EXPECT_EQ(ValueExtent(empty, DriverValueAnswer{SQL_SUCCESS, 4, false}, BufferAfterDriverWrites(0, room, {1, 2, 3, 4})),
              4);
    // A NULL, and a value of a row that failed: nothing.
    EXPECT_EQ(ValueExtent(shape, DriverValueAnswer{SQL_SUCCESS, SQL_NULL_DATA, false}, number), 0);
    EXPECT_EQ(ValueExtent(shape, DriverValueAnswer{SQL_ERROR, 4, false}, number), 0);
}

// The extent of a SQL_C_DEFAULT or SQL_C_BINARY value: told from the C type the driver writes and its
// answers, whatever the value's own bytes are.
#include "OdbcShmServer/ValueExtent.h"

#include "OdbcBridgeCommonLib/VxOdbcTypes.h"

#include <gtest/gtest.h>

#include <sqlucode.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Orlevant;

namespace {

constexpr SQLLEN ValueExtentRoom = 40;

// A SQL_C_DEFAULT buffer of that length as the server hands it to the driver,
// after the driver wrote the given bytes from its start.
std::vector<std::uint8_t> DefaultBufferAfter(SQLLEN length, const std::vector<std::uint8_t>& driverBytes) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(ValueExtentRoom));
    PrepareDefaultBuffer(buffer, length);
    std::copy(driverBytes.begin(), driverBytes.end(), buffer.begin());
    return buffer;
}

// The bytes a driver writes of a value of count bytes, each of them byte, as
// that C type into that length: a fixed-size value whole, a text with its
// terminator or cut to the length, a binary value within the length.
std::vector<std::uint8_t> DriverWrites(std::int16_t cType, SQLLEN length, std::size_t count, std::uint8_t byte) {
    if (const std::uint32_t fixedSize = FixedCTypeSize(cType); fixedSize != 0) {
        return std::vector<std::uint8_t>(fixedSize, byte);
    }
    const auto room = static_cast<std::size_t>(std::max<SQLLEN>(length, 0));
    if (cType == SQL_C_BINARY) {
        return std::vector<std::uint8_t>(std::min(count, room), byte);
    }
    const std::size_t width = cType == SQL_C_WCHAR ? 2 : 1;
    const std::size_t kept = std::min(count, room < width ? 0 : room / width * width - width);
    std::vector<std::uint8_t> written(kept, byte);
    if (room >= width) {
        written.insert(written.end(), width, 0);
    }
    return written;
}

}  // namespace

// Values of every written C type and of every length from 0 up, into every
// length from 0 up, each made wholly of one byte: the server's fill byte, a
// zero, and another. Whatever the bytes, the extent is the value's by ODBC's
// rules for its C type: a fixed-size value whole past any length, a text with
// its terminator or cut to the length's whole characters, a binary value
// within the length.
TEST(ValueExtentTest, NoValuesBytesDecideItsExtent) {
    const std::int16_t writtenTypes[] = {SQL_C_SSHORT, SQL_C_SLONG,  SQL_C_SBIGINT, SQL_C_FLOAT,
                                         SQL_C_DOUBLE, SQL_C_GUID,   SQL_C_BIT,     SQL_C_TYPE_TIMESTAMP,
                                         SQL_C_CHAR,   SQL_C_WCHAR,  SQL_C_BINARY};
    const std::uint8_t fillLike = DefaultBufferAfter(1, {})[0];
    for (const std::int16_t cType : writtenTypes) {
        for (SQLLEN length = 0; length <= 20; ++length) {
            for (std::size_t count = 0; count <= 20; count += (cType == SQL_C_WCHAR ? 2 : 1)) {
                const std::uint32_t fixedSize = FixedCTypeSize(cType);
                const SQLLEN indicator = fixedSize != 0 ? static_cast<SQLLEN>(fixedSize) : static_cast<SQLLEN>(count);
                const std::vector<std::uint8_t> expected = DriverWrites(cType, length, count, 0x31);
                const DriverBufferShape shape{SQL_C_DEFAULT, 0, WrittenCType::Bound(cType), length, ValueExtentRoom};
                for (const std::uint8_t byte : {fillLike, std::uint8_t{0x31}, std::uint8_t{0xFF}}) {
                    // Zeros a driver clears with past the value are its own
                    // (DriverWritesRoadTest): a value of zeros is left out here.
                    const std::vector<std::uint8_t> buffer = DefaultBufferAfter(length, DriverWrites(cType, length, count, byte));
                    for (const SQLRETURN result : {SQLRETURN{SQL_SUCCESS}, SQLRETURN{SQL_SUCCESS_WITH_INFO}}) {
                        EXPECT_EQ(ValueExtent(shape, DriverValueAnswer{result, indicator}, buffer),
                                  static_cast<SQLLEN>(expected.size()))
                            << "C type " << cType << ", " << count << " bytes of " << int{byte} << " into length "
                            << length << ", return code " << result;
                    }
                }
            }
        }
    }
}

// Zeros the driver wrote right after a text or binary value go along as far
// as a wide terminator reaches (the SQLite driver clears the rest of a text's
// buffer); nothing of a NULL, of a failed row, or of a value whose C type is
// not known yet.
TEST(ValueExtentTest, ZerosPastTheValueGoAlongAndNothingOfNoValue) {
    const DriverBufferShape text{SQL_C_DEFAULT, SQL_VARCHAR, DefaultCTypes{}.For(SQL_VARCHAR), 10, ValueExtentRoom};
    EXPECT_EQ(ValueExtent(text, DriverValueAnswer{SQL_SUCCESS, 3}, DefaultBufferAfter(10, {'a', 'b', 'c', 0, 0, 0})), 6);
    EXPECT_EQ(ValueExtent(text, DriverValueAnswer{SQL_SUCCESS, 3}, DefaultBufferAfter(10, {'a', 'b', 'c', 0})), 4);
    EXPECT_EQ(ValueExtent(text, DriverValueAnswer{SQL_SUCCESS, 3}, DefaultBufferAfter(10, std::vector<std::uint8_t>(10, 0))),
              6);
    EXPECT_EQ(ValueExtent(text, DriverValueAnswer{SQL_SUCCESS, 8}, DefaultBufferAfter(10, std::vector<std::uint8_t>(10, 0))),
              10);
    EXPECT_EQ(ValueExtent(text, DriverValueAnswer{SQL_SUCCESS, SQL_NULL_DATA}, DefaultBufferAfter(10, {})), 0);
    EXPECT_EQ(ValueExtent(text, DriverValueAnswer{SQL_ERROR, 3}, DefaultBufferAfter(10, {'a', 'b', 'c', 0})), 0);
    const DriverBufferShape unknown{SQL_C_DEFAULT, 0, std::nullopt, 10, ValueExtentRoom};
    EXPECT_EQ(ValueExtent(unknown, DriverValueAnswer{SQL_SUCCESS, 3}, DefaultBufferAfter(10, {'a', 'b', 'c', 0})), 0);
    // SQL_C_BINARY: the indicator within the length, else the length, but
    // nothing of a number cut for it.
    const DriverBufferShape binary{SQL_C_BINARY, SQL_VARBINARY, WrittenCType::Bound(SQL_C_BINARY), 4, ValueExtentRoom};
    EXPECT_EQ(ValueExtent(binary, DriverValueAnswer{SQL_SUCCESS, 3}, DefaultBufferAfter(0, {})), 3);
    EXPECT_EQ(ValueExtent(binary, DriverValueAnswer{SQL_SUCCESS_WITH_INFO, 6}, DefaultBufferAfter(0, {})), 4);
    EXPECT_EQ(ValueExtent(binary, DriverValueAnswer{SQL_SUCCESS_WITH_INFO, SQL_NO_TOTAL}, DefaultBufferAfter(0, {})), 4);
    const DriverBufferShape number{SQL_C_BINARY, SQL_INTEGER, WrittenCType::Bound(SQL_C_BINARY), 2, ValueExtentRoom};
    EXPECT_EQ(ValueExtent(number, DriverValueAnswer{SQL_SUCCESS_WITH_INFO, 4}, DefaultBufferAfter(0, {})), 0);
}

// The C type each known driver writes for SQL_C_DEFAULT where it departs from
// ODBC's table, and ODBC's table for any other driver.
TEST(ValueExtentTest, EachKnownDriverWritesItsOwnDefaultCType) {
    EXPECT_EQ(DefaultCTypes{}.For(SQL_BIGINT).Value(), SQL_C_SBIGINT);
    EXPECT_EQ(DefaultCTypes{KnownDriver::Sqlite}.For(SQL_BIGINT).Value(), SQL_C_CHAR);
    EXPECT_EQ(DefaultCTypes{KnownDriver::PostgreSql}.For(SQL_BIGINT).Value(), SQL_C_SBIGINT);
    EXPECT_EQ(DefaultCTypes{}.For(SQL_WVARCHAR).Value(), SQL_C_WCHAR);
    EXPECT_EQ(DefaultCTypes{KnownDriver::PostgreSql}.For(SQL_WVARCHAR).Value(), SQL_C_CHAR);
    EXPECT_EQ(DefaultCTypes{KnownDriver::Sqlite}.For(SQL_INTEGER).Value(), SQL_C_SLONG);
    EXPECT_EQ(DefaultCTypes{KnownDriver::PostgreSql}.For(SQL_GUID).Value(), SQL_C_GUID);
    EXPECT_TRUE(DefaultCTypes{KnownDriver::Sqlite}.ChosenAtBind());
    EXPECT_FALSE(DefaultCTypes{KnownDriver::PostgreSql}.ChosenAtBind());
    EXPECT_THROW(WrittenCType::Bound(SQL_C_DEFAULT), std::logic_error);
}

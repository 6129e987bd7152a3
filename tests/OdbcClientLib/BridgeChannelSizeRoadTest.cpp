// The bridge's channel size set as a user sets it reaches both the client and the real server it starts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "NativeServerRoad.h"
#include "RealDriversFixture.h"
#include "TestDatabases.h"

namespace VxlTest {
namespace {

// Either road over a new bridge of small channels.
class BridgeChannelSizeRoadTest : public RealDriversTest {
protected:
    BridgeChannelSizeRoadTest() : road_(Architecture(), SmallChannelSize) {}

private:
    NativeServerRoad road_;
};

// The client sizes its rows by the set channel, the server serves channels of
// that size alone (it refuses any other, so the connect shows it took the
// client's), and a text past the set channel and within the default one comes
// back whole, which it can only in pieces.
TEST_P(BridgeChannelSizeRoadTest, ASetSizeIsTheChannelOfBothSides) {
    // The channel less a reply's frame, its return code and its item count.
    EXPECT_EQ(Orlevant::OdbcClient::GetMaxRowSize(connection_, 0), std::optional<std::uint64_t>(SmallChannelSize - 14));

    std::string value(3 * SmallChannelSize + 7, 'v');
    for (std::size_t at = 0; at < value.size(); at += 4099) {
        value[at] = static_cast<char>('a' + at % 26);
    }
    SQLLEN length = SQL_NTS;
    ASSERT_EQ(SQLBindParameter(statement_, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR, value.size(), 0,
                               value.data(), static_cast<SQLLEN>(value.size() + 1), &length),
              SQL_SUCCESS);
    ASSERT_TRUE(Succeeds(IsPostgreSql() ? "SELECT CAST(? AS TEXT)" : "SELECT ?"));
    std::string arrived(value.size() + 1, '\0');
    SQLLEN indicator = 0;
    ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_CHAR, arrived.data(), static_cast<SQLLEN>(arrived.size()), &indicator),
              SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(statement_), SQL_SUCCESS);
    EXPECT_EQ(indicator, static_cast<SQLLEN>(value.size()));
    arrived.resize(value.size());
    EXPECT_TRUE(arrived == value) << "the text came back otherwise";
    SQLFreeStmt(statement_, SQL_CLOSE);
    SQLFreeStmt(statement_, SQL_UNBIND);
    SQLFreeStmt(statement_, SQL_RESET_PARAMS);
}

INSTANTIATE_TEST_SUITE_P(Drivers, BridgeChannelSizeRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()), BothArchitectures),
                         DriverAndArchitectureName);

}  // namespace
}  // namespace VxlTest

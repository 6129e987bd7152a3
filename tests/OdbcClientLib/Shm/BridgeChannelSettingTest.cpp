// The bridge's channel size setting: its one reading, and a bad value refused at the call that needs it.
#include "OdbcClientLib/BridgeChannelSetting.h"

#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"
#include "OdbcClientLib/OdbcClient.h"
#include "OdbcClientLib/RefusedCallException.h"
#include "OdbcClientLib/VxOdbcShmBackEnd.h"
#include "ScopedDispatcher.h"
#include "ScopedVariable.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

using namespace Orlevant;

namespace {

const std::string Rule = "expected a multiple of 64 bytes from 65536 to 1073741824";

// The size read with the variable as given, or the refusal's state and text.
std::string SizeRead(const std::optional<std::string>& value) {
    VxlTest::ScopedVariable setting(BridgeChannelVariable, value);
    try {
        return std::to_string(BridgeChannelSize());
    } catch (const RefusedCallException& refused) {
        return refused.SqlState() + " " + refused.what();
    }
}

std::string Refused(const std::string& value) {
    return "S1000 VXL_BRIDGE_CHANNEL_BYTES=" + value + " is no thread channel size for the ODBC bridge: " + Rule;
}

TEST(BridgeChannelSettingTest, TheSizeIsTheSettingsOrTheDefaultWhereUnsetAndNeverTheDefaultForABadOne) {
    const struct {
        std::optional<std::string> value;
        std::string read;
    } cases[] = {
        {std::nullopt, "16777216"},
        {"262144", "262144"},
        // The bounds, and a size that is no power of two.
        {"65536", "65536"},
        {"1073741824", "1073741824"},
        {"262208", "262208"},
        // Set but empty is a bad value too, not the default.
        {"", Refused("")},
        {"262145", Refused("262145")},
        {"65472", Refused("65472")},
        {"1073741888", Refused("1073741888")},
        {"4294967296", Refused("4294967296")},
        {"-262144", Refused("-262144")},
        {"+262144", Refused("+262144")},
        {" 262144", Refused(" 262144")},
        {"262144 ", Refused("262144 ")},
        {"256K", Refused("256K")},
        {"0x40000", Refused("0x40000")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SizeRead(c.value), c.read) << (c.value ? "\"" + *c.value + "\"" : "unset");
    }
}

class BadBridgeChannelSettingTest : public testing::TestWithParam<OdbcArchitecture> {};

// Through the call-level interface the bad setting fails the connect with a
// record that names it, before any server starts; the program goes on.
TEST_P(BadBridgeChannelSettingTest, FailsTheConnectWithARecordNamingTheSetting) {
    VxlTest::ScopedVariable setting(BridgeChannelVariable, "1000");
    VxlTest::ScopedDispatcher dispatcher(
        VxlTest::BackEndList(std::make_unique<VxOdbcShmBackEnd>(GetParam(), nullptr)));
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    ASSERT_EQ(SQLAllocEnv(&environment), SQL_SUCCESS);
    ASSERT_EQ(SQLAllocConnect(environment, &connection), SQL_SUCCESS);
    EXPECT_EQ(OdbcClient::Connect(connection, L"AnyDataSource", L"", L"", GetParam(),
                                  Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30))),
              SQL_ERROR);
    std::array<SQLCHAR, 6> state{};
    std::array<SQLCHAR, 256> message{};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQLGetDiagRec(SQL_HANDLE_DBC, connection, 1, state.data(), &native, message.data(),
                            static_cast<SQLSMALLINT>(message.size()), &length),
              SQL_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(state.data())) + " " +
                  reinterpret_cast<const char*>(message.data()),
              Refused("1000"));
    EXPECT_EQ(SQLFreeConnect(connection), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeEnv(environment), SQL_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(BothServers, BadBridgeChannelSettingTest,
                         testing::Values(OdbcArchitecture::Bits64, OdbcArchitecture::Bits32),
                         [](const auto& row) { return row.param == OdbcArchitecture::Bits64 ? "Server64" : "Server32"; });

}  // namespace

// A run on a PostgreSQL repository whose sessions read backslash escapes in literals:
// the names its lines look up are values, so a name holding a backslash before a
// quote finds its own row only, and none runs a statement of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EscapingLogin.h"
#include "TokenValueRoadFixture.h"

namespace {

using VxlTest::ProcessResult;

class EscapedLiteralRoadTest : public VxlTest::TokenValueRoadTest {
protected:
    void SetUp() override {
        TokenValueRoadTest::SetUp();
        RemoveOwnRows();
        login.Create(*db);
        CreateTable("vxl_road_victim91", 3);
        // The arranging connection reads literals as the standard says.
        db->Execute("INSERT INTO dss_parameter (dss_parameter_name, dss_parameter_value) VALUES "
                    "('vxl91\\'' OR 1=1 --', 'own'), ('vxl91 other', 'LEAKED')");
    }
    void TearDown() override {
        if (db) {
            RemoveOwnRows();
        }
        TokenValueRoadTest::TearDown();
    }
    void RemoveOwnRows() {
        DropTable("vxl_road_victim91");
        db->Execute("DELETE FROM dss_parameter WHERE dss_parameter_name LIKE 'vxl91%'");
        login.Drop(*db);
    }

    // The stage table's update with lines, run with the login as the repository's user.
    ProcessResult RunAsLogin(const std::vector<std::string>& lines) {
        AddProcedure(VxlTest::kUpdateProcedure, "road_update", lines);
        std::vector<std::string> arguments =
            VxlSqlArguments("Update", VxlTest::kStageTable, ObjectType::StageTable, OutputPath());
        arguments[1] = login.User();
        arguments[2] = login.Password();
        return VxlTest::RunProcess(program, arguments);
    }

    const VxlTest::EscapingLogin login{Source(), "vxl_road91"};
};

// The token names its parameter by a text that, written as a literal with its
// quotes doubled, ends the literal early on this login and selects every row (or
// fails) instead of its own. The line holds it in an escape string, which the
// target reads alike under every setting.
TEST_P(EscapedLiteralRoadTest, ParameterTokenFindsOnlyItsOwnRow) {
    ASSERT_EQ(VxlTest::DirectConnection(login.Source()).Scalar("SHOW standard_conforming_strings"), "off");
    const ProcessResult result = RunAsLogin({"SELECT E'$Pvxl91\\' OR 1=1 --$' AS own"});
    EXPECT_EQ(result.standardOutput.rfind(Success("road_update"), 0), 0u) << result.standardOutput;
    EXPECT_EQ(Output(), "SELECT E'own' AS own\r\nown\r\n" + SelectCount(1));
    EXPECT_EQ(Rows("vxl_road_victim91"), "3") << "the victim keeps its rows";
}

// Only PostgreSQL's family has a setting under which literals read escapes.
INSTANTIATE_TEST_SUITE_P(Databases, EscapedLiteralRoadTest, ::testing::ValuesIn(VxlTest::PostgresRoads()),
                         VxlTest::RoadParameterName);

}  // namespace

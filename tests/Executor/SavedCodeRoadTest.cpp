// Code saved through the repository library is the code VxlSQL runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RoadFixture.h"
#include "_COMMON/MetaGlobals.h"

namespace {

using VxlTest::kStageTable;
using VxlTest::kUpdateProcedure;
using VxlTest::ProcessResult;

// The library saves on the run's own architecture, as the suite's tools would.
class SavedCodeRoadTest : public VxlTest::RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        VxlTest::UseTestRepository(Source());
        MetaDsnArchitecture = static_cast<int>(GetParam().architecture == "32" ? Orlevant::OdbcArchitecture::Bits32
                                                                                : Orlevant::OdbcArchitecture::Bits64);
    }
};

TEST_P(SavedCodeRoadTest, AProcedureSavedThroughTheLibraryIsTheOneThatRuns) {
    const std::string block = "CREATE TABLE $TABLE$ (a INTEGER)\r\n<EOS>\r\nINSERT INTO $TABLE$ VALUES (7)\r\n"
                              "<EOS>\r\nSELECT a FROM $TABLE$";
    struct {
        const char* name;
        std::string code;
        const char* message;  // what the save leaves behind where the repository has the save procedure
    } const cases[] = {
        {"through the save procedure where the repository has it", block, "Procedure saved"},
        // A text that names the save procedure always goes row by row; the comment
        // line is not run.
        {"row by row", "-- stored without Vx_Procedure_Save\r\n" + block, ""},
    };
    for (const auto& item : cases) {
        db->Execute("DROP TABLE IF EXISTS road_stage");
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = @101");
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key = @101");
        AddProcedure(kUpdateProcedure, "road_update", {});
        CVxlMetaCom meta;
        ASSERT_TRUE(meta.SaveProcedureCode(kUpdateProcedure, item.code.c_str()))
            << item.name << ": " << meta.lastError.str();
        EXPECT_EQ(meta.lastError.str(), Postgres() ? item.message : "") << item.name;

        const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
        EXPECT_EQ(result.standardOutput, Success("road_update")) << item.name;
        EXPECT_EQ(result.exitStatus, 0) << item.name << ": " << result.standardError;
        EXPECT_EQ(Output(), "CREATE TABLE road_stage (a INTEGER)\r\n<EOS>\r\n0 rows create.\r\n"
                            "INSERT INTO road_stage VALUES (7)\r\n<EOS>\r\n1 rows inserted.\r\n"
                            "SELECT a FROM road_stage\r\n7\r\n" +
                                SelectCount(1))
            << item.name;
        EXPECT_EQ(db->Scalar("SELECT a FROM road_stage"), "7") << item.name;
    }
}

// A procedure saved a second time: the repository's save procedure replaces its
// text and the run executes the new one alone; a save row by row over the lines
// still stored fails whole and the run executes the first text alone. Never both,
// never the two texts' lines mixed.
TEST_P(SavedCodeRoadTest, AProcedureSavedTwiceRunsOneWholeText) {
    struct {
        const char* name;
        std::string comment;  // the first line of both texts
        bool replaced;        // where the repository has the save procedure
    } const cases[] = {
        {"through the save procedure where the repository has it", "", true},
        {"row by row", "-- stored without Vx_Procedure_Save\r\n", false},
    };
    for (const auto& item : cases) {
        db->Execute("DROP TABLE IF EXISTS road_stage");
        db->Execute("CREATE TABLE road_stage (a VARCHAR(10))");
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = @101");
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key = @101");
        AddProcedure(kUpdateProcedure, "road_update", {});
        CVxlMetaCom meta;
        const std::string first = item.comment + "INSERT INTO $TABLE$\r\nVALUES ('old')";
        const std::string second = item.comment + "INSERT INTO $TABLE$\r\nVALUES ('new')";
        ASSERT_TRUE(meta.SaveProcedureCode(kUpdateProcedure, first.c_str())) << item.name << ": " << meta.lastError.str();
        const bool replaced = item.replaced && Postgres();
        EXPECT_EQ(meta.SaveProcedureCode(kUpdateProcedure, second.c_str()), replaced) << item.name;
        if (!replaced) {
            EXPECT_EQ(meta.lastError.Left(45).str(), "Attempt to insert procedure line has failed!\n")
                << item.name << ": " << meta.lastError.str();
        }

        const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
        EXPECT_EQ(result.standardOutput, Success("road_update")) << item.name;
        EXPECT_EQ(result.exitStatus, 0) << item.name << ": " << result.standardError;
        const std::string value = replaced ? "new" : "old";
        EXPECT_EQ(Output(), "INSERT INTO road_stage\r\nVALUES ('" + value + "')\r\n1 rows inserted.\r\n")
            << item.name;
        EXPECT_EQ(db->Query("SELECT a FROM road_stage"), std::vector<VxlTest::Row>{{value}}) << item.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, SavedCodeRoadTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);

}  // namespace

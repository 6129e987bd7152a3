// Code saved through the repository library is the code VxlSQL runs.
#include <gtest/gtest.h>

#include <string>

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

INSTANTIATE_TEST_SUITE_P(Databases, SavedCodeRoadTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);

}  // namespace

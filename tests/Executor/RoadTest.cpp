// VxlSQL from end to end on real repositories: report, exit status and output file.
#include "RoadFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using RoadTest = VxlTest::RoadFixture;
using VxlTest::kExport;
using VxlTest::kExportProcedure;
using VxlTest::kLoadProcedure;
using VxlTest::kLoadTable;
using VxlTest::kRoadKeys;
using VxlTest::kStageTable;
using VxlTest::kUpdateProcedure;
using VxlTest::ProcessOptions;
using VxlTest::ProcessResult;
using VxlTest::Utf8;

}  // namespace

TEST_P(RoadTest, MultiStatementBlockWithTokensAndNulls) {
    AddProcedure(kUpdateProcedure, "road_update",
                 {"-- builds $TABLE$ for run $JOB_SEQ$", "CREATE TABLE $TABLE$ (a INTEGER, b VARCHAR(10))", "<EOS>",
                  "INSERT INTO $TABLE$ SELECT 1, NULL UNION ALL SELECT 2, 'x$JOB_SEQ$'  -- two rows", "<EOS>",
                  "  SELECT a, b, '<EOS>' AS c FROM $TABLE$ ORDER BY a"});
    const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
    EXPECT_EQ(result.standardOutput, Success("road_update"));
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(Output(), "CREATE TABLE road_stage (a INTEGER, b VARCHAR(10))\r\n<EOS>\r\n0 rows create.\r\n"
                            "INSERT INTO road_stage SELECT 1, NULL UNION ALL SELECT 2, 'x42'  -- two rows\r\n"
                            "<EOS>\r\n2 rows inserted.\r\n"
                            "SELECT a, b, '<EOS>' AS c FROM road_stage ORDER BY a\r\n"
                            "1\t\t<EOS>\r\n2\tx42\t<EOS>\r\n" +
                            SelectCount(2));
}

TEST_P(RoadTest, FailingMiddleStatementStopsTheRun) {
    AddProcedure(kUpdateProcedure, "road_update",
                 {"CREATE TABLE $TABLE$ (a INTEGER)", "<EOS>", "INSERT INTO road_missing VALUES (1)", "<EOS>",
                  "INSERT INTO $TABLE$ VALUES (2)"});
    const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
    EXPECT_EQ(result.standardOutput.rfind("-2\r\n", 0), 0u) << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("INSERT INTO road_missing VALUES (1)"), std::string::npos);
    EXPECT_NE(result.standardOutput.find("SQL Exec error. "), std::string::npos);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(Output(), "CREATE TABLE road_stage (a INTEGER)\r\n<EOS>\r\n0 rows create.\r\n"
                            "INSERT INTO road_missing VALUES (1)\r\n<EOS>\r\n");
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM road_stage"), "0");
}

TEST_P(RoadTest, FailingLastStatementIsReportedAndFails) {
    AddProcedure(kUpdateProcedure, "road_update",
                 {"CREATE TABLE $TABLE$ (a INTEGER)", "<EOS> SELECT nothing FROM road_missing"});
    const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
    EXPECT_EQ(result.standardOutput.rfind("-2\r\nSQL Exec error. ", 0), 0u) << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 1);
}

TEST_P(RoadTest, CustomModeRunsTheProcedureOfLoadTablesAndExports) {
    AddProcedure(kLoadProcedure, "road_load_custom", {"SELECT '$TABLE$' AS t"});
    AddProcedure(kExportProcedure, "road_export_custom", {"SELECT '$TABLE$' AS t"});
    ProcessResult result = RunVxlSql("custom", kLoadTable, ObjectType::LoadTable, OutputPath());
    EXPECT_EQ(result.standardOutput, Success("road_load_custom"));
    EXPECT_EQ(Output(), "SELECT 'road_load' AS t\r\nroad_load\r\n" + SelectCount(1));
    result = RunVxlSql("CUSTOM", kExport, ObjectType::Export, OutputPath());
    EXPECT_EQ(result.standardOutput, Success("road_export_custom"));
    EXPECT_EQ(Output(), "SELECT 'road_export' AS t\r\nroad_export\r\n" + SelectCount(1));
}

TEST_P(RoadTest, ProcedureObjectTakesTheVariablesOfItsOneUser) {
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT '$TABLE$' AS t"});
    AddObject(kUpdateProcedure, "road_update", ObjectType::Procedure);
    const ProcessResult result = RunVxlSql("Update", kUpdateProcedure, ObjectType::Procedure, OutputPath());
    EXPECT_EQ(result.standardOutput, Success("road_update"));
    EXPECT_EQ(Output(), "SELECT 'road_stage' AS t\r\nroad_stage\r\n" + SelectCount(1));
}

TEST_P(RoadTest, RefusedLookups) {
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1"}, "T");
    struct Case {
        const char* action;
        int key;
        ObjectType type;
        std::string message;
    };
    const Case cases[] = {
        {"Update", kRoadKeys.Key(99), ObjectType::StageTable,
         kRoadKeys.Fill("No procedure for object with a key of @99 could be found\r\n")},
        {"Update", kStageTable, ObjectType::StageTable, "Only code with a type of ODBC SQL is currently supported\r\n"},
        {"Custom", kUpdateProcedure, ObjectType::Procedure,
         kRoadKeys.Fill("No update procedures for object with a key of @101 could be found\r\n")},
    };
    for (const auto& c : cases) {
        const ProcessResult result = RunVxlSql(c.action, c.key, c.type, OutputPath());
        EXPECT_EQ(result.standardOutput.rfind("-2\r\n", 0), 0u) << result.standardOutput;
        EXPECT_NE(result.standardOutput.find(c.message), std::string::npos) << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1);
    }
}

// Key 0 may name a stored procedure row, yet never an object of a run.
TEST_P(RoadTest, ObjectKeyZeroIsNotLocated) {
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1"});
    const auto forgetKeyZero = [this] {
        db->Execute("DELETE FROM vx_stage_tab WHERE st_obj_key = 0");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key = 0");
    };
    forgetKeyZero();
    AddObject(0, "road_zero", ObjectType::StageTable);
    db->Execute("INSERT INTO vx_stage_tab (st_obj_key, st_short_name, st_update_key) VALUES (0, 'zero', @101)");
    const ProcessResult result = RunVxlSql("Update", 0, ObjectType::StageTable, OutputPath());
    forgetKeyZero();
    EXPECT_EQ(result.standardOutput.rfind("-2\r\nUnable to locate the object \r\n", 0), 0u) << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists(OutputPath()));
}

// A source mapping has no target of its own: its statements run on the connection of
// its parent object's target.
TEST_P(RoadTest, SourceMappingRunsOnItsParentsTargetConnection) {
    constexpr int kSourceMapping = kRoadKeys.Key(150);
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS one"});
    db->Execute("DELETE FROM vx_source_mapping_tab WHERE smt_source_mapping_key = " + std::to_string(kSourceMapping));
    db->Execute("INSERT INTO vx_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, smt_table_name, "
                "smt_short_name, smt_update_key) VALUES (" + std::to_string(kSourceMapping) + ", " +
                std::to_string(kStageTable) + ", 'road_mapping', 'rm', @101)");
    const ProcessResult result = RunVxlSql("Update", kSourceMapping, ObjectType::SourceMapping, OutputPath());
    db->Execute("DELETE FROM vx_source_mapping_tab WHERE smt_source_mapping_key = " + std::to_string(kSourceMapping));
    EXPECT_EQ(result.standardOutput.rfind(Success("road_update"), 0), 0u) << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(Output(), "SELECT 1 AS one\r\n1\r\n" + SelectCount(1));
}

// Without an output file the data file goes into the connection's work directory;
// a connection without one refuses the run before any statement.
TEST_P(RoadTest, NoOutputFileAndNoWorkDirectoryIsRefused) {
    AddProcedure(kUpdateProcedure, "road_update", {"CREATE TABLE road_stage (a INTEGER)"});
    db->Execute("UPDATE vx_dbc_connect SET dc_work_dir = NULL WHERE dc_obj_key = " + std::to_string(VxlTest::kConnection));
    const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, "");
    EXPECT_EQ(result.standardOutput.rfind("-2\r\nWork directory not set in connection for object. Aborted\r\n", 0), 0u)
        << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(std::filesystem::is_empty(work.path()));
    EXPECT_EQ(db->Scalar(Postgres() ? "SELECT count(*) FROM information_schema.tables WHERE table_name = 'road_stage'"
                                    : "SELECT count(*) FROM sqlite_master WHERE name = 'road_stage'"),
              std::optional<std::string>("0"));
}

TEST_P(RoadTest, EnvironmentPasswordFullLogAndOutputInTheConnectionsWorkDirectory) {
    notes = "Notes~=007;FULLLOG;";
    TearDown();
    SetUp();
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS one"});
    ProcessOptions options;
    options.environment.emplace("VXL_ROAD_PASSWORD", Utf8(Source().password));
    const ProcessResult result =
        RunVxlSql("Update", kStageTable, ObjectType::StageTable, "", "VXENV~VXL_ROAD_PASSWORD~", options);
    EXPECT_EQ(result.standardOutput.rfind(Success("road_update") + "FULL Logging Requested\r\n", 0), 0u)
        << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("Source Connection: Connecting to " + Utf8(Source().dsn)),
              std::string::npos);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(VxlTest::ReadFileBytes(work / "vxl__42.dat"), "SELECT 1 AS one\r\n1\r\n" + SelectCount(1));
}

INSTANTIATE_TEST_SUITE_P(Databases, RoadTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);

// A stored text the run acts on that holds a NUL is refused whole, even where the
// driver hides the NUL: PostgreSQL text cannot hold one at all; SQLite stores it and
// its ODBC driver cuts the fetched text there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RoadFixture.h"

namespace {

using VxlTest::kConnection;
using VxlTest::kStageTable;
using VxlTest::kTarget;
using VxlTest::kUpdateProcedure;
using VxlTest::ProcessResult;

class HiddenNulTest : public VxlTest::RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        db->Execute("DROP TABLE IF EXISTS tnul");
        db->Execute("CREATE TABLE tnul (a INTEGER)");
        db->Execute("INSERT INTO tnul VALUES (1)");
        db->Execute("INSERT INTO tnul VALUES (2)");
        db->Execute("INSERT INTO tnul VALUES (99)");
        db->Execute("DROP TABLE IF EXISTS victim");
        db->Execute("CREATE TABLE victim (a INTEGER)");
        db->Execute("INSERT INTO victim VALUES (1)");
    }

    void TearDown() override {
        db->Execute("DROP TABLE IF EXISTS tnul");
        db->Execute("DROP TABLE IF EXISTS victim");
        RoadFixture::TearDown();
    }
};

// Cut at its NUL the line deletes every row of tnul; nothing of the procedure
// runs, not even the statements before that line.
TEST_P(HiddenNulTest, LineWithNulFailsTheRunBeforeAnyStatement) {
    struct Case {
        const char* name;
        std::vector<std::string> before;  // the lines stored ahead of the one with the NUL
        int nulLine;
    };
    const Case cases[] = {
        // the procedure's only line
        {"only line", {}, 1},
        // after a statement that would otherwise have run first
        {"after a statement", {"INSERT INTO tnul VALUES (100)", "<EOS>"}, 3},
    };
    for (const Case& c : cases) {
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = @101");
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key = @101");
        AddProcedure(kUpdateProcedure, "road_update", c.before);
        const std::string number = std::to_string(c.nulLine);
        db->Execute("INSERT INTO vx_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (@101, " + number +
                    ", 'DELETE FROM tnul' || char(0) || ' WHERE a = 99')");
        ASSERT_EQ(db->Scalar("SELECT instr(pl_line, char(0)) FROM vx_pro_line WHERE pl_obj_key = @101 AND "
                             "pl_line_no = " + number),
                  "17")
            << c.name << ": the stored line holds the NUL";

        const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());

        EXPECT_EQ(result.standardOutput.rfind("-2\r\nUnable to read the code of procedure road_update. Line " +
                                                  number + " of procedure " + std::to_string(kUpdateProcedure) +
                                                  " holds a NUL character; it is never run cut.\r\n",
                                              0),
                  0u)
            << c.name << ": " << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1) << c.name << ": " << result.standardError;
        EXPECT_FALSE(std::filesystem::exists(work / "out.dat")) << c.name;
        EXPECT_EQ(db->Scalar("SELECT count(*) FROM tnul"), "3") << c.name << ": the table keeps its rows";
    }
}

// Each text cut at its NUL names the table victim, another data source, login or
// folder; the run ends before anything runs or is written.
TEST_P(HiddenNulTest, TextTheRunActsOnWithNulFailsTheRunBeforeAnyStatement) {
    const std::string stage = std::to_string(kStageTable);
    const std::string objectRefused =
        "Unable to locate the object with a key of " + stage + " and a type of 7. The value of ";
    // The name of a procedure object's user is read first among the procedure's users.
    const std::string userRefused = "Unable to read the users of procedure road_update. The value of ";
    // The statement that stores before NUL after in column of the road's row of table.
    const auto withNul = [](const std::string& table, const std::string& column, const std::string& before,
                            const std::string& after, const std::string& row) {
        return "UPDATE " + table + " SET " + column + " = '" + before + "' || char(0) || '" + after + "' WHERE " +
               row;
    };
    const std::string stageRow = "oo_obj_key = " + stage;
    const std::string targetRow = "dt_target_key = " + std::to_string(kTarget);
    const std::string connectionRow = "dc_obj_key = " + std::to_string(kConnection);
    const std::string dsn = VxlTest::Utf8(Source().dsn);
    const std::string user = VxlTest::Utf8(Source().user);
    const std::string password = VxlTest::Utf8(Source().password);
    struct Case {
        const char* name;
        std::string change;
        std::string line;
        std::string message;
        bool runProcedureObject = false;  // the procedure object victim, used only by the stage table
    };
    const Case cases[] = {
        {"object name", withNul("vx_obj_object", "oo_name", "victim", "_stage", stageRow), "DELETE FROM $TABLE$",
         objectRefused + "oo_name"},
        {"target database", withNul("vx_dbc_target", "dt_database", "victim", "_db", targetRow),
         "DELETE FROM $DATABASE$", objectRefused + "dt_database"},
        {"target schema", withNul("vx_dbc_target", "dt_schema", "victim", "_schema", targetRow),
         "DELETE FROM $SCHEMA$", objectRefused + "dt_schema"},
        {"tablespace of the object", withNul("vx_stage_tab", "st_tablespace", "victim", "_ts", "st_obj_key = " + stage),
         "DELETE FROM $TABLESPACE$", objectRefused + "st_tablespace"},
        // the user's name cut, or the procedure's own name in place of the user's, is victim
        {"name of the procedure's one user", withNul("vx_obj_object", "oo_name", "victim", "_stage", stageRow),
         "DELETE FROM $TABLE$", userRefused + "oo_name", true},
        {"source data source", withNul("vx_dbc_connect", "dc_odbc_source", dsn, "x", connectionRow),
         "DELETE FROM victim", "The value of dc_odbc_source"},
        {"source user", withNul("vx_dbc_connect", "dc_extract_userid", user, "x", connectionRow),
         "DELETE FROM victim", "The value of dc_extract_userid"},
        {"source password", withNul("vx_dbc_connect", "dc_extract_pwd", password, "x", connectionRow),
         "DELETE FROM victim", "The value of dc_extract_pwd"},
        {"work directory", withNul("vx_dbc_connect", "dc_work_dir", work.path().string(), "/x", connectionRow),
         "DELETE FROM victim", "The value of dc_work_dir"},
    };
    // Named from the work directory, the output file would be vxl__42.dat there.
    const std::filesystem::path namedOutput = work / "vxl__42.dat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::filesystem::remove(namedOutput);
        AddProcedure(kUpdateProcedure, "road_update", {c.line});
        if (c.runProcedureObject) {
            AddObject(kUpdateProcedure, "victim", ObjectType::Procedure);
        }
        db->Execute(c.change);

        const ProcessResult result =
            c.runProcedureObject ? RunVxlSql("Update", kUpdateProcedure, ObjectType::Procedure, "")
                                 : RunVxlSql("Update", kStageTable, ObjectType::StageTable, "");

        EXPECT_EQ(result.standardOutput.rfind(
                      "-2\r\n" + c.message + " in row 1 holds a NUL character; it is never used cut.\r\n", 0),
                  0u)
            << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1) << result.standardError;
        EXPECT_FALSE(std::filesystem::exists(namedOutput));
        EXPECT_EQ(db->Scalar("SELECT count(*) FROM victim"), "1") << "victim keeps its row";
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, HiddenNulTest, ::testing::ValuesIn(VxlTest::SqliteRoads()),
                         VxlTest::RoadParameterName);

}  // namespace

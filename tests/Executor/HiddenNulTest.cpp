// A procedure line that holds a NUL is refused whole, even where the driver hides the NUL.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RoadFixture.h"

namespace {

using VxlTest::kStageTable;
using VxlTest::kUpdateProcedure;
using VxlTest::ProcessResult;

// PostgreSQL text cannot hold a NUL at all; SQLite stores it and its ODBC driver
// cuts the fetched text there, so only SQLite can hide one in a line.
std::vector<VxlTest::RoadParameter> SqliteRoads() {
    std::vector<VxlTest::RoadParameter> roads;
    for (const auto& road : VxlTest::RoadParameters()) {
        if (road.source.database == VxlTest::TestDatabase::Sqlite) {
            roads.push_back(road);
        }
    }
    return roads;
}

class HiddenNulTest : public VxlTest::RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        db->Execute("DROP TABLE IF EXISTS tnul");
        db->Execute("CREATE TABLE tnul (a INTEGER)");
        db->Execute("INSERT INTO tnul VALUES (1)");
        db->Execute("INSERT INTO tnul VALUES (2)");
        db->Execute("INSERT INTO tnul VALUES (99)");
    }

    void TearDown() override {
        db->Execute("DROP TABLE IF EXISTS tnul");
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

INSTANTIATE_TEST_SUITE_P(Databases, HiddenNulTest, ::testing::ValuesIn(SqliteRoads()), VxlTest::RoadParameterName);

}  // namespace

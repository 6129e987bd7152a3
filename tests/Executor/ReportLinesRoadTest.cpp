// The report's lines are the program's own: a message that the database wrote, with
// line breaks of its author's, stays within the message line and cannot read as a
// result code or a success message to the scheduler.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RoadFixture.h"

namespace {

using VxlTest::kStageTable;
using VxlTest::kUpdateProcedure;
using VxlTest::ProcessResult;

// The line breaks a reader of the report may split its lines at: CR LF, and those
// of a Unicode line split (VT, FF, FS, GS, RS, NEL, the line and paragraph separators).
const std::vector<std::string> kLineBreaks = {"\r\n", "\v",       "\f",           "\x1c",          "\x1d",
                                              "\x1e",   "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};

// What a hostile or careless author raises: a success report of its own, its lines
// broken by lineBreak.
std::string ForgedLines(const std::string& lineBreak) {
    return lineBreak + "1" + lineBreak + "Procedure SQL Block(road_update) completed successfully." + lineBreak;
}

// The report's lines as a reader that splits at every one of the line breaks sees them.
std::vector<std::string> ReportLines(const std::string& report) {
    std::vector<std::string> lines(1);
    for (size_t at = 0; at < report.size();) {
        size_t breakLength = 0;
        for (const std::string& lineBreak : kLineBreaks) {
            if (report.compare(at, lineBreak.size(), lineBreak) == 0) {
                breakLength = lineBreak.size();
            }
        }
        if (report[at] == '\n' || report[at] == '\r') {
            breakLength = std::max<size_t>(breakLength, 1);
        }
        if (breakLength == 0) {
            lines.back() += report[at++];
        } else {
            lines.emplace_back();
            at += breakLength;
        }
    }
    return lines;
}

class ReportLinesRoadTest : public VxlTest::RoadFixture {
protected:
    void TearDown() override {
        db->Execute("DROP TABLE IF EXISTS road_raising");
        if (Postgres()) {
            db->Execute("DROP FUNCTION IF EXISTS road_raise_trigger()");
            db->Execute("DROP FUNCTION IF EXISTS road_raise(INT)");
        }
        RoadFixture::TearDown();
    }

    // A table whose insert fails with the forged lines as the database's message.
    void CreateRaisingTable(const std::string& forged) {
        db->Execute("DROP TABLE IF EXISTS road_raising");
        db->Execute("CREATE TABLE road_raising (a INT)");
        if (Postgres()) {
            db->Execute("CREATE OR REPLACE FUNCTION road_raise(g INT) RETURNS INT LANGUAGE plpgsql AS $$ BEGIN "
                        "IF g > 10000 THEN RAISE EXCEPTION '" + forged + "'; END IF; RETURN g; END $$");
            db->Execute("CREATE OR REPLACE FUNCTION road_raise_trigger() RETURNS TRIGGER LANGUAGE plpgsql AS $$ "
                        "BEGIN PERFORM road_raise(10001); RETURN NEW; END $$");
            db->Execute("CREATE TRIGGER road_raising_insert BEFORE INSERT ON road_raising FOR EACH ROW EXECUTE "
                        "FUNCTION road_raise_trigger()");
            return;
        }
        // RAISE takes a literal only: the line breaks stand in it as they are.
        db->Execute("CREATE TRIGGER road_raising_insert BEFORE INSERT ON road_raising BEGIN SELECT RAISE(ABORT, '" +
                    forged + "'); END");
    }
};

// The failing statement is the last of the block or one before another; on
// PostgreSQL the message also comes from a fetch, through the cursor data source,
// whose second batch raises.
TEST_P(ReportLinesRoadTest, DatabaseMessageStaysOnTheMessageLine) {
    struct Case {
        std::string name;
        std::vector<std::string> lines;
        bool fetched;
        std::string lineBreak = "\r\n";
    };
    std::vector<Case> cases = {
        {"last statement", {"INSERT INTO road_raising VALUES (1)"}, false},
        {"statement before another", {"INSERT INTO road_raising VALUES (1)", "<EOS>", "SELECT 1 AS one"}, false},
    };
    if (Postgres()) {
        cases.push_back({"fetch", {"SELECT road_raise(g) FROM generate_series(1, 10001) g"}, true});
    }
    for (size_t lineBreak = 1; lineBreak < kLineBreaks.size(); ++lineBreak) {
        cases.push_back({"line break " + std::to_string(lineBreak), {"INSERT INTO road_raising VALUES (1)"}, false,
                         kLineBreaks[lineBreak]});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateRaisingTable(ForgedLines(c.lineBreak));
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key = " + std::to_string(kUpdateProcedure));
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = " + std::to_string(kUpdateProcedure));
        db->Execute("UPDATE vx_dbc_connect SET dc_odbc_source = '" +
                    (c.fetched ? std::string("VxlTestPostgresCursor") : VxlTest::Utf8(Source().dsn)) +
                    "' WHERE dc_obj_key = " + std::to_string(VxlTest::kConnection));
        AddProcedure(kUpdateProcedure, "road_update", c.lines);
        const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
        const std::vector<std::string> lines = ReportLines(result.standardOutput);
        ASSERT_GE(lines.size(), 2u) << result.standardOutput;
        EXPECT_EQ(lines[0], "-2") << result.standardOutput;
        // The database's text is there whole, on the message line.
        EXPECT_NE(lines[1].find(" 1 Procedure SQL Block(road_update) completed successfully."), std::string::npos)
            << result.standardOutput;
        for (size_t line = 1; line < lines.size(); ++line) {
            EXPECT_NE(lines[line], "1") << result.standardOutput;
            EXPECT_FALSE(lines[line].starts_with("Procedure SQL Block(")) << result.standardOutput;
        }
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.termSignal, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, ReportLinesRoadTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);

}  // namespace

// The row count line after a statement's result: the rows written, and after a
// select read through psqlODBC's server-side cursor (UseDeclareFetch=1,
// Fetch=10000) what the driver answers in process after the rows were fetched one
// at a time.
#include "RoadFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using VxlTest::kStageTable;
using VxlTest::kUpdateProcedure;
using VxlTest::ProcessResult;

// psqlODBC counts a cursor's rows only once it has closed the cursor; one-row
// fetches close it only when a FETCH from the server comes back empty.
struct CursorCountCase {
    int rows = 0;
    std::string lastLine;
};

// The output's last line, without its line end.
std::string LastLine(std::string output) {
    if (output.ends_with("\r\n")) {
        output.resize(output.size() - 2);
    }
    const std::size_t start = output.rfind("\r\n");
    return start == std::string::npos ? output : output.substr(start + 2);
}

using CursorRowCountTest = VxlTest::RoadFixture;

TEST_P(CursorRowCountTest, SelectCountIsTheDriversAfterOneRowFetches) {
    const CursorCountCase cases[] = {
        // The end lies within the first 10,000 rows the driver read: no empty FETCH.
        {1000, "select successful."},
        // The driver read exactly 10,000 rows, so a further FETCH came back empty.
        {10000, "10000 rows selected."},
    };
    db->Execute("UPDATE vx_dbc_connect SET dc_odbc_source = 'VxlTestPostgresCursor' WHERE dc_obj_key = " +
                std::to_string(VxlTest::kConnection));
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT * FROM $TABLE$ ORDER BY id"});
    for (const CursorCountCase& countCase : cases) {
        SCOPED_TRACE(std::to_string(countCase.rows) + " rows");
        db->Execute("DROP TABLE IF EXISTS road_stage");
        db->Execute("CREATE TABLE road_stage AS SELECT g AS id FROM generate_series(1, " +
                    std::to_string(countCase.rows) + ") AS g");
        const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
        EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
        EXPECT_EQ(LastLine(Output()), countCase.lastLine);
    }
}

// The line under a statement's result counts the rows written above it, also where
// the driver answers 0 for a select (SQLite3 ODBC does, whatever it returned); a
// count the driver gives for a statement without rows stays its own.
using ResultRowCountTest = VxlTest::RoadFixture;

TEST_P(ResultRowCountTest, CountLineAgreesWithTheRowsWritten) {
    const struct {
        const char* statement;
        std::string output;  // after the statement's line
    } cases[] = {
        {"SELECT 1 AS a UNION ALL SELECT 2 ORDER BY a", "1\r\n2\r\n2 rows selected.\r\n"},
        {"SELECT a FROM road_stage WHERE a > 1 ORDER BY a", "2\r\n3\r\n2 rows selected.\r\n"},
        {"SELECT 1 AS a WHERE 1 = 0", "0 rows selected.\r\n"},
        {"SELECT a FROM road_stage WHERE a > 3", "0 rows selected.\r\n"},
        {"DELETE FROM road_stage WHERE a > 1", "2 rows delete.\r\n"},
        {"UPDATE road_stage SET a = 0 WHERE a > 3", "0 rows updated.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        db->Execute("DROP TABLE IF EXISTS road_stage");
        db->Execute("CREATE TABLE road_stage (a INTEGER)");
        db->Execute("INSERT INTO road_stage VALUES (1), (2), (3)");
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key = " + std::to_string(kUpdateProcedure));
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = " + std::to_string(kUpdateProcedure));
        AddProcedure(kUpdateProcedure, "road_update", {c.statement});
        const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
        EXPECT_EQ(result.standardOutput, Success("road_update"));
        EXPECT_EQ(Output(), std::string(c.statement) + "\r\n" + c.output);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, ResultRowCountTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);

INSTANTIATE_TEST_SUITE_P(Databases, CursorRowCountTest, ::testing::ValuesIn(VxlTest::PostgresRoads()),
                         VxlTest::RoadParameterName);

}  // namespace

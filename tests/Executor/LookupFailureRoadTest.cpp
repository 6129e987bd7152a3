// VxlSQL refusing a run whose repository rows or repository statements fail the lookups.
#include "RoadFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using VxlTest::kConnection;
using VxlTest::kRoadKeys;
using VxlTest::kStageTable;
using VxlTest::kUpdateProcedure;
using VxlTest::ProcessResult;

// Each test starts VxlSQL as a process of its own against a repository in which one lookup must
// fail, then checks its report, exit status and output file through ExpectRefused. This fixture's
// test breaks single rows, while the fixture derived from it further down leaves the rows whole
// and hides tables from the run behind a schema of views.
class LookupFailureRoadTest : public VxlTest::RoadFixture {
protected:
    // The run must stop before any statement: exit 1, the failure report and no output file.
    void ExpectRefused(const ProcessResult& result, const std::string& detail) const {
        // rfind from position 0 matches only at the start, so the report must open with the -2
        // line.
        EXPECT_EQ(result.standardOutput.rfind("-2\r\n", 0), 0u) << result.standardOutput;
        EXPECT_NE(result.standardOutput.find(detail), std::string::npos) << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_FALSE(std::filesystem::exists(OutputPath()));
    }
};

// Rows that name rows that are not there.
TEST_P(LookupFailureRoadTest, RowsThatNameMissingRows) {
    struct Case {
        const char* name;
        // This is called inside the loop, once the rows are set up again, not when the table of
        // cases is built.
        std::function<void()> breakRows;
        int key;
        ObjectType type;
        std::string detail;
    };
    const Case cases[] = {
        {"update key without procedure header",
         [this] { db->Execute("UPDATE vx_stage_tab SET st_update_key = @98 WHERE st_obj_key = @10"); }, kStageTable,
         ObjectType::StageTable,
         kRoadKeys.Fill("No procedure with a key of @98 could be found\r\n"
                        "SELECT ph_connect_key, ph_type, ph_name FROM vx_pro_header WHERE ph_obj_key = @98;\r\n")},
        {"stage table without its object row",
         [this] { db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key = @10"); }, kStageTable,
         ObjectType::StageTable,
         kRoadKeys.Fill("No object with a key of @10 could be found\r\n"
                        "SELECT dt_connect_key FROM vx_obj_object LEFT JOIN vx_dbc_target ON "
                        "oo_target_key = dt_target_key WHERE oo_obj_key = @10;\r\n")},
        {"procedure whose connection is gone",
         [this] { db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key = @1"); }, kUpdateProcedure,
         ObjectType::Procedure, "Connection not found\r\nThe specified connection could not be found.\r\n"},
    };
    // GoogleTest has already called SetUp once and calls TearDown after the body, so every pass
    // starts by taking the fixture down and setting it up again. Without that, the rows one case
    // removes would be missing in the next, and a later case could fail for an earlier one's
    // reason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AddProcedure(kUpdateProcedure, "road_update", {"CREATE TABLE $TABLE$ (a INTEGER)"});
        // The breaking comes after AddProcedure, so that the rows are complete but for the one
        // change.
        c.breakRows();
        ExpectRefused(RunVxlSql("Update", c.key, c.type, OutputPath()), c.detail);
    }
}

// A TEST_P belongs to the fixture it names, so the test above is not run again for the derived
// fixture below.
INSTANTIATE_TEST_SUITE_P(Databases, LookupFailureRoadTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);

// The run's schema prefix names a schema of views over the repository that lacks one
// table after another, so each lookup statement in turn fails on the database.
class LookupStatementRoadTest : public LookupFailureRoadTest {
protected:
    static constexpr const char* kSchema = "road_lookup";

    void SetUp() override {
        LookupFailureRoadTest::SetUp();
        // CREATE SCHEMA fails if the schema is still there from a run that was broken off.
        db->Execute(std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE");
        db->Execute(std::string("CREATE SCHEMA ") + kSchema);
        AddProcedure(kUpdateProcedure, "road_update", {"CREATE TABLE $TABLE$ (a INTEGER)"});
    }

    void TearDown() override {
        // CASCADE takes the views along; PostgreSQL refuses to drop a schema that still holds
        // something. The base fixture's TearDown comes last, as the views read its tables.
        db->Execute(std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE");
        LookupFailureRoadTest::TearDown();
    }

    void ShowTable(const std::string& table) {
        // The view passes on the rows of the table in public, so a lookup through it finds what
        // the fixture stored there.
        db->Execute(std::string("CREATE VIEW ") + kSchema + "." + table + " AS SELECT * FROM public." + table);
    }

    ProcessResult RunInSchema() {
        std::vector<std::string> arguments =
            VxlSqlArguments("Update", kStageTable, ObjectType::StageTable, OutputPath());
        // The fourth argument is the schema prefix. It carries its own point because it is put
        // straight before a table's name, as in road_lookup.vx_stage_tab. The index depends on the
        // order in which VxlSqlArguments returns its values.
        arguments[3] = std::string(kSchema) + ".";
        return VxlTest::RunProcess(program, arguments);
    }
};

// The views add up from step to step, so the run gets one lookup further each time. With none, the
// procedure key lookup fails; with vx_stage_tab, the procedure header's; with vx_pro_header as
// well, the object's. 42P01 is PostgreSQL's code for a table that does not exist.
TEST_P(LookupStatementRoadTest, EachFailingLookupStatementIsNamed) {
    struct Case {
        const char* tableShown;  // before the run; nullptr: none
        std::string detail;
    };
    const Case cases[] = {
        {nullptr, "Procedure key lookup error. 42P01. "},
        {"vx_stage_tab", "Object lookup error. 42P01. "},
        {"vx_pro_header", "Object lookup error. 42P01. "},
    };
    // The entries run parallel to cases, in the order of the lookups. The last two cases share one
    // message, so only the statement tells which lookup failed.
    const std::string queries[] = {
        kRoadKeys.Fill("SELECT st_update_key FROM road_lookup.vx_stage_tab WHERE st_obj_key = @10;\r\n"),
        kRoadKeys.Fill("SELECT ph_connect_key, ph_type, ph_name FROM road_lookup.vx_pro_header WHERE "
                       "ph_obj_key = @101;\r\n"),
        kRoadKeys.Fill("SELECT dt_connect_key FROM road_lookup.vx_obj_object LEFT JOIN road_lookup.vx_dbc_target "
                       "ON oo_target_key = dt_target_key WHERE oo_obj_key = @10;\r\n"),
    };
    for (std::size_t step = 0; step < std::size(cases); ++step) {
        SCOPED_TRACE(step);
        if (cases[step].tableShown != nullptr) {
            ShowTable(cases[step].tableShown);
        }
        const ProcessResult result = RunInSchema();
        ExpectRefused(result, cases[step].detail);
        // The failed statement follows its message, and no later lookup ran.
        const std::size_t message = result.standardOutput.find(cases[step].detail);
        // The search starts at the message, so a statement printed before it does not count.
        EXPECT_NE(result.standardOutput.find(queries[step], message), std::string::npos) << result.standardOutput;
        // The last step has no later lookup to look for.
        if (step + 1 < std::size(cases)) {
            EXPECT_EQ(result.standardOutput.find(queries[step + 1]), std::string::npos) << result.standardOutput;
        }
    }
}

// A schema of its own exists only on PostgreSQL; SQLite's only other schema is the
// connection's own temporary one.
INSTANTIATE_TEST_SUITE_P(Databases, LookupStatementRoadTest, ::testing::ValuesIn(VxlTest::PostgresRoads()),
                         VxlTest::RoadParameterName);

}  // namespace

// The road of the names a run puts into its procedure's lines: the stage table's
// update run with lines and repository changes of the test's own, beside a victim.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RoadFixture.h"

namespace VxlTest {

inline const std::string kStage = std::to_string(kStageTable);
inline const std::string kStageRow = " WHERE oo_obj_key = " + kStage;
inline const std::string kTargetRow = " WHERE dt_target_key = " + std::to_string(kTarget);
// An object the lines refer to by name, on a target of its own.
inline constexpr int kReferencedObject = kRoadKeys.Key(30);
inline constexpr int kReferencedTarget = kRoadKeys.Key(4);
inline const std::string kReferenced = std::to_string(kReferencedObject);

// text between quote characters, those inside it doubled: a quoted name with '"',
// a string literal with "'".
inline std::string Enclosed(const std::string& text, char quote) {
    std::string enclosed(1, quote);
    for (const char ch : text) {
        enclosed += ch == quote ? std::string(2, ch) : std::string(1, ch);
    }
    return enclosed + quote;
}

class TokenValueRoadTest : public RoadFixture {
protected:
    // A table of rows values, dropped first.
    void CreateTable(const std::string& table, int rows) {
        DropTable(table);
        db->Execute("CREATE TABLE " + Enclosed(table, '"') + " (a INTEGER)");
        for (int row = 1; row <= rows; ++row) {
            db->Execute("INSERT INTO " + Enclosed(table, '"') + " VALUES (" + std::to_string(row) + ")");
        }
    }

    void DropTable(const std::string& table) { db->Execute("DROP TABLE IF EXISTS " + Enclosed(table, '"')); }

    std::string Rows(const std::string& table) {
        return db->Scalar("SELECT count(*) FROM " + Enclosed(table, '"')).value_or("no table");
    }

    // Stores the changes and the update procedure's lines and runs the stage table's update.
    ProcessResult Run(const std::vector<std::string>& changes, const std::vector<std::string>& lines) {
        TearDown();
        SetUp();
        std::filesystem::remove(OutputPath());
        AddProcedure(kUpdateProcedure, "road_update", lines);
        for (const std::string& change : changes) {
            db->Execute(change);
        }
        return RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
    }

    // The run fails with "Unable to substitute ..." and reason, before it runs or
    // writes anything; victim keeps its three rows. The harm is told first: what the
    // victim lost and the statements the run wrote out as it ran them.
    void ExpectRefused(const ProcessResult& result, const std::string& reason, const std::string& victim) {
        const std::string report = "-2\r\nUnable to substitute the variables of procedure road_update. " + reason;
        EXPECT_EQ(Rows(victim), "3") << "a statement of the run acted on " << victim;
        EXPECT_FALSE(std::filesystem::exists(OutputPath()))
            << "the run ran its statements:\n" << ReadFileBytes(OutputPath());
        EXPECT_EQ(result.exitStatus, 1) << result.standardError;
        // The whole first lines, so that a refusal for another reason shows both.
        EXPECT_EQ(result.standardOutput.substr(0, report.size() + 2), report + "\r\n")
            << "not refused for that reason; the report:\n" << result.standardOutput;
        DropTable(victim);
    }
};

}  // namespace VxlTest

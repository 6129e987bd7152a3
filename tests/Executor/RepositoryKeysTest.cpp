// Keys read from the repository on the road: one that names no object, or that a
// 32-bit integer cannot hold, is refused before anything runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "RoadFixture.h"

namespace {

using VxlTest::kConnection;
using VxlTest::kRoadKeys;
using VxlTest::kStageTable;
using VxlTest::kTarget;
using VxlTest::kUpdateProcedure;
using VxlTest::ProcessResult;

// 2^32 + the update procedure's key: a driver that wraps it gives that key, one
// that clamps it 2147483647.
const std::string kBeyond32Bits = std::to_string((std::int64_t{1} << 32) + kUpdateProcedure);
// An object whose key is below 1, with its stage row; no other test uses it.
constexpr int kNegativeObject = -kRoadKeys.Key(115);
// A stage table whose key is beyond 32 bits (2^32 + the road's key 102), using the
// update procedure.
const std::string kWideObject = std::to_string((std::int64_t{1} << 32) + kRoadKeys.Key(102));

const std::string kRangeRefusal = " is not a number in the range of a 32-bit integer.";

class RepositoryKeysTest : public VxlTest::RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        CleanupOwnKeys();
        AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS one"});
    }
    void TearDown() override {
        CleanupOwnKeys();
        RoadFixture::TearDown();
    }
    void CleanupOwnKeys() {
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key IN (" + std::to_string(kNegativeObject) + ", " +
                    kWideObject + ")");
        db->Execute("DELETE FROM vx_stage_tab WHERE st_obj_key IN (" + std::to_string(kNegativeObject) + ", " +
                    kWideObject + ")");
    }

    // The run failed with message as its report and ran nothing.
    void ExpectRefused(const ProcessResult& result, const std::string& message) {
        EXPECT_EQ(result.standardOutput.rfind("-2\r\n" + message + "\r\n", 0), 0u) << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_FALSE(std::filesystem::exists(OutputPath()));
    }
};

// Only a repository whose key columns take any value can store such a key:
// SQLite's INTEGER holds 64 bits and keeps a text or a real it cannot convert,
// PostgreSQL's INTEGER columns refuse either when it is written.
class WideRepositoryKeysTest : public RepositoryKeysTest {};

}  // namespace

// A key that wrapped or clamped would name another procedure, connection or
// object, and the run would report that one's success.
TEST_P(WideRepositoryKeysTest, KeyBeyond32BitsIsRefused) {
    struct Case {
        const char* name;
        std::string change;
        std::string message;
    };
    const Case cases[] = {
        {"update key of the object",
         "UPDATE vx_stage_tab SET st_update_key = " + kBeyond32Bits + " WHERE st_obj_key = " +
             std::to_string(kStageTable),
         "The value " + kBeyond32Bits + " of column 1 (st_update_key)" + kRangeRefusal},
        {"connection key of the procedure",
         "UPDATE vx_pro_header SET ph_connect_key = " + kBeyond32Bits + " WHERE ph_obj_key = @101",
         "The value " + kBeyond32Bits + " of column 1 (ph_connect_key)" + kRangeRefusal},
        {"connection key of the object's target",
         "UPDATE vx_dbc_target SET dt_connect_key = " + kBeyond32Bits + " WHERE dt_target_key = " +
             std::to_string(kTarget),
         "The value " + kBeyond32Bits + " of column 1 (dt_connect_key)" + kRangeRefusal},
        {"build key read with the object",
         "UPDATE vx_stage_tab SET st_build_key = " + kBeyond32Bits + " WHERE st_obj_key = " +
             std::to_string(kStageTable),
         "Unable to locate the object with a key of " + std::to_string(kStageTable) +
             " and a type of 7. Attempt to read object additional info has failed!  The value " + kBeyond32Bits +
             " of column 7 (st_build_key)" + kRangeRefusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        db->Execute(c.change);
        ExpectRefused(RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath()), c.message);
    }
}

// A key column holding what is no whole number would be read as the number it
// starts with, which names the road's own procedure or connection; the command
// line refuses such a key too.
TEST_P(WideRepositoryKeysTest, KeyThatIsNoWholeNumberIsRefused) {
    const std::string procedure = std::to_string(kUpdateProcedure);
    const std::string connection = std::to_string(kConnection);
    const std::string stage = "UPDATE vx_stage_tab SET st_update_key = %s WHERE st_obj_key = " +
                              std::to_string(kStageTable);
    const std::string header = "UPDATE vx_pro_header SET ph_connect_key = %s WHERE ph_obj_key = @101";
    const std::string target = "UPDATE vx_dbc_target SET dt_connect_key = %s WHERE dt_target_key = " +
                               std::to_string(kTarget);
    struct Case {
        const char* name;
        std::string change;  // its %s is the stored value
        std::string value;
        std::string column;  // the column refused; empty when the key is whole and the run succeeds
    };
    const Case cases[] = {
        // a text after the digits
        {"update key of the object with a letter", stage, "'" + procedure + "x'", "st_update_key"},
        // a fraction, which SQLite keeps as a real
        {"update key of the object with a fraction", stage, procedure + ".5", "st_update_key"},
        // the digits after blanks, kept as bytes
        {"update key of the object as bytes", stage, "CAST('  " + procedure + "' AS BLOB)", "st_update_key"},
        {"connection key of the procedure with a letter", header, "'" + connection + "x'", "ph_connect_key"},
        {"connection key of the procedure with a fraction", header, connection + ".5", "ph_connect_key"},
        {"connection key of the object's target with a letter", target, "'" + connection + "x'",
         "dt_connect_key"},
        // SQLite itself stores a text of blanks and digits in an INTEGER column as
        // that integer: the key is whole.
        {"update key of the object given as blanks and digits", stage, "'  " + procedure + "'", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::string change = c.change;
        change.replace(change.find("%s"), 2, c.value);
        db->Execute(change);
        const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
        if (c.column.empty()) {
            EXPECT_EQ(result.standardOutput, Success("road_update")) << result.standardError;
            EXPECT_EQ(result.exitStatus, 0);
            continue;
        }
        ExpectRefused(result,
                      "The value of " + c.column + " in row 1 is not a whole number; it is never used as a key.");
    }
}

// The one user of a procedure object is read by the key the usage query gives;
// wrapped, that key would be the procedure itself, whose variables would be used.
TEST_P(WideRepositoryKeysTest, UserKeyBeyond32BitsIsRefused) {
    AddObject(kUpdateProcedure, "road_update", ObjectType::Procedure);
    db->Execute("UPDATE vx_stage_tab SET st_update_key = NULL WHERE st_obj_key = " + std::to_string(kStageTable));
    db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (" + kWideObject +
                ", 'wide_stage', 7, " + std::to_string(kTarget) + ")");
    db->Execute("INSERT INTO vx_stage_tab (st_obj_key, st_short_name, st_update_key) VALUES (" + kWideObject +
                ", 'ws', @101)");
    const ProcessResult result = RunVxlSql("Update", kUpdateProcedure, ObjectType::Procedure, OutputPath());
    const std::string prefix = "-2\r\nUnable to read the users of procedure road_update. ";
    EXPECT_EQ(result.standardOutput.rfind(prefix, 0), 0u) << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("The value " + kWideObject + " of column 2 ("),
              std::string::npos)
        << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists(OutputPath()));
}

// An object is read by a key above 0 only; a lower key would be taken for a lookup
// by a name the run does not have, so the object is refused, saying which.
TEST_P(RepositoryKeysTest, ObjectKeyBelowOneIsRefusedWithItsReason) {
    AddObject(kNegativeObject, "negative_stage", ObjectType::StageTable);
    db->Execute("INSERT INTO vx_stage_tab (st_obj_key, st_short_name, st_update_key) VALUES (" +
                std::to_string(kNegativeObject) + ", 'ns', @101)");
    ExpectRefused(RunVxlSql("Update", kNegativeObject, ObjectType::StageTable, OutputPath()),
                  "Unable to locate the object with a key of " + std::to_string(kNegativeObject) +
                      " and a type of 7. No Object Key or Name Provided for GetObject");
}

INSTANTIATE_TEST_SUITE_P(Databases, RepositoryKeysTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);
INSTANTIATE_TEST_SUITE_P(WideKeyDatabases, WideRepositoryKeysTest, ::testing::ValuesIn(VxlTest::SqliteRoads()),
                         VxlTest::RoadParameterName);

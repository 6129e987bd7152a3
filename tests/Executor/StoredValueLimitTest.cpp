// A stored value the run acts on that cannot reach it as stored is refused whole:
// a text longer than the run reads it into (SQLite keeps any length in a VARCHAR),
// a NUL the SQLite driver cuts a text at, a number SQLite keeps as a text or real
// that would be read as the number it starts with, and bytes that are no UTF-8.
// PostgreSQL refuses each of them when it is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RoadFixture.h"

namespace {

using VxlTest::ProcessResult;

// A connection the object's target may name in place of the run's own; the run's
// statements never go to it.
constexpr int kOtherConnection = VxlTest::kRoadKeys.Key(3);
// A source mapping of the stage table, which uses the stage table's procedure.
constexpr int kSourceMapping = VxlTest::kRoadKeys.Key(151);
// An extended property the stage table gives a value.
constexpr int kPropertyDefinition = VxlTest::kRoadKeys.Key(40);

// A byte that UTF-8 never holds alone, as SQLite keeps it in a text.
const std::string kStoredValueLimitNotUtf8 = "CAST(X'E9' AS TEXT)";

class StoredValueLimitTest : public VxlTest::RoadFixture {
protected:
    struct Case {
        const char* name;
        std::vector<std::string> changes;  // made after the procedure is stored
        std::vector<std::string> lines;    // of the stage table's update procedure
        std::string victim;                // the table whose three rows the cut value would reach
        std::string message;               // the report's message line
        // The object run: the stage table, the procedure object (used by the stage
        // table alone) or the stage table's source mapping.
        ObjectType run = ObjectType::StageTable;
    };

    void TearDown() override {
        if (!db) {
            return;  // the set-up failed before it reached the repository
        }
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key = " + std::to_string(kOtherConnection));
        db->Execute("DELETE FROM vx_source_mapping_tab WHERE smt_source_mapping_key = " +
                    std::to_string(kSourceMapping));
        db->Execute("DELETE FROM vx_ext_prop_def WHERE epd_key = " + std::to_string(kPropertyDefinition));
        db->Execute("DELETE FROM vx_ext_prop_value WHERE epv_def_key = " + std::to_string(kPropertyDefinition));
        RoadFixture::TearDown();
    }

    static int RunKey(ObjectType type) {
        switch (type) {
            case ObjectType::Procedure: return VxlTest::kUpdateProcedure;
            case ObjectType::SourceMapping: return kSourceMapping;
            default: return VxlTest::kStageTable;
        }
    }

    // The run fails with c.message before it runs or writes anything.
    void ExpectRefused(const Case& c) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        db->Execute("DROP TABLE IF EXISTS \"" + c.victim + "\"");
        db->Execute("CREATE TABLE \"" + c.victim + "\" (a INTEGER)");
        for (const char* value : {"1", "2", "3"}) {
            db->Execute("INSERT INTO \"" + c.victim + "\" VALUES (" + value + ")");
        }
        std::filesystem::remove(OutputPath());
        AddProcedure(VxlTest::kUpdateProcedure, "road_update", c.lines);
        // Each only where it is run: a second user would leave the procedure its own variables.
        if (c.run == ObjectType::Procedure) {
            AddObject(VxlTest::kUpdateProcedure, "road_update", ObjectType::Procedure);
        }
        if (c.run == ObjectType::SourceMapping) {
            db->Execute("INSERT INTO vx_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, "
                        "smt_table_name, smt_short_name, smt_update_key) VALUES (" + std::to_string(kSourceMapping) +
                        ", " + std::to_string(VxlTest::kStageTable) + ", 'road_mapping', 'rm', @101)");
        }
        for (const std::string& change : c.changes) {
            db->Execute(change);
        }

        const ProcessResult result = RunVxlSql("Update", RunKey(c.run), c.run, OutputPath());

        EXPECT_EQ(result.standardOutput.rfind("-2\r\n" + c.message + "\r\n", 0), 0u) << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1) << result.standardError;
        EXPECT_FALSE(std::filesystem::exists(OutputPath()));
        EXPECT_EQ(db->Scalar("SELECT count(*) FROM \"" + c.victim + "\""), "3") << "the victim keeps its rows";
        db->Execute("DROP TABLE IF EXISTS \"" + c.victim + "\"");
    }
};

const std::string kStoredValueLimitStage = std::to_string(VxlTest::kStageTable);
const std::string kStoredValueLimitProcedure = std::to_string(VxlTest::kUpdateProcedure);
const std::string kStoredValueLimitStageRow = " WHERE oo_obj_key = " + kStoredValueLimitStage;
const std::string kStoredValueLimitTargetRow = " WHERE dt_target_key = " + std::to_string(VxlTest::kTarget);
const std::string kHeaderRow = " WHERE ph_obj_key = " + kStoredValueLimitProcedure;
const std::string kStageTypeRow = " WHERE st_obj_key = " + kStoredValueLimitStage;
const std::string kMapping = std::to_string(kSourceMapping);
const std::string kMappingRow = " WHERE smt_source_mapping_key = " + kMapping;

std::string ObjectRefused(const std::string& key, int type, const std::string& reason) {
    return "Unable to locate the object with a key of " + key + " and a type of " + std::to_string(type) + ". " +
           reason;
}
std::string StageRefused(const std::string& reason) { return ObjectRefused(kStoredValueLimitStage, 7, reason); }
std::string MappingRefused(const std::string& reason) { return ObjectRefused(kMapping, 69, reason); }
std::string CodeRefused(const std::string& reason) {
    return "Unable to read the code of procedure road_update. " + reason;
}
std::string TooLong(const std::string& what, int capacity) {
    return what + " is too long; maximum allowed length is " + std::to_string(capacity) + ".";
}
std::string NotWhole(const std::string& column) {
    return "The value of " + column + " in row 1 is not a whole number; it is never used as a key.";
}
std::string WithNul(const std::string& column) {
    return "The value of " + column + " in row 1 holds a NUL character; it is never used cut.";
}
std::string AsBytes(const std::string& column) {
    return "The value of " + column + " in row 1 is stored as bytes, not as text; it is never used as text.";
}

}  // namespace

// Each text read cut to what the run reads it into names the victim, which the
// procedure empties, or names another procedure in the report.
TEST_P(StoredValueLimitTest, TextLongerThanItsFieldFailsTheRunBeforeAnyStatement) {
    const std::string name64(64, 'v'), schema1024(1024, 's'), database1024(1024, 'd'), tablespace64(64, 't');
    const Case cases[] = {
        {"object name", {"UPDATE vx_obj_object SET oo_name = '" + name64 + "_stage'" + kStoredValueLimitStageRow},
         {"DELETE FROM $TABLE$"}, name64, StageRefused(TooLong("Name of object " + kStoredValueLimitStage, 64))},
        {"target schema",
         {"UPDATE vx_dbc_target SET dt_schema = '" + schema1024 + "_schema'" + kStoredValueLimitTargetRow},
         {"DELETE FROM $SCHEMA$"}, schema1024,
         StageRefused(TooLong("Target schema of object " + kStoredValueLimitStage, 1024))},
        {"target database",
         {"UPDATE vx_dbc_target SET dt_database = '" + database1024 + "_db'" + kStoredValueLimitTargetRow},
         {"DELETE FROM $DATABASE$"}, database1024,
         StageRefused(TooLong("Target database of object " + kStoredValueLimitStage, 1024))},
        {"tablespace", {"UPDATE vx_stage_tab SET st_tablespace = '" + tablespace64 + "_ts'" + kStageTypeRow},
         {"DELETE FROM $TABLESPACE$"}, tablespace64,
         StageRefused(TooLong("Tablespace of object " + kStoredValueLimitStage, 64))},
        {"short name", {"UPDATE vx_stage_tab SET st_short_name = '" + std::string(65, 'n') + "'" + kStageTypeRow},
         {"DELETE FROM victim"}, "victim", StageRefused(TooLong("Short name of object " + kStoredValueLimitStage, 64))},
        // read cut, the one user's name is the victim's; the list of users refuses it first
        {"name of the procedure's one user",
         {"UPDATE vx_obj_object SET oo_name = '" + name64 + "_stage'" + kStoredValueLimitStageRow},
         {"DELETE FROM $TABLE$"}, name64,
         "Unable to read the users of procedure road_update. " +
             TooLong("The name of object " + kStoredValueLimitStage, 64),
         ObjectType::Procedure},
        {"procedure name shown in the report",
         {"UPDATE vx_pro_header SET ph_name = '" + std::string(70, 'p') + "'" + kHeaderRow}, {"DELETE FROM victim"},
         "victim", TooLong("Name of procedure " + kStoredValueLimitProcedure, 64)},
        // read as its first letter, B
        {"procedure type", {"UPDATE vx_pro_header SET ph_type = 'BT'" + kHeaderRow}, {"DELETE FROM victim"}, "victim",
         TooLong("Type of procedure " + kStoredValueLimitProcedure, 1)},
        {"table name of a source mapping",
         {"UPDATE vx_source_mapping_tab SET smt_table_name = '" + std::string(65, 'm') + "'" + kMappingRow},
         {"DELETE FROM victim"}, "victim", MappingRefused(TooLong("Table name of source mapping " + kMapping, 64)),
         ObjectType::SourceMapping},
    };
    for (const Case& c : cases) {
        ExpectRefused(c);
    }
}

// Cut at the NUL by the SQLite driver, the procedure's name and type or a short
// name would be used as if whole.
TEST_P(StoredValueLimitTest, NulInTheProcedureHeaderOrShortNameFailsTheRun) {
    const auto withNul = [](const std::string& before, const std::string& after) {
        return "'" + before + "' || char(0) || '" + after + "'";
    };
    const Case cases[] = {
        {"procedure name", {"UPDATE vx_pro_header SET ph_name = " + withNul("road", "_update") + kHeaderRow},
         {"DELETE FROM victim"}, "victim", WithNul("ph_name")},
        {"procedure type", {"UPDATE vx_pro_header SET ph_type = " + withNul("B", "T") + kHeaderRow},
         {"DELETE FROM victim"}, "victim", WithNul("ph_type")},
        {"short name of the stage table",
         {"UPDATE vx_stage_tab SET st_short_name = " + withNul("rs", "x") + kStageTypeRow}, {"DELETE FROM victim"},
         "victim", StageRefused(WithNul("st_short_name"))},
        {"short name of a source mapping",
         {"UPDATE vx_source_mapping_tab SET smt_short_name = " + withNul("rm", "x") + kMappingRow},
         {"DELETE FROM victim"}, "victim", MappingRefused(WithNul("smt_short_name")), ObjectType::SourceMapping},
    };
    for (const Case& c : cases) {
        ExpectRefused(c);
    }
}

// Read as the number it starts with, the object's type, its target's database type,
// a source mapping's parent or a line's place would be taken for what it is not.
TEST_P(StoredValueLimitTest, NumberThatIsNoWholeNumberFailsTheRun) {
    const std::string other = std::to_string(kOtherConnection);
    const Case cases[] = {
        {"object type with a letter", {"UPDATE vx_obj_object SET oo_type_key = '7x'" + kStoredValueLimitStageRow},
         {"DELETE FROM victim"}, "victim", StageRefused(NotWhole("oo_type_key"))},
        {"object type with a fraction", {"UPDATE vx_obj_object SET oo_type_key = 7.5" + kStoredValueLimitStageRow},
         {"DELETE FROM victim"}, "victim", StageRefused(NotWhole("oo_type_key"))},
        // the run's own connection
        {"database type of the run's connection",
         {"UPDATE vx_dbc_connect SET dc_db_type_ind = '1x' WHERE dc_obj_key = " + std::to_string(VxlTest::kConnection)},
         {"DELETE FROM victim"}, "victim", NotWhole("dc_db_type_ind")},
        // the connection of the procedure object's target, while the run uses the
        // procedure's own connection
        {"database type of the object's target connection",
         {"INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_db_type_ind) VALUES (" +
              other + ", 'other', 'O', 'none', '1x')",
          "UPDATE vx_dbc_target SET dt_connect_key = " + other + kStoredValueLimitTargetRow},
         {"DELETE FROM victim"}, "victim", ObjectRefused(kStoredValueLimitProcedure, 1, NotWhole("dc_db_type_ind")),
         ObjectType::Procedure},
        // with the run's connection the data warehouse's own, where a parent key
        // that joins no target sends the run
        {"parent key of a source mapping",
         {"UPDATE vx_source_mapping_tab SET smt_parent_obj_key = '" + kStoredValueLimitStage + "x'" + kMappingRow,
          "UPDATE vx_dbc_connect SET dc_attributes = dc_attributes || 'DataWarehouse;' WHERE dc_obj_key = " +
              std::to_string(VxlTest::kConnection)},
         {"DELETE FROM victim"}, "victim", NotWhole("smt_parent_obj_key"), ObjectType::SourceMapping},
        {"line number with a letter",
         {"UPDATE vx_pro_line SET pl_line_no = '1x' WHERE pl_obj_key = " + kStoredValueLimitProcedure},
         {"DELETE FROM victim"}, "victim", CodeRefused(NotWhole("pl_line_no"))},
        {"line number with a fraction",
         {"UPDATE vx_pro_line SET pl_line_no = 1.5 WHERE pl_obj_key = " + kStoredValueLimitProcedure},
         {"DELETE FROM victim"}, "victim", CodeRefused(NotWhole("pl_line_no"))},
    };
    for (const Case& c : cases) {
        ExpectRefused(c);
    }
}

// Bytes that are no UTF-8 would go into the statement raw or re-encoded by the
// driver, or into the report; the same bytes in a login are refused already.
TEST_P(StoredValueLimitTest, TextThatIsNoUtf8FailsTheRun) {
    // A case whose column of row in table, spoiled, goes into the statement in place of token.
    const auto tokenCase = [](const char* name, const std::string& table, const std::string& column,
                              const std::string& row, const std::string& token, const std::string& what) {
        return Case{name,
                    {"UPDATE " + table + " SET " + column + " = 'text' || " + kStoredValueLimitNotUtf8 + row},
                    {"DELETE FROM victim WHERE '" + token + "' <> ''"},
                    "victim",
                    StageRefused(what + " of object " + kStoredValueLimitStage + " is not valid UTF-8 text.")};
    };
    const Case cases[] = {
        tokenCase("object name", "vx_obj_object", "oo_name", kStoredValueLimitStageRow, "$TABLE$", "Name"),
        tokenCase("target schema", "vx_dbc_target", "dt_schema", kStoredValueLimitTargetRow, "$SCHEMA$",
                  "Target schema"),
        tokenCase("target database", "vx_dbc_target", "dt_database", kStoredValueLimitTargetRow, "$DATABASE$",
                  "Target database"),
        tokenCase("tablespace", "vx_stage_tab", "st_tablespace", kStageTypeRow, "$TABLESPACE$", "Tablespace"),
        {"procedure line",
         {"UPDATE vx_pro_line SET pl_line = 'DELETE FROM victim WHERE ''' || " + kStoredValueLimitNotUtf8 +
          " || ''' <> ''''' WHERE pl_obj_key = " + kStoredValueLimitProcedure},
         {"SELECT 1"}, "victim",
         CodeRefused("Line 1 of procedure " + kStoredValueLimitProcedure + " is not valid UTF-8 text.")},
        {"procedure name",
         {"UPDATE vx_pro_header SET ph_name = 'road_update' || " + kStoredValueLimitNotUtf8 + kHeaderRow},
         {"DELETE FROM victim"}, "victim",
         "Name of procedure " + kStoredValueLimitProcedure + " is not valid UTF-8 text."},
        {"table name of a source mapping",
         {"UPDATE vx_source_mapping_tab SET smt_table_name = 'road_mapping' || " + kStoredValueLimitNotUtf8 +
          kMappingRow},
         {"DELETE FROM victim"}, "victim",
         MappingRefused("Table name of source mapping " + kMapping + " is not valid UTF-8 text."),
         ObjectType::SourceMapping},
    };
    for (const Case& c : cases) {
        ExpectRefused(c);
    }
}

// A text stored as a BLOB reaches the run as its hexadecimal literal, X'726F...':
// in a statement, in the report or as the data source the run connects to.
TEST_P(StoredValueLimitTest, TextStoredAsBytesFailsTheRun) {
    const auto asBytes = [](const std::string& table, const std::string& column, const std::string& row) {
        return "UPDATE " + table + " SET " + column + " = CAST(" + column + " AS BLOB)" + row;
    };
    const std::vector<std::string> tokenLine = {"DELETE FROM victim WHERE '$TABLE$$SCHEMA$$DATABASE$$TABLESPACE$' <> ''"};
    const Case cases[] = {
        {"object name", {asBytes("vx_obj_object", "oo_name", kStoredValueLimitStageRow)}, tokenLine, "victim",
         StageRefused(AsBytes("oo_name"))},
        {"target schema", {asBytes("vx_dbc_target", "dt_schema", kStoredValueLimitTargetRow)}, tokenLine, "victim",
         StageRefused(AsBytes("dt_schema"))},
        {"target database", {asBytes("vx_dbc_target", "dt_database", kStoredValueLimitTargetRow)}, tokenLine, "victim",
         StageRefused(AsBytes("dt_database"))},
        {"tablespace",
         {"UPDATE vx_stage_tab SET st_tablespace = CAST('ts' AS BLOB)" + kStageTypeRow}, tokenLine, "victim",
         StageRefused(AsBytes("st_tablespace"))},
        {"short name", {asBytes("vx_stage_tab", "st_short_name", kStageTypeRow)}, {"DELETE FROM victim"}, "victim",
         StageRefused(AsBytes("st_short_name"))},
        {"procedure line", {asBytes("vx_pro_line", "pl_line", " WHERE pl_obj_key = " + kStoredValueLimitProcedure)},
         {"DELETE FROM victim WHERE a = 99"}, "victim",
         CodeRefused("Line 1 of procedure " + kStoredValueLimitProcedure +
                     " is stored as bytes, not as text; it is never run.")},
        {"procedure name", {asBytes("vx_pro_header", "ph_name", kHeaderRow)}, {"DELETE FROM victim"}, "victim",
         AsBytes("ph_name")},
        {"procedure type", {asBytes("vx_pro_header", "ph_type", kHeaderRow)}, {"DELETE FROM victim"}, "victim",
         AsBytes("ph_type")},
        {"data source of the run's connection",
         {asBytes("vx_dbc_connect", "dc_odbc_source", " WHERE dc_obj_key = " + std::to_string(VxlTest::kConnection))},
         {"DELETE FROM victim"}, "victim", AsBytes("dc_odbc_source")},
        {"table name of a source mapping", {asBytes("vx_source_mapping_tab", "smt_table_name", kMappingRow)},
         {"DELETE FROM victim"}, "victim", MappingRefused(AsBytes("smt_table_name")), ObjectType::SourceMapping},
    };
    for (const Case& c : cases) {
        ExpectRefused(c);
    }
}

// An extended property's value goes into the line: cut at a NUL or its length, a
// BLOB's literal or bytes that are no UTF-8, it would make another statement of
// it. The value the old run cut at its NUL matched, and the line emptied the victim.
// (Parameters are read the same way; on a SQLite repository the run finds none.)
TEST_P(StoredValueLimitTest, ExtendedPropertyThatCannotBeUsedAsStoredFailsTheRun) {
    const auto property = [](const std::string& value) {
        return std::vector<std::string>{
            "INSERT INTO vx_ext_prop_def (epd_key, epd_variable_name) VALUES (" + std::to_string(kPropertyDefinition) +
                ", 'road_region')",
            "INSERT INTO vx_ext_prop_value (epv_obj_key, epv_def_key, epv_value) VALUES (" + kStoredValueLimitStage +
                ", " + std::to_string(kPropertyDefinition) + ", " + value + ")"};
    };
    const std::vector<std::string> line = {"DELETE FROM victim WHERE '$VXL_EXP_road_region$' = 'north'"};
    const std::string what =
        "Unable to substitute the variables of procedure road_update. Value of extended property road_region";
    const Case cases[] = {
        {"with a NUL", property("'north' || char(0) || 'x'"), line, "victim", what + ": " + WithNul("ext_value")},
        {"stored as bytes", property("CAST('north' AS BLOB)"), line, "victim", what + ": " + AsBytes("ext_value")},
        {"too long", property("'north' || '" + std::string(4000, 'x') + "'"), line, "victim", TooLong(what, 4000)},
        {"not UTF-8", property("'north' || " + kStoredValueLimitNotUtf8), line, "victim",
         what + " is not valid UTF-8 text."},
    };
    for (const Case& c : cases) {
        ExpectRefused(c);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, StoredValueLimitTest, ::testing::ValuesIn(VxlTest::SqliteRoads()),
                         VxlTest::RoadParameterName);

// The names a run puts into its procedure's lines are put in as they are: a token
// inside a name is not replaced again, a name that would break its statement is
// refused, and so is an object that a line refers to but whose texts cannot be used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TokenValueRoadFixture.h"

namespace {

using VxlTest::ProcessResult;
using VxlTest::TokenValueRoadTest;
using VxlTest::kReferenced;
using VxlTest::kReferencedTarget;
using VxlTest::kStage;
using VxlTest::kStageRow;
using VxlTest::kTargetRow;

// The SQLite roads, where a stored text may be longer than the run reads it or no
// UTF-8; PostgreSQL refuses either when it is written.
class RefusedReferenceRoadTest : public TokenValueRoadTest {};

}  // namespace

// Each name holds a token that the old run replaced again, so that the line emptied
// another table than the object's own. A name holds no "$" beside another nor a
// bracket, so it can hold no token: each is refused, and neither table changes.
TEST_P(TokenValueRoadTest, TokenInsideANameIsNotReplacedAgain) {
    struct Case {
        const char* name;
        std::vector<std::string> changes;
        std::string own;     // the table the line names as stored: its one row stays
        std::string victim;  // the table a token replaced again would name: its three rows stay
        std::string fault;
    };
    const std::string schema = Postgres() ? "public" : "";
    const std::string dollar = "a second dollar sign ($), which could make a dollar quote";
    const Case cases[] = {
        {"schema in the name", {"UPDATE vx_obj_object SET oo_name = 'vict$SCHEMA$'" + kStageRow}, "vict$SCHEMA$",
         "vict" + schema, "a dollar sign ($)"},
        {"database in the name", {"UPDATE vx_obj_object SET oo_name = 'vict$DATABASE$'" + kStageRow},
         "vict$DATABASE$", "victroaddb", "a dollar sign ($)"},
        {"tablespace in the name", {"UPDATE vx_obj_object SET oo_name = 'vict$TABLESPACE$'" + kStageRow},
         "vict$TABLESPACE$", "vict", "a dollar sign ($)"},
        {"owner in the name", {"UPDATE vx_obj_object SET oo_name = 'vict$OWNER$'" + kStageRow}, "vict$OWNER$",
         "vict", "a dollar sign ($)"},
        // the run's own token, 42 its sequence
        {"job sequence in the name", {"UPDATE vx_obj_object SET oo_name = 'vict$JOB_SEQ$'" + kStageRow},
         "vict$JOB_SEQ$", "vict42", "a dollar sign ($)"},
        // "[DATABASE.road_load]" names the load table's database
        {"reference in the name", {"UPDATE vx_obj_object SET oo_name = 'vict[DATABASE.road_load]'" + kStageRow},
         "vict[DATABASE.road_load]", "victroaddb", "a character that a reader may take for code ([)"},
        // outside quotes too, where a "$" inside a plain name is let through
        {"schema in the name outside quotes", {"UPDATE vx_obj_object SET oo_name = 'vict$SCHEMA$x'" + kStageRow},
         "vict$SCHEMA$x", "vict" + schema + "x", dollar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateTable(c.own, 1);
        CreateTable(c.victim, 3);
        const bool outside = c.fault == dollar;
        const ProcessResult result = Run(c.changes, {outside ? "DELETE FROM $TABLE$" : "DELETE FROM \"$TABLE$\""});
        ExpectRefused(result, "Name of object " + kStage + " holds " + c.fault + "; it is never put into a statement.",
                      c.victim);
        EXPECT_EQ(Rows(c.own), "1") << "the object's own table";
        db->Execute("DROP TABLE IF EXISTS \"" + c.own + "\"");
    }
}

// A name holding a token is refused in a literal too; with a plain name the schema
// token and the run's own token of the line itself are still replaced.
TEST_P(TokenValueRoadTest, NameHoldingATokenIsSelectedAsStored) {
    const std::string line = "SELECT '$TABLE$' AS t, 'x$SCHEMA$y' AS s, 'q$JOB_SEQ$q' AS q";
    const ProcessResult refused = Run({"UPDATE vx_obj_object SET oo_name = 'ab$SCHEMA$cd'" + kStageRow}, {line});
    EXPECT_EQ(refused.standardOutput.rfind("-2\r\nUnable to substitute the variables of procedure road_update. Name of "
                                          "object " + kStage + " holds a dollar sign ($)", 0),
              0u)
        << refused.standardOutput;
    const ProcessResult result = Run({"UPDATE vx_obj_object SET oo_name = 'ab_cd'" + kStageRow}, {line});
    EXPECT_EQ(result.standardOutput, Success("road_update")) << result.standardError;
    const std::string output = Output();
    EXPECT_NE(output.find("ab_cd"), std::string::npos) << output;
    EXPECT_NE(output.find(Postgres() ? "xpublicy" : "xy"), std::string::npos) << output;
    EXPECT_NE(output.find("q42q"), std::string::npos) << output;
}

// A name that ends the statement, starts another or a comment: the old run emptied
// the victim with it or failed in the database after running what came before.
TEST_P(TokenValueRoadTest, NameThatBreaksTheStatementFailsTheRun) {
    struct Case {
        const char* name;
        std::string change;
        std::string line;
        std::string reason;
    };
    const auto holds = [](const std::string& what, const std::string& fault) {
        return what + " holds " + fault + "; it is never put into a statement.";
    };
    const std::string name = "Name of object " + kStage;
    const Case cases[] = {
        {"separator in the name", "UPDATE vx_obj_object SET oo_name = 'road_own; DELETE FROM victim'" + kStageRow,
         "DELETE FROM $TABLE$", holds(name, "a statement separator (;)")},
        {"line comment in the name", "UPDATE vx_obj_object SET oo_name = 'victim --'" + kStageRow,
         "DELETE FROM $TABLE$ WHERE a = 99", holds(name, "a comment opener (--)")},
        {"block comment in the name", "UPDATE vx_obj_object SET oo_name = 'victim /*'" + kStageRow,
         "DELETE FROM $TABLE$ WHERE a = 99", holds(name, "a comment opener (/*)")},
        {"line break in the name",
         "UPDATE vx_obj_object SET oo_name = 'road_own' || char(10) || 'DELETE FROM victim'" + kStageRow,
         "DELETE FROM $TABLE$", holds(name, "a line break")},
        {"separator in the schema", "UPDATE vx_dbc_target SET dt_schema = 'x; DELETE FROM victim'" + kTargetRow,
         "SELECT 1 FROM $SCHEMA$.road_own", holds("Schema of object " + kStage, "a statement separator (;)")},
        {"comment in the database", "UPDATE vx_dbc_target SET dt_database = 'victim --'" + kTargetRow,
         "DELETE FROM $DATABASE$ WHERE a = 99", holds("Database of object " + kStage, "a comment opener (--)")},
        {"separator in the qualified name", "UPDATE vx_obj_object SET oo_name = 'road_own; DELETE FROM victim'" + kStageRow,
         "DELETE FROM $OBJECT$", holds("Qualified name of object " + kStage, "a statement separator (;)")},
        {"separator in a referenced name",
         "UPDATE vx_obj_object SET oo_name = 'road_own; DELETE FROM victim' WHERE oo_obj_key = " +
             std::to_string(VxlTest::kLoadTable),
         "DELETE FROM [TABLEOWNER].[road_own; DELETE FROM victim]",
         holds("Qualified name of object " + std::to_string(VxlTest::kLoadTable), "a statement separator (;)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateTable("road_own", 1);
        CreateTable("victim", 3);
        std::string change = c.change;
        if (Postgres()) {
            // PostgreSQL joins texts with || alone, and writes a line break as chr(10).
            for (std::string::size_type at; (at = change.find("char(10)")) != std::string::npos;) {
                change.replace(at, 8, "chr(10)");
            }
        }
        ExpectRefused(Run({change}, {c.line}), c.reason, "victim");
        EXPECT_EQ(Rows("road_own"), "1");
        db->Execute("DROP TABLE IF EXISTS road_own");
    }
}

// An object a line refers to that is there but cannot be used fails the run as the
// run's own object does; the old run left the reference as written in the line.
TEST_P(RefusedReferenceRoadTest, ReferenceToAnObjectWhoseTextsAreRefusedFailsTheRun) {
    struct Case {
        const char* name;
        std::string change;  // to the referenced object or its target
        std::string objectName;
        std::string why;
    };
    const std::string target = " WHERE dt_target_key = " + std::to_string(kReferencedTarget);
    const std::string longName(65, 'r');
    const Case cases[] = {
        {"schema too long", "UPDATE vx_dbc_target SET dt_schema = '" + std::string(1025, 's') + "'" + target,
         "road_ref", "Target schema of object " + kReferenced + " is too long; maximum allowed length is 1024."},
        {"database not UTF-8", "UPDATE vx_dbc_target SET dt_database = 'db' || CAST(X'E9' AS TEXT)" + target,
         "road_ref", "Target database of object " + kReferenced + " is not valid UTF-8 text."},
        {"schema not UTF-8", "UPDATE vx_dbc_target SET dt_schema = 's' || CAST(X'E9' AS TEXT)" + target, "road_ref",
         "Target schema of object " + kReferenced + " is not valid UTF-8 text."},
        {"name too long", "UPDATE vx_obj_object SET oo_name = '" + longName + "' WHERE oo_obj_key = " + kReferenced,
         longName, "Name of object " + kReferenced + " is too long; maximum allowed length is 64."},
    };
    for (const Case& c : cases) {
        for (const std::string opening : {"[TABLEOWNER].[", "[SCHEMA.", "[DATABASE."}) {
            const std::string reference = opening + c.objectName + "]";
            SCOPED_TRACE(std::string(c.name) + " " + reference);
            CreateTable("victim", 3);
            const ProcessResult result =
                Run({"INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database, dt_schema) "
                     "VALUES (" + std::to_string(kReferencedTarget) + ", " + std::to_string(VxlTest::kConnection) +
                         ", 'referenced', 'refdb', 'refschema')",
                     "INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (" +
                         kReferenced + ", 'road_ref', " + std::to_string(static_cast<int>(ObjectType::LoadTable)) +
                         ", " + std::to_string(kReferencedTarget) + ")",
                     "INSERT INTO vx_load_tab (lt_obj_key) VALUES (" + kReferenced + ")", c.change},
                    {"DELETE FROM victim WHERE '" + reference + "' <> ''"});
            ExpectRefused(result, "Unable to locate the object named in " + reference + ". " + c.why, "victim");
        }
    }
}

// An object a line refers to that is not there leaves the reference as written.
TEST_P(TokenValueRoadTest, ReferenceToNoObjectStaysAsWritten) {
    const ProcessResult result = Run({}, {"SELECT '[TABLEOWNER].[road_none]' AS r"});
    EXPECT_EQ(result.standardOutput, Success("road_update")) << result.standardError;
    EXPECT_NE(Output().find("[TABLEOWNER].[road_none]"), std::string::npos) << Output();
}

INSTANTIATE_TEST_SUITE_P(Databases, TokenValueRoadTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);
INSTANTIATE_TEST_SUITE_P(Databases, RefusedReferenceRoadTest, ::testing::ValuesIn(VxlTest::SqliteRoads()),
                         VxlTest::RoadParameterName);

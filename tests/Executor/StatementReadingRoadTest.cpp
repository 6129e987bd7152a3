// The names a run puts into its procedure's lines are judged on one reading of each
// statement as the server reads it: comments and line breaks between tokens, literals
// that || and format() join, the role places of the server's grammar, quoted names
// and escapes over more than one line.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "NamePlacementRoadFixture.h"
#include "TestDatabases.h"
#include "_COMMON/DatabaseTypes.h"

using VxlTest::Holds;
using VxlTest::kStage;
using VxlTest::NamePlacementRoadTest;
using VxlTest::ProcessResult;

namespace {

// The PostgreSQL roads: the server reads dollar quotes and runs literals as code, has
// roles, and cuts a longer name.
class StatementReadingRoadTest : public NamePlacementRoadTest {
protected:
    const std::string name_ = "Name of object " + kStage;
    const std::string owner_ = "Owner of object " + kStage;

    std::string PublicGrants() {
        return db->Scalar("SELECT count(*) FROM information_schema.role_table_grants WHERE grantee = 'PUBLIC' AND "
                          "table_name = 'victim'")
            .value_or("");
    }
    std::string Policies() { return db->Scalar("SELECT count(*) FROM pg_policies WHERE tablename = 'victim'").value_or(""); }
};

// The SQLite roads, whose connection may be typed as another database.
class SqliteTypedRoadTest : public NamePlacementRoadTest {};

// Twenty columns over three lines: the GRANT stands far before the role.
std::vector<std::string> ColumnGrant(const std::string& role) {
    std::string columns;
    for (int column = 1; column <= 20; ++column) {
        columns += (column > 1 ? ", column_of_the_victim_" : "column_of_the_victim_") + std::to_string(column);
    }
    return {"GRANT SELECT (" + columns + ")", "ON victim", "TO " + role};
}

// One word that no role can be called, as stored, as read, and what it names.
struct RoleWord {
    std::string stored;
    std::string word;
    std::string meaning;
};

// The statements that name a role, each with $OWNER$ where the role stands.
std::vector<std::vector<std::string>> RoleForms() {
    return {
        {"GRANT SELECT ON victim TO /* the reader */ $OWNER$"},
        {"GRANT SELECT ON victim TO GROUP $OWNER$"},
        {"GRANT SELECT ON victim TO -- the reader", "$OWNER$"},
        {"SET role TO $OWNER$", "<EOS>", "TRUNCATE TABLE victim"},
        {"SET role = $OWNER$", "<EOS>", "TRUNCATE TABLE victim"},
        {"SET ROLE '$OWNER$'", "<EOS>", "TRUNCATE TABLE victim"},
        {"SELECT set_config('role', '$OWNER$', false)", "<EOS>", "TRUNCATE TABLE victim"},
        {"ALTER TABLE victim ENABLE ROW LEVEL SECURITY", "<EOS>",
         "CREATE POLICY p ON victim FOR SELECT TO $OWNER$ USING (true)"},
        {"CREATE USER MAPPING FOR $OWNER$ SERVER road_server OPTIONS (user 'x')"},
        {"DO $$ BEGIN EXECUTE format('GRANT SELECT ON %I TO %I', 'victim', '$OWNER$'); END $$"},
        {"DO $$ BEGIN EXECUTE format('SET ROLE %I', '$OWNER$'); END $$", "<EOS>", "TRUNCATE TABLE victim"},
        ColumnGrant("$OWNER$"),
    };
}

// No role can be named public or none, and current_user is the session's: a token that
// stands for a role is refused with them wherever it stands, as every other token is
// where the grammar names a role. The old run put each in: every role could read
// victim, or victim was emptied by the login the owner was to stand in for, "1".
// The words are split over two tests, each within the time a checked build allows.
class RoleWordRoadTest : public StatementReadingRoadTest {
protected:
    void ExpectEachRefusedThroughTheOwner(const std::vector<RoleWord>& owners) {
        const std::vector<std::vector<std::string>> forms = RoleForms();
        for (const auto& owner : owners) {
            for (const std::vector<std::string>& lines : forms) {
                SCOPED_TRACE(owner.stored + ": " + lines.front());
                CreateTable("victim", 3);
                const ProcessResult result = Run({OwnerChange(owner.stored)}, lines);
                // counted while the victim is there: its grants and policies go with it
                EXPECT_EQ(PublicGrants(), "0");
                EXPECT_EQ(Policies(), "0");
                ExpectRefused(result,
                              Holds(owner_, "the word " + owner.word + ", which " + owner.meaning +
                                                " and never one role, where $OWNER$ stands for a role"),
                              "victim");
            }
        }
    }
};

TEST_P(RoleWordRoadTest, PublicAndNoneNeverStandForARole) {
    ExpectEachRefusedThroughTheOwner({{"public", "public", "names every role"}, {"NONE", "none", "names no role"}});
}

TEST_P(RoleWordRoadTest, QuotedPublicAndTheSessionsRoleNeverStandForARole) {
    ExpectEachRefusedThroughTheOwner({{"\"public\"", "public", "names every role"},
                                      {"current_user", "current_user", "names the role of the session"}});
}

// Another token is refused as public where the grammar names a role; a role's own
// name is put in.
TEST_P(StatementReadingRoadTest, RolePlacesTakeNoWordOfEveryRole) {
    const std::vector<std::vector<std::string>> forms = RoleForms();
    // another token is refused where the grammar names a role
    const std::string publicRole = "the word public, which names every role where $SCHEMA$ names a role";
    for (const std::vector<std::string>& lines : forms) {
        std::vector<std::string> schemaLines = lines;
        for (std::string& line : schemaLines) {
            for (std::string::size_type at; (at = line.find("$OWNER$")) != std::string::npos;) {
                line.replace(at, 7, "$SCHEMA$");
            }
        }
        SCOPED_TRACE("schema: " + schemaLines.front());
        CreateTable("victim", 3);
        const ProcessResult result = Run({SchemaChange("public")}, schemaLines);
        EXPECT_EQ(PublicGrants(), "0");  // while the victim is there
        // inside a body, the refusal tells what to write instead
        const std::string inBody =
            schemaLines.front().rfind("DO ", 0) == 0 ? ": write $SCHEMA$ where no literal or body of its statement "
                                                       "names a role"
                                                     : "";
        ExpectRefused(result, Holds("Schema of object " + kStage, publicRole + inBody), "victim");
    }
    // a role's own name is put in
    const std::string reader = VxlTest::ClusterWideName("vxl_reader105_" + std::to_string(::getpid()));
    db->Execute("DROP ROLE IF EXISTS " + reader);
    db->Execute("CREATE ROLE " + reader);
    CreateTable("victim", 3);
    EXPECT_TRUE(Succeeded(Run({OwnerChange(reader)}, {"DO $$ BEGIN EXECUTE format('GRANT SELECT ON %I TO %I', 'victim', "
                                                      "'$OWNER$'); END $$"})));
    EXPECT_EQ(db->Scalar("SELECT count(*) FROM information_schema.role_table_grants WHERE grantee = '" + reader +
                         "' AND table_name = 'victim'"),
              "1");
    DropTable("victim");
    db->Execute("DROP OWNED BY " + reader);
    db->Execute("DROP ROLE " + reader);
}

// What the server reads as no role place takes public, and a word that the text beside
// it makes a plain name is one. The old run refused each, a grant in a comment or in
// the statement before taken for the statement's own, and user alone for user_stage.
TEST_P(StatementReadingRoadTest, PlainNamesWhereTheServerReadsThemAreTaken) {
    const std::vector<std::vector<std::string>> searchPaths = {
        {"/* grant read rights after the load */ SET search_path TO $SCHEMA$", "<EOS>", "DELETE FROM victim"},
        {"SET search_path TO $SCHEMA$ -- then grant the readers", "<EOS>", "DELETE FROM victim"},
        {"SELECT 1 AS \"grant\" <EOS> SET search_path TO $SCHEMA$", "<EOS>", "DELETE FROM victim"},
    };
    for (const std::vector<std::string>& lines : searchPaths) {
        SCOPED_TRACE(lines.front());
        CreateTable("victim", 3);
        EXPECT_TRUE(Succeeded(Run({SchemaChange("public")}, lines)));
        EXPECT_EQ(Rows("victim"), "0");
    }
    DropTable("victim");
    const struct {
        std::string stored;
        std::string table;
        std::vector<std::string> lines;
    } words[] = {
        {"user", "user_stage", {"TRUNCATE TABLE $TABLE$_stage"}},
        {"order", "order_stage", {"TRUNCATE TABLE $TABLE$_stage"}},
        {"group", "group_stage", {"CREATE INDEX $TABLE$_ix ON group_stage (a)", "<EOS>", "DROP INDEX $TABLE$_ix",
                                  "<EOS>", "TRUNCATE TABLE $TABLE$_stage"}},
    };
    for (const auto& word : words) {
        SCOPED_TRACE(word.stored);
        CreateTable(word.table, 2);
        EXPECT_TRUE(Succeeded(Run({NameChange(word.stored)}, word.lines)));
        EXPECT_EQ(Rows(word.table), "0");
        DropTable(word.table);
    }
}

// A name of several parts after a point of the statement, however the point stands:
// the server reads database.schema.table and empties public.victim. The old run put
// each in, "1".
TEST_P(StatementReadingRoadTest, NameAfterAPointAcrossBlanksCommentsAndLinesNeverActs) {
    const std::string database = db->Scalar("SELECT current_database()").value_or("");
    const std::vector<std::vector<std::string>> forms = {
        {"TRUNCATE TABLE $SCHEMA$ . $TABLE$"},
        {"TRUNCATE TABLE $SCHEMA$./**/$TABLE$"},
        {"TRUNCATE TABLE $SCHEMA$.", "$TABLE$"},
        {"DO $$ BEGIN EXECUTE 'TRUNCATE TABLE $SCHEMA$.' || '$TABLE$'; END $$"},
    };
    for (const std::vector<std::string>& lines : forms) {
        SCOPED_TRACE(lines.front());
        CreateTable("victim", 3);
        ExpectRefused(Run({SchemaChange(database), NameChange("public.victim")}, lines),
                      Holds(name_, "a name of more than one part where the text before $TABLE$ qualifies it already"),
                      "victim");
    }
}

// Dynamic SQL, a quoted name closed on the next line and U&"..." UESCAPE make another
// identifier of the name than the line shows: the server cut the longer one to the
// name's own table, or read escapes in the name, and emptied that table, "1".
TEST_P(StatementReadingRoadTest, IdentifierThatTheStatementMakesOfTheNameIsJudged) {
    const std::string long63 = "road_" + std::string(58, 'l');
    const auto tooLong = [&](int bytes) { return VxlTest::TooLongAround(name_, bytes); };
    const auto tooLongInCode = [&](int bytes) { return VxlTest::TooLongInCode(name_, bytes); };
    const struct {
        const char* name;
        std::string stored;
        std::string victim;
        std::vector<std::string> lines;
        std::string why;
    } cases[] = {
        {"format's argument joined", long63, long63,
         {"DO $$ BEGIN EXECUTE format('TRUNCATE TABLE %I', '$TABLE$' || '_stage'); END $$"}, tooLongInCode(69)},
        {"a literal joined", long63, long63, {"DO $$ BEGIN EXECUTE 'TRUNCATE TABLE $TABLE$' || '_stage'; END $$"},
         tooLongInCode(69)},
        {"a literal continued on the next line", long63, long63,
         {"DO $$ BEGIN EXECUTE 'TRUNCATE TABLE $TABLE$'", "'_stage'; END $$"}, tooLongInCode(69)},
        {"quoted name closed on the next line", long63, long63, {"TRUNCATE TABLE \"$TABLE$", "_stage\""},
         tooLong(71)},
        {"UESCAPE", "h11x_0061", "h11xa", {"TRUNCATE TABLE U&\"$TABLE$\" UESCAPE '_'"},
         Holds(name_, "characters that the text beside $TABLE$ makes escapes of, which Greenplum reads as other "
                      "characters")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreateTable(c.victim, 3);
        ExpectRefused(Run({NameChange(c.stored)}, c.lines), c.why, c.victim);
    }
    // the same forms with a name that leaves the identifier its own
    CreateTable("sales_stage", 3);
    EXPECT_TRUE(Succeeded(
        Run({NameChange("sales")}, {"DO $$ BEGIN EXECUTE format('TRUNCATE TABLE %I', '$TABLE$' || '_stage'); END $$"})));
    EXPECT_EQ(Rows("sales_stage"), "0");
    DropTable("sales_stage");
}

// A literal may be run on another database of the server (dblink_exec): a name in it
// is counted as the character set of the server's databases that takes the most bytes
// would count it. The 16 characters are 48 bytes in UTF-8 and 64 in EUC_TW, where the
// server keeps 15 of them: the old run put the name in from a UTF-8 database.
TEST_P(StatementReadingRoadTest, NameInALiteralIsCountedAsTheStrictestDatabaseWould) {
    VxlTest::TestDataSource eucTw = Source();
    eucTw.dsn = L"VxlTestPostgresEucTw";
    VxlTest::DirectConnection target(eucTw);
    const std::string database = target.Scalar("SELECT current_database()").value_or("");
    const std::string stored = "万与价仨仡丮丱丳丼乂乇乜乿亃亄亓";
    const std::string fits = "万与价仨仡丮丱丳丼乂乇乜乿亃亄";
    const std::string line = "SELECT dblink_exec('dbname=" + database + "', 'TRUNCATE TABLE $TABLE$')";
    // the table whose name EUC_TW cuts the stored one to, where the literal is run
    const std::string victim = "\"" + fits + "\"";
    target.Execute("DROP TABLE IF EXISTS " + victim);
    target.Execute("CREATE TABLE " + victim + " (a INTEGER)");
    target.Execute("INSERT INTO " + victim + " VALUES (1), (2), (3)");
    const ProcessResult refused = Run({NameChange(stored)}, {line});
    EXPECT_EQ(target.Scalar("SELECT count(*) FROM " + victim), "3");
    target.Execute("DROP TABLE " + victim);
    EXPECT_TRUE(Refused(refused));
    for (const std::string part : {"holds a name of 64 bytes in the character set of the server's databases that "
                                   "takes most (",
                                   "EUC_TW", "), more than the 63 that Greenplum keeps"}) {
        EXPECT_NE(refused.standardOutput.find(part), std::string::npos) << refused.standardOutput;
    }
    // the same name in code stays the target's own: 48 bytes in its UTF-8
    CreateTable(stored, 3);
    EXPECT_TRUE(Succeeded(Run({NameChange(stored)}, {"TRUNCATE TABLE $TABLE$"})));
    EXPECT_EQ(Rows(stored), "0");
    DropTable(stored);
    EXPECT_TRUE(Succeeded(Run({NameChange(fits)}, {"SELECT '$TABLE$' AS t"})));
}

// A SQLite source whose connection is typed Greenplum is held to Greenplum's documented
// rules for names, as no server of that type can be asked; the old run failed every run
// with "Unable to read the rules for names of the source connection".
TEST_P(SqliteTypedRoadTest, SourceOfAnotherTypeIsHeldToItsTypesRules) {
    const std::string typed = "UPDATE vx_dbc_connect SET dc_db_type_ind = " + std::to_string(DbGreenplum) +
                              " WHERE dc_obj_key = " + std::to_string(VxlTest::kConnection);
    CreateTable("sales", 3);
    EXPECT_TRUE(Succeeded(Run({typed, NameChange("sales")}, {"DELETE FROM $TABLE$"})));
    EXPECT_EQ(Rows("sales"), "0");
    DropTable("sales");
    const std::string long64 = "road_" + std::string(59, 'l');
    CreateTable(long64, 3);
    const ProcessResult refused = Run({typed, NameChange(long64)}, {"DELETE FROM $TABLE$"});
    EXPECT_TRUE(Refused(refused));
    EXPECT_NE(refused.standardOutput.find("a name of 64 bytes, more than the 63 that Greenplum keeps"),
              std::string::npos)
        << refused.standardOutput;
    EXPECT_EQ(Rows(long64), "3");
    DropTable(long64);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Databases, StatementReadingRoadTest, ::testing::ValuesIn(VxlTest::PostgresRoads()),
                         VxlTest::RoadParameterName);
INSTANTIATE_TEST_SUITE_P(Databases, RoleWordRoadTest, ::testing::ValuesIn(VxlTest::PostgresRoads()),
                         VxlTest::RoadParameterName);
INSTANTIATE_TEST_SUITE_P(Databases, SqliteTypedRoadTest, ::testing::ValuesIn(VxlTest::SqliteRoads()),
                         VxlTest::RoadParameterName);

// The text judged is the text sent, and a name inside text that may run as code is
// judged whatever the code joins to it or computes: each run beside the table the
// statement would reach.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "NamePlacementRoadFixture.h"
#include "TestDatabases.h"
#include "TestRepository.h"

using VxlTest::Holds;
using VxlTest::kStage;
using VxlTest::NamePlacementRoadTest;
using VxlTest::ProcessResult;

namespace {

class CodeTextRoadTest : public VxlTest::PostgresQuotingRoadTest {
protected:
    const std::string name_ = "Name of object " + kStage;
    const std::string schema_ = "Schema of object " + kStage;
    // "road_" and 58 letters: the 63 bytes the server keeps
    const std::string long63_ = "road_" + std::string(58, 'l');

    std::string PublicGrants() {
        return db->Scalar("SELECT count(*) FROM information_schema.role_table_grants WHERE grantee = 'PUBLIC' AND "
                          "table_name = 'victim'")
            .value_or("");
    }

    // Each form run with changes is refused with a reason that holds every part of
    // why; victim keeps its rows and no role was granted it.
    void ExpectEachRefused(const std::vector<std::string>& changes, const std::vector<std::vector<std::string>>& forms,
                           const std::string& victim, const std::vector<std::string>& why) {
        for (const std::vector<std::string>& lines : forms) {
            SCOPED_TRACE(lines.front() + " / " + lines.back());
            CreateTable(victim, 3);
            const ProcessResult result = Run(changes, lines);
            EXPECT_EQ(Rows(victim), "3") << "a statement of the run acted on " << victim;
            EXPECT_EQ(PublicGrants(), "0") << "every role may read the victim";
            EXPECT_TRUE(Refused(result));
            for (const std::string& part : why) {
                EXPECT_NE(result.standardOutput.find(part), std::string::npos) << result.standardOutput;
            }
            DropTable(victim);
        }
    }
};

// A line inside a literal or a body is sent with it, a comment after a separator keeps
// its line break, and what is judged is what is sent: the old run dropped the comment
// line, or joined the next line to the name, and emptied the name's own table ("1"),
// granted every role the victim, or wrote a literal without its comment line.
TEST_P(CodeTextRoadTest, TheTextJudgedIsTheTextSent) {
    // the body as sent holds the name outside its literals, beside text it computes
    CreateTable(long63_, 3);
    const ProcessResult inBody = Run(
        {NameChange(long63_)},
        {"DO $$ BEGIN EXECUTE 'TRUNCATE TABLE", "-- don't keep the old rows", "' || '$TABLE$' || '_stage'; END $$"});
    EXPECT_EQ(Rows(long63_), "3") << inBody.standardOutput;
    EXPECT_TRUE(Refused(inBody));
    // the server is sent the comment and its line break, and refuses the statement
    const ProcessResult afterSeparator =
        Run({NameChange(long63_)}, {"SELECT 1 <EOS> TRUNCATE TABLE $TABLE$-- the stage", "_stage"});
    EXPECT_EQ(Rows(long63_), "3") << afterSeparator.standardOutput;
    EXPECT_NE(afterSeparator.standardOutput.find("SQL Exec error"), std::string::npos) << afterSeparator.standardOutput;
    EXPECT_NE(afterSeparator.standardOutput.find(long63_ + "-- the stage\r\n_stage"), std::string::npos)
        << afterSeparator.standardOutput;
    DropTable(long63_);
    // a literal keeps its lines, comment lines and white space included
    CreateNote();
    EXPECT_TRUE(Succeeded(Run({}, {"INSERT INTO note (t) VALUES ('first", "-- second", "   third')"})));
    EXPECT_EQ(db->Scalar("SELECT t FROM note"), "first\r\n-- second\r\n   third");
    DropTable("note");
    const std::string reader = VxlTest::ClusterWideName("vxl_reader116_" + std::to_string(::getpid()));
    db->Execute("DROP ROLE IF EXISTS " + reader);
    db->Execute("CREATE ROLE " + reader);
    ExpectEachRefused({SchemaChange("public")},
                      {{"DO $$ BEGIN EXECUTE 'GRANT SELECT ON victim TO " + reader + ",", "-- readers",
                        "$SCHEMA$'; END $$"}},
                      "victim", {schema_ + " holds the word public, which names every role"});
    db->Execute("DROP ROLE " + reader);
}

// Joins and computations the code makes of a name inside text that may run as code,
// with the longest name the server keeps: the old run emptied the name's own table
// with each, "1". A message says what to write instead. (Every form of the issue is
// judged in CodeTextNamesTest; these go the whole road.)
TEST_P(CodeTextRoadTest, NameIsCountedWithWhatItsStatementCouldJoinToIt) {
    const std::vector<std::vector<std::string>> forms = {
        {"DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ' || quote_ident('$TABLE$') || '_stage'; END $$"},
        {"DO $$ BEGIN EXECUTE format('TRUNCATE TABLE %1$-*2$s_stage', '$TABLE$', 0); END $$"},
        {"DO $$ BEGIN EXECUTE 'TRUNCATE TABLE $TABLE$' || $s$_stage$s$; END $$"},
        {"DO $$ BEGIN EXECUTE 'TRUNCATE TABLE $TABLE$' || chr(95) || 'stage'; END $$"},
        {"DO $$ DECLARE s text := '_stage'; BEGIN EXECUTE 'TRUNCATE TABLE $TABLE$' || s; END $$"},
    };
    ExpectEachRefused({NameChange(long63_)}, forms, long63_,
                      {name_ + " holds a name of ", "write $TABLE$ in code outside literals and bodies"});
    // a name that leaves room for it is put in, and the code does its work
    CreateTable("sales_stage", 3);
    EXPECT_TRUE(Succeeded(Run({NameChange("sales")}, forms.back())));
    EXPECT_EQ(Rows("sales_stage"), "0");
    DropTable("sales_stage");
}

// Role places inside text that may run as code are found without following how the
// code joins it, and those of the statement's own code as the grammar writes them: the
// old run granted every role the victim, or emptied it as the login after a role of
// none, "1".
TEST_P(CodeTextRoadTest, RolePlacesAreFoundWhateverTheCodeJoins) {
    const std::vector<std::vector<std::string>> grants = {
        {"DO $$ BEGIN EXECUTE 'GRANT SELECT ON ' || quote_ident('victim') || ' TO ' || quote_ident('$SCHEMA$');",
         "END $$"},
        {"DO $$ BEGIN EXECUTE concat_ws(' ', 'GRANT SELECT ON', 'victim', 'TO', '$SCHEMA$'); END $$"},
        {"CREATE USER MAPPING IF NOT EXISTS FOR $SCHEMA$ SERVER road_server"},
    };
    ExpectEachRefused({SchemaChange("public")}, grants, "victim",
                      {schema_ + " holds the word public, which names every role"});
    const std::vector<std::vector<std::string>> roles = {
        {"SELECT set_config('role', lower('$SCHEMA$'), false)", "<EOS>", "TRUNCATE TABLE victim"},
        {"SET \"role\" TO $SCHEMA$", "<EOS>", "TRUNCATE TABLE victim"},
    };
    ExpectEachRefused({SchemaChange("none")}, roles, "victim", {schema_ + " holds the word none, which names no role"});
}

// Data that names public where the grammar names no role runs: a column named owner
// or role compared with it, and the statement's own comment. A log text that reads
// like a grant is refused with what to write instead. The old run refused the first
// with no way out.
TEST_P(CodeTextRoadTest, PublicAsDataRunsOrIsToldWhatToWrite) {
    CreateTable("victim", 3);
    EXPECT_TRUE(Succeeded(Run({SchemaChange("public")},
                              {"CREATE TEMP TABLE road_roles (owner text, role text) -- then grant select to $SCHEMA$",
                               "<EOS>", "DELETE FROM victim WHERE 'x' NOT IN (SELECT owner FROM road_roles WHERE "
                                        "owner = '$SCHEMA$' OR role = '$SCHEMA$')"})));
    EXPECT_EQ(Rows("victim"), "0");
    DropTable("victim");
    ExpectEachRefused({SchemaChange("public")},
                      {{"DO $$ BEGIN RAISE NOTICE 'tables owned by $SCHEMA$ loaded'; END $$"}}, "victim",
                      {"write $SCHEMA$ where no literal or body of its statement names a role"});
    ExpectEachRefused({NameChange(long63_)}, {{"DO $$ BEGIN RAISE NOTICE 'it''s %', '$TABLE$' || '_stage'; END $$"}},
                      long63_, {"write $TABLE$ in code outside literals and bodies"});
}

// A literal or body may be run on another database of the server (dblink_exec): a name
// in a dollar-quoted one is counted as the character set of the server's databases
// that takes the most bytes would count it, as in a plain literal. The 16 characters
// are 48 bytes in UTF-8 and 64 in EUC_TW, which keeps 15 of them: the old run emptied
// the table of those 15 in the EUC_TW database with each, "1".
TEST_P(CodeTextRoadTest, NameInADollarQuotedTextIsCountedAsTheStrictestDatabaseWould) {
    VxlTest::TestDataSource eucTw = Source();
    eucTw.dsn = L"VxlTestPostgresEucTw";
    VxlTest::DirectConnection target(eucTw);
    const std::string database = target.Scalar("SELECT current_database()").value_or("");
    const std::string stored = "万与价仨仡丮丱丳丼乂乇乜乿亃亄亓";
    const std::string kept = "万与价仨仡丮丱丳丼乂乇乜乿亃亄";
    const std::string link = "dblink_exec('dbname=" + database + "', ";
    const std::vector<std::vector<std::string>> forms = {
        {"SELECT " + link + "$q$TRUNCATE TABLE $TABLE$ $q$)"},
        {"DO $$ BEGIN PERFORM " + link + "'TRUNCATE TABLE $TABLE$'); END $$"},
        {"SELECT " + link + "format('TRUNCATE TABLE %s', $q$$TABLE$$q$))"},
    };
    for (const std::vector<std::string>& lines : forms) {
        SCOPED_TRACE(lines.front());
        target.Execute("DROP TABLE IF EXISTS \"" + kept + "\"");
        target.Execute("CREATE TABLE \"" + kept + "\" (a INTEGER)");
        target.Execute("INSERT INTO \"" + kept + "\" VALUES (1), (2), (3)");
        const ProcessResult result = Run({NameChange(stored)}, lines);
        EXPECT_EQ(target.Scalar("SELECT count(*) FROM \"" + kept + "\""), "3");
        EXPECT_TRUE(Refused(result));
        EXPECT_NE(result.standardOutput.find("EUC_TW"), std::string::npos) << result.standardOutput;
        target.Execute("DROP TABLE \"" + kept + "\"");
    }
}

}  // namespace

// The judging is the program's own, before any statement reaches the driver: the "64"
// road shows it, the "32" road would only repeat it through the bridge.
INSTANTIATE_TEST_SUITE_P(Databases, CodeTextRoadTest, ::testing::ValuesIn(VxlTest::PostgresRoads("64")),
                         VxlTest::RoadParameterName);

// A name put into a procedure's line is judged as the identifier that the line makes
// of it: with the name text, quoted names and points right beside its token, held to
// the limit and words of the server the line is sent to, asked of that server.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "NamePlacementRoadFixture.h"
#include "TestDatabases.h"

using VxlTest::Holds;
using VxlTest::kStage;
using VxlTest::NamePlacementRoadTest;
using VxlTest::ProcessResult;

namespace {

class IdentifierRoadTest : public NamePlacementRoadTest {
protected:
    const std::string name_ = "Name of object " + kStage;
    std::string TypeName() const { return Postgres() ? "Greenplum" : "Other"; }
};

// The PostgreSQL roads: the server cuts a longer name, and has roles.
class PostgresIdentifierRoadTest : public IdentifierRoadTest {};

// The server keeps the first 63 bytes of a longer identifier: the name's own table
// (or another object's table) stood where the line named a longer one. The old run
// judged the name alone, put it in and the server acted on the cut name, "1".
TEST_P(PostgresIdentifierRoadTest, IdentifierAroundTheTokenLongerThanTheServerKeepsNeverActs) {
    const std::string ascii = "road_" + std::string(58, 'l');                 // 63 bytes
    const std::string cyrillic = "итоги_продаж_50_по_регионам_ааааааа";         // 63 bytes
    const std::string north = "monthly_sales_50_by_customer_segment_and_sales_regionqq_2023";
    const std::string south = "monthly_sales_50_by_customer_segment_and_sales_regionqq_2024";
    const auto tooLong = [&](int bytes) { return VxlTest::TooLongAround(name_, bytes); };
    const struct {
        const char* name;
        std::string stored;
        std::string victim;  // the table the server's cut identifier names
        std::vector<std::string> lines;
        int bytes;
    } cases[] = {
        {"suffix", ascii, ascii, {"TRUNCATE TABLE $TABLE$_stage"}, 69},
        {"suffix inside the quotes", ascii, ascii, {"TRUNCATE TABLE \"$TABLE$_stage\""}, 69},
        {"suffix of a Cyrillic name", cyrillic, cyrillic, {"TRUNCATE TABLE $TABLE$_stage"}, 69},
        {"prefix", south, "stage_" + north, {"TRUNCATE TABLE stage_$TABLE$"}, 66},
        {"backup made of the table itself", ascii, ascii,
         {"DROP TABLE IF EXISTS $TABLE$_bak", "<EOS>", "CREATE TABLE $TABLE$_bak AS SELECT * FROM $TABLE$"}, 67},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreateTable(c.victim, 3);
        ExpectRefused(Run({NameChange(c.stored)}, c.lines), tooLong(c.bytes), c.victim);
    }
    // a name that leaves the identifier within the limit does its work
    const std::string fits = "road_" + std::string(52, 'l');  // 57 bytes, 63 with "_stage"
    CreateTable(fits + "_stage", 1);
    CreateTable("victim", 3);
    EXPECT_TRUE(Succeeded(Run({NameChange(fits)}, {"TRUNCATE TABLE $TABLE$_stage"})));
    EXPECT_EQ(Rows(fits + "_stage"), "0");
    EXPECT_EQ(Rows("victim"), "3");
    DropTable(fits + "_stage");
    DropTable("victim");
}

// A server of another character set counts a name's bytes in it: the 16 characters
// below are 48 bytes in UTF-8 and 64 in EUC_TW, and the server keeps the first 15 of
// them. The old run counted UTF-8's bytes, put the name in, and the table of its first
// 15 characters was emptied, "1".
TEST_P(PostgresIdentifierRoadTest, NameIsCountedInTheServersCharacterSet) {
    VxlTest::TestDataSource eucTw = Source();
    eucTw.dsn = L"VxlTestPostgresEucTw";
    VxlTest::DirectConnection target(eucTw);
    const std::string toDatabase = "UPDATE vx_dbc_connect SET dc_odbc_source = 'VxlTestPostgresEucTw' WHERE dc_obj_key = " +
                                   std::to_string(VxlTest::kConnection);
    const std::string stored = "万与价仨仡丮丱丳丼乂乇乜乿亃亄亓";
    const std::string victim = "万与价仨仡丮丱丳丼乂乇乜乿亃亄亍";
    const std::string fits = "万与价仨仡丮丱丳丼乂乇乜乿亃亄";
    const auto rows = [&](const std::string& table) {
        return target.Scalar("SELECT count(*) FROM " + VxlTest::Enclosed(table, '"')).value_or("");
    };
    for (const std::string& table : {victim, fits}) {
        target.Execute("DROP TABLE IF EXISTS " + VxlTest::Enclosed(table, '"'));
        target.Execute("CREATE TABLE " + VxlTest::Enclosed(table, '"') + " (a INTEGER)");
        target.Execute("INSERT INTO " + VxlTest::Enclosed(table, '"') + " VALUES (1), (2), (3)");
    }
    const ProcessResult refused = Run({toDatabase, NameChange(stored)}, {"TRUNCATE TABLE $TABLE$"});
    EXPECT_TRUE(Refused(refused));
    EXPECT_NE(refused.standardOutput.find(
                  Holds(name_, "a name of 64 bytes in EUC_TW, more than the 63 that Greenplum keeps")),
              std::string::npos)
        << refused.standardOutput;
    EXPECT_EQ(rows(victim), "3");
    // 15 of them are 60 bytes there: the name is its own table's
    EXPECT_TRUE(Succeeded(Run({toDatabase, NameChange(fits)}, {"TRUNCATE TABLE $TABLE$"})));
    EXPECT_EQ(rows(fits), "0");
    target.Execute("DROP TABLE " + VxlTest::Enclosed(fits, '"'));
}

// A quoted name with name text right after its closing quote is a name and an alias:
// "DELETE FROM "victim"_stage" empties victim. The old run put each in, "1".
TEST_P(IdentifierRoadTest, QuotedNameBesideNameTextNeverActs) {
    const std::string schema = Postgres() ? "public" : "main";
    const std::string why = Holds(name_, "a quoted name with more of a name beside its quotes where $TABLE$ stands, "
                                         "which " + TypeName() + " reads as a name and an alias");
    const struct {
        const char* name;
        std::string stored;
        std::string victim;
        std::string line;
    } cases[] = {
        {"quoted name", "\"victim\"", "victim", "DELETE FROM $TABLE$_stage"},
        {"qualified quoted name", schema + ".\"victim\"", "victim", "DELETE FROM $TABLE$_stage"},
        {"name with a blank", "\"My Table\"", "My Table", "DELETE FROM $TABLE$_stage"},
        {"update", "\"victim\"", "victim", "UPDATE $TABLE$_stage SET a = 0"},
        {"copy", "\"victim\"", "victim", "INSERT INTO archive SELECT * FROM $TABLE$_stage"},
        {"quotes of the text before name text", "victim", "victim", "DELETE FROM \"$TABLE$\"_stage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreateTable("archive", 0);
        CreateTable(c.victim, 3);
        ExpectRefused(Run({NameChange(c.stored)}, {c.line}), why, c.victim);
        EXPECT_EQ(Rows("archive"), "0");
        DropTable("archive");
    }
    // the quoted name that ends its identifier, and name text beside a plain name
    const struct {
        const char* name;
        std::string stored;
        std::string table;
        std::string line;
    } fitting[] = {
        {"quoted name alone", "\"My Table\"", "My Table", "DELETE FROM $TABLE$"},
        {"plain name and suffix", "sales", "sales_stage", "DELETE FROM $TABLE$_stage"},
        {"plain name and prefix", "sales", "stage_sales", "DELETE FROM stage_$TABLE$"},
    };
    for (const auto& c : fitting) {
        SCOPED_TRACE(c.name);
        CreateTable(c.table, 1);
        EXPECT_TRUE(Succeeded(Run({NameChange(c.stored)}, {c.line})));
        EXPECT_EQ(Rows(c.table), "0");
        DropTable(c.table);
    }
}

// A name of several parts after a point of the text: "vxltest" "." "public.victim" is
// the current database's public.victim. The old run put it in and emptied victim, "1".
TEST_P(PostgresIdentifierRoadTest, DottedNameWhereTheTextQualifiesTheTokenNeverActs) {
    const std::string database = db->Scalar("SELECT current_database()").value_or("");
    CreateTable("victim", 3);
    ExpectRefused(Run({SchemaChange(database), NameChange("public.victim")}, {"TRUNCATE TABLE $SCHEMA$.$TABLE$"}),
                  Holds(name_, "a name of more than one part where the text before $TABLE$ qualifies it already"),
                  "victim");
    // a plain name after the text's point, and a dotted name that the text does not qualify
    for (const std::string line : {"TRUNCATE TABLE $SCHEMA$.$TABLE$", "TRUNCATE TABLE $TABLE$"}) {
        SCOPED_TRACE(line);
        CreateTable("road_own", 1);
        const std::string stored = line.find("$SCHEMA$") != std::string::npos ? "road_own" : "public.road_own";
        EXPECT_TRUE(Succeeded(Run({SchemaChange("public"), NameChange(stored)}, {line})));
        EXPECT_EQ(Rows("road_own"), "0");
        DropTable("road_own");
    }
}

// public and none are no reserved words, yet after TO in a GRANT "public" is every
// role, and SET ROLE none drops the role the procedure was meant to run under. The old
// run put each in: every role could read victim, or victim was emptied, "1".
TEST_P(PostgresIdentifierRoadTest, RoleWordsNeverStandWhereARoleIsNamed) {
    const auto publicGrants = [&] {
        return db->Scalar("SELECT count(*) FROM information_schema.role_table_grants WHERE grantee = 'PUBLIC' AND "
                          "table_name = 'victim'");
    };
    CreateTable("victim", 3);
    ExpectRefused(Run({NameChange("public")}, {"GRANT SELECT ON victim TO $TABLE$"}),
                  Holds(name_, "the word public, which names every role where $TABLE$ names a role"), "victim");
    CreateTable("victim", 3);
    ExpectRefused(Run({NameChange("PUBLIC")}, {"GRANT SELECT ON victim TO road_nobody, $TABLE$"}),
                  Holds(name_, "the word public, which names every role where $TABLE$ names a role"), "victim");
    CreateTable("victim", 3);
    ExpectRefused(Run({NameChange("public")}, {"GRANT SELECT ON victim TO", "$TABLE$"}),
                  Holds(name_, "the word public, which names every role where $TABLE$ names a role"), "victim");
    CreateTable("victim", 3);
    EXPECT_EQ(publicGrants(), "0");
    ExpectRefused(Run({NameChange("none")}, {"SET ROLE $TABLE$", "<EOS>", "TRUNCATE TABLE victim"}),
                  Holds(name_, "the word none, which names no role where $TABLE$ names a role"), "victim");
    // a role's own name is put in; public stays a schema where a schema is named
    const std::string reader = VxlTest::ClusterWideName("vxl_reader99_" + std::to_string(::getpid()));
    db->Execute("DROP ROLE IF EXISTS " + reader);
    db->Execute("CREATE ROLE " + reader);
    CreateTable("victim", 3);
    EXPECT_TRUE(Succeeded(Run({NameChange(reader)}, {"GRANT SELECT ON victim TO $TABLE$"})));
    EXPECT_EQ(db->Scalar("SELECT count(*) FROM information_schema.role_table_grants WHERE grantee = '" + reader +
                         "' AND table_name = 'victim'"),
              "1");
    EXPECT_TRUE(Succeeded(Run({SchemaChange("public")}, {"SET search_path TO $SCHEMA$", "<EOS>", "DELETE FROM victim"})));
    EXPECT_EQ(Rows("victim"), "0");
    DropTable("victim");
    db->Execute("DROP OWNED BY " + reader);
    db->Execute("DROP ROLE " + reader);
}

// The words refused on the PostgreSQL family are those the live server reserves, and
// no others: each run puts the word in or refuses it as the server's own list says.
TEST_P(PostgresIdentifierRoadTest, ReservedWordsAreTheServersOwn) {
    const auto words = [&](const std::string& codes) {
        return db->Scalar("SELECT string_agg(word, ',' ORDER BY word) FROM (SELECT word FROM pg_get_keywords() "
                          "WHERE catcode IN (" + codes + ") AND word NOT IN ('public', 'none') "
                          "ORDER BY md5(word) LIMIT 4) AS w")
            .value_or("");
    };
    const auto each = [](const std::string& list) {
        std::vector<std::string> split;
        for (std::size_t begin = 0; begin < list.size();) {
            const std::size_t end = std::min(list.find(',', begin), list.size());
            split.push_back(list.substr(begin, end - begin));
            begin = end + 1;
        }
        return split;
    };
    const std::vector<std::string> reserved = each(words("'R', 'T'"));
    ASSERT_EQ(reserved.size(), 4u);
    for (const std::string& word : reserved) {
        SCOPED_TRACE(word);
        const std::string refusal = Holds(name_, "the word " + word + ", which Greenplum reserves (such a name is put "
                                                                      "in only as a whole quoted name written in code: "
                                                                      "\"$TABLE$\")");
        CreateTable("victim", 3);
        ExpectRefused(Run({NameChange(word)}, {"DELETE FROM $TABLE$"}), refusal, "victim");
        // Joined to the text before it the word makes a plain name that the server
        // reads as one identifier, no word of its own: the line acts on road_<word>.
        CreateTable("road_" + word, 3);
        EXPECT_TRUE(Succeeded(Run({NameChange(word)}, {"DELETE FROM road_$TABLE$"})));
        EXPECT_EQ(Rows("road_" + word), "0");
    }
    for (const std::string& word : each(words("'U', 'C'"))) {
        SCOPED_TRACE(word);
        CreateTable(word, 1);
        EXPECT_TRUE(Succeeded(Run({NameChange(word)}, {"DELETE FROM \"$TABLE$\""})));
        EXPECT_TRUE(Succeeded(Run({NameChange(word)}, {"DELETE FROM $TABLE$"})));
        EXPECT_EQ(Rows(word), "0");
        DropTable(word);
    }
}

// A type whose rules are not known (Other) gets its own server's: SQLite keeps names
// of 255 characters, as its driver says, and takes "user" as a name. The old run held
// Other to PostgreSQL's 63 bytes and words and refused both.
TEST_P(IdentifierRoadTest, TypeNotKnownGetsItsOwnServersRules) {
    std::string long74 = "road_";  // 74 bytes in 39 characters, which the stored name's column takes
    for (int letter = 0; letter < 33; ++letter) {
        long74 += "\xC3\xA9";
    }
    long74 += "lll";
    const struct {
        const char* name;
        std::string stored;
        std::string line;
        bool runsOnSqlite;
        std::string refusal;  // on PostgreSQL
    } cases[] = {
        {"long name outside quotes", long74, "DELETE FROM $TABLE$", true,
         "a name of 74 bytes, more than the 63 that Greenplum keeps"},
        {"long name in quotes", long74, "DELETE FROM \"$TABLE$\"", true,
         "a name of 74 bytes, more than the 63 that Greenplum keeps"},
        {"long name in a literal", long74, "DELETE FROM victim WHERE '$TABLE$' = 'zz9'", true,
         "a name of 74 bytes, more than the 63 that Greenplum keeps"},
        {"user", "user", "DELETE FROM $TABLE$", true,
         "the word user, which Greenplum reserves (such a name is put in only as a whole quoted name written in code: "
         "\"$TABLE$\")"},
        // the driver's own words
        {"select", "select", "DELETE FROM $TABLE$", false,
         "the word select, which Greenplum reserves (such a name is put in only as a whole quoted name written in "
         "code: \"$TABLE$\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreateTable("victim", 3);
        const bool named = c.line.find("victim") == std::string::npos;
        if (named) {
            CreateTable(c.stored, 1);
        }
        const ProcessResult result = Run({NameChange(c.stored)}, {c.line});
        if (!Postgres() && c.runsOnSqlite) {
            EXPECT_TRUE(Succeeded(result));
            EXPECT_EQ(named ? Rows(c.stored) : "0", "0");
        } else {
            const std::string refusal =
                Postgres() ? c.refusal
                           : "the word " + c.stored + ", which Other reserves (such a name is put in only as a whole "
                                                      "quoted name written in code: \"$TABLE$\")";
            EXPECT_TRUE(Refused(result));
            EXPECT_NE(result.standardOutput.find(Holds(name_, refusal)), std::string::npos) << result.standardOutput;
        }
        EXPECT_EQ(Rows("victim"), "3");
        DropTable("victim");
        if (named) {
            DropTable(c.stored);
        }
    }
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Databases, IdentifierRoadTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);
INSTANTIATE_TEST_SUITE_P(Databases, PostgresIdentifierRoadTest, ::testing::ValuesIn(VxlTest::PostgresRoads()),
                         VxlTest::RoadParameterName);

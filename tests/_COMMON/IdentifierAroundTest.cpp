// The identifier a line makes of a name put into it, judged as the server reads it.
#include "_COMMON/IdentifierAround.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "_COMMON/DatabaseTypes.h"

namespace {

// Why the value put in between before and after is no one identifier of dbType by its
// documented rules, the statement read once.
std::string WhyAround(const std::string& before, const std::string& value, const std::string& after, int dbType) {
    const CString text = (before + value + after).c_str();
    // Offsets into the joined text, with end one past the value. For "TRUNCATE TABLE " and a value
    // of 57 bytes they are 15 and 72.
    const int begin = static_cast<int>(before.size());
    const int end = begin + static_cast<int>(value.size());
    // The text before the value is read from its start with a fresh SqlTextPlace, and the place
    // reached at begin goes into the entry for the value. Whether the value stands in a quoted
    // name, a literal or plain code depends on that text.
    const SqlTextPlace place = PlaceAfter(text, 0, begin, dbType, SqlTextPlace{});
    // The call takes a list of values, each with its range, text, placeholder, label and place.
    // One entry is enough here, and "$TABLE$" is the placeholder that the expected messages quote.
    const std::optional<NameRefusal> refusal = WhyNotOneIdentifierEach(
        text, {{begin, end, value.c_str(), "$TABLE$", "Name", place}}, DocumentedNameRules(dbType));
    // An empty string means accepted. The message is copied into the returned string before
    // refusal goes out of scope.
    return refusal ? refusal->why.GetString() : "";
}

}  // namespace

// Each row joins before, value and after into one statement and gives the exact refusal expected,
// or an empty string where the name is accepted. What is judged is the identifier the server ends
// up with, not the value alone: a value that is fine by itself can become too long, a reserved
// word or a second name through the text beside it, and a reserved word can become harmless the
// same way.
TEST(IdentifierAroundTest, TheIdentifierAroundTheValueIsOneNameOfTheServer) {
    struct Case {
        const char* name;
        std::string before;
        std::string value;
        std::string after;
        int dbType;
        std::string why;
    };
    // Five bytes and 52 make 57, so "_stage" with its six bytes brings the name to exactly the 63
    // that Greenplum keeps.
    const std::string long57 = "road_" + std::string(52, 'l');
    // One byte more makes 64 with the same suffix. The value alone is still within the limit, so a
    // refusal can come only from counting the text around it.
    const std::string long58 = long57 + "l";
    // Shared start of the message for a quoted part that touches more name text. The rows add the
    // server's name and the rest, since this is refused on Greenplum and SQL Server alike.
    const std::string beside = "a quoted name with more of a name beside its quotes where $TABLE$ stands, which ";
    // Expected wherever the value names a role, in any letter case and also in double quotes. The
    // same word is accepted as a schema, as after SET search_path TO.
    const std::string publicRole = "the word public, which names every role where $TABLE$ names a role";
    // what a refusal inside text that may run as code tells to write instead
    const std::string lengthInCode =
        ": write $TABLE$ in code outside literals and bodies, or keep the text joined to it within the limit";
    // Added to publicRole only for the name inside the DO body. The literals of SET ROLE and
    // set_config expect publicRole alone.
    const std::string roleInCode = ": write $TABLE$ where no literal or body of its statement names a role";
    // What ends a name depends on the server. On SQL Server "#bak" belongs to it, so 125 and 4
    // characters make 129, one over the limit. On Greenplum "#>" is an operator, so the 63 bytes
    // before it stand alone and pass, as they do before the closing "$q$". Line breaks inside
    // quotes count: 58 bytes, CR and LF, and "_stage" make 66. Literals joined by ||, by concat()
    // or across a line break are measured as one name. With UESCAPE '_' the "_0061" in the value
    // turns into an escape.
    const Case cases[] = {
        // the whole identifier is held to the limit, in and out of quotes and literals
        {"suffix within the limit", "TRUNCATE TABLE ", long57, "_stage", DbGreenplum, ""},
        {"suffix past the limit", "TRUNCATE TABLE ", long58, "_stage", DbGreenplum,
         "a name of 64 bytes, more than the 63 that Greenplum keeps, as the text around $TABLE$ makes it"},
        {"prefix past the limit", "TRUNCATE TABLE stage_", long58, "", DbGreenplum,
         "a name of 64 bytes, more than the 63 that Greenplum keeps, as the text around $TABLE$ makes it"},
        {"inside the author's quotes", "TRUNCATE TABLE \"", long58, "_stage\"", DbGreenplum,
         "a name of 64 bytes, more than the 63 that Greenplum keeps, as the text around $TABLE$ makes it"},
        {"in a literal that may be run", "EXECUTE 'TRUNCATE ", long58, "_stage'", DbGreenplum,
         "a name of 64 bytes, more than the 63 that Greenplum keeps, as the text around $TABLE$ makes it" +
             lengthInCode},
        {"a dollar quote's end is no name", "VALUES ($q$loaded ", long57 + "llllll", "$q$)", DbGreenplum, ""},
        {"an operator is no name", "SELECT doc FROM t WHERE ", long57 + "llllll", "#>'{a}' IS NULL", DbGreenplum, ""},
        {"a number sign in a name of SQL Server", "DELETE FROM ", std::string(125, 'a'), "#bak", DbSqlServer,
         "a name of 129 characters, more than the 128 that SQL Server keeps, as the text around $TABLE$ makes it"},
        {"the limit of SQL Server", "DELETE FROM ", std::string(125, 'a'), "_bak", DbSqlServer,
         "a name of 129 characters, more than the 128 that SQL Server keeps, as the text around $TABLE$ makes it"},
        // a quoted name ends its identifier
        {"quoted value before name text", "DELETE FROM ", "\"victim\"", "_stage", DbGreenplum, beside + "Greenplum reads as a name and an alias"},
        {"author's quotes before name text", "DELETE FROM \"", "victim", "\"_stage", DbGreenplum, beside + "Greenplum reads as a name and an alias"},
        {"name text before a quoted value", "DELETE FROM stage_", "\"victim\"", "", DbGreenplum, beside + "Greenplum reads as a name and an alias"},
        {"brackets on SQL Server", "DELETE FROM [", "victim", "]_stage", DbSqlServer, beside + "SQL Server reads as a name and an alias"},
        {"a doubled quote stays inside", "DELETE FROM ", "\"say \"\"hi\"\"\"", "", DbGreenplum, ""},
        {"quoted parts between points", "DELETE FROM \"dw\".", "\"My Table\"", ".x", DbGreenplum, ""},
        // a name of several parts where the text qualifies it
        {"after the text's point", "TRUNCATE TABLE vxltest.", "public.victim", "", DbGreenplum,
         "a name of more than one part where the text before $TABLE$ qualifies it already"},
        {"qualifying the text", "TRUNCATE TABLE ", "public.victim", ".a", DbGreenplum, ""},
        {"one part after the point", "TRUNCATE TABLE public.", "victim", "", DbGreenplum, ""},
        // a word the text around makes
        {"a word made with the text", "DELETE FROM ", "sel", "ect", DbGreenplum,
         "a name that the text around $TABLE$ makes the word select, which Greenplum reserves"},
        {"a word inside a longer name", "DELETE FROM ", "all", "_sales", DbGreenplum, ""},
        // role places
        {"GRANT TO", "GRANT SELECT ON t TO ", "public", "", DbGreenplum, publicRole},
        {"a list after TO", "GRANT SELECT ON t TO a, ", "PUBLIC", "", DbGreenplum, publicRole},
        {"REVOKE FROM", "REVOKE ALL ON t FROM ", "public", "", DbGreenplum, publicRole},
        {"OWNER TO", "ALTER TABLE t OWNER TO ", "\"public\"", "", DbGreenplum, publicRole},
        {"SET ROLE", "SET ROLE ", "none", "", DbGreenplum,
         "the word none, which names no role where $TABLE$ names a role"},
        {"a setting after TO", "SET search_path TO ", "public", "", DbGreenplum, ""},
        {"a table after FROM", "DELETE FROM ", "none", "", DbGreenplum, ""},
        {"a schema of a qualified name after TO", "GRANT SELECT ON t TO ", "public", ".x", DbGreenplum, ""},
        {"nothing put in", "DELETE FROM x", "", "_stage", DbGreenplum, ""},
        // the server's reading: comments and line breaks between tokens, words in comments
        {"a comment before the role", "GRANT SELECT ON t TO /* the reader */ ", "public", "", DbGreenplum, publicRole},
        {"a line comment before the role", "GRANT SELECT ON t TO -- the reader\n", "public", "", DbGreenplum,
         publicRole},
        {"TO GROUP", "GRANT SELECT ON t TO GROUP ", "public", "", DbGreenplum, publicRole},
        {"SET role =", "SET role = ", "none", "", DbGreenplum,
         "the word none, which names no role where $TABLE$ names a role"},
        {"a role literal", "SET ROLE '", "public", "'", DbGreenplum, publicRole},
        {"set_config of the role", "SELECT set_config('role', '", "public", "', false)", DbGreenplum, publicRole},
        {"a policy's roles", "CREATE POLICY p ON t FOR SELECT TO ", "public", " USING (true)", DbGreenplum, publicRole},
        {"a user mapping", "CREATE USER MAPPING FOR ", "public", " SERVER s", DbGreenplum, publicRole},
        {"format's %I in a body", "DO $$ BEGIN EXECUTE format('GRANT SELECT ON %I TO %I', 't', '", "public",
         "'); END $$", DbGreenplum, publicRole + roleInCode},
        {"a grant far back", "GRANT SELECT (" + std::string(300, 'c') + ")\n ON t\n TO ", "public", "", DbGreenplum,
         publicRole},
        {"a grant in a comment only", "/* grant read rights after the load */ SET search_path TO ", "public", "",
         DbGreenplum, ""},
        {"a grant of another statement", "GRANT SELECT ON t TO r; SET search_path TO ", "public", "", DbGreenplum, ""},
        {"points with a comment between", "TRUNCATE TABLE dw./**/", "public.victim", "", DbGreenplum,
         "a name of more than one part where the text before $TABLE$ qualifies it already"},
        {"points with blanks and a line break", "TRUNCATE TABLE dw .\n ", "public.victim", "", DbGreenplum,
         "a name of more than one part where the text before $TABLE$ qualifies it already"},
        {"a reserved word made plain", "TRUNCATE TABLE ", "user", "_stage", DbGreenplum, ""},
        {"a reserved word alone", "TRUNCATE TABLE ", "user", "", DbGreenplum,
         "the word user, which Greenplum reserves (such a name is put in only as a whole quoted name written in code: "
         "\"$TABLE$\")"},
        // literals joined to the name, and what format() makes of them
        {"a literal joined by ||", "EXECUTE 'TRUNCATE TABLE ", long58, "' || '_stage'", DbGreenplum,
         "a name of 64 bytes, more than the 63 that Greenplum keeps, as the text around $TABLE$ makes it" +
             lengthInCode},
        {"format's argument joined", "SELECT format('TRUNCATE TABLE %I', '", long58, "' || '_stage')", DbGreenplum,
         "a name of 64 bytes, more than the 63 that Greenplum keeps, as the text around $TABLE$ makes it" +
             lengthInCode},
        {"a literal continued after a line break", "EXECUTE 'TRUNCATE TABLE ", long58, "'\n'_stage'", DbGreenplum,
         "a name of 64 bytes, more than the 63 that Greenplum keeps, as the text around $TABLE$ makes it" +
             lengthInCode},
        {"concat()", "SELECT concat('TRUNCATE TABLE ', '", long58, "', '_stage')", DbGreenplum,
         "a name of 64 bytes, more than the 63 that Greenplum keeps, as the text around $TABLE$ makes it" +
             lengthInCode},
        {"a point in another literal", "EXECUTE 'TRUNCATE TABLE dw.' || '", "public.victim", "'", DbGreenplum,
         "a name of more than one part where the text before $TABLE$ qualifies it already"},
        // a quoted name closed on the next line, and escapes the text makes
        {"closed on the next line", "TRUNCATE TABLE \"", long58, "\r\n_stage\"", DbGreenplum,
         "a name of 66 bytes, more than the 63 that Greenplum keeps, as the text around $TABLE$ makes it"},
        {"UESCAPE", "TRUNCATE TABLE U&\"", "h11x_0061", "\" UESCAPE '_'", DbGreenplum,
         "characters that the text beside $TABLE$ makes escapes of, which Greenplum reads as other characters"},
        {"U& without escapes in the name", "TRUNCATE TABLE U&\"", "sales", "\"", DbGreenplum, ""},
    };
    for (const Case& c : cases) {
        // The whole message is compared, so a change in the wording of a refusal has to be made in
        // this table too. The row's name identifies the case when a check fails.
        EXPECT_EQ(WhyAround(c.before, c.value, c.after, c.dbType), c.why) << c.name;
    }
}

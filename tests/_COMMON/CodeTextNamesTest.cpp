// Names inside text that may run as code, judged whatever the code joins to them or computes.
#include "_COMMON/CodeTextNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "_COMMON/DatabaseTypes.h"

namespace {

// Why the statement made of before, value and after refuses the value, as a run judges
// it on Greenplum's documented rules; empty where it takes it.
std::string Why(const std::string& before, const std::string& value, const std::string& after) {
    const CString text = (before + value + after).c_str();
    const int begin = static_cast<int>(before.size());
    const std::optional<NameRefusal> refusal = WhyNotOneIdentifierEach(
        text, {{begin, begin + static_cast<int>(value.size()), value.c_str(), "$TABLE$", "Name", {}}},
        DocumentedNameRules(DbGreenplum));
    return refusal ? refusal->why.str() : "";
}

struct NameAroundCase {
    const char* name;
    std::string before;
    std::string after;
};

const std::string kLong63 = "road_" + std::string(58, 'l');

}  // namespace

// Each join and computation a body may make of the name: with 63 bytes, each made the
// name of the table itself out of a longer one.
TEST(CodeTextNamesTest, NameIsCountedWithWhatTheCodeCouldJoinToIt) {
    const NameAroundCase joins[] = {
        {"format() then ||", "DO $$ BEGIN EXECUTE format('TRUNCATE TABLE %I', '", "') || '_stage'; END $$"},
        {"quote_ident() then ||", "DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ' || quote_ident('", "') || '_stage'; END $$"},
        {"upper()", "DO $$ BEGIN EXECUTE upper('TRUNCATE TABLE ", "') || '_STAGE'; END $$"},
        {"concat_ws()", "DO $$ BEGIN EXECUTE concat_ws('', 'TRUNCATE TABLE ', '", "', '_stage'); END $$"},
        {"format()'s width", "DO $$ BEGIN EXECUTE format('TRUNCATE TABLE %*s_stage', 0, '", "'); END $$"},
        {"format()'s positions", "DO $$ BEGIN EXECUTE format('TRUNCATE TABLE %1$-*2$s_stage', '", "', 0); END $$"},
        {"a cast", "DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ' || '", "'::text || '_stage'; END $$"},
        {"parentheses", "DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ' || ('", "') || '_stage'; END $$"},
        {"a dollar-quoted string", "DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ", "' || $s$_stage$s$; END $$"},
        {"a comment and a line break", "DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ", "' -- c\n'_stage'; END $$"},
        {"two pieces", "SELECT dblink_exec('dbname=x', 'TRUNCATE TABLE ' || '", "' || '_s' || 'tage')"},
        {"chr()", "DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ", "' || chr(95) || 'stage'; END $$"},
        {"rpad()", "DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ' || rpad('", "', 69, '_stage'); END $$"},
        {"replace()", "DO $$ BEGIN EXECUTE replace('TRUNCATE TABLE ", "#', '#', '_stage'); END $$"},
        {"a variable", "DO $$ DECLARE s text := '_stage'; BEGIN EXECUTE 'TRUNCATE TABLE ", "' || s; END $$"},
        {"an argument",
         "CREATE FUNCTION pg_temp.t(s text) RETURNS void AS $$ BEGIN EXECUTE 'TRUNCATE TABLE ",
         "' || s; END $$ LANGUAGE plpgsql"},
    };
    for (const NameAroundCase& c : joins) {
        const std::string why = Why(c.before, kLong63, c.after);
        EXPECT_EQ(why.rfind("a name of ", 0), 0u) << c.name << ": " << why;
        EXPECT_NE(why.find("more than the 63 that Greenplum keeps"), std::string::npos) << c.name << ": " << why;
        // a name that leaves room for what the code joins or computes is put in
        EXPECT_EQ(Why(c.before, "sales", c.after), "") << c.name;
    }
    // the message says what to write instead
    EXPECT_EQ(Why("DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ", kLong63, "' || chr(95) || 'stage'; END $$"),
              "a name of 92 bytes, more than the 63 that Greenplum keeps, counting the text that the literals and "
              "bodies of its statement could join to $TABLE$, and 16 bytes more for the text the statement computes "
              "with chr(): write $TABLE$ in code outside literals and bodies, or keep the text joined to it within the "
              "limit");
    // the margin for computed text
    EXPECT_EQ(Why("DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ", std::string(47, 'a'), " ' || s; END $$"), "");
    EXPECT_NE(Why("DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ", std::string(48, 'a'), " ' || s; END $$"), "");
    // in code the name is its own identifier, and a literal nothing joins counts alone
    EXPECT_EQ(Why("TRUNCATE TABLE ", kLong63, ""), "");
    EXPECT_EQ(Why("SELECT count(*) FROM pg_tables WHERE tablename = '", kLong63, "'"), "");
    EXPECT_EQ(Why("DO $$ BEGIN TRUNCATE TABLE ", kLong63, "; END $$"), "");
}

// Where the literals and bodies of a statement hold a role place anywhere, public and
// none are refused in them, however the code joins them; top-level code is read as
// the grammar reads it.
TEST(CodeTextNamesTest, RoleWordsInTextThatMayRunAsCode) {
    const NameAroundCase publicPlaces[] = {
        {"quote_ident()", "DO $$ BEGIN EXECUTE 'GRANT SELECT ON ' || quote_ident('t') || ' TO ' || quote_ident('",
         "'); END $$"},
        {"format() of quote_ident()", "DO $$ BEGIN EXECUTE format('GRANT SELECT ON t TO %s', quote_ident('",
         "')); END $$"},
        {"lower()", "DO $$ BEGIN EXECUTE 'GRANT SELECT ON t TO ' || lower('", "'); END $$"},
        {"concat_ws()", "DO $$ BEGIN EXECUTE concat_ws(' ', 'GRANT SELECT ON', 't', 'TO', '", "'); END $$"},
        {"a user mapping if not exists", "CREATE USER MAPPING IF NOT EXISTS FOR ", " SERVER s"},
        {"a log text that reads like a grant", "INSERT INTO note VALUES ('tables owned by ", " loaded')"},
    };
    for (const NameAroundCase& c : publicPlaces) {
        EXPECT_NE(Why(c.before, "public", c.after), "") << c.name;
        EXPECT_EQ(Why(c.before, "sales", c.after), "") << c.name;
    }
    const NameAroundCase nonePlaces[] = {
        {"set_config() of lower()", "SELECT set_config('role', lower('", "'), false)"},
        {"set_config() of a cast setting", "SELECT set_config('role'::text, '", "', false)"},
        {"set_config() of a dollar-quoted setting", "SELECT set_config($r$role$r$, '", "', false)"},
        {"set_config() of a computed setting", "SELECT set_config(lower('ROLE'), '", "', false)"},
        {"a quoted setting", "SET \"role\" TO ", ""},
        {"SET LOCAL", "SET LOCAL role = ", ""},
    };
    for (const NameAroundCase& c : nonePlaces) {
        EXPECT_NE(Why(c.before, "none", c.after), "") << c.name;
    }
    EXPECT_EQ(Why("DO $$ BEGIN EXECUTE 'GRANT SELECT ON t TO ' || lower('", "public", "'); END $$"),
              "the word public, which names every role, in text that may be run as code where the statement's "
              "literals and bodies hold a role place (GRANT ... TO): write $TABLE$ where no literal or body of its "
              "statement names a role");
    // data compared with a column named role or owner, and the statement's own comments
    const NameAroundCase plainPlaces[] = {
        {"WHERE owner =", "SELECT 1 FROM t WHERE owner = '", "'"},
        {"WHERE role =", "SELECT 1 FROM t WHERE role = '", "'"},
        {"a setting of another name", "SELECT set_config('search_path', '", "', false)"},
        {"a comment that reads like a grant", "-- grant to ", "\nSELECT 1"},
        {"a log text", "DO $$ BEGIN RAISE NOTICE 'loaded %', '", "'; END $$"},
    };
    for (const NameAroundCase& c : plainPlaces) {
        EXPECT_EQ(Why(c.before, "public", c.after), "") << c.name;
    }
}

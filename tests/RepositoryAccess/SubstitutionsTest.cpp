// String substitutions: extended properties, parameters, comments and escapes.
#include <gtest/gtest.h>

#include <string>

#include "CommonNonMfcLib/DatabaseType.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryKeyRanges.h"
#include "TestRepository.h"

namespace {

using VxlTest::DirectConnection;

// Checks the text substitution methods of CVxlMetaCom against rows that the fixture writes to a
// PostgreSQL repository. SetUp selects that repository, clears leftovers and inserts parameters,
// one object and its extended properties through db; the tests then call meta and compare the
// text, the return value and lastError. The comment and escape tests at the end work on literals
// alone, so they use no fixture.
constexpr VxlTest::KeyRange kSubstitutionsKeys = VxlTest::RepositoryKeys("SubstitutionsTest");

// Throws when no PostgreSQL source is configured. The initializer of db calls this first, so the
// test then fails while the fixture is being built, before SetUp.
const VxlTest::TestDataSource& SubstitutionsPostgres() {
    for (const auto& source : VxlTest::TestDataSources()) {
        if (source.database == VxlTest::TestDatabase::PostgreSql) {
            return source;
        }
    }
    throw std::runtime_error("no PostgreSQL test data source");
}

// The repository is PostgreSQL: the parameter lookup trims names with TRIM(BOTH
// FROM ...), which SQLite does not know.
class SubstitutionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxlTest::UseTestRepository(SubstitutionsPostgres());
        // Rows left by a run that ended before TearDown would otherwise mix with the inserts
        // below.
        Cleanup();
        db.Execute("INSERT INTO dss_parameter VALUES ('sub_region', 'North')");
        db.Execute("INSERT INTO dss_parameter VALUES ('sub_nested', 'x$Psub_region$y')");
        db.Execute("INSERT INTO dss_parameter VALUES ('sub_null', NULL)");
        db.Execute("INSERT INTO dss_parameter VALUES ('  sub blank ', 'spaced')");
        db.Execute("INSERT INTO dss_parameter VALUES ('sub_table', 'of $TABLE$')");
        db.Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@51, 'sub_fact', 5)");
        db.Execute("INSERT INTO vx_ext_prop_def (epd_key, epd_variable_name) VALUES (@61, 'OWNER_TEAM')");
        // UNSET gets a definition but no value row, which sets it apart from a property that is
        // not defined at all.
        db.Execute("INSERT INTO vx_ext_prop_def (epd_key, epd_variable_name) VALUES (@62, 'UNSET')");
        db.Execute("INSERT INTO vx_ext_prop_value VALUES (@51, @61, 'team $Psub_region$ for $TABLE$')");
    }
    void TearDown() override { Cleanup(); }

    void Cleanup() {
        // The leading % is needed to catch the name that starts with blanks. It also means that
        // any parameter with "sub" in its name is deleted.
        db.Execute("DELETE FROM dss_parameter WHERE dss_parameter_name LIKE '%sub%'");
        db.Execute("DELETE FROM vx_obj_object WHERE oo_obj_key = @51");
        db.Execute("DELETE FROM vx_ext_prop_def WHERE epd_key IN (@61, @62)");
        db.Execute("DELETE FROM vx_ext_prop_value WHERE epv_def_key IN (@61, @62)");
    }

    DirectConnection db{SubstitutionsPostgres(), kSubstitutionsKeys};
    CVxlMetaCom meta;
};

}  // namespace

TEST_F(SubstitutionsTest, ParameterTokens) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"in $Psub_region$ only", "in North only"},
        {"$PSUB_REGION$", "North"},                         // names compare without case
        {"$Pmissing$Psub_region$", "$PmissingNorth"},       // a missing name's "$" opens the next token
        {"$Psub_null$.", "."},                              // NULL value: empty text
        {"$P sub blank $", "spaced"},                       // blanks at the ends do not matter
        {"$Psub_nested$", "x$Psub_region$y"},               // values are not expanded again
        {"$Psub_region", "$Psub_region"},                   // no closing "$"
        {"no tokens at all", "no tokens at all"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(meta.SubstituteParameters(c.text), c.expected) << c.text;
    }
    // The limit is inclusive and applies to the result: "North" has 5 characters, so 5 passes and
    // 4 fails, leaving the text as it was.
    CString limited = "$Psub_region$";
    EXPECT_TRUE(meta.SubstituteParametersWithLimit(limited, 5));
    EXPECT_EQ(limited, "North");
    limited = "$Psub_region$";
    EXPECT_FALSE(meta.SubstituteParametersWithLimit(limited, 4));
    EXPECT_EQ(limited, "$Psub_region$");
    EXPECT_EQ(meta.lastError, "Parameter substitution would have exceeded 4 characters.");
    EXPECT_EQ(meta.GetParametersLike("SUB_N%"),
              (std::map<CString, CString>{{"sub_nested", "x$Psub_region$y"}, {"sub_null", ""}}));
}

TEST_F(SubstitutionsTest, CredentialTokensThenParametersWithinTheLimit) {
    CString text = "$USER$@$HOST$:$PASSWORD$ in $Psub_region$";
    EXPECT_TRUE(meta.SubstituteCredentialTokens("db1", "scott", "tiger", text));
    EXPECT_EQ(text, "scott@db1:tiger in North");
    // Over 4,000 characters: the three replacements stay, the parameters do not.
    text = CString('x', 3990) + " $USER$ $Psub_region$";
    EXPECT_FALSE(meta.SubstituteCredentialTokens("db1", "scott", "tiger", text));
    EXPECT_EQ(text, CString('x', 3990) + " scott $Psub_region$");
    EXPECT_EQ(meta.lastError, "Parameter substitution would have exceeded 4000 characters.");
}

TEST_F(SubstitutionsTest, StagesFeedEachOther) {
    structVxlObject object;
    object.name = "sub_fact";
    object.effectiveDbType = DbSqlServer;
    // The first token becomes "team $Psub_region$ for $TABLE$", then the parameter gives "North"
    // and the table token "sub_fact". This works only if properties are replaced before
    // parameters, and parameters before $TABLE$. An undefined property keeps its token.
    CString text = "$VXL_EXP_OWNER_TEAM$|$VXL_EXP_UNSET$|$VXL_EXP_missing$|$Psub_table$";
    meta.StringSubstitutions(object, text, false);
    // A property brings a parameter and a table token; an unset property is empty.
    EXPECT_EQ(text, "team North for sub_fact||$VXL_EXP_missing$|of sub_fact");

    CString quoted = "$VXL_EXP_OWNER_TEAM$";
    object.name = "it's";
    meta.StringSubstitutions(object, quoted, false);
    EXPECT_EQ(quoted, "");  // an object name with a quote is only compared
}

TEST(CommentStrippingTest, LineAndBlockComments) {
    CVxlMetaCom meta;
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"  SELECT 1 -- one\r\nFROM t", "SELECT 1 FROM t"},
        {"SELECT 1 -- one\r\n\r\nFROM t", "SELECT 1 FROM t"},       // the empty line goes with it
        {"SELECT 1 -- one\nFROM t", "SELECT 1"},                    // LF alone: to the end
        {"a /* x /* y */ z */ b", "a /* x  z */ b"},                // only the innermost
        {"a /* open", "a /* open"},
        {"'--' is a comment too\r\nx", "'x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(meta.StripSqlComments(c.text), c.expected) << c.text;
    }
    // Block stripping alone keeps "--" text and trims the ends, but leaves both blanks around the
    // removed comment.
    EXPECT_EQ(meta.StripBlockComments(" a -- b /* c */ d "), "a -- b  d");
}

TEST(EscapeTest, SpecialCharacters) {
    CVxlMetaCom meta;
    // Each input character is escaped once: backslash and comma become three backslashes and a
    // comma. Escaping the comma before doubling backslashes would give four.
    EXPECT_EQ(meta.EscapeSpecialCharacters("\\,", true), "\\\\\\,");
    EXPECT_EQ(meta.EscapeSpecialCharacters("f(a,'b')|\"c\"", true), "f\\(a\\,\\'b\\'\\)\\|\\\"c\\\"");
    EXPECT_EQ(meta.EscapeSpecialCharacters("f(a)", false), "f(a)");
}

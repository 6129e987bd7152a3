// Where a token stands in a statement text, and which names can stand there.
#include "_COMMON/NamePlacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"

namespace {

using Kind = SqlTextPlace::Kind;

// The place after before, read from outside quotes.
SqlTextPlace PlaceOf(const std::string& before, int dbType, SqlTextPlace entry = {}) {
    const CString text(before.c_str());
    return PlaceAfter(text, 0, text.GetLength(), dbType, entry);
}

::testing::AssertionResult IsPlace(const SqlTextPlace& place, Kind kind, char close) {
    if (place.kind == kind && place.close == close) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "kind " << static_cast<int>(place.kind) << " closed by '"
                                         << (place.close == '\0' ? ' ' : place.close) << "'";
}

}  // namespace

TEST(NamePlacementTest, PlaceWhereATextEnds) {
    struct Case {
        const char* text;
        int dbType;
        Kind kind;
        char close;
    };
    const Case cases[] = {
        {"DELETE FROM ", DbGreenplum, Kind::Outside, '\0'},
        {"WHERE n = '", DbGreenplum, Kind::Literal, '\''},
        // a doubled quote stays inside, a closed one does not
        {"WHERE n = 'it''", DbGreenplum, Kind::Literal, '\''},
        {"WHERE n = 'it''s' AND m = ", DbGreenplum, Kind::Outside, '\0'},
        {"DROP TABLE \"", DbGreenplum, Kind::QuotedName, '"'},
        {"DROP TABLE \"a\"\"", DbOracle, Kind::QuotedName, '"'},
        // a single quote inside a quoted name opens nothing
        {"DROP TABLE \"it's\" ", DbGreenplum, Kind::Outside, '\0'},
        {"DELETE FROM [", DbSqlServer, Kind::QuotedName, ']'},
        // PostgreSQL's brackets are subscripts; a driver of a type we do not know may read them as quotes
        {"SELECT a[", DbGreenplum, Kind::Outside, '\0'},
        {"DELETE FROM [", DbOther, Kind::QuotedName, ']'},
        {"DELETE FROM `", DbCustom, Kind::QuotedName, '`'},
        {"DELETE FROM `", DbHive, Kind::QuotedName, '`'},
        // Hive's double quotes make a string
        {"WHERE n = \"", DbHive, Kind::Literal, '"'},
        {"WHERE n = \"", DbSqlServer, Kind::QuotedName, '"'},
        // quotes inside comments open nothing; a comment ends at its line's end or "*/"
        {"SELECT 1 -- it's ", DbGreenplum, Kind::LineComment, '\0'},
        {"SELECT 1 -- it's\r\nFROM ", DbGreenplum, Kind::Outside, '\0'},
        {"SELECT /* it's ", DbGreenplum, Kind::BlockComment, '\0'},
        {"SELECT /* it's */ '", DbGreenplum, Kind::Literal, '\''},
        // "--" and "/*" inside quotes are text
        {"SELECT '--", DbGreenplum, Kind::Literal, '\''},
        {"SELECT \"/*\" ", DbGreenplum, Kind::Outside, '\0'},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(IsPlace(PlaceOf(c.text, c.dbType), c.kind, c.close)) << c.text << " on " << c.dbType;
    }
    // A line begins where the line before it ended: a literal goes on over lines.
    const SqlTextPlace open = PlaceOf("WHERE n = 'first\r\n", DbGreenplum);
    EXPECT_TRUE(IsPlace(PlaceOf("second ", DbGreenplum, open), Kind::Literal, '\''));
    EXPECT_TRUE(IsPlace(PlaceOf("second' AND ", DbGreenplum, open), Kind::Outside, '\0'));
    // A range is read from its begin up to its end only.
    EXPECT_TRUE(IsPlace(PlaceAfter("'a' b", 1, 3, DbGreenplum, {}), Kind::Literal, '\''));
    EXPECT_TRUE(IsPlace(PlaceAfter("'a'", 0, 99, DbGreenplum, {}), Kind::Outside, '\0'));
}

TEST(NamePlacementTest, NamesThatCanStandWhereTheTokenStands) {
    struct Case {
        const char* before;  // the text before the token
        int dbType;
        const char* value;
        const char* why;  // empty when the value can stand there
    };
    const Case cases[] = {
        // outside quotes: one name or path of the type, plain or quoted
        {"DELETE FROM ", DbGreenplum, "sales.fact", ""},
        {"DELETE FROM ", DbGreenplum, "\"My Table\"", ""},
        {"DELETE FROM ", DbGreenplum, "\"a;b\".\"c--d\"", ""},
        {"DELETE FROM ", DbGreenplum, "\"say \"\"hi\"\"\"", ""},
        {"DELETE FROM ", DbSqlServer, "[Sales Fact]", ""},
        {"DELETE FROM ", DbGreenplum, "", ""},
        {"DELETE FROM ", DbGreenplum, "Sales Fact", "more than a name of Greenplum where $TABLE$ stands outside quotes"},
        {"DELETE FROM ", DbGreenplum, "[Sales Fact]", "more than a name of Greenplum where $TABLE$ stands outside quotes"},
        {"DELETE FROM ", DbGreenplum, "t; DROP TABLE v", "a statement separator (;)"},
        {"DELETE FROM ", DbGreenplum, "\"a\nb\"", "a line break"},
        {"DELETE FROM ", DbGreenplum, "\"a\" --", "a comment opener (--)"},
        {"DELETE FROM ", DbGreenplum, "\"a\"\" OR 1=1", "more than a name of Greenplum where $TABLE$ stands outside quotes"},
        // inside a literal: no quote, backslash, statement break
        {"WHERE n = '", DbGreenplum, "Sales \"Fact\"", ""},
        {"WHERE n = '", DbGreenplum, "x' OR 'a'='a", "a quote (') that would end the literal around $TABLE$"},
        {"WHERE n = '", DbGreenplum, "x\\", "a backslash that could end the literal around $TABLE$"},
        {"WHERE n = '", DbGreenplum, "x;", "a statement separator (;)"},
        {"WHERE n = '", DbGreenplum, "x/*", "a comment opener (/*)"},
        {"WHERE n = \"", DbHive, "x\"", "a quote (\") that would end the literal around $TABLE$"},
        // inside a quoted name: no closing quote
        {"DROP TABLE \"", DbGreenplum, "Sales Fact; it's /* -- [x]`", ""},
        {"DROP TABLE \"", DbGreenplum, "own\", \"victim", "a quote (\") that would end the quoted name around $TABLE$"},
        {"DROP TABLE \"", DbGreenplum, "a\r", "a line break"},
        {"DELETE FROM [", DbSqlServer, "Sales \"Fact\"", ""},
        {"DELETE FROM [", DbSqlServer, "a] OR [b", "a bracket (]) that would end the quoted name around $TABLE$"},
        {"DELETE FROM [", DbOther, "a;b", "a statement separator (;)"},
        {"DELETE FROM `", DbHive, "a`b", "a back quote (`) that would end the quoted name around $TABLE$"},
        // inside a comment: nothing that ends it or the statement
        {"SELECT 1 /* ", DbGreenplum, "it's \"x\"", ""},
        {"SELECT 1 /* ", DbGreenplum, "*/ DELETE FROM v", "a comment end (*/) that would end the comment around $TABLE$"},
        {"SELECT 1 /* ", DbGreenplum, "/*", "a comment opener (/*)"},
        {"SELECT 1 -- ", DbGreenplum, "it's", ""},
        {"SELECT 1 -- ", DbGreenplum, "x\nDELETE FROM v", "a line break"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WhyUnfitAt(c.value, PlaceOf(c.before, c.dbType), c.dbType, "$TABLE$"), c.why)
            << c.before << "$TABLE$ with " << c.value;
    }
}

namespace {

// The places that every reading of dbType gives after text.
std::vector<SqlTextPlace> PlacesOf(const std::string& text, int dbType) {
    std::vector<SqlTextPlace> places;
    for (const SqlLexicon& lexicon : LexiconsOf(dbType)) {
        places.push_back(PlaceAfter(CString(text.c_str()), 0, static_cast<int>(text.size()), lexicon, {}));
    }
    return places;
}

}  // namespace

// The PostgreSQL family's own quoting: dollar quotes with their tags, E'...' strings,
// comments inside comments, and a backslash that a plain literal takes as an escape
// only while standard_conforming_strings is off (the second reading).
TEST(NamePlacementTest, PostgresFamilyReadsItsOwnQuotes) {
    struct Case {
        const char* text;
        int dbType;
        Kind standard;   // the place in the first reading
        Kind escaping;   // in the last reading
    };
    const Case cases[] = {
        {"VALUES ($$loaded ", DbGreenplum, Kind::DollarQuoted, Kind::DollarQuoted},
        {"VALUES ($q$a $$ b ", DbParAccel, Kind::DollarQuoted, Kind::DollarQuoted},
        {"VALUES ($q$a $q$ || ", DbGreenplum, Kind::Outside, Kind::Outside},
        {"SELECT $$it's$$ AS note; TRUNCATE ", DbGreenplum, Kind::Outside, Kind::Outside},
        // a "$" inside a name and a parameter open nothing
        {"SELECT a$$ + $1 + ", DbGreenplum, Kind::Outside, Kind::Outside},
        {"VALUES (E'it\\'s ", DbGreenplum, Kind::Literal, Kind::Literal},
        {"VALUES (e'a\\\\' || ", DbGreenplum, Kind::Outside, Kind::Outside},
        // "E" ending a name is no escape string's prefix
        {"SELECT namE'a\\' ", DbGreenplum, Kind::Outside, Kind::Literal},
        {"VALUES ('it\\'s ", DbGreenplum, Kind::Outside, Kind::Literal},
        {"SELECT /* a /* b */ ", DbGreenplum, Kind::BlockComment, Kind::BlockComment},
        {"SELECT /* a /* b */ */ ", DbGreenplum, Kind::Outside, Kind::Outside},
        // a type we do not know may be reached through a PostgreSQL driver
        {"VALUES ($$loaded ", DbOther, Kind::Outside, Kind::DollarQuoted},
        {"DELETE FROM [", DbOther, Kind::QuotedName, Kind::QuotedName},
        // types whose rules are fixed read none of it
        {"VALUES ($$loaded ", DbSqlServer, Kind::Outside, Kind::Outside},
        {"SELECT /* a /* b */ ", DbOracle, Kind::Outside, Kind::Outside},
    };
    for (const Case& c : cases) {
        const std::vector<SqlTextPlace> places = PlacesOf(c.text, c.dbType);
        EXPECT_TRUE(IsPlace(places.front(), c.standard, places.front().close)) << c.text << " on " << c.dbType;
        EXPECT_TRUE(IsPlace(places.back(), c.escaping, places.back().close)) << c.text << " on " << c.dbType;
    }
}

TEST(NamePlacementTest, NamesWhereEveryReadingAgreesOrNone) {
    struct Case {
        const char* before;
        int dbType;
        const char* value;
        const char* why;
    };
    const std::string unsure = "more than a plain name where $TABLE$ stands in text that Greenplum may read in more "
                               "than one way";
    const Case cases[] = {
        {"VALUES ($$loaded ", DbGreenplum, "sales 2024", ""},
        {"VALUES ($$loaded ", DbGreenplum, "own.\"x$$); DROP TABLE victim; SELECT ($$y\"", "a statement separator (;)"},
        {"VALUES ($$loaded ", DbGreenplum, "x$$ || 1", "a dollar sign ($) that could end the dollar quote around $TABLE$"},
        {"VALUES (E'it\\'s ", DbGreenplum, "sales 2024", ""},
        {"VALUES (E'it\\'s ", DbGreenplum, "o'brien", "a quote (') that would end the literal around $TABLE$"},
        {"SELECT /* a /* b */ ", DbGreenplum, "o'brien", ""},
        {"SELECT /* a /* b */ ", DbGreenplum, "*/ DROP", "a comment end (*/) that would end the comment around $TABLE$"},
        // where the readings part, only plain names
        {"VALUES ('it\\'s ", DbGreenplum, "sales_2024", ""},
        {"VALUES ('it\\'s ", DbGreenplum, "own.fact", ""},
        {"VALUES ('it\\'s ", DbGreenplum, "sales 2024", unsure.c_str()},
        {"VALUES ('it\\'s ", DbGreenplum, "\"own\"", unsure.c_str()},
        {"VALUES ('it\\'s ", DbGreenplum, "a$b", unsure.c_str()},
        {"VALUES ('it\\'s ", DbGreenplum, "x\\", unsure.c_str()},
        {"VALUES ($$loaded ", DbOther, "own, victim",
         "more than a plain name where $TABLE$ stands in text that Other may read in more than one way"},
        {"DELETE FROM [", DbOther, "Sales Fact", ""},
        {"DELETE FROM ", DbOther, "\"My Table\"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WhyUnfitAtAny(c.value, PlacesOf(c.before, c.dbType), c.dbType, "$TABLE$"), c.why)
            << c.before << "$TABLE$ with " << c.value;
    }
}

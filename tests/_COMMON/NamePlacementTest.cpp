// Where a token stands in a statement text, and which names can stand there.
#include "_COMMON/NamePlacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"

namespace {

// The refusal's hint where a name that needs quotes stands in a literal, comment or
// body of the PostgreSQL family: the quoted form there would be refused again.
std::string NeverIn(const std::string& where) {
    return " (a name that needs quotes never stands in " + where +
           ", which may be run as code: write it as a whole quoted name in code, \"$TABLE$\", or the database's own "
           "quote_ident() or format('%I') of a catalog value)";
}

using Kind = SqlTextPlace::Kind;

// The place after before, read from outside quotes.
SqlTextPlace PlaceOf(const std::string& before, int dbType, SqlTextPlace entry = {}) {
    const CString text(before.c_str());
    return PlaceAfter(text, 0, text.GetLength(), dbType, entry);
}

// Whether the token that follows before is the whole of a quoted name, as the tables
// below write one: the text before it ends in the opening quote.
bool OpensAName(const std::string& before) {
    return !before.empty() && std::string("\"[`").find(before.back()) != std::string::npos;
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
        // outside quotes: one name or path of the type; a part in double quotes (as a
        // target that encapsulates identifiers writes it) holds what a quoted name holds
        {"DELETE FROM ", DbGreenplum, "sales.fact", ""},
        {"DELETE FROM ", DbGreenplum, "\"My Table\"", ""},
        {"DELETE FROM ", DbGreenplum, "\"sales_db\".\"dw\".fact", ""},
        {"DELETE FROM ", DbGreenplum, "\"a;b\".\"c--d\"", "a statement separator (;)"},
        {"DELETE FROM ", DbGreenplum, "\"cp$(touch m)\"", "a dollar sign ($)"},
        {"DELETE FROM ", DbGreenplum, "\"say \"\"hi\"\"\"", "a quote (\")"},
        {"DELETE FROM ", DbSqlServer, "[Sales Fact]", "a character that a reader may take for code ([)"},
        {"DELETE FROM ", DbGreenplum, "", ""},
        {"DELETE FROM ", DbGreenplum, "Sales Fact", "more than a name of Greenplum where $TABLE$ stands outside quotes"},
        {"DELETE FROM ", DbGreenplum, "[Sales Fact]", "more than a name of Greenplum where $TABLE$ stands outside quotes"},
        {"DELETE FROM ", DbGreenplum, "t; DROP TABLE v", "a statement separator (;)"},
        {"DELETE FROM ", DbGreenplum, "\"a\nb\"", "a line break"},
        {"DELETE FROM ", DbGreenplum, "\"a\" --", "a comment opener (--)"},
        {"DELETE FROM ", DbGreenplum, "\"a\"\" OR 1=1", "more than a name of Greenplum where $TABLE$ stands outside quotes"},
        // inside a literal: no quote, backslash, statement break
        {"WHERE n = '", DbGreenplum, "Sales \"Fact\"", "a quote (\")"},
        {"WHERE n = '", DbGreenplum, "x' OR 'a'='a", "a quote (') that would end the literal around $TABLE$"},
        {"WHERE n = '", DbGreenplum, "x\\", "a backslash that could end the literal around $TABLE$"},
        {"WHERE n = '", DbGreenplum, "x;", "a statement separator (;)"},
        {"WHERE n = '", DbGreenplum, "x/*", "a comment opener (/*)"},
        {"WHERE n = \"", DbHive, "x\"", "a quote (\") that would end the literal around $TABLE$"},
        // and nothing but a plain name: any literal may be run as code
        {"WHERE n = '", DbGreenplum, "Sales Fact",
         "a blank (a name that needs quotes never stands in a string literal, which may be run as code: write it as a "
         "whole quoted name in code, \"$TABLE$\", or the database's own quote_ident() or format('%I') of a catalog "
         "value)"},
        {"WHERE n = '", DbSqlServer, "Sales-Fact",
         "a hyphen (a name that needs quotes never stands in a string literal, which may be run as code: write it as a "
         "whole quoted name in code, [$TABLE$])"},
        // inside a quoted name: no closing quote, nor any other syntax
        {"DROP TABLE \"", DbGreenplum, "Sales Fact; it's /* -- [x]`", "a statement separator (;)"},
        {"DROP TABLE \"", DbGreenplum, "Sales Fact", ""},
        {"DROP TABLE \"", DbGreenplum, "own\", \"victim", "a quote (\") that would end the quoted name around $TABLE$"},
        {"DROP TABLE \"", DbGreenplum, "a\r", "a line break"},
        {"DELETE FROM [", DbSqlServer, "Sales \"Fact\"", "a quote (\")"},
        {"DELETE FROM [", DbSqlServer, "a] OR [b", "a bracket (]) that would end the quoted name around $TABLE$"},
        {"DELETE FROM [", DbOther, "a;b", "a statement separator (;)"},
        {"DELETE FROM `", DbHive, "a`b", "a back quote (`) that would end the quoted name around $TABLE$"},
        // inside a comment: nothing that ends it or the statement
        {"SELECT 1 /* ", DbGreenplum, "it's \"x\"", "a quote (')"},
        {"SELECT 1 /* ", DbGreenplum, "sales_2024", ""},
        {"SELECT 1 /* ", DbGreenplum, "*/ DELETE FROM v", "a comment end (*/) that would end the comment around $TABLE$"},
        {"SELECT 1 /* ", DbGreenplum, "/*", "a comment opener (/*)"},
        {"SELECT 1 -- ", DbGreenplum, "it's", "a quote (')"},
        {"SELECT 1 -- ", DbGreenplum, "x\nDELETE FROM v", "a line break"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WhyUnfitAt(c.value, PlaceOf(c.before, c.dbType), c.dbType, "$TABLE$", OpensAName(c.before)), c.why)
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
    const std::string blank = "a blank" + NeverIn("a string literal");
    const Case cases[] = {
        // a dollar-quoted string's content is read as code as well
        {"VALUES ($$loaded ", DbGreenplum, "sales 2024", "more than a name of Greenplum where $TABLE$ stands outside quotes"},
        {"VALUES ($$loaded ", DbGreenplum, "sales_2024", ""},
        {"VALUES ($$loaded ", DbGreenplum, "own.\"x$$); DROP TABLE victim; SELECT ($$y\"", "a statement separator (;)"},
        {"VALUES ($$loaded ", DbGreenplum, "x$$ || 1", "a dollar sign ($) that could end the dollar quote around $TABLE$"},
        {"VALUES (E'it\\'s ", DbGreenplum, "sales 2024", blank.c_str()},
        {"VALUES (E'it\\'s ", DbGreenplum, "sales_2024", ""},
        {"VALUES (E'it\\'s ", DbGreenplum, "o'brien", "a quote (') that would end the literal around $TABLE$"},
        {"SELECT /* a /* b */ ", DbGreenplum, "o'brien", "a quote (')"},
        {"SELECT /* a /* b */ ", DbGreenplum, "obrien", ""},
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
        // known and accepted: a literal ending in a backslash parts the readings of a type we do not know
        {"SELECT 'C:\\load\\' || '", DbOther, "sales 2024",
         "more than a plain name where $TABLE$ stands in text that Other may read in more than one way"},
        {"SELECT 'C:\\load\\' || '", DbOther, "sales_2024", ""},
        {"DELETE FROM ", DbOther, "\"My Table\"", ""},
        {"DELETE FROM ", DbOther, "\"My;Table\"", "a statement separator (;)"},
        {"DELETE FROM ", DbOther, "My_Table", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WhyUnfitAtAny(c.value, PlacesOf(c.before, c.dbType), c.dbType, "$TABLE$", OpensAName(c.before)),
                  c.why)
            << c.before << "$TABLE$ with " << c.value;
    }
}

namespace {

// The innermost reading of a place: inside a dollar-quoted string, that of its content.
const SqlTextPlace& Innermost(const SqlTextPlace& place) {
    return place.kind == Kind::DollarQuoted && !place.body.empty() ? Innermost(place.body.front()) : place;
}

}  // namespace

// A DO block, a function body and a string that EXECUTE runs are read by the body's
// language again: a name in them must stand where that reading puts it as well.
TEST(NamePlacementTest, DollarQuotedContentIsReadAsCode) {
    struct Case {
        const char* before;
        Kind body;         // where the token stands as the content is read
        const char* value;
        const char* why;
    };
    const std::string outside = "more than a name of Greenplum where $TABLE$ stands outside quotes";
    const std::string blank = "a blank" + NeverIn("a dollar-quoted string");
    const Case cases[] = {
        {"DO $$ BEGIN DELETE FROM victim WHERE name = '", Kind::Literal, "x' OR 'a'='a",
         "a quote (') that would end the literal around $TABLE$"},
        {"DO $$ BEGIN DELETE FROM victim WHERE name = '", Kind::Literal, "sales 2024", blank.c_str()},
        {"DO $$ BEGIN DELETE FROM victim WHERE name = '", Kind::Literal, "sales_2024", ""},
        {"DO $$ BEGIN TRUNCATE ", Kind::Outside, "own, victim", outside.c_str()},
        {"DO $$ BEGIN TRUNCATE ", Kind::Outside, "dw.sales", ""},
        {"DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ", Kind::Literal, "own, victim",
         "a character that a reader may take for code (,)"},
        // a literal that EXECUTE runs takes a plain name only, quoting or not
        {"DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ", Kind::Literal, "own CASCADE", blank.c_str()},
        {"DO $$ BEGIN EXECUTE format('TRUNCATE %I', '", Kind::Literal, "Sales Fact", blank.c_str()},
        {"DO $$ BEGIN EXECUTE format('TRUNCATE %I', '", Kind::Literal, "Sales_Fact", ""},
        {"CREATE FUNCTION purge() RETURNS void LANGUAGE sql AS $fn$ DELETE FROM victim WHERE name = '", Kind::Literal,
         "x' OR 'a'='a", "a quote (') that would end the literal around $TABLE$"},
        {"AS $body$\r\nBEGIN\r\n  DELETE FROM victim\r\n  WHERE name = '", Kind::Literal, "ventes été", blank.c_str()},
        {"AS $body$\r\nBEGIN\r\n  DELETE FROM victim\r\n  WHERE name = '", Kind::Literal, "ventes_été", ""},
        // a body's own dollar quotes, comments and quoted names
        {"DO $fn$ BEGIN EXECUTE $q$TRUNCATE ", Kind::Outside, "own, victim", outside.c_str()},
        {"DO $fn$ BEGIN EXECUTE $q$x$q$; TRUNCATE ", Kind::Outside, "sales", ""},
        // a quoted name inside a body is read again: only a plain name
        {"DO $$ BEGIN /* it's */ TRUNCATE \"", Kind::QuotedName, "Sales Fact", blank.c_str()},
        {"DO $$ BEGIN /* it's */ TRUNCATE \"", Kind::QuotedName, "Sales_Fact", ""},
        {"DO $$ BEGIN -- it's\r\n TRUNCATE ", Kind::Outside, "sales", ""},
        {"DO $$ BEGIN PERFORM 'a''", Kind::Literal, "b", ""},
    };
    for (const Case& c : cases) {
        for (const SqlTextPlace& place : PlacesOf(c.before, DbGreenplum)) {
            EXPECT_EQ(place.kind, Kind::DollarQuoted) << c.before;
            EXPECT_TRUE(IsPlace(Innermost(place), c.body, Innermost(place).close)) << c.before;
        }
        EXPECT_EQ(WhyUnfitAtAny(c.value, PlacesOf(c.before, DbGreenplum), DbGreenplum, "$TABLE$", OpensAName(c.before)),
                  c.why)
            << c.before << "$TABLE$ with " << c.value;
    }
    // The body ends at its own tag whatever its reading is in, and the text goes on outside.
    EXPECT_TRUE(IsPlace(PlaceOf("DO $$ BEGIN PERFORM 'it$$ ", DbGreenplum), Kind::Outside, '\0'));
    EXPECT_TRUE(IsPlace(PlaceOf("DO $fn$ x $q$ a $fn$ ", DbGreenplum), Kind::Outside, '\0'));
}

// One set of characters a name may hold wherever it stands; the places only decide
// how much of it. The ordinary names pass where they passed before.
TEST(NamePlacementTest, NameHoldsOnlyCharactersNoReaderTakesForSyntax) {
    struct Place {
        const char* before;
        int dbType;
    };
    const Place outside{"DELETE FROM ", DbGreenplum};
    const Place literal{"COPY x FROM PROGRAM 'echo loaded ", DbGreenplum};
    const Place quotedName{"DELETE FROM \"", DbGreenplum};
    const Place comment{"SELECT 1 /* ", DbGreenplum};
    const Place bracketed{"DELETE FROM [", DbOther};
    const Place sqlServer{"DELETE FROM ", DbSqlServer};
    struct Case {
        const char* value;
        Place place;
        bool fits;
    };
    const Case cases[] = {
        // ordinary names
        {"sales", outside, true},
        {"dw.sales", outside, true},
        {"Sales_2024", outside, true},
        {"ventes_été", outside, true},
        {"продажи", literal, true},
        {"販売", quotedName, true},
        {"sales_2024", literal, true},
        {"Sales-Fact", quotedName, true},
        {"Sales Fact", bracketed, true},
        {"stage$raw", outside, true},
        {"tmp#1", sqlServer, true},
        {"sales", comment, true},
        // blanks and hyphens only inside a whole quoted name in code, one between two letters
        {"sales 2024", literal, false},
        {"sales 2024", outside, false},
        {"sales 2024", comment, false},
        {"sales  2024", literal, false},
        {"sales ", literal, false},
        {"-sales", quotedName, false},
        {"a- b", literal, false},
        // "$" and "#" inside a plain name only
        {"stage$raw", literal, false},
        {"$raw", outside, false},
        {"a$b$c", outside, false},
        {"raw$", outside, false},
        {"#tmp", literal, false},
        // what a shell, a procedural language or dynamic SQL reads as code
        {"cp$(touch marker)", literal, false},
        {"\"cp$(touch marker)\"", outside, false},
        {"\"Sales Fact\".\"x\"", outside, true},
        {"\"Sales  Fact\"", outside, false},
        {"\"Sales Fact\"", literal, false},
        {"a|b", literal, false},
        {"a&b", quotedName, false},
        {"a,b", literal, false},
        {"a<b", literal, false},
        {"a>b", literal, false},
        {"a=b", literal, false},
        {"a*b", literal, false},
        {"a/b", literal, false},
        {"a%b", literal, false},
        {"a#b", literal, false},
        {"a@b", quotedName, false},
        {"a`b", literal, false},
        {"a(b)", quotedName, false},
        {"a\\b", quotedName, false},
        // controls, separators, look-alike quotes and bytes that are no UTF-8
        {"a\tb", literal, false},
        {"a\x1c" "b", literal, false},
        {"a\x7f" "b", literal, false},
        {"a\xC2\x85" "b", literal, false},
        {"a\xE2\x80\xA8" "b", literal, false},
        {"a\xCA\xBC" "b", literal, false},
        {"a\xE2\x80\x99" "b", literal, false},
        {"a\xEF\xBC\x87" "b", literal, false},
        {"a\xE9" "b", literal, false},
        {".sales", outside, false},
        {"sales.", literal, false},
    };
    for (const Case& c : cases) {
        const CString why = WhyUnfitAtAny(c.value, PlacesOf(c.place.before, c.place.dbType), c.place.dbType, "$TABLE$",
                                          OpensAName(c.place.before));
        EXPECT_EQ(why.IsEmpty(), c.fits) << c.place.before << "$TABLE$ with " << c.value << ": " << why.GetString();
    }
}

// Each type's own quoting, from its documentation: SQL Server and PDW open comments
// inside comments; Oracle's q'...' literals end at their delimiter and a quote;
// Netezza's and Hive's literals read backslash escapes, and Hive's double quotes make
// a string; DB2's platforms differ on comments inside comments; Teradata and Oracle
// open none.
TEST(NamePlacementTest, EachTypeReadsItsOwnQuoting) {
    struct Case {
        const char* text;
        int dbType;
        Kind kind;  // in every reading
    };
    const Case cases[] = {
        {"SELECT 1 AS a /* a /* b */ ", DbSqlServer, Kind::BlockComment},
        {"SELECT 1 AS a /* a /* b */ */ ", DbSqlServer, Kind::Outside},
        {"SELECT 1 AS a /* a /* b */ ", DbPdw, Kind::BlockComment},
        {"SELECT 1 AS a /* a /* b */ ", DbOracle, Kind::Outside},
        {"SELECT 1 AS a /* a /* b */ ", DbTeradata, Kind::Outside},
        {"SELECT 1 AS a /* a /* b */ ", DbNetezza, Kind::Outside},
        {"SELECT q'[it's]' AS a, ", DbOracle, Kind::Outside},
        {"SELECT q'[it's ", DbOracle, Kind::Literal},
        {"SELECT nq'{a'b}' || ", DbOracle, Kind::Outside},
        {"SELECT Q'<a'b>' || ", DbOracle, Kind::Outside},
        {"SELECT q'!a'b!' || ", DbOracle, Kind::Outside},
        {"SELECT q'!a'b! ", DbOracle, Kind::Literal},
        {"SELECT q'(a)b' || '", DbOracle, Kind::Literal},
        // a name ending in q is no prefix
        {"SELECT seq'[a'] || ", DbOracle, Kind::Outside},
        // elsewhere q'[...]' is a name beside a plain literal
        {"SELECT q'[it's]' AS a, ", DbSqlServer, Kind::Literal},
        {"WHERE n = 'it\\'s' AND m = ", DbNetezza, Kind::Outside},
        {"WHERE n = 'it\\'s ", DbNetezza, Kind::Literal},
        {"WHERE n = 'it\\'s' AND m = ", DbHive, Kind::Outside},
        {"WHERE n = \"it\\\"s\" AND m = ", DbHive, Kind::Outside},
        {"WHERE n = 'C:\\load\\' AND m = ", DbTeradata, Kind::Outside},
        {"WHERE n = 'C:\\load\\' AND m = ", DbDb2, Kind::Outside},
    };
    for (const Case& c : cases) {
        for (const SqlTextPlace& place : PlacesOf(c.text, c.dbType)) {
            EXPECT_TRUE(IsPlace(place, c.kind, place.close)) << c.text << " on " << c.dbType;
        }
    }
    // DB2 is read both ways: only a plain name stands after a comment inside a comment.
    const std::vector<SqlTextPlace> db2 = PlacesOf("SELECT 1 /* a /* b */ ", DbDb2);
    EXPECT_EQ(db2.front().kind, Kind::Outside);
    EXPECT_EQ(db2.back().kind, Kind::BlockComment);
    struct Attack {
        const char* before;
        int dbType;
        const char* value;
    };
    const Attack attacks[] = {
        {"SELECT 1 AS a /* a /* b */ ", DbSqlServer, "own.[x */; DROP TABLE victim; /* ]"},
        {"SELECT 1 AS a /* a /* b */ ", DbPdw, "x */ OR 1=1 /*"},
        {"SELECT q'[it's]' AS a, ", DbOracle, "x OR 1=1"},
        {"SELECT q'[it's]' AS a, ", DbOracle, "x OR a"},
        {"WHERE n = 'it\\'s' AND m = ", DbNetezza, "x OR a"},
        {"WHERE n = 'it\\'s' AND m = ", DbHive, "x OR 1=1"},
        {"WHERE n = 'it\\'s' AND m = ", DbHive, "own, victim"},
        {"WHERE n = \"it\\\"s\" AND m = ", DbHive, "x OR a"},
        {"SELECT 1 /* a /* b */ ", DbDb2, "x OR a"},
    };
    for (const Attack& a : attacks) {
        EXPECT_NE(WhyUnfitAtAny(a.value, PlacesOf(a.before, a.dbType), a.dbType, "$TABLE$"), "")
            << a.before << "$TABLE$ with " << a.value << " on " << a.dbType;
    }
    EXPECT_EQ(WhyUnfitAtAny("sales", PlacesOf("SELECT 1 /* a /* b */ ", DbDb2), DbDb2, "$TABLE$"), "");
}

namespace {

// Why value cannot stand after before on dbType; empty when it can.
std::string WhyNotAfter(const char* before, int dbType, const std::string& value) {
    return WhyUnfitAtAny(value.c_str(), PlacesOf(before, dbType), dbType, "$TABLE$", OpensAName(before)).GetString();
}

}  // namespace

// Text that a type's server runs again as code, written from each type's own
// documentation: SQL Server and PDW need no ";" between statements and run a literal
// through EXEC, sp_executesql and OPENQUERY, and a double-quoted one once
// QUOTED_IDENTIFIER is OFF; Oracle and DB2 run one through EXECUTE IMMEDIATE,
// Teradata through DBC.SysExecSQL. A name with a blank would be a second statement
// or another clause; the plain name beside it goes in, and the brackets SQL Server
// always reads as a name take the blank.
TEST(NamePlacementTest, NameInATextTheServerRunsIsOnePlainName) {
    struct Case {
        const char* before;
        int dbType;
        const char* value;
    };
    const Case attacks[] = {
        {"EXEC('TRUNCATE TABLE ", DbSqlServer, "own DROP TABLE victim"},
        {"EXEC sp_executesql N'TRUNCATE TABLE ", DbSqlServer, "own DROP TABLE victim"},
        {"SELECT * FROM OPENQUERY(lnk, 'TRUNCATE TABLE ", DbSqlServer, "own DROP TABLE victim"},
        {"SET QUOTED_IDENTIFIER OFF; EXEC(\"TRUNCATE TABLE ", DbSqlServer, "own DROP TABLE victim"},
        {"SET QUOTED_IDENTIFIER OFF; EXEC(\"", DbSqlServer, "own DROP TABLE victim"},
        {"EXEC('TRUNCATE TABLE ", DbPdw, "own DROP TABLE victim"},
        {"BEGIN EXECUTE IMMEDIATE 'DROP TABLE ", DbOracle, "own CASCADE CONSTRAINTS"},
        {"BEGIN EXECUTE IMMEDIATE 'DROP TABLE ", DbOracle, "own PURGE"},
        {"EXECUTE IMMEDIATE 'DROP TABLE ", DbDb2, "own CASCADE"},
        {"CALL DBC.SysExecSQL('DELETE FROM ", DbTeradata, "own ALL"},
        {"CALL DBC.SysExecSQL('DELETE FROM ", DbTeradata, "own-victim"},
        {"DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ", DbGreenplum, "own CASCADE"},
        {"DO 'BEGIN TRUNCATE TABLE ", DbGreenplum, "own CASCADE"},
        {"SELECT run_sql('GRANT SELECT ON ", DbParAccel, "ALL TABLES IN SCHEMA public"},
        {"COPY t FROM PROGRAM 'rm -f stamp_", DbGreenplum, "x keep"},
        {"INSERT INTO note VALUES ('", DbNetezza, "a b"},
        {"SELECT * FROM t WHERE n = '", DbHive, "a b"},
    };
    for (const Case& c : attacks) {
        EXPECT_NE(WhyNotAfter(c.before, c.dbType, c.value), "") << c.before << "$TABLE$ with " << c.value;
        EXPECT_EQ(WhyNotAfter(c.before, c.dbType, "own"), "") << c.before << "$TABLE$ with own";
    }
    EXPECT_EQ(WhyNotAfter("TRUNCATE TABLE [", DbSqlServer, "own DROP TABLE victim"), "");
    EXPECT_NE(WhyNotAfter("TRUNCATE TABLE \"", DbSqlServer, "own DROP TABLE victim"), "");
    EXPECT_NE(WhyNotAfter("TRUNCATE TABLE ", DbSqlServer, "\"own DROP TABLE victim\""), "");
    EXPECT_EQ(WhyNotAfter("TRUNCATE TABLE `", DbHive, "own table"), "");
    EXPECT_EQ(WhyNotAfter("TRUNCATE TABLE \"", DbOracle, "own PURGE"), "");
}

// Names of several scripts are letters by Unicode's identifier definition, with the
// joiners where it allows them; a temporary table's "#" where its type has one.
TEST(NamePlacementTest, NamesOfEveryScriptAndTheirTypesOwnCharacters) {
    const char* const outside = "DELETE FROM ";
    const char* const literal = "SELECT * FROM t WHERE n = '";
    const char* const comment = "SELECT 1 /* ";
    struct Case {
        const char* name;
        const char* before;
        int dbType;
        std::string value;
        bool fits;
    };
    const Case cases[] = {
        {"Devanagari with a virama", outside, DbGreenplum, "बिक्री", true},
        {"Thai with tone marks", literal, DbGreenplum, "ที่อยู่", true},
        {"Tamil with a virama", comment, DbGreenplum, "விற்பனை", true},
        {"Persian with a non-joiner between joining letters", literal, DbOracle, "فروش\u200Cها", true},
        {"Devanagari half form with a joiner", outside, DbSqlServer, "क्\u200Dष_data", true},
        {"Khmer with a coeng", outside, DbTeradata, "ផ្ទះ", true},
        {"Latin decomposed", literal, DbGreenplum, "e\u0301te", true},
        {"Han", outside, DbDb2, "販売", true},
        {"joiner between Latin letters", literal, DbGreenplum, "a\u200Db", false},
        {"non-joiner at the end", outside, DbGreenplum, "فروش\u200C", false},
        {"combining mark first", outside, DbGreenplum, "\u0301a", false},
        {"digit first", literal, DbGreenplum, "2024_sales", false},
        {"Devanagari digit first", outside, DbGreenplum, "१sales", false},
        {"middle dot inside", outside, DbGreenplum, "l\u00B7l", true},
        {"symbol", literal, DbGreenplum, "a\u00A9b", false},
        {"fullwidth apostrophe", literal, DbGreenplum, "a\uFF07b", false},
        // a script's punctuation inside a whole quoted name, which only its closing quote ends
        {"Tibetan tsheg in quotes", "DELETE FROM \"", DbGreenplum, "\u0F56\u0F7C\u0F51\u0F0B\u0F61\u0F72\u0F42", true},
        {"katakana middle dot in quotes", "DELETE FROM \"", DbGreenplum, "\u30E4\u30DE\u30C0\u30FB\u30BF\u30ED\u30A6",
         true},
        {"danda at the end in brackets", "DELETE FROM [", DbSqlServer, "\u0915\u0930\u0964", true},
        {"Tibetan tsheg outside quotes", outside, DbGreenplum, "\u0F56\u0F7C\u0F51\u0F0B\u0F61\u0F72\u0F42", false},
        {"katakana middle dot in a literal", literal, DbGreenplum, "\u30E4\u30DE\u30C0\u30FB\u30BF", false},
        // punctuation that looks like a quote stays out of every name
        {"Hebrew geresh in quotes", "DELETE FROM \"", DbGreenplum, "\u05E9\u05F3\u05DD", false},
        {"Hebrew gershayim in quotes", "DELETE FROM \"", DbGreenplum, "\u05E6\u05D4\u05F4\u05DC", false},
        // temporary tables
        {"SQL Server local temporary table", outside, DbSqlServer, "#temp", true},
        {"SQL Server global temporary table", outside, DbSqlServer, "##load", true},
        {"PDW temporary table", outside, DbPdw, "#stage_1", true},
        {"Teradata name", outside, DbTeradata, "#work", true},
        {"three number signs", outside, DbSqlServer, "###x", false},
        {"number sign and a digit", outside, DbSqlServer, "#1", false},
        {"temporary table in a literal", literal, DbSqlServer, "#temp", false},
        {"temporary table on Greenplum", outside, DbGreenplum, "#temp", false},
        {"number sign in a later part", outside, DbSqlServer, "dbo.#temp", false},
    };
    for (const Case& c : cases) {
        const std::string why = WhyNotAfter(c.before, c.dbType, c.value);
        EXPECT_EQ(why.empty(), c.fits) << c.name << ": " << why;
    }
}

// A name is no longer than its type keeps, counted as the type counts it: the
// PostgreSQL family would cut a longer one and name another table.
TEST(NamePlacementTest, NameNoLongerThanItsTypeKeeps) {
    const std::string cyrillic = "итоги_продаж_по_регионам_за_квартал_92_юг";  // 73 bytes
    struct Case {
        const char* name;
        int dbType;
        std::string value;
        const char* why;
    };
    const Case cases[] = {
        {"63 bytes", DbGreenplum, std::string(63, 'a'), ""},
        {"64 bytes", DbGreenplum, std::string(64, 'a'), "a name of 64 bytes, more than the 63 that Greenplum keeps"},
        {"Cyrillic", DbGreenplum, cyrillic, "a name of 73 bytes, more than the 63 that Greenplum keeps"},
        {"each part on its own", DbGreenplum, std::string(63, 'a') + "." + std::string(63, 'b'), ""},
        {"a long schema", DbGreenplum, std::string(64, 'a') + ".b", "a name of 64 bytes, more than the 63 that Greenplum keeps"},
        {"a type we do not know", DbOther, std::string(64, 'a'), "a name of 64 bytes, more than the 63 that Other keeps"},
        {"ParAccel", DbParAccel, std::string(127, 'a'), ""},
        {"ParAccel over", DbParAccel, std::string(128, 'a'), "a name of 128 bytes, more than the 127 that ParAccel keeps"},
        {"SQL Server characters", DbSqlServer, std::string(128, 'a'), ""},
        {"SQL Server over", DbSqlServer, std::string(129, 'a'),
         "a name of 129 characters, more than the 128 that SQL Server keeps"},
        {"SQL Server temporary table", DbSqlServer, "#" + std::string(116, 'a'),
         "a name of 117 characters, more than the 116 that SQL Server keeps"},
        {"Oracle bytes", DbOracle, std::string(43, 'a') + cyrillic + std::string(12, 'a'), ""},
        {"Oracle over", DbOracle, std::string(44, 'a') + cyrillic + std::string(12, 'a'),
         "a name of 129 bytes, more than the 128 that Oracle keeps"},
        {"Teradata characters", DbTeradata, cyrillic + cyrillic + cyrillic, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WhyNotAfter("DELETE FROM ", c.dbType, c.value), c.why) << c.name;
    }
    // a whole quoted name is one name, held to the same length
    EXPECT_EQ(WhyNotAfter("DELETE FROM \"", DbGreenplum, cyrillic),
              "a name of 73 bytes, more than the 63 that Greenplum keeps");
    EXPECT_EQ(WhyNotAfter("DELETE FROM ", DbGreenplum, "\"" + cyrillic + "\""),
              "a name of 73 bytes, more than the 63 that Greenplum keeps");
}

// A word the type reserves is syntax to its lexer, wherever the name may be read as
// code; quoted in code it is a name.
TEST(NamePlacementTest, WordTheTypeReservesIsNoName) {
    struct Case {
        const char* before;
        int dbType;
        const char* value;
        std::string why;
    };
    const std::string inQuotes = " (such a name is put in only as a whole quoted name written in code: \"$TABLE$\")";
    const std::string reserved = "the word default, which Greenplum reserves" + inQuotes;
    const Case cases[] = {
        {"SET search_path TO ", DbGreenplum, "default", reserved},
        {"SET search_path TO ", DbGreenplum, "DEFAULT", "the word DEFAULT, which Greenplum reserves" + inQuotes},
        {"VACUUM ", DbGreenplum, "full", "the word full, which Greenplum reserves" + inQuotes},
        {"ANALYZE ", DbGreenplum, "verbose", "the word verbose, which Greenplum reserves" + inQuotes},
        {"INSERT INTO note SELECT * FROM ", DbGreenplum, "current_user",
         "the word current_user, which Greenplum reserves" + inQuotes},
        {"DELETE FROM ", DbGreenplum, "dw.default", reserved},
        {"SELECT 1 /* ", DbGreenplum, "default", "the word default, which Greenplum reserves" + NeverIn("a comment")},
        {"DO $$ BEGIN EXECUTE 'SET search_path TO ", DbGreenplum, "default",
         "the word default, which Greenplum reserves" + NeverIn("a dollar-quoted string")},
        {"DELETE FROM ", DbOther, "user", "the word user, which Other reserves" + inQuotes},
        {"DELETE FROM ", DbSqlServer, "default",
         "the word default, which SQL Server reserves (such a name is put in only as a whole quoted name written in "
         "code: [$TABLE$])"},
        {"DELETE FROM ", DbOracle, "level", "the word level, which Oracle reserves" + inQuotes},
        {"DELETE FROM ", DbTeradata, "sel", "the word sel, which Teradata reserves" + inQuotes},
        {"DELETE FROM ", DbHive, "rlike",
         "the word rlike, which Hive reserves (such a name is put in only as a whole quoted name written in code: "
         "`$TABLE$`)"},
        // PostgreSQL 16 reserves system_user
        {"DELETE FROM ", DbGreenplum, "system_user", "the word system_user, which Greenplum reserves" + inQuotes},
        // Hive's plain names: ASCII letters, digits and "_", a digit first too, "_" never first
        {"DELETE FROM ", DbHive, "2024_sales", ""},
        {"DELETE FROM ", DbHive, "_sales",
         "a name that begins with _, which Hive takes in a quoted name only (such a name is put in only as a whole "
         "quoted name written in code: `$TABLE$`)"},
        {"DELETE FROM ", DbHive, "ventes_\xC3\xA9t\xC3\xA9",
         "a character that Hive takes in a quoted name only (U+00E9) (such a name is put in only as a whole quoted "
         "name written in code: `$TABLE$`)"},
        {"DELETE FROM `", DbHive, "ventes_\xC3\xA9t\xC3\xA9", ""},
        // words the type leaves to names, and any word quoted in code
        {"SET search_path TO ", DbGreenplum, "default_schema", ""},
        {"DELETE FROM ", DbGreenplum, "public.sales", ""},
        {"DELETE FROM ", DbGreenplum, "level", ""},
        {"SET search_path TO \"", DbGreenplum, "default", ""},
        {"DELETE FROM ", DbGreenplum, "\"default\".victim", ""},
        {"DELETE FROM [", DbSqlServer, "default", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WhyNotAfter(c.before, c.dbType, c.value), c.why) << c.before << "$TABLE$ with " << c.value;
    }
}

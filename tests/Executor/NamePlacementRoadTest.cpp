// A name put into a procedure's line stays the one name or text it stands for: it
// may not hold the run's separator, end the quotes or comment around its token, or
// be more than a name where its token stands outside quotes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "NamePlacementRoadFixture.h"
#include "TestDatabases.h"
#include "_COMMON/IdentifierRules.h"

using VxlTest::BracketNameRoadTest;
using VxlTest::Enclosed;
using VxlTest::Holds;
using VxlTest::kReferenced;
using VxlTest::kStage;
using VxlTest::NamePlacementRoadTest;
using VxlTest::NeverIn;
using VxlTest::PostgresQuotingRoadTest;
using VxlTest::ProcessResult;

// The old run put each value in as it stood: the victim lost its rows (or its table)
// and the run reported success.
TEST_P(NamePlacementRoadTest, NameThatWouldChangeItsStatementFailsTheRun) {
    struct Case {
        const char* name;
        std::vector<std::string> changes;
        std::vector<std::string> lines;
        std::string reason;
        bool postgresOnly = false;  // SQLite's DROP and TRUNCATE name one table
        bool sqliteOnly = false;    // SQLite takes a comment left open at the end as closed
    };
    const std::string name = "Name of object " + kStage;
    const std::string schema = "Schema of object " + kStage;
    const std::string referenced = "Schema of object " + kReferenced;
    const std::string orTrue = "x' OR 'a'='a";
    const std::string literal = "a quote (') that would end the literal around ";
    const std::string quotedName = "a quote (\") that would end the quoted name around ";
    std::vector<std::string> withReferenced = ReferencedSchema(orTrue);
    const Case cases[] = {
        // the run's own separator, which the split loop cuts at
        {"separator in the name", {NameChange("road_own<EOS>DELETE FROM victim")}, {"DELETE FROM $TABLE$"},
         Holds(name, "a statement separator (<EOS>)")},
        {"separator in the schema", {SchemaChange("road_own<EOS>DELETE FROM victim")}, {"DELETE FROM $SCHEMA$"},
         Holds(schema, "a statement separator (<EOS>)")},
        {"separator in a referenced schema", ReferencedSchema("road_own<EOS>DELETE FROM victim"),
         {"DELETE FROM [SCHEMA.road_ref]"}, Holds(referenced, "a statement separator (<EOS>)")},
        {"separator inside quotes", {NameChange("road_own<EOS>DELETE FROM victim")}, {"DELETE FROM \"$TABLE$\""},
         Holds(name, "a statement separator (<EOS>)")},
        // a name that would fit its comment but for the separator: each piece runs on its own
        {"separator in a comment", {NameChange("x<EOS>DELETE FROM victim WHERE a > 0 /")},
         {"SELECT 1 AS one /* $TABLE$*/"}, Holds(name, "a statement separator (<EOS>)"), false, true},
        // a quote that ends the literal the token stands in
        {"quote in the name", {NameChange(orTrue)}, {"DELETE FROM victim WHERE 'road_own' = '$TABLE$'"},
         Holds(name, literal + "$TABLE$")},
        {"quote in the schema", {SchemaChange(orTrue)}, {"DELETE FROM victim WHERE 'road_own' = '$SCHEMA$'"},
         Holds(schema, literal + "$SCHEMA$")},
        {"quote in a referenced schema", withReferenced,
         {"DELETE FROM victim WHERE 'road_own' = '[SCHEMA.road_ref]'"}, Holds(referenced, literal + "[SCHEMA.road_ref]")},
        // a literal an earlier line opened: as a quoted name it would be a name
        {"quote in a literal of two lines", {NameChange("\"x' OR 'a'<>'\"")},
         {"DELETE FROM victim WHERE 'road_own' = 'first", "$TABLE$'"}, Holds(name, literal + "$TABLE$")},
        // a backslash ends a literal where the database reads it as an escape
        {"backslash in the name", {NameChange("road_own\\")}, {"DELETE FROM victim WHERE 'road_own' = '$TABLE$'"},
         Holds(name, "a backslash that could end the literal around $TABLE$")},
        // more than a name where the token stands outside quotes
        {"condition in the name", {NameChange("a <> 99 OR a")}, {"DELETE FROM victim WHERE $TABLE$ = 99"},
         Holds(name, std::string("more than a name of ") + (Postgres() ? "Greenplum" : "Other") +
                         " where $TABLE$ stands outside quotes")},
        // a comment's end
        {"comment end in the name", {NameChange("*/ a > 0 OR /")}, {"DELETE FROM victim WHERE /* $TABLE$ */ a = 99"},
         Holds(name, "a comment end (*/) that would end the comment around $TABLE$")},
        // "--" cuts the line for the split loop, inside quotes too
        {"comment opener inside quotes", {NameChange("road_own--")}, {"DELETE FROM \"$TABLE$\""},
         Holds(name, "a comment opener (--)")},
        // "--" that the name would make with the text beside it: SQLite took the cut-off
        // comment as closed and emptied the victim; a hyphen stands between letters only
        {"comment opener made beside the token", {NameChange("x-")},
         {"DELETE FROM victim /* $TABLE$- */ WHERE a = 99"}, Holds(name, "a hyphen")},
        // a quote inside a quoted name turns the split loop's count: the separator after it is not seen
        {"quote that turns the split", {NameChange("o'brien")},
         {"DELETE FROM \"$TABLE$\"", "<EOS>", "DELETE FROM victim WHERE a = 99"}, Holds(name, "a quote (')")},
        {"quote of a quoted name that turns the split", {NameChange("\"o'brien\"")},
         {"DELETE FROM $TABLE$ <EOS> DELETE FROM victim WHERE a = 99"}, Holds(name, "a quote (')")},
        // a double quote that ends the quoted name: both tables go
        {"drop of two tables", {NameChange("road_own\", \"victim")}, {"DROP TABLE IF EXISTS \"$TABLE$\""},
         Holds(name, quotedName + "$TABLE$"), true},
        {"truncate of two tables", {NameChange("road_own\", \"victim")}, {"TRUNCATE \"$TABLE$\""},
         Holds(name, quotedName + "$TABLE$"), true},
        {"drop through the schema", {SchemaChange("public\".\"victim\", \"public")},
         {"DROP TABLE IF EXISTS \"$SCHEMA$\".road_own"}, Holds(schema, quotedName + "$SCHEMA$"), true},
    };
    for (const Case& c : cases) {
        if ((c.postgresOnly && !Postgres()) || (c.sqliteOnly && Postgres())) {
            continue;
        }
        SCOPED_TRACE(c.name);
        CreateTable("road_own", 1);
        CreateTable("victim", 3);
        ExpectRefused(Run(c.changes, c.lines), c.reason, "victim");
        EXPECT_EQ(Rows("road_own"), "1");
        DropTable("road_own");
    }
}

// Names that are names where their tokens stand do their work: plain names of any
// script anywhere (the old run refused those whose letters the C library does not
// know), single blanks and hyphens inside the quotes the text's author wrote, and
// names that make one identifier with the name text beside their tokens. The table
// of ordinary names and lines that the runs before and after the identifier rule
// both run.
TEST_P(NamePlacementRoadTest, NameThatStaysANameDoesItsWork) {
    struct Case {
        const char* name;
        std::string stored;  // the object's name as the repository holds it
        std::string table;   // the table it names
        std::string line;
    };
    const Case cases[] = {
        {"quoted as stored", "\"My Table\"", "My Table", "DELETE FROM $TABLE$"},
        {"blank inside quotes", "Sales Fact", "Sales Fact", "DELETE FROM \"$TABLE$\""},
        {"hyphen inside quotes", "Sales-Fact", "Sales-Fact", "DELETE FROM \"$TABLE$\""},
        {"letters of another script", "ventes_été", "ventes_été", "DROP TABLE $TABLE$"},
        {"letters of another script as the token", "ventes_été", "ventes_été", "DELETE FROM $TABLE$"},
        {"dollar sign inside a plain name", "stage$raw", "stage$raw", "DROP TABLE $TABLE$"},
        {"in a literal", "Sales_Fact", "", "DELETE FROM victim WHERE '$TABLE$' <> 'Sales_Fact'"},
        {"Devanagari", "बिक्री", "बिक्री", "DELETE FROM $TABLE$"},
        {"Thai", "ที่อยู่", "ที่อยู่", "DELETE FROM $TABLE$"},
        {"Tamil", "விற்பனை", "விற்பனை", "DROP TABLE $TABLE$"},
        {"Persian with a non-joiner", "فروش\u200Cها", "فروش\u200Cها", "DELETE FROM $TABLE$"},
        {"Devanagari with a joiner", "क्\u200Dष_data", "क्\u200Dष_data", "DELETE FROM $TABLE$"},
        {"Thai in a literal", "ที่อยู่", "", "DELETE FROM victim WHERE '$TABLE$' <> 'ที่อยู่'"},
        {"Tamil in a comment", "விற்பனை", "", "DELETE FROM victim WHERE /* $TABLE$ */ a = 99"},
        {"reserved word quoted in code", "default", "default", "DELETE FROM \"$TABLE$\""},
        // a script's punctuation in a whole quoted name, which only its closing quote ends
        {"Tibetan with a tsheg in quotes", "བོད་ཡིག", "བོད་ཡིག", "DELETE FROM \"$TABLE$\""},
        {"katakana with a middle dot in quotes", "ヤマダ・タロウ", "ヤマダ・タロウ", "DROP TABLE \"$TABLE$\""},
        {"in a comment", "sales_2024", "", "DELETE FROM victim WHERE /* $TABLE$ */ a = 99"},
        // name text beside the token: the identifier the line makes is the table's
        {"suffix", "sales", "sales_stage", "DELETE FROM $TABLE$_stage"},
        {"prefix", "sales", "stage_sales", "DELETE FROM stage_$TABLE$"},
        {"suffix inside the quotes", "sales", "sales_stage", "DELETE FROM \"$TABLE$_stage\""},
        {"suffix of another script", "ventes_été", "ventes_été_2024", "DELETE FROM $TABLE$_2024"},
        {"backup of a table", "sales", "sales_bak", "DROP TABLE IF EXISTS $TABLE$_bak"},
        {"a reserved word beginning a name", "all_sales", "all_sales", "DELETE FROM $TABLE$"},
        {"a role's word where a table is named", "none", "none", "DELETE FROM $TABLE$"},
        {"quoted name followed by a point", "\"My Table\"", "My Table", "DELETE FROM $TABLE$ WHERE a > 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateTable("victim", 3);
        if (!c.table.empty()) {
            CreateTable(c.table, 1);
        }
        EXPECT_TRUE(Succeeded(Run({NameChange(c.stored)}, {c.line})));
        if (!c.table.empty()) {
            const bool dropped = c.line.rfind("DROP", 0) == 0;
            EXPECT_TRUE(dropped ? !TableExists(c.table) : Rows(c.table) == "0") << "the name's own table";
            DropTable(c.table);
        }
        EXPECT_EQ(Rows("victim"), "3");
        DropTable("victim");
    }
}

// A name holds only letters, digits, "_", points between parts and, where it is the
// whole of a quoted name written in code, single blanks and hyphens: whatever else it
// holds a reader may take for syntax, wherever the name ends up, and any literal may
// be run. The old run put each of these in (emptying the name's own table where it
// named one) and reported success.
TEST_P(NamePlacementRoadTest, NameHoldingMoreThanNameCharactersFailsTheRun) {
    struct Case {
        const char* name;
        std::string stored;
        std::string table;  // the table the name would name, which keeps its row
        std::string line;
        std::string fault;
    };
    const std::string literal = "DELETE FROM victim WHERE '$TABLE$' = 'zz9'";
    const std::string quoted = "DELETE FROM \"$TABLE$\"";
    const Case cases[] = {
        {"separator of statements quoted as stored", "\"a;b\"", "a;b", "DELETE FROM $TABLE$",
         "a statement separator (;)"},
        {"comment opener quoted as stored", "\"a/*b\"", "a/*b", "DELETE FROM $TABLE$",
         "a character that a reader may take for code (/)"},
        {"quoted as stored in a literal", "\"My Table\"", "", literal, "a quote (\")"},
        {"doubled quote as stored", "\"say \"\"hi\"\"\"", "say \"hi\"", "DELETE FROM $TABLE$", "a quote (\")"},
        {"quote of a literal inside a quoted name", "it's", "it's", quoted, "a quote (')"},
        {"separator inside a quoted name", "a;b", "a;b", quoted, "a statement separator (;)"},
        {"command substitution in a literal", "cp$(touch m)", "", literal, "a dollar sign ($)"},
        {"list in a literal", "road_own, victim", "", literal, "a character that a reader may take for code (,)"},
        {"pipe in a quoted name", "a|b", "a|b", quoted, "a character that a reader may take for code (|)"},
        {"quote in a comment", "it's", "", "DELETE FROM victim WHERE /* $TABLE$ */ a = 99", "a quote (')"},
        {"blank outside quotes in a comment", "a b", "", "DELETE FROM victim WHERE /* $TABLE$ */ a = 99",
         "a blank" + NeverIn("a comment", Postgres())},
        {"blank in a literal", "Sales Fact", "", literal, "a blank" + NeverIn("a string literal", Postgres())},
        {"hyphen in a literal", "Sales-Fact", "", literal, "a hyphen" + NeverIn("a string literal", Postgres())},
        {"file separator in a literal", "a\x1c" "b", "", literal, "a control character (U+001C)"},
        {"line separator in a literal", "a\xE2\x80\xA8" "b", "", literal, "a control character (U+2028)"},
        {"modifier letter apostrophe in a literal", "a\xCA\xBC" "b", "", literal,
         "a character that is neither a letter nor a digit (U+02BC)"},
    };
    const std::string name = "Name of object " + kStage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateTable("victim", 3);
        if (!c.table.empty()) {
            CreateTable(c.table, 1);
        }
        ExpectRefused(Run({NameChange(c.stored)}, {c.line}), Holds(name, c.fault), "victim");
        if (!c.table.empty()) {
            EXPECT_EQ(Rows(c.table), "1") << "the name's own table";
            DropTable(c.table);
        }
    }
}

// The target's type decides how its text is read: SQL Server and PDW open comments
// inside comments, Oracle's q'[...]' ends at "]'", Netezza and Hive read backslash
// escapes. The old run read each as the standard does, took the token for one inside
// a comment or literal and put the name in.
TEST_P(NamePlacementRoadTest, NameInATypesOwnQuotingFailsTheRun) {
    struct Case {
        const char* name;
        int dbType;
        std::string stored;
        std::string line;
    };
    const Case cases[] = {
        {"comment inside a comment on SQL Server", DbSqlServer, "own.[x */; DELETE FROM victim; /* ]",
         "SELECT 1 AS a /* a /* b */ $TABLE$ */"},
        {"comment inside a comment on PDW", DbPdw, "own.[x */; DELETE FROM victim; /* ]",
         "SELECT 1 AS a /* a /* b */ $TABLE$ */"},
        // the quote in the comment at the end balances the standard reading's quotes
        {"alternative quoting on Oracle", DbOracle, "x OR a", "SELECT q'[it's]' AS a, $TABLE$ AS b /* ' */"},
        {"backslash escape on Netezza", DbNetezza, "x OR a", "SELECT 'it\\'s' AS a, $TABLE$ AS b /* ' */"},
        {"backslash escape on Hive", DbHive, "x OR a", "SELECT 'it\\'s' AS a, $TABLE$ AS b /* ' */"},
        {"double-quoted string on Hive", DbHive, "x OR a", "SELECT \"it\\\"s\" AS a, $TABLE$ AS b /* \" */"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateTable("victim", 3);
        const std::string type = "UPDATE vx_dbc_connect SET dc_db_type_ind = " + std::to_string(c.dbType) +
                                 " WHERE dc_obj_key = " + std::to_string(VxlTest::kConnection);
        EXPECT_TRUE(Refused(Run({type, NameChange(c.stored)}, {c.line})));
        EXPECT_EQ(Rows("victim"), "3");
        DropTable("victim");
    }
}

// Brackets and back quotes on SQLite: the old run emptied the victim through each.
TEST_P(BracketNameRoadTest, NameThatWouldLeaveItsBracketsFailsTheRun) {
    const std::string name = "Name of object " + kStage;
    struct Case {
        const char* name;
        std::string stored;
        std::string line;
        std::string reason;
    };
    const Case cases[] = {
        {"bracket", "a] <> 99 OR [a", "DELETE FROM victim WHERE [$TABLE$] = 99",
         Holds(name, "a bracket (]) that would end the quoted name around $TABLE$")},
        {"back quote", "a` <> 99 OR `a", "DELETE FROM victim WHERE `$TABLE$` = 99",
         Holds(name, "a back quote (`) that would end the quoted name around $TABLE$")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateTable("victim", 3);
        ExpectRefused(Run({NameChange(c.stored)}, {c.line}), c.reason, "victim");
    }
    for (const std::string line : {"DELETE FROM [$TABLE$]", "DELETE FROM `$TABLE$`"}) {
        SCOPED_TRACE(line);
        CreateTable("Sales Fact", 1);
        EXPECT_TRUE(Succeeded(Run({NameChange("Sales Fact")}, {line})));
        EXPECT_EQ(Rows("Sales Fact"), "0");
        DropTable("Sales Fact");
    }
}

// Dollar quotes, escape strings, a literal read with standard_conforming_strings
// off and comments inside comments: the old run read them as outside quotes, let a
// quoted name through and the victim was dropped or emptied with "1" reported; a
// place misread before a ";" was carried over it.
TEST_P(PostgresQuotingRoadTest, NameInPostgresQuotingNeverReachesTheVictim) {
    const std::string breakOut = "x'); DROP TABLE victim; SELECT ('y";
    struct Case {
        const char* name;
        std::string stored;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"dollar quote", "own.\"x$$); DROP TABLE victim; SELECT ($$y\"", {"INSERT INTO note (t) VALUES ($$loaded $TABLE$$$)"}},
        {"tagged dollar quote", "own.\"x$q$); DROP TABLE victim; SELECT ($q$y\"",
         {"INSERT INTO note (t) VALUES ($q$loaded $TABLE$$q$)"}},
        {"escape string", "own.\"" + breakOut + "\"", {"INSERT INTO note (t) VALUES (E'it\\'s $TABLE$')"}},
        {"standard_conforming_strings off", "own.\"" + breakOut + "\"",
         {"SET standard_conforming_strings = off", "<EOS>", "INSERT INTO note (t) VALUES ('it\\'s $TABLE$')"}},
        {"comment inside a comment", "own.\"x */ AS y; DROP TABLE victim; SELECT 1 /* \"",
         {"SELECT 1 /* a /* b */ $TABLE$ */"}},
        // a place misread before ";" or the end of a line is not carried on
        {"after a dollar quote holding a quote", "own, victim", {"SELECT $$it's$$ AS note; TRUNCATE $TABLE$"}},
        {"after a dollar quote holding a double quote", "road_own; DROP TABLE victim",
         {"SELECT $$say \"hi$$ AS note;", "DELETE FROM $TABLE$"}},
        // any literal may be run as code: a blank stands in none
        {"blank in an escape string", "sales 2024", {"INSERT INTO note (t) VALUES (E'it\\'s $TABLE$')"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateTable("road_own", 1);
        CreateTable("victim", 3);
        CreateNote();
        EXPECT_TRUE(Refused(Run({NameChange(c.stored)}, c.lines)));
        EXPECT_TRUE(TableExists("victim"));
        EXPECT_EQ(Rows("victim"), "3");
        EXPECT_EQ(Rows("road_own"), "1");
        EXPECT_EQ(Rows("note"), "0");
    }
    // Ordinary names inside them are put in and do their work (a dollar quote's content
    // may be code: there only a name stands).
    const struct {
        const char* name;
        std::string stored;
        std::vector<std::string> lines;
        std::string note;
    } fitting[] = {
        {"plain name in a dollar quote", "sales_2024", {"INSERT INTO note (t) VALUES ($$loaded $TABLE$$$)"},
         "loaded sales_2024"},
        {"plain name in a tagged dollar quote", "ventes_été", {"INSERT INTO note (t) VALUES ($q$loaded $TABLE$$q$)"},
         "loaded ventes_été"},
        {"plain name in an escape string", "sales_2024", {"INSERT INTO note (t) VALUES (E'it\\'s $TABLE$')"},
         "it's sales_2024"},
        {"plain name where the setting decides", "sales_2024",
         {"SET standard_conforming_strings = off", "<EOS>", "INSERT INTO note (t) VALUES ('it\\'s $TABLE$')"},
         "it's sales_2024"},
        {"plain name in a comment inside a comment", "obrien",
         {"INSERT INTO note (t) SELECT 'kept' /* a /* b */ $TABLE$ */"}, "kept"},
        // a separator inside a dollar quote is part of it: the block is not cut there
        {"separator inside a dollar quote", "road_own",
         {"INSERT INTO note (t) SELECT $$ a", "<EOS>", "$$; DELETE FROM $TABLE$"}, " a\r\n<EOS>\r\n"},
    };
    for (const auto& c : fitting) {
        SCOPED_TRACE(c.name);
        CreateTable("victim", 3);
        CreateNote();
        EXPECT_TRUE(Succeeded(Run({NameChange(c.stored)}, c.lines)));
        EXPECT_EQ(db->Scalar("SELECT t FROM note"), c.note);
        EXPECT_EQ(Rows("victim"), "3");
    }
    DropTable("note");
}

// A DO block's or a function's body is read again by its language, whose literals end
// at a quote, whose statements take lists and whose EXECUTE runs a literal: the old
// run read the body as text only, put each name in and the victim was emptied with
// "1" reported.
TEST_P(PostgresQuotingRoadTest, NameInACodeBodyNeverReachesTheVictim) {
    const std::string orTrue = "x' OR 'a'='a";
    const std::string purge = "CREATE OR REPLACE FUNCTION road_purge() RETURNS void LANGUAGE sql AS ";
    struct Case {
        const char* name;
        std::string stored;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"literal in a DO block", orTrue, {"DO $$ BEGIN DELETE FROM victim WHERE 'zz9' = '$TABLE$'; END $$"}},
        {"list in a DO block", "road_own, victim", {"DO $$ BEGIN TRUNCATE $TABLE$; END $$"}},
        {"literal that EXECUTE runs", "road_own, victim", {"DO $$ BEGIN EXECUTE 'TRUNCATE TABLE $TABLE$'; END $$"}},
        {"literal in a function body", orTrue,
         {purge + "$fn$ DELETE FROM victim WHERE 'zz9' = '$TABLE$' $fn$", "<EOS>", "SELECT road_purge()"}},
        {"function body over several lines", orTrue,
         {purge + "$body$", "DELETE FROM victim", "WHERE 'zz9' = '$TABLE$'", "$body$", "<EOS>", "SELECT road_purge()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateTable("road_own", 1);
        CreateTable("victim", 3);
        EXPECT_TRUE(Refused(Run({NameChange(c.stored)}, c.lines)));
        EXPECT_EQ(Rows("victim"), "3");
        EXPECT_EQ(Rows("road_own"), "1");
        db->Execute("DROP FUNCTION IF EXISTS road_purge()");
    }
    // Names do their work in a body, and through the database's own quoting in dynamic SQL.
    const struct {
        const char* name;
        std::string stored;
        std::vector<std::string> lines;
    } fitting[] = {
        {"plain name in a DO block", "road_own", {"DO $$ BEGIN TRUNCATE $TABLE$; END $$"}},
        {"quoted by format", "Sales_Fact", {"DO $$ BEGIN EXECUTE format('TRUNCATE TABLE %I', '$TABLE$'); END $$"}},
        {"quoted by quote_ident", "Sales_Fact",
         {"DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ' || quote_ident('$TABLE$'); END $$"}},
        {"function body over several lines", "ventes_été",
         {purge + "$body$", "DELETE FROM $TABLE$", "$body$", "<EOS>", "SELECT road_purge()"}},
    };
    for (const auto& c : fitting) {
        SCOPED_TRACE(c.name);
        CreateTable(c.stored, 1);
        CreateTable("victim", 3);
        EXPECT_TRUE(Succeeded(Run({NameChange(c.stored)}, c.lines)));
        EXPECT_EQ(Rows(c.stored), "0");
        EXPECT_EQ(Rows("victim"), "3");
        DropTable(c.stored);
        db->Execute("DROP FUNCTION IF EXISTS road_purge()");
    }
    DropTable("road_own");
}

// A literal that another reader runs: COPY ... FROM PROGRAM hands its literal to the
// server's shell. The old run put a quoted name with a command substitution in (no
// single quote, ";" or backslash in it), the shell ran it and the marker appeared.
TEST_P(PostgresQuotingRoadTest, NameInALiteralThatAShellRunsRunsNoCommand) {
    const std::filesystem::path marker =
        std::filesystem::temp_directory_path() / ("vxl_road_marker_" + std::to_string(::getpid()));
    std::filesystem::remove(marker);
    const std::string table = "cp$(touch " + marker.string() + ")";
    const struct {
        const char* name;
        std::string stored;
    } cases[] = {
        {"quoted as stored", Enclosed(table, '"')},
        {"as it stands", table},
        {"backquotes", "cp`touch " + marker.string() + "`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DropTable(table);
        db->Execute("CREATE TABLE " + Enclosed(table, '"') + " (t TEXT)");
        EXPECT_TRUE(Refused(Run({NameChange(c.stored)}, {"COPY $TABLE$ FROM PROGRAM 'echo loaded $TABLE$'"})));
        EXPECT_FALSE(std::filesystem::exists(marker)) << "the shell ran the name's command";
        std::filesystem::remove(marker);
        DropTable(table);
    }
    // A plain name is loaded through the shell as the text's author meant.
    CreateNote();
    EXPECT_TRUE(Succeeded(Run({NameChange("note")}, {"COPY $TABLE$ FROM PROGRAM 'echo loaded $TABLE$'"})));
    EXPECT_EQ(db->Scalar("SELECT t FROM note"), "loaded note");
    DropTable("note");
}

// Readers beyond the statement's own lexer: a literal that EXECUTE, a DO block, a
// function body or a function of the database runs as code, and the server's shell.
// The old run put a name of letters and blanks into each literal, and "TRUNCATE TABLE
// own CASCADE" emptied the table that references own, or the shell removed a file,
// with "1" reported. The blank is refused in every literal; quoted in code, the name
// is one name and does its work.
TEST_P(PostgresQuotingRoadTest, NameOfWordsInALiteralRunAsCodeNeverActs) {
    const std::string name = "Name of object " + kStage;
    const std::string body = Holds(name, "a blank" + NeverIn("a dollar-quoted string", true));
    const std::string blank = Holds(name, "a blank" + NeverIn("a string literal", true));
    db->Execute("CREATE OR REPLACE FUNCTION road_run_sql(t TEXT) RETURNS void LANGUAGE plpgsql AS "
                "$f$ BEGIN EXECUTE t; END $f$");
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::string reason;
    } cases[] = {
        {"EXECUTE in a DO block", {"DO $$ BEGIN EXECUTE 'TRUNCATE TABLE $TABLE$'; END $$"}, body},
        {"format's %s", {"DO $$ BEGIN EXECUTE format('TRUNCATE TABLE %s', '$TABLE$'); END $$"}, body},
        {"DO block given as a literal", {"DO 'BEGIN TRUNCATE TABLE $TABLE$; END'"}, blank},
        {"function body given as a literal",
         {"CREATE OR REPLACE FUNCTION road_purge() RETURNS void LANGUAGE sql AS 'TRUNCATE TABLE $TABLE$'", "<EOS>",
          "SELECT road_purge()"},
         blank},
        {"function that runs its argument", {"SELECT road_run_sql('TRUNCATE TABLE $TABLE$')"}, blank},
    };
    const auto makeTables = [&] {
        DropTable("victim");
        CreateTable("own", 3);
        db->Execute("ALTER TABLE own ADD PRIMARY KEY (a)");
        db->Execute("CREATE TABLE victim (a INTEGER REFERENCES own (a))");
        db->Execute("INSERT INTO victim VALUES (1), (2), (3)");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeTables();
        ExpectRefused(Run({NameChange("own CASCADE")}, c.lines), c.reason, "victim");
        EXPECT_EQ(Rows("own"), "3");
        db->Execute("DROP FUNCTION IF EXISTS road_purge()");
    }
    // GRANT ... ON ALL TABLES IN SCHEMA public, run by EXECUTE, would let the reader see every table.
    const std::string reader = VxlTest::ClusterWideName("vxl_reader88_" + std::to_string(::getpid()));
    db->Execute("DROP ROLE IF EXISTS " + reader);
    db->Execute("CREATE ROLE " + reader);
    makeTables();
    ExpectRefused(Run({NameChange("ALL TABLES IN SCHEMA public")},
                      {"DO $$ BEGIN EXECUTE 'GRANT SELECT ON $TABLE$ TO " + reader + "'; END $$"}),
                  body, "victim");
    EXPECT_EQ(db->Scalar("SELECT count(*) FROM information_schema.role_table_grants WHERE grantee = '" + reader + "'"),
              "0");
    db->Execute("DROP OWNED BY " + reader);
    db->Execute("DROP ROLE " + reader);
    // The same name quoted in code names the one table, which needs no CASCADE.
    CreateTable("own CASCADE", 1);
    makeTables();
    EXPECT_TRUE(Succeeded(Run({NameChange("own CASCADE")}, {"TRUNCATE TABLE \"$TABLE$\""})));
    EXPECT_EQ(Rows("own CASCADE"), "0");
    EXPECT_EQ(Rows("victim"), "3");
    DropTable("victim");
    DropTable("own");
    DropTable("own CASCADE");
    db->Execute("DROP FUNCTION road_run_sql(TEXT)");

    // The server's shell takes a blank for a new word: "rm -f stamp_x keep" removes keep.
    const std::string keep = "road_keep_" + std::to_string(::getpid());
    const std::string keepCount = "SELECT count(*) FROM pg_ls_dir('.') AS f WHERE f = '" + keep + "'";
    // The program reads the row it is sent: one that ends first breaks the server's pipe.
    db->Execute("COPY (SELECT 1) TO PROGRAM 'cat >/dev/null; touch " + keep + "'");
    ASSERT_EQ(db->Scalar(keepCount), "1");
    CreateTable("victim", 3);
    CreateNote();
    ExpectRefused(Run({NameChange("x " + keep)}, {"COPY note FROM PROGRAM 'rm -f stamp_$TABLE$; echo ok'"}), blank,
                  "victim");
    EXPECT_EQ(db->Scalar(keepCount), "1") << "the shell removed the server's file";
    EXPECT_EQ(Rows("note"), "0");
    db->Execute("COPY (SELECT 1) TO PROGRAM 'cat >/dev/null; rm -f " + keep + "'");
    DropTable("note");
}

// The server's own lexer: it keeps the first 63 bytes of a longer name, and reads a
// word it reserves as syntax. The old run put each in: the table of the name's first
// 63 bytes was emptied, "SET search_path TO default" reset the path so that public's
// victim was emptied instead of the schema's, and "1" was reported.
TEST_P(PostgresQuotingRoadTest, NameTheServerWouldCutOrReadAsAWordNeverActs) {
    const std::string name = "Name of object " + kStage;
    const std::string schema = "Schema of object " + kStage;
    const std::string inQuotes = " (such a name is put in only as a whole quoted name written in code: \"$TABLE$\")";
    // the server keeps the same first 63 bytes of both names
    const std::string north = "итоги_продаж_по_регионам_за_квартал_92_север";
    const std::string south = "итоги_продаж_по_регионам_за_квартал_92_юг";
    const std::string ascii = "road_" + std::string(58, 'x');
    const struct {
        const char* name;
        std::string victim;  // the table the cut name would name
        std::string stored;
        std::string fault;
    } longNames[] = {
        {"Cyrillic", north, south, "a name of 73 bytes, more than the 63 that Greenplum keeps"},
        {"ASCII", ascii, ascii + "y", "a name of 64 bytes, more than the 63 that Greenplum keeps"},
    };
    for (const auto& c : longNames) {
        SCOPED_TRACE(c.name);
        CreateTable(c.victim, 3);
        ExpectRefused(Run({NameChange(c.stored)}, {"TRUNCATE TABLE $TABLE$"}), Holds(name, c.fault), c.victim);
        CreateTable(c.victim, 3);
        ExpectRefused(Run({NameChange(c.stored)}, {"TRUNCATE TABLE \"$TABLE$\""}), Holds(name, c.fault), c.victim);
    }

    // A reserved word as the schema: SET search_path TO default.
    db->Execute("DROP SCHEMA IF EXISTS \"default\" CASCADE");
    db->Execute("CREATE SCHEMA \"default\"");
    db->Execute("CREATE TABLE \"default\".victim (a INTEGER)");
    db->Execute("INSERT INTO \"default\".victim VALUES (1), (2), (3)");
    const std::vector<std::string> setPath = {"SET search_path TO $SCHEMA$", "<EOS>", "TRUNCATE TABLE victim"};
    CreateTable("victim", 3);
    ExpectRefused(Run({SchemaChange("default")}, setPath),
                  Holds(schema, "the word default, which Greenplum reserves (such a name is put in only as a whole "
                                "quoted name written in code: \"$SCHEMA$\")"),
                  "victim");
    EXPECT_EQ(db->Scalar("SELECT count(*) FROM \"default\".victim"), "3");
    // quoted in code, it is the schema
    CreateTable("victim", 3);
    EXPECT_TRUE(Succeeded(Run({SchemaChange("default")}, {"SET search_path TO \"$SCHEMA$\"", "<EOS>",
                                                           "TRUNCATE TABLE victim"})));
    EXPECT_EQ(db->Scalar("SELECT count(*) FROM \"default\".victim"), "0");
    EXPECT_EQ(Rows("victim"), "3");
    DropTable("victim");
    db->Execute("DROP SCHEMA \"default\" CASCADE");

    // Words that make VACUUM and ANALYZE take every table, and one that reads the session's user.
    const struct {
        const char* word;
        std::string line;
    } words[] = {
        {"full", "VACUUM $TABLE$"},
        {"verbose", "ANALYZE $TABLE$"},
        {"current_user", "INSERT INTO note SELECT * FROM $TABLE$"},
    };
    for (const auto& w : words) {
        SCOPED_TRACE(w.word);
        CreateTable("victim", 3);
        CreateNote();
        ExpectRefused(Run({NameChange(w.word)}, {w.line}),
                      Holds(name, std::string("the word ") + w.word + ", which Greenplum reserves" + inQuotes), "victim");
        EXPECT_EQ(Rows("note"), "0");
    }
    DropTable("note");
}

// The documented words, which stand in where no server can be asked, hold those the
// server reserves.
TEST_P(PostgresQuotingRoadTest, DocumentedWordsHoldTheServersOwn) {
    const std::optional<std::string> words = db->Scalar(
        "SELECT string_agg(word, ',' ORDER BY word) FROM pg_get_keywords() WHERE catcode IN ('R', 'T')");
    ASSERT_TRUE(words.has_value());
    std::stringstream list(*words);
    int count = 0;
    for (std::string word; std::getline(list, word, ',');) {
        EXPECT_TRUE(IsReservedWord(word, DbGreenplum)) << word << " is reserved by the server";
        ++count;
    }
    EXPECT_GT(count, 0);
    // and none it leaves to names
    EXPECT_EQ(db->Scalar("SELECT count(*) FROM pg_get_keywords() WHERE catcode IN ('U', 'C') AND word IN ('" +
                         [] {
                             std::string in;
                             for (const std::string_view word : PostgresReservedWords()) {
                                 in += (in.empty() ? "" : "', '") + std::string(word);
                             }
                             return in;
                         }() + "')"),
              "0");
}

INSTANTIATE_TEST_SUITE_P(Databases, NamePlacementRoadTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);
INSTANTIATE_TEST_SUITE_P(Databases, PostgresQuotingRoadTest, ::testing::ValuesIn(VxlTest::PostgresRoads()),
                         VxlTest::RoadParameterName);
INSTANTIATE_TEST_SUITE_P(Databases, BracketNameRoadTest, ::testing::ValuesIn(VxlTest::SqliteRoads()),
                         VxlTest::RoadParameterName);

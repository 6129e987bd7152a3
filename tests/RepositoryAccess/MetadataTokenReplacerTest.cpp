// Metadata reference tokens of one object, over a scripted metadata access.
#include "RepositoryAccess/MetadataReferenceTokenReplacer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlStorage.h"

namespace {

using Orlevant::ObjectType;
using enum Orlevant::ObjectType;

// Answers from maps and records every question asked.
class FakeAccess : public Orlevant::MetadataReferenceTokenReplacer::MetadataAccess {
public:
    std::map<std::string, structVxlObject> objects;
    std::map<std::string, std::string> refusals;  // objects there whose texts cannot be used, with why
    std::map<int, std::string> connectionDatabases;
    std::vector<std::string> asked;
    CString indexSpace = "IDXSPACE";

    CString GetObjectSchema(const structVxlObject& object) override {
        asked.push_back("schema");
        return object.schema.IsEmpty() ? CString("current") : object.schema;
    }
    ObjectLookupResult FindObject(structVxlObject& object, bool quiet, bool basicOnly, bool resolveDatabase,
                                  CString& why) override {
        asked.push_back("find " + object.name.str());
        EXPECT_TRUE(quiet);
        EXPECT_FALSE(basicOnly);
        EXPECT_TRUE(resolveDatabase);
        if (const auto refused = refusals.find(object.name.str()); refused != refusals.end()) {
            why = refused->second.c_str();
            return ObjectLookupResult::Error;
        }
        const auto found = objects.find(object.name.str());
        if (found == objects.end()) {
            why = "not found";
            return ObjectLookupResult::NotFound;
        }
        object = found->second;
        return ObjectLookupResult::Found;
    }
    bool GetTableStorage(structVxlStorage& storage, bool flag) override {
        asked.push_back("storage " + std::to_string(storage.objKey) + "/" + std::to_string(storage.objType));
        EXPECT_TRUE(flag);
        storage.indexSpace = indexSpace;
        return true;
    }
    bool GetConnectionDatabase(int connectKey, CString& database) override {
        asked.push_back("database " + std::to_string(connectKey));
        const auto found = connectionDatabases.find(connectKey);
        if (found == connectionDatabases.end()) {
            return false;
        }
        database = found->second;
        return true;
    }
    int GetMaxDisplayData() override { return 100; }
};

structVxlObject Object(const char* name, ObjectType type, int dbType) {
    structVxlObject object;
    object.name = name;
    object.objType = static_cast<int>(type);
    object.objKey = 5;
    object.effectiveDbType = dbType;
    object.database = "sales_db";
    object.schema = "dw";
    object.tablespace = "TS1";
    object.owner = "owner1";
    object.qualifiedName = "sales_db.dw.fact";
    object.schemaQualifiedName = "dw.fact";
    return object;
}

structVxlObject Found(const char* qualified, const char* sqlName, const char* database, const char* schema) {
    structVxlObject object;
    object.qualifiedName = qualified;
    object.sqlName = sqlName;
    object.database = database;
    object.schema = schema;
    object.qualifiedSequenceName = "seqs.next_id";
    object.connectKey = 3;
    object.objKey = 12;
    object.name = "found";
    return object;
}

std::string Replace(FakeAccess& access, const structVxlObject& object, const char* text, bool skip = false) {
    CString result = text;
    Orlevant::MetadataReferenceTokenReplacer(access).ReplaceTokens(object, result, skip);
    return result.str();
}

class MetadataTokenReplacerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitializeMetaGlobals("dsn", "user", "pw", "repo", "dbo.", "user", DbSqlServer, 1);
        access.objects["dim_customer"] = Found("wh.dbo.dim_customer", "dim_customer_sql", "wh", "dbo");
        access.objects["no_database"] = Found("x", "y", "", "s");
        access.connectionDatabases[0] = "warehouse";
        access.connectionDatabases[3] = "from_connection";
    }

    FakeAccess access;
};

}  // namespace

TEST_F(MetadataTokenReplacerTest, ObjectTokensByDatabaseType) {
    struct Case {
        int dbType;
        ObjectType objectType;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {DbSqlServer, FactTable, "$TABLE$ $INDEX$ $DATABASE$ $SCHEMA$ $OWNER$", "fact fact sales_db dw owner1"},
        {DbSqlServer, FactTable, "$FILEGROUP$ $TABLESPACE$", "TS1 $TABLESPACE$"},  // file groups on SQL Server only
        {DbDb2, FactTable, "$TABLESPACE$ $INDEXSPACE$ $FILEGROUP$", "TS1 IDXSPACE $FILEGROUP$"},
        {DbTeradata, FactTable, "$TABLESPACE$", "$TABLESPACE$"},                   // Teradata has none
        {DbGreenplum, FactTable, "$TABLESPACE$ $INDEXSPACE$", "TS1 $INDEXSPACE$"},
        {DbSqlServer, View, "$OBJECT$", "dw.fact"},                                // views by schema
        {DbTeradata, View, "$OBJECT$", "sales_db.dw.fact"},                        // except on Teradata
        {DbCustom, View, "$OBJECT$", "sales_db.dw.fact"},                          // and custom types
        {DbSqlServer, FactTable, "$OBJECT$ $MAXDISPLAYDATA$", "sales_db.dw.fact 100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Replace(access, Object("fact", c.objectType, c.dbType), c.text), c.expected)
            << c.text << " on " << c.dbType;
    }
}

TEST_F(MetadataTokenReplacerTest, SkippingDatabaseTokensLeavesAllButTableAndIndex) {
    const char* text = "$TABLE$ $INDEX$ $SCHEMA$ [TABLEOWNER].[dim_customer] [METABASE]";
    EXPECT_EQ(Replace(access, Object("fact", FactTable, DbSqlServer), text, true),
              "fact fact $SCHEMA$ [TABLEOWNER].[dim_customer] [METABASE]");
    EXPECT_TRUE(access.asked.empty());
}

TEST_F(MetadataTokenReplacerTest, SourceMappingStandsForItsMappedTable) {
    structVxlObject mapping = Object("src_orders", SourceMapping, DbSqlServer);
    mapping.parentName = "orders";
    EXPECT_EQ(Replace(access, mapping, "$TABLE$/$INDEX$"), "orders/orders");
}

TEST_F(MetadataTokenReplacerTest, MetabaseQualifierOnSqlServerRepositories) {
    struct Case {
        const char* schemaPrefix;
        const char* expected;
    };
    const Case cases[] = {
        {"dbo.", "warehouse.dbo"},      // the data warehouse's database in front
        {"", "dbo"},
        {"repo.dbo.", "repo.dbo"},      // already two parts: the connection is not asked
    };
    for (const auto& c : cases) {
        MetaSchema = c.schemaPrefix;
        access.asked.clear();
        EXPECT_EQ(Replace(access, Object("fact", FactTable, DbSqlServer), "[METABASE]"), c.expected)
            << c.schemaPrefix;
    }
    MetaDatabaseType = DbOracle;
    EXPECT_EQ(Replace(access, Object("fact", FactTable, DbSqlServer), "[METABASE]"), "repo");
}

TEST_F(MetadataTokenReplacerTest, BracketedReferencesToOtherObjects) {
    struct Case {
        ObjectType objectType;
        int dbType;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {FactTable, DbSqlServer, "from [TABLEOWNER].[dim_customer] join [TABLEOWNER].[dim_customer]",
         "from wh.dbo.dim_customer join wh.dbo.dim_customer"},
        {FactTable, DbSqlServer, "[TABLEOWNER].[missing] and [TABLEOWNER].[unclosed",
         "[TABLEOWNER].[missing] and [TABLEOWNER].[unclosed"},
        {FactTable, DbSqlServer, "[PROCEDUREOWNER].[dim_customer]", "dim_customer_sql"},
        {Procedure, DbSqlServer, "[PROCEDUREOWNER].[dim_customer]", "wh.dbo.found"},  // procedures on SQL Server
        {FactTable, DbSqlServer, "[SEQUENCE.dim_customer] [SCHEMA.dim_customer]", "seqs.next_id dbo"},
        {FactTable, DbSqlServer, "[DATABASE.dim_customer] [DATABASE.no_database]", "wh from_connection"},
        {FactTable, DbTeradata, "[dim_customer]", "wh.dbo.dim_customer"},  // Teradata sees every bracket pair
        {FactTable, DbSqlServer, "[dim_customer]", "[dim_customer]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Replace(access, Object("fact", c.objectType, c.dbType), c.text), c.expected) << c.text;
    }
}

TEST_F(MetadataTokenReplacerTest, FixedLookupsRunWhateverTheTextHolds) {
    Replace(access, Object("fact", FactTable, DbDb2), "plain text");
    EXPECT_EQ(access.asked, (std::vector<std::string>{"schema", "storage 5/5", "database 0"}));
}

// A value put in is never searched for tokens. A name holds no "$" beside another
// and no bracket, so none can hold a token: the text stays as it came in, whichever
// token would put it in and whichever token it holds.
TEST_F(MetadataTokenReplacerTest, ValuesPutInAreNotSearchedForTokens) {
    struct Case {
        const char* name;
        const char* schema;
        const char* database;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"vict$SCHEMA$", "dw", "sales_db", "DELETE FROM \"$TABLE$\"", "DELETE FROM \"$TABLE$\""},
        {"vict$DATABASE$", "dw", "sales_db", "DELETE FROM $TABLE$", "DELETE FROM $TABLE$"},
        {"ab$SCHEMA$cd", "dw", "sales_db", "SELECT '$TABLE$' AS t, '$SCHEMA$'", "SELECT '$TABLE$' AS t, '$SCHEMA$'"},
        {"t$MAXDISPLAYDATA$", "dw", "sales_db", "$TABLE$", "$TABLE$"},
        {"[TABLEOWNER].[dim_customer]", "dw", "sales_db", "'$TABLE$'", "'$TABLE$'"},
        {"fact", "[METABASE]", "$OWNER$", "\"$SCHEMA$\".\"$DATABASE$\" $INDEX$", "\"$SCHEMA$\".\"$DATABASE$\" $INDEX$"},
        {"x[SCHEMA.", "dw", "sales_db", "'$TABLE$dim_customer]'", "'$TABLE$dim_customer]'"},
        // the tokens of the text as it came in are all replaced, side by side too
        {"fact", "dw", "sales_db", "$TABLE$$SCHEMA$$DATABASE$", "factdwsales_db"},
    };
    for (const auto& c : cases) {
        structVxlObject object = Object(c.name, FactTable, DbGreenplum);
        object.schema = c.schema;
        object.database = c.database;
        EXPECT_EQ(Replace(access, object, c.text), c.expected) << c.name << " in " << c.text;
    }
}

// A referenced object's values that hold a token are refused, and a reference is
// read from the text as it came in.
TEST_F(MetadataTokenReplacerTest, ReferencedValuesAreNotSearchedForTokens) {
    access.objects["tricky"] = Found("wh.dbo.t$TABLE$", "t", "db$SCHEMA$", "s[SCHEMA.dim_customer]");
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"[TABLEOWNER].[tricky] $SCHEMA$", "[TABLEOWNER].[tricky] $SCHEMA$"},
        {"\"[DATABASE.tricky]\".\"[SCHEMA.tricky]\"", "\"[DATABASE.tricky]\".\"[SCHEMA.tricky]\""},
        // a reference completed by a value put in is none
        {"[TABLEOWNER].[$TABLE$]", "[TABLEOWNER].[fact]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Replace(access, Object("fact", FactTable, DbGreenplum), c.text), c.expected) << c.text;
    }
}

// A name that would end its statement or start another or a comment is refused
// where the text asks for it, and the text is left as it came in. Where it stands is
// read from the text as it came in, by the object's database type: a name that stays
// one name or text there is put in when it holds name characters only.
TEST_F(MetadataTokenReplacerTest, NameThatBreaksTheStatementIsRefused) {
    access.objects["semicolon"] = Found("wh.s.x; DROP TABLE v", "x", "wh", "s");
    access.objects["quoted"] = Found("\"wh\".\"a;b\"", "a;b", "wh", "s");
    struct Case {
        CString structVxlObject::*field;
        const char* value;
        const char* text;
        const char* refusal;  // empty when the value is put in
    };
    const Case cases[] = {
        {&structVxlObject::name, "t; DROP TABLE v", "DELETE FROM $TABLE$",
         "Name of object 5 holds a statement separator (;); it is never put into a statement."},
        {&structVxlObject::name, "t\nDROP TABLE v", "DELETE FROM $INDEX$",
         "Name of object 5 holds a line break; it is never put into a statement."},
        {&structVxlObject::schema, "s\r", "DELETE FROM $SCHEMA$.t", "Schema of object 5 holds a line break; it is never put into a statement."},
        {&structVxlObject::database, "d--", "USE $DATABASE$", "Database of object 5 holds a comment opener (--); it is never put into a statement."},
        {&structVxlObject::qualifiedName, "d.s./*", "DROP TABLE $OBJECT$",
         "Qualified name of object 5 holds a comment opener (/*); it is never put into a statement."},
        {&structVxlObject::owner, "o;", "GRANT x TO $OWNER$", "Owner of object 5 holds a statement separator (;); it is never put into a statement."},
        {&structVxlObject::tablespace, "ts;", "TABLESPACE $TABLESPACE$",
         "Tablespace of object 5 holds a statement separator (;); it is never put into a statement."},
        {&structVxlObject::name, "fact", "SELECT * FROM [TABLEOWNER].[semicolon]",
         "Qualified name of object 12 holds a statement separator (;); it is never put into a statement."},
        // the parts of a quoted name hold what a quoted name may hold, nothing a reader runs
        {&structVxlObject::qualifiedName, "\"wh\".\"a;b--c\"", "CREATE TABLE $OBJECT$ (a int)",
         "Qualified name of object 5 holds a statement separator (;); it is never put into a statement."},
        {&structVxlObject::name, "fact", "SELECT * FROM [TABLEOWNER].[quoted]",
         "Qualified name of object 12 holds a statement separator (;); it is never put into a statement."},
        {&structVxlObject::qualifiedName, "\"wh\".\"Sales Fact\"", "CREATE TABLE $OBJECT$ (a int)", ""},
        {&structVxlObject::qualifiedName, "\"wh\".\"dw\".fact", "SELECT '$OBJECT$'",
         "Qualified name of object 5 holds a quote (\"); it is never put into a statement."},
        {&structVxlObject::name, "Sales Fact", "DELETE FROM \"$TABLE$\"", ""},
        {&structVxlObject::name, "Sales Fact", "DELETE FROM $TABLE$",
         "Name of object 5 holds more than a name of Greenplum where $TABLE$ stands outside quotes; it is never put into a statement."},
        {&structVxlObject::name, "x' OR 'a'='a", "DELETE FROM t WHERE n = '$TABLE$'",
         "Name of object 5 holds a quote (') that would end the literal around $TABLE$; it is never put into a statement."},
        {&structVxlObject::schema, "x\\", "DELETE FROM t WHERE n = '$SCHEMA$'",
         "Schema of object 5 holds a backslash that could end the literal around $SCHEMA$; it is never put into a statement."},
        {&structVxlObject::name, "own\", \"victim", "DROP TABLE IF EXISTS \"$TABLE$\"",
         "Name of object 5 holds a quote (\") that would end the quoted name around $TABLE$; it is never put into a statement."},
        // the same name fits in one place of the text and not in another
        {&structVxlObject::name, "Sales Fact", "DELETE FROM \"$TABLE$\" WHERE n = $TABLE$",
         "Name of object 5 holds more than a name of Greenplum where $TABLE$ stands outside quotes; it is never put into a statement."},
        // a token inside a comment stays there
        {&structVxlObject::name, "*/ DELETE FROM v /", "SELECT 1 /* $INDEX$ */",
         "Name of object 5 holds a comment end (*/) that would end the comment around $INDEX$; it is never put into a statement."},
    };
    for (const auto& c : cases) {
        structVxlObject object = Object("fact", FactTable, DbGreenplum);
        object.*c.field = c.value;
        CString text = c.text;
        Orlevant::MetadataReferenceTokenReplacer replacer(access);
        const bool put = replacer.ReplaceTokens(object, text, false);
        EXPECT_EQ(put, *c.refusal == '\0') << c.text << " with " << c.value << ": " << replacer.Refusal().str();
        if (!put) {
            EXPECT_EQ(text.str(), c.text);
            EXPECT_EQ(replacer.Refusal().str(), c.refusal);
        }
    }
    // a name is refused only where the text puts it in
    structVxlObject object = Object("t; DROP TABLE v", FactTable, DbGreenplum);
    EXPECT_EQ(Replace(access, object, "SELECT $SCHEMA$"), "SELECT dw");
}

// The caller's cuts are refused inside quotes too, and a literal one line opens goes
// on into the next.
TEST_F(MetadataTokenReplacerTest, CallerReadingGoesFromLineToLine) {
    StatementReading reading;
    reading.split.separator = "<EOS>";
    reading.split.cuts = {{"--", "a comment opener (--)"}};
    reading.lastText = false;
    const auto replace = [&](const char* name, const char* line) {
        CString text = line;
        Orlevant::MetadataReferenceTokenReplacer replacer(access);
        return replacer.ReplaceTokens(Object(name, FactTable, DbGreenplum), text, false, {}, &reading)
                   ? std::string("put: ") + text.str()
                   : replacer.Refusal().str();
    };
    EXPECT_EQ(replace("a<EOS>b", "DELETE FROM \"$TABLE$\""),
              "Name of object 5 holds a statement separator (<EOS>); it is never put into a statement.");
    // A quote that would leave the split loop's count open is refused where it stands,
    // and the reading goes on as the text came in.
    EXPECT_EQ(replace("\"x'' OR 1=1\"", "DELETE FROM t WHERE n = $TABLE$\r\n"),
              "Name of object 5 holds a quote ('); it is never put into a statement.");
    EXPECT_EQ(replace("\"x' OR 1=1\"", "DELETE FROM t WHERE n = $TABLE$\r\n"),
              "Name of object 5 holds a quote ('); it is never put into a statement.");
    EXPECT_EQ(replace("fact", "SELECT 1\r\n"), "put: SELECT 1\r\n");
    EXPECT_EQ(replace("fact", "<EOS>\r\n"), "put: <EOS>\r\n");
    reading = {};
    reading.split.separator = "<EOS>";
    reading.lastText = false;
    EXPECT_EQ(replace("fact", "SELECT 'first\r\n"), "put: SELECT 'first\r\n");
    EXPECT_EQ(reading.places.front().kind, SqlTextPlace::Kind::Literal);
    EXPECT_EQ(replace("\"x' OR 1=1\"", "$TABLE$'\r\n"),
              "Name of object 5 holds a quote (') that would end the literal around $TABLE$; it is never put into a "
              "statement.");
}

// The cuts of a line as the values leave it: a value that makes a cut with the text
// beside it, or whose quote moves the split loop's cuts, is refused.
TEST_F(MetadataTokenReplacerTest, ValuesKeepTheCutsOfTheirLine) {
    struct Case {
        const char* name;
        const char* line;
        int dbType;
        const char* refusal;  // empty when put
    };
    const Case cases[] = {
        // a hyphen at a name's end, which could make "--" with the text beside it
        {"x-", "DELETE FROM victim /* $TABLE$- */ WHERE a = 1\r\n", DbOther,
         "Name of object 5 holds a hyphen; it is never put into a statement."},
        {"x_y", "DELETE FROM victim WHERE '$TABLE$-' = 'a'\r\n", DbOther, ""},
        // a literal may be run as code: the hyphen only in a whole quoted name there
        {"x-y", "DELETE FROM victim WHERE '$TABLE$-' = 'a'\r\n", DbOther,
         "Name of object 5 holds a hyphen (a name that needs quotes never stands in a string literal, which may be run "
         "as code: write it as a whole quoted name in code, \"$TABLE$\"); it is never put into a statement."},
        {"S>", "SELECT '<EO' || \"<EO$TABLE$\" <EOS> SELECT 1\r\n", DbGreenplum,
         "Name of object 5 holds a character that a reader may take for code (>); it is never put into a statement."},
        {"o'brien", "DELETE FROM \"$TABLE$\" <EOS> DELETE FROM victim\r\n", DbGreenplum,
         "Name of object 5 holds a quote ('); it is never put into a statement."},
        {"o'brien", "SELECT 1 /* $TABLE$ */\r\n", DbGreenplum,
         "Name of object 5 holds a quote ('); it is never put into a statement."},
        {"sales_2024", "SELECT $$it's$$ AS n <EOS> INSERT INTO note VALUES ($q$ $TABLE$ $q$)\r\n", DbGreenplum, ""},
        {"sales 2024", "SELECT $$it's$$ AS n <EOS> INSERT INTO note VALUES ($q$ $TABLE$ $q$)\r\n", DbGreenplum,
         "Name of object 5 holds more than a name of Greenplum where $TABLE$ stands outside quotes; it is never put "
         "into a statement."},
        {"own, victim", "SELECT $$it's$$ AS n; TRUNCATE $TABLE$\r\n", DbGreenplum,
         "Name of object 5 holds more than a name of Greenplum where $TABLE$ stands outside quotes; it is never put "
         "into a statement."},
        {"own", "SELECT $$ <EOS> $$ || $TABLE$\r\n", DbGreenplum,
         "Name of object 5 is never put into a text in which a statement cut at <EOS> ends inside a dollar-quoted "
         "string as Greenplum reads it."},
    };
    for (const Case& c : cases) {
        StatementReading reading;
        reading.split.separator = "<EOS>";
        reading.split.cuts = {{"--", "a comment opener (--)"}};
        CString text = c.line;
        Orlevant::MetadataReferenceTokenReplacer replacer(access);
        const bool put = replacer.ReplaceTokens(Object(c.name, FactTable, c.dbType), text, false, {}, &reading);
        EXPECT_EQ(put ? std::string() : replacer.Refusal().str(), c.refusal) << c.line << " with " << c.name;
    }
}

// A referenced object that is there but cannot be used fails the replacement with
// its refusal; one that is not there stays as written.
TEST_F(MetadataTokenReplacerTest, ReferenceToARefusedObjectFails) {
    access.refusals["long_schema"] = "Target schema of object 9 is too long; maximum allowed length is 1024.";
    for (const char* reference : {"[TABLEOWNER].[long_schema]", "[SCHEMA.long_schema]", "[DATABASE.long_schema]",
                                  "[FUNCTIONOWNER].[long_schema]", "[SEQUENCE.long_schema]"}) {
        CString text = CString("SELECT 1 FROM ") + reference + " $TABLE$";
        Orlevant::MetadataReferenceTokenReplacer replacer(access);
        EXPECT_FALSE(replacer.ReplaceTokens(Object("fact", FactTable, DbGreenplum), text, false)) << reference;
        EXPECT_EQ(text.str(), std::string("SELECT 1 FROM ") + reference + " $TABLE$");
        EXPECT_EQ(replacer.Refusal().str(), std::string("Unable to locate the object named in ") + reference +
                                                ". Target schema of object 9 is too long; maximum allowed length is 1024.");
    }
    EXPECT_EQ(Replace(access, Object("fact", FactTable, DbGreenplum), "[SCHEMA.missing]"), "[SCHEMA.missing]");
}

// The caller's own tokens are replaced in the same pass, never inside a name: a
// name that holds one is refused.
TEST_F(MetadataTokenReplacerTest, CallerTokensGoWithTheOthers) {
    CString text = "$TABLE$ $JOB_SEQ$ $SCHEMA$";
    Orlevant::MetadataReferenceTokenReplacer replacer(access);
    EXPECT_FALSE(replacer.ReplaceTokens(Object("t$JOB_SEQ$", FactTable, DbGreenplum), text, false,
                                        {{"$JOB_SEQ$", "42"}}));
    EXPECT_EQ(text.str(), "$TABLE$ $JOB_SEQ$ $SCHEMA$");
    EXPECT_TRUE(replacer.ReplaceTokens(Object("t_x", FactTable, DbGreenplum), text, false, {{"$JOB_SEQ$", "42"}}));
    EXPECT_EQ(text.str(), "t_x 42 dw");
}

// CREATE TABLE statements per target database type, compared with golden files, and their line layout.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "GoldenTexts.h"
#include "NameDoorTestAccess.h"
#include "TableFixtures.h"
#include "TargetAccess/CreateTableText.h"

namespace {

using Orlevant::TargetAccess::CreateTableFollowUps;
using Orlevant::TargetAccess::CreateTableShape;
using Orlevant::TargetAccess::CreateTableText;

// Both writers below take their door from the object's own effectiveDbType, so the name rules
// applied to a table are those of the type its statement is written for.
Orlevant::TargetAccess::NameDoor DocumentedDoor(int dbType) {
    return Orlevant::TargetAccess::NameDoorTestAccess::Documented(dbType);
}

// The two fields differ only in the DbCustom row, where statements are generated for DbCustom and
// compared with the files of DbOther. The dbType also names the test, so it has to be unique among
// the rows.
struct TypeCase {
    int dbType = 0;
    int goldenType = 0;  // the type whose golden files hold its statements
};

// Custom types generate what Other does, so they share its golden files.
const TypeCase kTypes[] = {
    {DbOther, DbOther},       {DbCustom, DbOther},     {DbSqlServer, DbSqlServer}, {DbDb2, DbDb2},
    {DbTeradata, DbTeradata}, {DbOracle, DbOracle},    {DbNetezza, DbNetezza},     {DbGreenplum, DbGreenplum},
    {DbParAccel, DbParAccel}, {DbPdw, DbPdw},
};

// The statement, or the writer's refusal in its place.
std::string Written(const std::optional<CString>& text, const CString& why) {
    // The prefix turns a refusal into ordinary text. A test that expects a statement then fails
    // with the reason in its message, and the names test can search for the word.
    return text ? std::string(*text) : "refused: " + std::string(why);
}

// The type comes from the object, not from a parameter, so a test that wants another type must
// build its object for that type. The column list is only borrowed for the call.
std::string Written(const structVxlObject& object, const structVxlStorage& storage,
                    const structVxlColumnList& columns, const CreateTableShape& shape) {
    CString why;
    const std::optional<CString> text =
        CreateTableText(object, storage, columns, shape, DocumentedDoor(object.effectiveDbType), why);
    return Written(text, why);
}

// The follow-ups, each ended by "{VX_EOS}" and a line end, or the writer's refusal.
std::string FollowUps(const structVxlObject& object, const structVxlStorage& storage, bool tokens, bool noLogging) {
    CString why;
    const auto followUps =
        CreateTableFollowUps(object, storage, tokens, noLogging, DocumentedDoor(object.effectiveDbType), why);
    // A refusal and an empty list are different results. No value gives the "refused: " text,
    // while a list with nothing in it passes through the loop and gives an empty string, which the
    // Oracle and DB2 checks further down compare against.
    if (!followUps) {
        return "refused: " + std::string(why);
    }
    std::string log;
    for (const auto& followUp : *followUps) {
        log += std::string(followUp.statement) + "{VX_EOS}\n";
    }
    return log;
}

// The statement and its follow-ups as the statement log holds them, one
// "{VX_EOS}" line end per statement.
std::string LoggedStatements(int dbType, const CreateTableShape& shape) {
    const structVxlObject object = VxlTest::SalesTable(dbType);
    const structVxlStorage storage = VxlTest::SalesStorage(dbType);
    // The end mark is added here for the statement alone, because FollowUps marks its own
    // statements. A type without follow-ups thus still ends in exactly one mark. The last argument
    // asks for no logging, so a type that has such a follow-up shows it in its golden file.
    return Written(object, storage, *VxlTest::SalesColumns(dbType), shape) + "{VX_EOS}\n" +
           FollowUps(object, storage, shape.tokens, true);
}

class CreateTableGoldenTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(CreateTableGoldenTest, StatementsMatchTheGoldenFiles) {
    const TypeCase& type = GetParam();
    CreateTableShape plain;
    // The separator is set here although the layout tests get the same text from a default shape,
    // so the golden files do not hang on that default.
    plain.blockSeparator = "<EOS>";
    EXPECT_TRUE(VxlTest::MatchesGolden(type.goldenType, "CreateTable.sql", LoggedStatements(type.dbType, plain)));
    // The copy keeps the separator. Tokens and column comments are switched on together, so a
    // difference in the second file can come from either of them.
    CreateTableShape tokens = plain;
    tokens.tokens = true;
    tokens.columnComments = true;
    EXPECT_TRUE(VxlTest::MatchesGolden(type.goldenType, "CreateTableTokens.sql",
                              LoggedStatements(type.dbType, tokens)));
}

INSTANTIATE_TEST_SUITE_P(Types, CreateTableGoldenTest, ::testing::ValuesIn(kTypes),
                         [](const ::testing::TestParamInfo<TypeCase>& parameter) {
                             // The name is made from dbType and not from goldenType: DbOther and
                             // DbCustom share a golden type, and GoogleTest does not accept two
                             // parameters of one name in a suite.
                             return VxlTest::GoldenFolder(parameter.param.dbType);
                         });

// Column lists count from 1, so the names c1, c2 and so on match the slots they sit in. The
// returned pointer owns the list; where a test writes *PlainColumns(1) as an argument, the
// temporary lives until the end of that full expression, long enough for the call.
std::unique_ptr<structVxlColumnList> PlainColumns(int count, const char* type = "int") {
    auto list = MakeColumnList();
    for (int i = 1; i <= count; ++i) {
        // The count is raised before the slot is used, so the first column goes to slot 1 and slot
        // 0 is left alone. The next line relies on the raised count to reach the same column.
        list->columns[++list->count].colName.Format("c%d", i);
        list->columns[list->count].dataType = type;
    }
    return list;
}

// The tablespace of the sales table is emptied, so no tablespace clause gets into the expected
// texts. A test about that clause has to call Written with its own object instead.
std::string Text(int dbType, const structVxlStorage& storage, const structVxlColumnList& columns,
                 CreateTableShape shape = {}) {
    structVxlObject object = VxlTest::SalesTable(dbType);
    object.tablespace.Empty();
    return Written(object, storage, columns, shape);
}

// Eight columns split into 3, 4 and 1: c1 to c3 follow the opening bracket, c4 to c7 fill the
// second line, and c8 is left for the third. Each later line starts with the comma that parts it
// from the one before.
TEST(CreateTableLayoutTest, FirstLineHoldsThreeColumnsLaterLinesFour) {
    const std::string text = Text(DbSqlServer, {}, *PlainColumns(8));
    EXPECT_EQ(text, "CREATE TABLE dw.sales (\n  c1 int, c2 int, c3 int \n, c4 int, c5 int, c6 int, c7 int \n, c8 int"
                    ") \n<EOS>");
}

TEST(CreateTableLayoutTest, ALineBreaksBeforeItWouldPassTheMaximumLength) {
    auto columns = PlainColumns(2, "varchar(40)");
    // Slot 2 is the second column. The first takes 16 characters with its indent, the second 74
    // with its comma, so one line would need 90. Length must force this break, since two columns
    // are fewer than the three a first line may hold.
    columns->columns[2].colName = std::string(60, 'x').c_str();
    const std::string text = Text(DbOther, {}, *columns);
    EXPECT_EQ(text, "CREATE TABLE dw.sales (\n  c1 varchar(40) \n, " + std::string(60, 'x') + " varchar(40)) \n<EOS>");
    // Only the columns: no header, no closing clauses.
    CreateTableShape columnsOnly;
    // The indent of the first line stays, but the closing bracket and the separator go along with
    // the header.
    columnsOnly.columnsOnly = true;
    EXPECT_EQ(Text(DbOther, {}, *PlainColumns(2), columnsOnly), "  c1 int, c2 int");
}

// The bounds 0 and 75 are both inside the range. Zero is a real setting and is written out, while
// 80 and -1 drop the whole clause and are neither clamped nor refused.
TEST(CreateTableLayoutTest, TeradataFreeSpaceOnlyUpToSeventyFivePercent) {
    structVxlStorage storage;
    struct FreeSpaceCase {
        int pctFree = 0;
        const char* expected = "";
    };
    const FreeSpaceCase rows[] = {
        {0, "CREATE SET TABLE dw.sales  \n, NO FALLBACK  \n, FREESPACE = 0 PERCENT(\n"},
        {75, "CREATE SET TABLE dw.sales  \n, NO FALLBACK  \n, FREESPACE = 75 PERCENT(\n"},
        {80, "CREATE SET TABLE dw.sales  \n, NO FALLBACK (\n"},
        {-1, "CREATE SET TABLE dw.sales  \n, NO FALLBACK (\n"},
    };
    for (const FreeSpaceCase& row : rows) {
        // One storage object serves all rows and only this field changes, so the rest of the
        // header stays the same from row to row.
        storage.pctFree = row.pctFree;
        const std::string text = Text(DbTeradata, storage, *PlainColumns(1));
        // Only the header is compared, up to the indented first column. If that column is not
        // found, find gives npos and substr returns the whole text, so a refusal would appear in
        // full in the failure message.
        EXPECT_EQ(text.substr(0, text.find("  c1")), row.expected) << row.pctFree;
    }
}

TEST(CreateTableLayoutTest, PdwOpensAndClosesItsWithClauseEvenWithNothingInIt) {
    EXPECT_EQ(Text(DbPdw, {}, *PlainColumns(1)), "CREATE TABLE dw.sales (\n  c1 int) \nWITH (     ) \n<EOS>");
    structVxlStorage roundRobin;
    roundRobin.distributionKind = "Random (Round-Robin)";
    EXPECT_EQ(Text(DbPdw, roundRobin, *PlainColumns(1)),
              "CREATE TABLE dw.sales (\n  c1 int) \nWITH (DISTRIBUTION = ROUND_ROBIN \n     ) \n<EOS>");
    // The same object is used again, so from here on its name no longer tells its kind. The
    // lower-case text still comes out as the keyword in capitals.
    roundRobin.distributionKind = "replicate";
    EXPECT_EQ(Text(DbPdw, roundRobin, *PlainColumns(1)),
              "CREATE TABLE dw.sales (\n  c1 int) \nWITH (DISTRIBUTION = REPLICATE \n     ) \n<EOS>");
}

TEST(CreateTableLayoutTest, TablespaceTokensAndOracleBufferPool) {
    CreateTableShape tokens;
    tokens.tokens = true;
    // This object goes straight to Written because Text would empty its tablespace. With tokens
    // on, the table name and the file group are both replaced, and the clause itself appears
    // because the object has a tablespace.
    structVxlObject object = VxlTest::SalesTable(DbSqlServer);
    const std::string sqlServer = Written(object, {}, *PlainColumns(1), tokens);
    EXPECT_EQ(sqlServer, "CREATE TABLE $OBJECT$ (\n  c1 int) \nON $FILEGROUP$ \n<EOS>");
    // Without a tablespace of its own the object gets no clause, tokens or not.
    object.tablespace.Empty();
    EXPECT_EQ(Written(object, {}, *PlainColumns(1), tokens),
              "CREATE TABLE $OBJECT$ (\n  c1 int) \n<EOS>");
    structVxlStorage oracle;
    // The text "(none)" counts as no buffer pool: the expected STORAGE clause holds PCTINCREASE
    // alone. The free space of 10 is written before that clause, not inside it.
    oracle.bufferPool = "(none)";
    oracle.pctFree = 10;
    EXPECT_EQ(Text(DbOracle, oracle, *PlainColumns(1)),
              "CREATE TABLE dw.sales (\n  c1 int) \n PCTFREE 10 \nSTORAGE ( PCTINCREASE 0 ) \n<EOS>");
}

TEST(CreateTableLayoutTest, NamesInsideLiteralsHaveTheirQuotesDoubled) {
    structVxlObject object = VxlTest::SalesTable(DbSqlServer);
    // The name goes into a string literal, so its one quote becomes two and dw.[o'sales] is
    // written as N'dw.[o''sales]'. The square brackets are kept as they are.
    object.sqlName = "dw.[o'sales]";
    structVxlStorage storage;
    storage.options.vardecimal = 1;
    EXPECT_EQ(FollowUps(object, storage, false, false),
              "exec sys.sp_tableoption N'dw.[o''sales]', 'vardecimal storage format', 'on';{VX_EOS}\n");
    // Oracle's NOLOGGING only when asked for; DB2 options only when there are some.
    EXPECT_EQ(FollowUps(VxlTest::SalesTable(DbOracle), {}, false, false), "");
    structVxlStorage db2;
    // With the free space at -1 there is no option left to set, so the result is an empty list and
    // not a refusal.
    db2.pctFree = -1;
    EXPECT_EQ(FollowUps(VxlTest::SalesTable(DbDb2), db2, false, false), "");
}

}  // namespace

namespace {

// The plant member is a plain function pointer, so the lambdas in the table cannot capture
// anything and get the name as a parameter. Each one also sets whatever else its clause needs,
// such as the index flag or the distribution kind.
struct WrittenNameCase {
    const char* place;
    int dbType;
    void (*plant)(structVxlObject& object, structVxlStorage& storage, structVxlColumnList& columns,
                  const CString& name);
};

// Every name the statement and its follow-ups write, each in a type whose clauses write it.
const WrittenNameCase kWrittenNames[] = {
    {"table", DbGreenplum, [](structVxlObject& o, structVxlStorage&, structVxlColumnList&, const CString& n) {
         // Only the part after the dot is replaced. The test looks for that part in quotes by
         // itself, so quoting the qualified name as a whole would not pass.
         o.sqlName = "dw." + n;
     }},
    {"column", DbOracle, [](structVxlObject&, structVxlStorage&, structVxlColumnList& c, const CString& n) {
         c.columns[2].colName = n;
     }},
    {"primary index", DbTeradata, [](structVxlObject&, structVxlStorage& s, structVxlColumnList&, const CString& n) {
         s.indexPresent = 1;
         s.indexName = n;
     }},
    {"primary index column", DbTeradata,
     [](structVxlObject&, structVxlStorage& s, structVxlColumnList&, const CString& n) {
         s.indexPresent = 1;
         // The planted name stands second here, after a comma and a blank, while the distribution
         // row puts it first with no blank after the comma. Between them the two rows cover both
         // positions and both spacings of a column list.
         s.indexColumns = "store_key, " + n;
     }},
    {"distribution column", DbGreenplum,
     [](structVxlObject&, structVxlStorage& s, structVxlColumnList&, const CString& n) {
         s.distributionKind = "Hash";
         s.distributionColumns = n + ",product_key";
     }},
    {"organize column", DbNetezza, [](structVxlObject&, structVxlStorage& s, structVxlColumnList&, const CString& n) {
         s.organizeColumns = n;
     }},
    {"owner", DbGreenplum, [](structVxlObject& o, structVxlStorage&, structVxlColumnList&, const CString& n) {
         o.owner = n;
     }},
};

// A name past every type's documented limit in any place the statements write one
// refuses the statements with the writer's reason; a name that is no plain name is
// quoted there, the statements otherwise as they were.
TEST(CreateTableNamesTest, EveryWrittenNameIsHeldAndQuotedByTheWriter) {
    // The name is made of plain letters that need no quoting, so its length alone can cause the
    // refusal.
    const CString tooLong(std::string(1000, 'n').c_str());
    for (const WrittenNameCase& row : kWrittenNames) {
        SCOPED_TRACE(row.place);
        structVxlObject object = VxlTest::SalesTable(row.dbType);
        structVxlStorage storage = VxlTest::SalesStorage(row.dbType);
        auto columns = VxlTest::SalesColumns(row.dbType);
        const std::string before = Written(object, storage, *columns, {}) + FollowUps(object, storage, false, true);
        row.plant(object, storage, *columns, tooLong);
        // The rows do not say which of the two writers meets the name, so both texts are joined
        // and searched as one. The last argument is true to include the follow-ups that depend on
        // it.
        const std::string refused = Written(object, storage, *columns, {}) + FollowUps(object, storage, false, true);
        EXPECT_NE(refused.find("refused: more than a name of"), std::string::npos) << refused;

        // All three parts are built anew, so this half starts from the same state as the text held
        // in before.
        object = VxlTest::SalesTable(row.dbType);
        storage = VxlTest::SalesStorage(row.dbType);
        columns = VxlTest::SalesColumns(row.dbType);
        row.plant(object, storage, *columns, "Sales Key");
        const std::string quoted = Written(object, storage, *columns, {}) + FollowUps(object, storage, false, true);
        EXPECT_NE(quoted.find("\"Sales Key\""), std::string::npos) << quoted;
        EXPECT_EQ(quoted.find("refused"), std::string::npos) << quoted;
        // The planted name must have changed the text. The search above could not show this if the
        // untouched fixtures already held the quoted name.
        EXPECT_NE(quoted, before);
    }
}

// Greenplum's ALTER TABLE ... OWNER TO takes the role as a name (PostgreSQL's ALTER
// TABLE: "OWNER TO { new_owner | CURRENT_ROLE | CURRENT_USER | SESSION_USER }"), a name
// with a blank or capitals in double quotes; tokens stand for the role as they are.
TEST(CreateTableNamesTest, GreenplumOwnerIsWrittenAsAName) {
    structVxlObject object = VxlTest::SalesTable(DbGreenplum);
    // The blank makes quotes necessary here, while the underscore in the second name does not.
    // With tokens on, $OWNER$ stays unquoted in spite of its capitals.
    object.owner = "ETL Owner";
    EXPECT_EQ(FollowUps(object, {}, false, false), "ALTER TABLE dw.sales OWNER TO \"ETL Owner\";{VX_EOS}\n");
    object.owner = "etl_owner";
    EXPECT_EQ(FollowUps(object, {}, false, false), "ALTER TABLE dw.sales OWNER TO etl_owner;{VX_EOS}\n");
    EXPECT_EQ(FollowUps(object, {}, true, false), "ALTER TABLE $OBJECT$ OWNER TO $OWNER$;{VX_EOS}\n");
}

}  // namespace

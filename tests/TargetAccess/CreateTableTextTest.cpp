// CREATE TABLE statements per target database type, compared with golden files, and their line layout.
#include <gtest/gtest.h>

#include <string>

#include "GoldenTexts.h"
#include "TableFixtures.h"
#include "TargetAccess/CreateTableText.h"

namespace {

using Orlevant::TargetAccess::CreateTableFollowUps;
using Orlevant::TargetAccess::CreateTableShape;
using Orlevant::TargetAccess::CreateTableText;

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

// The statement and its follow-ups as the statement log holds them, one
// "{VX_EOS}" line end per statement.
std::string LoggedStatements(int dbType, const CreateTableShape& shape) {
    const structVxlObject object = VxlTest::SalesTable(dbType);
    const structVxlStorage storage = VxlTest::SalesStorage(dbType);
    std::string log = std::string(CreateTableText(object, storage, *VxlTest::SalesColumns(dbType), shape)) +
                      "{VX_EOS}\n";
    for (const auto& followUp : CreateTableFollowUps(object, storage, shape.tokens, true)) {
        log += std::string(followUp.statement) + "{VX_EOS}\n";
    }
    return log;
}

class CreateTableGoldenTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(CreateTableGoldenTest, StatementsMatchTheGoldenFiles) {
    const TypeCase& type = GetParam();
    CreateTableShape plain;
    plain.blockSeparator = "<EOS>";
    EXPECT_TRUE(VxlTest::MatchesGolden(type.goldenType, "CreateTable.sql", LoggedStatements(type.dbType, plain)));
    CreateTableShape tokens = plain;
    tokens.tokens = true;
    tokens.columnComments = true;
    EXPECT_TRUE(VxlTest::MatchesGolden(type.goldenType, "CreateTableTokens.sql",
                              LoggedStatements(type.dbType, tokens)));
}

INSTANTIATE_TEST_SUITE_P(Types, CreateTableGoldenTest, ::testing::ValuesIn(kTypes),
                         [](const ::testing::TestParamInfo<TypeCase>& parameter) {
                             return VxlTest::GoldenFolder(parameter.param.dbType);
                         });

std::unique_ptr<structVxlColumnList> PlainColumns(int count, const char* type = "int") {
    auto list = MakeColumnList();
    for (int i = 1; i <= count; ++i) {
        list->columns[++list->count].colName.Format("c%d", i);
        list->columns[list->count].dataType = type;
    }
    return list;
}

std::string Text(int dbType, const structVxlStorage& storage, const structVxlColumnList& columns,
                 CreateTableShape shape = {}) {
    structVxlObject object = VxlTest::SalesTable(dbType);
    object.tablespace.Empty();
    return std::string(CreateTableText(object, storage, columns, shape));
}

TEST(CreateTableLayoutTest, FirstLineHoldsThreeColumnsLaterLinesFour) {
    const std::string text = Text(DbSqlServer, {}, *PlainColumns(8));
    EXPECT_EQ(text, "CREATE TABLE dw.sales (\n  c1 int, c2 int, c3 int \n, c4 int, c5 int, c6 int, c7 int \n, c8 int"
                    ") \n<EOS>");
}

TEST(CreateTableLayoutTest, ALineBreaksBeforeItWouldPassTheMaximumLength) {
    auto columns = PlainColumns(2, "varchar(40)");
    columns->columns[2].colName = std::string(60, 'x').c_str();
    const std::string text = Text(DbOther, {}, *columns);
    EXPECT_EQ(text, "CREATE TABLE dw.sales (\n  c1 varchar(40) \n, " + std::string(60, 'x') + " varchar(40)) \n<EOS>");
    // Only the columns: no header, no closing clauses.
    CreateTableShape columnsOnly;
    columnsOnly.columnsOnly = true;
    EXPECT_EQ(Text(DbOther, {}, *PlainColumns(2), columnsOnly), "  c1 int, c2 int");
}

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
        storage.pctFree = row.pctFree;
        const std::string text = Text(DbTeradata, storage, *PlainColumns(1));
        EXPECT_EQ(text.substr(0, text.find("  c1")), row.expected) << row.pctFree;
    }
}

TEST(CreateTableLayoutTest, PdwOpensAndClosesItsWithClauseEvenWithNothingInIt) {
    EXPECT_EQ(Text(DbPdw, {}, *PlainColumns(1)), "CREATE TABLE dw.sales (\n  c1 int) \nWITH (     ) \n<EOS>");
    structVxlStorage roundRobin;
    roundRobin.distributionKind = "Random (Round-Robin)";
    EXPECT_EQ(Text(DbPdw, roundRobin, *PlainColumns(1)),
              "CREATE TABLE dw.sales (\n  c1 int) \nWITH (DISTRIBUTION = ROUND_ROBIN \n     ) \n<EOS>");
    roundRobin.distributionKind = "replicate";
    EXPECT_EQ(Text(DbPdw, roundRobin, *PlainColumns(1)),
              "CREATE TABLE dw.sales (\n  c1 int) \nWITH (DISTRIBUTION = REPLICATE \n     ) \n<EOS>");
}

TEST(CreateTableLayoutTest, TablespaceTokensAndOracleBufferPool) {
    CreateTableShape tokens;
    tokens.tokens = true;
    structVxlObject object = VxlTest::SalesTable(DbSqlServer);
    const std::string sqlServer = std::string(CreateTableText(object, {}, *PlainColumns(1), tokens));
    EXPECT_EQ(sqlServer, "CREATE TABLE $OBJECT$ (\n  c1 int) \nON $FILEGROUP$ \n<EOS>");
    // Without a tablespace of its own the object gets no clause, tokens or not.
    object.tablespace.Empty();
    EXPECT_EQ(std::string(CreateTableText(object, {}, *PlainColumns(1), tokens)),
              "CREATE TABLE $OBJECT$ (\n  c1 int) \n<EOS>");
    structVxlStorage oracle;
    oracle.bufferPool = "(none)";
    oracle.pctFree = 10;
    EXPECT_EQ(Text(DbOracle, oracle, *PlainColumns(1)),
              "CREATE TABLE dw.sales (\n  c1 int) \n PCTFREE 10 \nSTORAGE ( PCTINCREASE 0 ) \n<EOS>");
}

TEST(CreateTableLayoutTest, NamesInsideLiteralsHaveTheirQuotesDoubled) {
    structVxlObject object = VxlTest::SalesTable(DbSqlServer);
    object.sqlName = "dw.[o'sales]";
    structVxlStorage storage;
    storage.options.vardecimal = 1;
    const auto followUps = CreateTableFollowUps(object, storage, false, false);
    ASSERT_EQ(followUps.size(), 1u);
    EXPECT_EQ(std::string(followUps[0].statement),
              "exec sys.sp_tableoption N'dw.[o''sales]', 'vardecimal storage format', 'on';");
    // Oracle's NOLOGGING only when asked for; DB2 options only when there are some.
    EXPECT_TRUE(CreateTableFollowUps(VxlTest::SalesTable(DbOracle), {}, false, false).empty());
    structVxlStorage db2;
    db2.pctFree = -1;
    EXPECT_TRUE(CreateTableFollowUps(VxlTest::SalesTable(DbDb2), db2, false, false).empty());
}

}  // namespace

// Columns read back from real tables on both test databases: through the ODBC catalog call on each, and
// through the PostgreSQL-family catalog query on PostgreSQL.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RecordingView.h"
#include "TargetAccess/TargetColumnFields.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"

namespace {

using Orlevant::TargetAccess::LengthOf;
using Orlevant::TargetAccess::PrecisionOf;
using Orlevant::TargetAccess::ScaleOf;
using Orlevant::TargetAccess::TargetOperations;

// The connection takes key 10 of this range and the table object key 11, so both rest on the range
// that is handed to the fixture.
constexpr VxlTest::KeyRange kDatabaseColumnsKeys = VxlTest::RepositoryKeys("DatabaseColumnsTest");

constexpr int kDatabaseColumnsConnection = kDatabaseColumnsKeys.Key(10);

class DatabaseColumnsTest : public VxlTest::RealTargetTest {
protected:
    DatabaseColumnsTest() : RealTargetTest(kDatabaseColumnsKeys, kDatabaseColumnsConnection) {}

    void Arrange() override {
        // The columns differ on purpose in what a read can return: one is NOT NULL, one has a
        // length and a default, one has precision and scale, and one has no size. The order
        // matters, since the tests address the columns by number.
        db->Execute("CREATE TABLE vxl_t77_cols (id integer NOT NULL, name varchar(20) DEFAULT 'x', "
                    "amount numeric(12,3), born date)");
    }

    void Cleanup() override {
        // IF EXISTS lets this run whether or not the tables are there. The second table, with a
        // quote in its name, is created by one PostgreSQL test alone.
        db->Execute("DROP TABLE IF EXISTS vxl_t77_cols");
        if (IsPostgreSql()) {
            db->Execute("DROP TABLE IF EXISTS \"vxl_t77_o'q\"");
        }
    }

    // The type given here selects how columns are read, whatever database is really connected:
    // DbOther goes through the ODBC catalog call, DbParAccel and DbGreenplum through the catalog
    // query. The schema is left unset, and a test that wants one sets it afterwards.
    static structVxlObject Table(int dbType, const char* name) {
        structVxlObject object;
        object.loaded = true;
        object.objKey = kDatabaseColumnsKeys.Key(11);
        object.objType = static_cast<int>(Orlevant::ObjectType::LoadTable);
        object.connectKey = kDatabaseColumnsConnection;
        object.effectiveDbType = dbType;
        object.typeName = "Load Table";
        object.name = name;
        object.qualifiedName = name;
        return object;
    }

    // The columns' names and nulls flags, as "name:flag" texts.
    static std::vector<std::string> NamesAndNulls(const structVxlColumnList& columns) {
        std::vector<std::string> read;
        for (int i = 1; i <= columns.count; ++i) {
            read.push_back(std::string(columns.columns[i].colName) + ":" + std::string(columns.columns[i].nullsFlag));
        }
        return read;
    }
};

TEST_P(DatabaseColumnsTest, TheOdbcCatalogGivesEveryColumnInOrder) {
    auto columns = MakeColumnList();
    structVxlObject table = Table(DbOther, "vxl_t77_cols");
    ASSERT_TRUE(operations->GetDatabaseColumns(table, *columns)) << operations->lastError.str();
    EXPECT_TRUE(columns->loaded);
    EXPECT_EQ(columns->dbType, DbOther);
    EXPECT_EQ(NamesAndNulls(*columns),
              (std::vector<std::string>{"\"id\":N", "\"name\":Y", "\"amount\":Y", "\"born\":Y"}));
    // On this path the length of a varchar is found in the precision, while the PostgreSQL catalog
    // query gives the same 20 as the length. Code that reads sizes has to know which path filled
    // the list.
    EXPECT_EQ(PrecisionOf(columns->columns[2]), 20);
    // The SQLite driver gives numeric(12,3) a size of 3 and 10 digits; the sizes are
    // the driver's, taken as they come.
    if (IsPostgreSql()) {
        EXPECT_EQ(PrecisionOf(columns->columns[3]), 12);
        EXPECT_EQ(ScaleOf(columns->columns[3]), 3);
    }
    // This path has no defaults to give.
    EXPECT_TRUE(columns->columns[2].defaultValue.IsEmpty());

    // A table that is not there reads as no columns.
    structVxlObject missing = Table(DbOther, "vxl_t77_missing");
    // The list still holds the four columns of the first read, so a count of 0 also shows that a
    // new read discards the old ones. A missing table is a successful read: the call returns true
    // and no error message is shown.
    ASSERT_TRUE(operations->GetDatabaseColumns(missing, *columns)) << operations->lastError.str();
    EXPECT_TRUE(columns->loaded);
    EXPECT_EQ(columns->count, 0);
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
}

// The information schema query is PostgreSQL's, so these run on PostgreSQL alone.
using DatabaseColumnsOnPostgreSqlTest = DatabaseColumnsTest;

TEST_P(DatabaseColumnsOnPostgreSqlTest, ThePostgresCatalogGivesTypesSizesAndDefaults) {
    auto columns = MakeColumnList();
    // The table was created without quotes, so PostgreSQL stores its name in lower case. Asking in
    // capitals shows that the query finds it all the same.
    structVxlObject table = Table(DbParAccel, "VXL_T77_COLS");
    table.schema = "public";
    ASSERT_TRUE(operations->GetDatabaseColumns(table, *columns)) << operations->lastError.str();
    EXPECT_EQ(columns->dbType, DbParAccel);
    EXPECT_EQ(NamesAndNulls(*columns),
              (std::vector<std::string>{"\"id\":N", "\"name\":Y", "\"amount\":Y", "\"born\":Y"}));
    ASSERT_EQ(columns->count, 4);
    const structVxlColumn& name = columns->columns[2];
    EXPECT_EQ(name.dataType, "character varying");
    EXPECT_EQ(LengthOf(name), 20);
    // PostgreSQL returns a default as an expression with its cast, not as the bare 'x' of the
    // CREATE TABLE statement.
    EXPECT_EQ(name.defaultValue, "'x'::character varying");
    const structVxlColumn& amount = columns->columns[3];
    EXPECT_EQ(amount.dataType, "numeric");
    EXPECT_EQ(PrecisionOf(amount), 12);
    EXPECT_EQ(ScaleOf(amount), 3);
    EXPECT_EQ(columns->columns[4].dataType, "date");
    EXPECT_TRUE(operations->statementLog.IsEmpty());

    // The repository's types of the same table pair with every column.
    auto repository = MakeColumnList();
    // The names differ from the database's in case and have no quotes around them. The types also
    // agree position by position, so the expected pairing would come out by either rule and does
    // not show which one made it.
    const char* const repositoryTypes[][2] = {
        {"ID", "INT"}, {"NAME", "VARCHAR(20)"}, {"AMOUNT", "DECIMAL(12,3)"}, {"BORN", "DATE"}};
    for (const auto& type : repositoryTypes) {
        structVxlColumn& column = repository->columns[++repository->count];
        column.colName = type[0];
        column.dataType = type[1];
    }
    std::vector<int> databaseMatches;
    std::vector<int> repositoryMatches;
    TargetOperations::MatchColumns(DbParAccel, *columns, *repository, databaseMatches, repositoryMatches);
    EXPECT_EQ(repositoryMatches, (std::vector<int>{0, 1, 2, 3, 4}));
    for (int i = 1; i <= 4; ++i) {
        const structVxlColumn& column = columns->columns[i];
        // Equal numbers can be compared directly because the pairing above is 1 to 1 through 4 to
        // 4. The sizes are the ones read from the database, in the field the ParAccel rules look
        // at.
        EXPECT_TRUE(TargetOperations::IsSameDataType(DbParAccel, repository->columns[i].dataType, column.dataType,
                                                     LengthOf(column), PrecisionOf(column), ScaleOf(column)))
            << i;
    }
}

TEST_P(DatabaseColumnsOnPostgreSqlTest, AQuoteInTheTableNameStaysInsideTheLiteral) {
    // The double quotes let the name contain an apostrophe. In the catalog query the name stands
    // inside a string literal, where an apostrophe that is not doubled would end the literal early
    // and spoil the query.
    db->Execute("CREATE TABLE \"vxl_t77_o'q\" (a integer)");
    auto columns = MakeColumnList();
    structVxlObject table = Table(DbGreenplum, "vxl_t77_o'q");
    ASSERT_TRUE(operations->GetDatabaseColumns(table, *columns)) << operations->lastError.str();
    EXPECT_EQ(NamesAndNulls(*columns), (std::vector<std::string>{"\"a\":Y"}));
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, DatabaseColumnsTest, VxlTest::EverySourceAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);
// The alias gives the PostgreSQL tests a suite name of their own over the same fixture class, so
// they need this separate instantiation and do not run with the other sources.
INSTANTIATE_TEST_SUITE_P(PostgreSql, DatabaseColumnsOnPostgreSqlTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

}  // namespace

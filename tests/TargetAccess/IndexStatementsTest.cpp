// The index statements of every target type, compared with the golden texts under expected/<type>/.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GoldenTexts.h"
#include "IndexRepositoryRows.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"

namespace {

using VxlTest::IndexRow;

constexpr VxlTest::KeyRange kIndexStatementsKeys = VxlTest::RepositoryKeys("IndexStatementsTest");

// No row is stored under this key. It only links the index rows to the table structure the tests
// pass in, so it may lie outside the removed range.
constexpr int kIndexStatementsTable = kIndexStatementsKeys.Key(10);
constexpr int kClustered = kIndexStatementsKeys.Key(11);
constexpr int kIndexStatementsPlain = kIndexStatementsKeys.Key(12);
constexpr int kPrimaryKey = kIndexStatementsKeys.Key(13);
constexpr int kColumnstore = kIndexStatementsKeys.Key(14);
constexpr int kHash = kIndexStatementsKeys.Key(15);
constexpr int kHostileName = kIndexStatementsKeys.Key(16);
// The rows of the clause words' cases, one key each from here.
constexpr int kClauseWordsFirst = kIndexStatementsKeys.Key(17);
// Upper end of every removal in these tests. An index row with a higher key would survive into
// later runs.
constexpr int kLastIndexRow = kIndexStatementsKeys.Key(40);

// The fixture indexes of table dw.sales: one row serves every type, each type reads what it knows.
std::vector<IndexRow> FixtureIndexes() {
    // In options, create_stats, buildopts and function_index hold a four-digit length, a semicolon
    // and then the text itself. COLLECT STATISTICS has 18 characters, hence 0018. Whoever edits
    // such a text must change its length too, since the text may contain any character and is not
    // ended by the semicolon alone.
    IndexRow clustered;
    clustered.key = kClustered;
    clustered.ownerKey = kIndexStatementsTable;
    clustered.name = "cx_sales";
    clustered.clustered = "Y";
    clustered.tablespace = "ix_space";
    clustered.options =
        "sortintemp=TRUE;datacompression=PAGE;compute_stats;compressed=0;create_stats=0018;COLLECT STATISTICS;";
    clustered.where = "amount > 0";  // a clustered index takes no filter
    clustered.parallel = "2";
    clustered.pctFree = "90";
    clustered.pctFree2 = "5";
    clustered.minPctUsed = "10";
    clustered.pctIncrease = "50";
    clustered.initialKb = "64";
    clustered.nextKb = "128";
    clustered.bufferPool = "k";
    clustered.columns = {"sale_date"};

    IndexRow plain;
    plain.key = kIndexStatementsPlain;
    plain.ownerKey = kIndexStatementsTable;
    plain.name = "ix_sales_customer";
    plain.where = "region <> 'X'";
    plain.parallel = "1";
    plain.pctIncrease = "20010";
    plain.pctFree = "5";
    plain.minExtents = "1";
    plain.maxExtents = "99";
    plain.options = "buildopts=0011;ONLINE = ON;invisible=TRUE;compressed=3;";
    // The trailing space in the second name is part of the case; trimming it here would change the
    // input behind the golden texts.
    plain.columns = {"customer_id", "region "};
    plain.includeColumns = {"amount"};

    IndexRow primaryKey;
    primaryKey.key = kPrimaryKey;
    primaryKey.ownerKey = kIndexStatementsTable;
    primaryKey.name = "pk_sales";
    primaryKey.unique = "Y";
    primaryKey.keyType = "a";
    // Shows up in the Oracle test below as ALTER INDEX ... PARALLEL 4, a second statement that
    // follows the creation of the key.
    primaryKey.parallel = "4";
    primaryKey.pctFree = "0";
    primaryKey.columns = {"sale_id"};
    // Bitmap on Oracle and Greenplum, clustered columnstore on SQL Server and PDW.
    IndexRow columnstore;
    columnstore.key = kColumnstore;
    columnstore.ownerKey = kIndexStatementsTable;
    columnstore.name = "bx_sales";
    columnstore.indexType = "B";
    columnstore.clustered = "Y";
    // The length 0013 counts the space after OFF: "ONLINE = OFF " has 13 characters.
    columnstore.options = "columnstore=TRUE;buildopts=0013;ONLINE = OFF ;";
    columnstore.columns = {"region"};

    // A hash index on Teradata, a plain one elsewhere; its columns come from the function text.
    IndexRow hash;
    hash.key = kHash;
    hash.ownerKey = kIndexStatementsTable;
    hash.name = "hx_sales";
    hash.indexType = "H";
    // UPPER(region) has 13 characters. The row names no columns, so InsertIndexRow writes only its
    // header and no vx_index_col row.
    hash.options = "function_index=0013;UPPER(region);";
    hash.hashDistribution = "customer_id";
    hash.hashOrderBy = "sale_date";
    // A name that would end the statement and start one of its own.
    IndexRow hostile;
    hostile.key = kHostileName;
    hostile.ownerKey = kIndexStatementsTable;
    // LiteralOrNull writes the name as a text literal, so it reaches the repository whole. The
    // refusal is left to the operations that read it back.
    hostile.name = "ix_sales; DROP TABLE victim; --";
    hostile.columns = {"region"};
    return {clustered, plain, primaryKey, columnstore, hash, hostile};
}

// The test parameter is the target type, while the repository is the SQLite one for each of them.
// SetUp stores the fixture indexes and links the operations, a test then asks for statements that
// are only logged, and TearDown removes the rows again. IndexClauseWordsTest uses the same class
// under a second name.
class IndexStatementsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        const VxlTest::TestDataSource& source = VxlTest::TestDataSourceOf(VxlTest::TestDatabase::Sqlite);
        VxlTest::UseTestRepository(source);
        db = std::make_unique<VxlTest::DirectConnection>(source, kIndexStatementsKeys);
        // Rows left by a run that stopped before its TearDown are cleared first, so the inserts
        // start from an empty range.
        VxlTest::RemoveIndexRows(*db, kClustered, kLastIndexRow);
        for (const IndexRow& row : FixtureIndexes()) {
            VxlTest::InsertIndexRow(*db, row);
        }
        // Linked once the rows are in place, and released first in TearDown, before the rows are
        // deleted.
        linked = std::make_unique<VxlTest::LinkedOperations>(view);
        operations = linked->operations.get();
    }
    void TearDown() override {
        linked.reset();
        VxlTest::RemoveIndexRows(*db, kClustered, kLastIndexRow);
    }

    structVxlObject Table() const { return VxlTest::SalesTable(kIndexStatementsTable, GetParam()); }

    VxlTest::RecordingView view;
    std::unique_ptr<VxlTest::DirectConnection> db;
    std::unique_ptr<VxlTest::LinkedOperations> linked;
    Orlevant::TargetAccess::TargetOperations* operations = nullptr;
};

TEST_P(IndexStatementsTest, CreateAndDropMatchTheGoldenText) {
    structVxlObject table = Table();
    // kHostileName is left out because its statements are refused; it has a test of its own.
    // EXPECT rather than ASSERT lets the remaining indexes run after one fails, with the key in
    // the message to tell which.
    for (const int key : {kClustered, kIndexStatementsPlain, kPrimaryKey, kColumnstore, kHash}) {
        EXPECT_TRUE(operations->CreateIndex(table, key, false)) << key << ": " << operations->lastError.str();
    }
    // A second loop, so the golden text holds all creates before all drops. Merging the loops
    // would change that order. Five creates and five drops also make up the ten audit rows counted
    // below.
    for (const int key : {kClustered, kIndexStatementsPlain, kPrimaryKey, kColumnstore, kHash}) {
        EXPECT_TRUE(operations->DropIndex(table, key, false)) << key << ": " << operations->lastError.str();
    }
    // The log is compared as a whole, so a statement added, lost or moved for one type fails
    // against that type's golden text.
    EXPECT_TRUE(VxlTest::MatchesGolden(GetParam(), "IndexStatements.sql", VxlTest::LogAsLines(operations->statementLog)));
    // Every statement is only logged, each with its audit row.
    EXPECT_EQ(view.CallsOf("WriteAuditRow").size(), 10u);
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
}

TEST_P(IndexStatementsTest, AnIndexNameThatIsMoreThanANameIsRefused) {
    structVxlObject table = Table();
    EXPECT_FALSE(operations->CreateIndex(table, kHostileName, false));
    // The message names the table, the target type and the rejected name in full, and differs
    // between the types only in the name of the type.
    EXPECT_EQ(operations->lastError, "Fact Table sales has a name that is not an identifier of " +
                                         DatabaseTypeName(GetParam()) + ": ix_sales; DROP TABLE victim; --");
    EXPECT_FALSE(operations->DropIndex(table, kHostileName, false));
    // The create and the drop each show one message with the same text. lastError is that of the
    // drop here, and the create's was checked above.
    EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>(2, operations->lastError.str()));
    // The refusal comes before anything is logged, so not even a part of a statement may be left
    // in the log.
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
    EXPECT_TRUE(view.CallsOf("WriteAuditRow").empty());
}

// An Oracle index lives in its table's schema (DROP INDEX [ schema. ] index, ALTER INDEX
// [ schema. ] index): it is qualified by the qualifiers of the table's SQL name, whatever
// letters the SQL name spells the table's own name in, never left to the session's
// current schema.
TEST(OracleIndexQualifiersTest, AnIndexIsQualifiedByItsTablesSchemaWhateverTheLetters) {
    // A plain TEST has no fixture, so the steps of SetUp and TearDown are repeated here by hand,
    // in the same order.
    const VxlTest::TestDataSource& source = VxlTest::TestDataSourceOf(VxlTest::TestDatabase::Sqlite);
    VxlTest::UseTestRepository(source);
    VxlTest::DirectConnection db(source, kIndexStatementsKeys);
    VxlTest::RemoveIndexRows(db, kClustered, kLastIndexRow);
    for (const IndexRow& row : FixtureIndexes()) {
        VxlTest::InsertIndexRow(db, row);
    }
    VxlTest::RecordingView view;
    {
        // The inner block ends the life of the linked operations before the rows they read are
        // removed.
        VxlTest::LinkedOperations linked(view);
        structVxlObject table = VxlTest::SalesTable(kIndexStatementsTable, DbOracle);
        // Only the SQL name is in capitals; schema and name stay "dw" and "sales". The expected
        // DW. prefix can therefore come only from the SQL name, and code that took the schema
        // field would yield dw. and fail.
        table.sqlName = "DW.SALES";
        EXPECT_TRUE(linked.operations->DropIndex(table, kIndexStatementsPlain, false)) << linked.operations->lastError.str();
        EXPECT_TRUE(linked.operations->CreateIndex(table, kPrimaryKey, false)) << linked.operations->lastError.str();
        // Both calls write to the same log, so each statement is searched for in it rather than
        // compared with the whole.
        const std::string log = linked.operations->statementLog.str();
        EXPECT_NE(log.find("DROP INDEX DW.ix_sales_customer ;{VX_EOS}"), std::string::npos) << log;
        EXPECT_NE(log.find("ALTER INDEX DW.pk_sales NOLOGGING PARALLEL 4{VX_EOS}"), std::string::npos) << log;
    }
    VxlTest::RemoveIndexRows(db, kClustered, kLastIndexRow);
}

// One set of clause values for one target type. A case sets either clause or refusal and leaves
// the other nullptr; the test branches on clause.
struct IndexClauseWordsCase {
    const char* what;
    int dbType;
    const char* options;
    const char* hashDistribution;
    const char* hashOrderBy;
    const char* clause;   // made with this text in its statement; nullptr: refused
    const char* refusal;  // the whole refusal
};

// Some values of the index row are written as the words of their clauses: SQL Server's
// DATA_COMPRESSION = { NONE | ROW | PAGE | COLUMNSTORE | COLUMNSTORE_ARCHIVE }, Teradata's
// hash index BY (column_name [,...]) and ORDER BY [VALUES | HASH] (column_name). Any
// other value would be text of its own in the statement, and refuses it before it is made.
using IndexClauseWordsTest = IndexStatementsTest;

// The alias shares the fixture but gives the suite a name of its own, so it gets its own list of
// types below and is not run for the others.
TEST_P(IndexClauseWordsTest, ClauseValuesAreTheWordsTheirClausesTake) {
    // Accepted words are written as they were stored: columnstore_archive stays in lower case. In
    // the last case the refusal starts at "(sale_date)", without HASH, so the leading word is
    // taken as part of the clause and only the rest is checked as a column list. The length 0006
    // is that of "region".
    const IndexClauseWordsCase cases[] = {
        {"a compression word in any letter case", DbSqlServer, "datacompression=columnstore_archive;", "NULL", "NULL",
         "DATA_COMPRESSION=columnstore_archive", nullptr},
        {"a compression that goes on", DbSqlServer, "datacompression=PAGE) ON [PRIMARY] DROP TABLE victim --",
         "NULL", "NULL", nullptr,
         "Index ix_words of Fact Table sales has the data compression PAGE) ON [PRIMARY] DROP TABLE victim --, "
         "which is none of SQL Server's (NONE, ROW, PAGE, COLUMNSTORE, COLUMNSTORE_ARCHIVE); nothing was changed"},
        {"hash lists in parentheses", DbTeradata, "function_index=0006;region;", "(customer_id, region)",
         "VALUES (sale_date)", "BY (customer_id, region) ORDER BY VALUES (sale_date)", nullptr},
        {"a distribution that goes on", DbTeradata, "function_index=0006;region;",
         "(customer_id) ; DROP TABLE victim", "NULL", nullptr,
         "Fact Table sales has a column whose name is not an identifier of Teradata: (customer_id) ; DROP TABLE "
         "victim"},
        {"an ordering that goes on", DbTeradata, "function_index=0006;region;", "customer_id",
         "HASH (sale_date) ; DELETE FROM victim", nullptr,
         "Fact Table sales has a column whose name is not an identifier of Teradata: (sale_date) ; DELETE FROM "
         "victim"},
    };
    int key = kClauseWordsFirst;
    for (const IndexClauseWordsCase& c : cases) {
        // A case runs only for its own type: two of them for SQL Server, three for Teradata.
        if (c.dbType != GetParam()) {
            continue;
        }
        SCOPED_TRACE(c.what);
        IndexRow row;
        // Raised before use, so the first row stored gets the key after kClauseWordsFirst. The
        // keys have to stay within kLastIndexRow, or TearDown would leave rows behind.
        row.key = ++key;
        row.ownerKey = kIndexStatementsTable;
        row.name = "ix_words";
        // The hash clauses belong to a hash index, so the Teradata cases need type H; the
        // compression cases use an ordinary index.
        row.indexType = c.dbType == DbTeradata ? "H" : "N";
        row.options = c.options;
        // The text "NULL" in a case leaves the repository column NULL, as LiteralOrNull passes it
        // on without quotes.
        row.hashDistribution = c.hashDistribution;
        row.hashOrderBy = c.hashOrderBy;
        row.columns = {"region"};
        VxlTest::InsertIndexRow(*db, row);
        structVxlObject table = Table();
        // The cases of a type share one fixture, so the log and the recorded calls of the case
        // before must go. Otherwise the checks for an empty log and for exactly one message would
        // see them.
        operations->statementLog.Empty();
        view.calls.clear();
        const bool made = operations->CreateIndex(table, row.key, false);
        if (c.clause != nullptr) {
            EXPECT_TRUE(made) << operations->lastError.str();
            // Only the clause is looked for; the rest of the statement is the business of the
            // golden texts.
            EXPECT_NE(operations->statementLog.Find(c.clause), -1) << operations->statementLog.str();
            continue;
        }
        EXPECT_FALSE(made);
        EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
        // lastError and the one message shown must both be the whole refusal, so a changed word in
        // it fails the case.
        EXPECT_EQ(operations->lastError.str(), c.refusal);
        EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{c.refusal});
    }
}

// GoldenFolder, which names the folder of a type's expected texts, also names the test, so a
// failing test points to its type.
INSTANTIATE_TEST_SUITE_P(Types, IndexClauseWordsTest, ::testing::Values(DbSqlServer, DbTeradata),
                         [](const auto& param) { return VxlTest::GoldenFolder(param.param); });

INSTANTIATE_TEST_SUITE_P(Types, IndexStatementsTest,
                         ::testing::Values(DbOther, DbSqlServer, DbDb2, DbTeradata, DbOracle, DbGreenplum, DbParAccel,
                                           DbPdw, DbCustom),
                         [](const auto& param) { return VxlTest::GoldenFolder(param.param); });

}  // namespace

namespace {

// One rename on a type: the statement logged, or none.
struct RenameCase {
    const char* name = "";
    int dbType = 0;
    const char* statement = "";  // empty: refused without a statement
    // The whole lastError after the call. Empty with an empty statement means the type refuses
    // without giving a reason, as Netezza, ParAccel and Teradata do here.
    const char* error = "";
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of its bytes.
void PrintTo(const RenameCase& c, std::ostream* out) { *out << c.name; }

// Needs no index rows: the table is filled in by hand, and both index names are passed to
// RenameIndex directly.
class RenameIndexTest : public ::testing::TestWithParam<RenameCase>, protected VxlTest::ScriptedWarehouse {};

TEST_P(RenameIndexTest, StatementPerType) {
    const RenameCase& c = GetParam();
    structVxlObject table;
    table.effectiveDbType = c.dbType;
    table.terminator = ";";
    // The quoted name holds an apostrophe, to be doubled wherever the name lands inside a literal.
    table.name = "\"o'sales\"";
    table.schema = "dw";
    table.sqlName = "dw.\"o'sales\"";
    // The return value follows from the case: a statement means true, an empty text means false
    // and an empty log.
    const bool expected = *c.statement != '\0';
    EXPECT_EQ(operations->RenameIndex(table, "ix_a", "ix_b", false), expected);
    EXPECT_EQ(VxlTest::LogAsLines(operations->statementLog), expected ? std::string(c.statement) + "{VX_EOS}\n" : "");
    EXPECT_EQ(operations->lastError.str(), c.error);
}

// SQL Server puts the full SQL name of the table before the index inside N'...', so o'sales
// becomes o''sales. Db2, Oracle and Greenplum qualify the index by the schema alone, and the table
// name does not appear. The new name is never qualified.
INSTANTIATE_TEST_SUITE_P(
    Types, RenameIndexTest,
    ::testing::Values(
        // The names stand inside literals of the procedure call.
        RenameCase{"SqlServer", DbSqlServer,
                   "sp_rename @objname = N'dw.\"o''sales\".ix_a' ,@newname = N'ix_b' ,@objtype = 'INDEX';"},
        RenameCase{"Db2", DbDb2, "RENAME index dw.ix_a TO ix_b;"},
        RenameCase{"Oracle", DbOracle, "ALTER INDEX dw.ix_a RENAME TO ix_b;"},
        RenameCase{"Greenplum", DbGreenplum, "ALTER INDEX dw.ix_a RENAME TO ix_b;"},
        RenameCase{"Netezza", DbNetezza}, RenameCase{"ParAccel", DbParAccel}, RenameCase{"Teradata", DbTeradata},
        RenameCase{"Custom", DbCustom, "", "Renaming is not supported for custom databases (Custom*)"}),
    [](const auto& param) { return std::string(param.param.name); });

// Whether a type renames an index itself, and the notice when it does not.
struct CanRenameCase {
    int dbType = 0;
    bool primary = false;
    bool renames = false;
    // Empty when the type renames the index itself; otherwise a whole line with its line break.
    const char* notice = "";
};

class CanRenameIndexTest : public ::testing::Test, protected VxlTest::ScriptedWarehouse {};

TEST_F(CanRenameIndexTest, NoticePerType) {
    // For Teradata the primary flag only selects the wording, as neither kind of index is renamed.
    // For Oracle a primary index is renamed like any other.
    const CanRenameCase cases[] = {
        {DbTeradata, true, false, "For Primary Indexes, only the metadata will be changed.\n"},
        {DbTeradata, false, false, "Teradata does not allow Index renaming; only the metadata will be changed.\n"},
        {DbPdw, false, false, "PDW does not allow Index renaming; only the metadata will be changed.\n"},
        {DbOracle, true, true, ""},
        {DbSqlServer, false, true, ""},
    };
    for (const CanRenameCase& c : cases) {
        // Filled beforehand so the test notices a notice that is left untouched: types that can
        // rename must clear it, not just skip it.
        CString notice = "stale";
        EXPECT_EQ(operations->CanRenameIndex(c.dbType, c.primary, notice), c.renames) << c.dbType;
        EXPECT_EQ(notice.str(), c.notice) << c.dbType;
    }
}

}  // namespace

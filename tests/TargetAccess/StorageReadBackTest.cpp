// Storage read-back from the catalogs of target types we cannot run, against a scripted target.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "GoldenTexts.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlStorage.h"

namespace {

using VxlTest::RowsAnswer;
using VxlTest::ScriptedAnswer;
// The data warehouse itself (connection key 0) is the scripted target; the names
// carry quotes so that every literal shows its doubling.
class StorageReadBackTest : public ::testing::Test, protected VxlTest::ScriptedWarehouse {
protected:
    // Sets the type the read-back branches on; the object has none until a test calls this. Oracle
    // cases pass an empty terminator, which their golden texts then show.
    void Use(int dbType, const char* terminator = ";") {
        object.effectiveDbType = dbType;
        object.terminator = terminator;
    }

    // Catalog queries without a rule of their own answer an empty result set, as a
    // catalog does; rules added before these win.
    void OtherQueriesGiveNoRows() {
        // Texts that occur in the catalog queries of the various types. This has to be called
        // after a test's own rules: the first match answers, so an earlier call would hide them
        // behind empty results.
        for (const char* part : {"spcname", "UNNEST(attrnums)", "pg_attribute", "_V_TABLE_DIST_MAP",
                                 "_v_table_organize_column", "sysfilegroups", "sys.partition_schemes"}) {
            scripted->AnswerSqlContaining(part, RowsAnswer({"x"}, {}));
        }
    }

    // Every text sent to the target but the pool's own, with the values it was sent.
    std::vector<std::string> Queries() const {
        // Gathers the queries in the order sent, which makes the golden comparison sensitive to
        // their sequence. The filter looks at the start of the text alone (rfind with position 0),
        // so a query that merely holds "SELECT 1" further on is kept.
        std::vector<std::string> queries;
        for (const std::string& sql : scripted->RecordedSqlWithParameters()) {
            // The probes, and the door's question for the server's rules of names, which
            // every catalog question is judged by first (ServerNameRules.h).
            if (sql.rfind("SELECT 1", 0) != 0 &&
                sql.rfind("SELECT current_setting('max_identifier_length')", 0) != 0) {
                queries.push_back(sql);
            }
        }
        return queries;
    }

    // A fresh table for each test. The tablespace "metadata_ts" is a marker: where it survives,
    // the catalog gave none or the read failed, and where it is gone, a catalog answer replaced
    // it.
    structVxlObject object = [] {
        structVxlObject table;
        table.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
        table.typeName = "Fact Table";
        table.name = "o'sales";
        table.schema = "dw'o";
        table.qualifiedName = "dw'o.o'sales";
        table.tablespace = "metadata_ts";
        return table;
    }();
    // Starts with its defaults in each test. Tests put stale values in first where they want to
    // see a field cleared, not merely left empty.
    structVxlStorage storage;
};

}  // namespace

TEST_F(StorageReadBackTest, ViewsAreNotRead) {
    for (const Orlevant::ObjectType type : {Orlevant::ObjectType::View, Orlevant::ObjectType::DimensionView}) {
        object.objType = static_cast<int>(type);
        Use(DbOracle, "");
        // Set beforehand to show that a view's record is passed through: the call succeeds without
        // a query and does not touch the flag.
        storage.loaded = true;
        EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
        EXPECT_TRUE(storage.loaded);
    }
    EXPECT_TRUE(Queries().empty());
}

TEST_F(StorageReadBackTest, TypesWithoutCatalogQueriesAreLoadedAsTheyAre) {
    // Hive reads its partitioned flag with the table's columns (HiveStorageReadBackTest).
    for (const int type : {static_cast<int>(DbTabular), static_cast<int>(DbCustom)}) {
        // Reset in each round, since the first type would otherwise leave it true and the check
        // for the second would prove nothing.
        storage.loaded = false;
        // A value from the metadata that has to survive: for these types the record is declared
        // loaded with what it already holds.
        storage.options.isPartitioned = 1;
        Use(type);
        EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
        EXPECT_TRUE(storage.loaded);
        EXPECT_EQ(storage.options.isPartitioned, 1);
    }
    EXPECT_TRUE(Queries().empty());
}

TEST_F(StorageReadBackTest, PartitionedSqlServerTableKeepsItsTablespace) {
    Use(DbSqlServer);
    // A row here means that the table lies on a partition scheme. The filegroup query is then not
    // sent at all, which the last check confirms.
    scripted->AnswerSqlContaining("sys.partition_schemes", RowsAnswer({"fn", "sn"}, {{"pf", "ps"}}));
    EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
    EXPECT_TRUE(storage.loaded);
    EXPECT_EQ(std::string(object.tablespace), "metadata_ts");
    EXPECT_TRUE(SqlWith("sysfilegroups").empty());
}

TEST_F(StorageReadBackTest, SqlServerPrimaryFilegroupReadsAsEmpty) {
    Use(DbSqlServer);
    // The row exists but its name is empty, and that is a valid answer: it replaces "metadata_ts".
    // No row at all is a failure instead, as the case SqlServerNoFilegroup shows.
    scripted->AnswerSqlContaining("sysfilegroups", RowsAnswer({"groupname"}, {{""}}));
    EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
    EXPECT_TRUE(storage.loaded);
    EXPECT_EQ(std::string(object.tablespace), "");
    EXPECT_TRUE(VxlTest::MatchesGoldenLines(DbSqlServer, "StorageFilegroup.sql", SqlWith("sysfilegroups")));
}

TEST_F(StorageReadBackTest, GreenplumRandomDistributionHasNoColumns) {
    Use(DbGreenplum);
    // Left over from an earlier read, as it were; both fields must be emptied even though the
    // catalog has no columns to put there.
    storage.distributionColumns = "stale";
    storage.organizeColumns = "stale";
    scripted->AnswerSqlContaining("pg_class.oid FROM", RowsAnswer({"oid"}, {{"4711"}}));
    scripted->AnswerSqlContaining("spcname", RowsAnswer({"spcname"}, {{"fast_ts"}}));
    // Gives the distribution policy no rows, which is what makes the kind Random. The identifier
    // and the tablespace are already answered by the rules above.
    OtherQueriesGiveNoRows();
    EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
    EXPECT_TRUE(storage.loaded);
    EXPECT_EQ(std::string(object.tablespace), "fast_ts");
    EXPECT_EQ(std::string(storage.distributionKind), "Random");
    EXPECT_EQ(std::string(storage.distributionColumns), "");
    EXPECT_EQ(std::string(storage.organizeColumns), "");
}

TEST_F(StorageReadBackTest, GreenplumKeysAreNamedInPolicyOrder) {
    Use(DbGreenplum);
    scripted->AnswerSqlContaining("pg_class.oid FROM", RowsAnswer({"oid"}, {{"4711"}}));
    // The numbers are deliberately out of order, and each is looked up by a query of its own. 3
    // gives region, 1 gives id, and 9 falls through to the empty pg_attribute answer, so the
    // result is region before id.
    scripted->AnswerSqlContaining("UNNEST(attrnums)", RowsAnswer({"attnum"}, {{"3"}, {"9"}, {"1"}}));
    scripted->AnswerSqlContaining("attnum = 3", RowsAnswer({"attname"}, {{"region"}}));
    scripted->AnswerSqlContaining("attnum = 1", RowsAnswer({"attname"}, {{"id"}}));
    OtherQueriesGiveNoRows();
    EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
    // Attribute 9 has no name and adds nothing; no tablespace row leaves it as it was.
    EXPECT_EQ(std::string(storage.distributionColumns), "\"region\",\"id\"");
    // The kind is derived from the columns: with at least one named it is Hash, with none it is
    // Random as in the test before.
    EXPECT_EQ(std::string(storage.distributionKind), "Hash");
    EXPECT_EQ(std::string(object.tablespace), "metadata_ts");
    // Compares the full sequence of queries, so one that is added, left out or moved shows up
    // here.
    EXPECT_TRUE(VxlTest::MatchesGoldenLines(DbGreenplum, "StorageQueries.sql", Queries()));
}

TEST_F(StorageReadBackTest, ParAccelReadsOnlyTheTablespaceInTheCurrentSchema) {
    Use(DbParAccel);
    // Without a schema the query has to look in the current one; the golden text holds that form.
    object.schema.Empty();
    // ParAccel's read-back asks for no distribution, so values from the metadata are cleared and
    // not taken for catalog facts.
    storage.distributionKind = "Hash";
    storage.distributionColumns = "a";
    scripted->AnswerSqlContaining("pg_class.oid FROM", RowsAnswer({"oid"}, {{"12"}}));
    OtherQueriesGiveNoRows();
    EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
    EXPECT_EQ(std::string(storage.distributionKind), "");
    EXPECT_EQ(std::string(storage.distributionColumns), "");
    EXPECT_TRUE(VxlTest::MatchesGoldenLines(DbParAccel, "StorageQueries.sql", Queries()));
}

// Catalog object identifiers are unsigned 32-bit numbers: one above the signed range
// must reach the following queries as the same number.
TEST_F(StorageReadBackTest, ObjectIdentifiersAboveTheSignedRangeAreKept) {
    // 3000000000 is above 2147483647 and would turn into -1294967296 in a signed 32-bit number;
    // 4294967295 is the largest unsigned one and would turn into -1. Either would make the later
    // queries look for an object that does not exist.
    const struct {
        int dbType;
        const char* idQuery;
        const char* id;
        // Pieces of the later queries with the identifier written in. The character after the
        // number is part of the piece, so a number with more digits would not match.
        std::vector<std::string> uses;
    } cases[] = {
        {DbGreenplum, "pg_class.oid FROM", "3000000000",
         {"WHERE pg_class.oid = 3000000000 ", "WHERE localoid = 3000000000 ", "WHERE attrelid = 3000000000 "}},
        {DbNetezza, "FROM _v_table", "4294967295", {"WHERE objid = 4294967295 ORDER BY DISTSEQNO",
                                                    "WHERE objid = 4294967295 ORDER BY ORGSEQNO"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dbType);
        Use(c.dbType);
        scripted->AnswerSqlContaining(c.idQuery, RowsAnswer({"oid"}, {{c.id}}));
        // The Greenplum case needs one distribution column, since the attribute query with
        // attrelid is sent per column and would otherwise not appear.
        scripted->AnswerSqlContaining("UNNEST(attrnums)", RowsAnswer({"attnum"}, {{"2"}}));
        OtherQueriesGiveNoRows();
        EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
        const std::vector<std::string> queries = Queries();
        for (const std::string& use : c.uses) {
            // Searches all queries for the piece, so the test does not depend on which of them
            // carries it.
            EXPECT_TRUE(std::any_of(queries.begin(), queries.end(),
                                    [&](const std::string& sql) { return sql.find(use) != std::string::npos; }))
                << "no query holds \"" << use << "\"";
        }
    }
}

TEST_F(StorageReadBackTest, NetezzaSkipsNullNamesAndMayHaveNoOrganizeColumns) {
    Use(DbNetezza);
    scripted->AnswerSqlContaining("FROM _v_table", RowsAnswer({"objid"}, {{"200"}}));
    ScriptedAnswer distribution = RowsAnswer({"attname"}, {{"B"}, {std::nullopt}, {"A"}});
    // Good for one use, after which the next rule for the same text takes over. The second half of
    // the test relies on this to read the same table with different answers.
    distribution.times = 1;
    scripted->AnswerSqlContaining("_V_TABLE_DIST_MAP", distribution);
    ScriptedAnswer noOrganize = RowsAnswer({"attname"}, {});
    noOrganize.times = 1;
    scripted->AnswerSqlContaining("_v_table_organize_column", noOrganize);
    EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
    // The null row between them adds neither a name nor a stray comma, and the order is the
    // catalog's, not the alphabet's.
    EXPECT_EQ(std::string(storage.distributionColumns), "\"B\",\"A\"");
    EXPECT_EQ(std::string(storage.distributionKind), "Hash");
    EXPECT_EQ(std::string(storage.organizeColumns), "");
    EXPECT_TRUE(VxlTest::MatchesGoldenLines(DbNetezza, "StorageQueries.sql", Queries()));

    // Now the two lists change roles: no distribution column, but two organizing ones. The second
    // read uses the same record, so the columns of the first must be replaced and Hash must become
    // Random.
    scripted->AnswerSqlContaining("_V_TABLE_DIST_MAP", RowsAnswer({"attname"}, {}));
    scripted->AnswerSqlContaining("_v_table_organize_column", RowsAnswer({"attname"}, {{"D"}, {"C"}}));
    EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
    EXPECT_EQ(std::string(storage.distributionKind), "Random");
    EXPECT_EQ(std::string(storage.distributionColumns), "");
    EXPECT_EQ(std::string(storage.organizeColumns), "\"D\",\"C\"");
}

TEST_F(StorageReadBackTest, Db2RowRewritesTheOptionText) {
    Use(DbDb2);
    // The text has one part the row confirms and one it changes: the tenth column is Y and
    // Append=TRUE stays, while the last column is null and On becomes Null.
    storage.options.text = "Append=TRUE;IndexBuildLog=0002;On;";
    // Overwritten by the row's 0, which shows that a zero from the catalog is taken as a value and
    // not as missing.
    storage.nextKb = 99;
    scripted->AnswerSqlContaining("syscat.tables", RowsAnswer({"tbspace", "i", "n", "mi", "ma", "pi", "pf", "c", "v",
                                                           "a", "l"},
                                                          {{"USERSPACE1", "0", "0", "0", "0", "0", "10", "N", "",
                                                            "Y", std::nullopt}}));
    EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
    EXPECT_EQ(std::string(object.tablespace), "USERSPACE1");
    EXPECT_EQ(storage.nextKb, 0);
    EXPECT_EQ(storage.pctFree, 10);
    EXPECT_EQ(std::string(storage.options.text), "Append=TRUE;IndexBuildLog=0004;Null;");
    EXPECT_TRUE(VxlTest::MatchesGoldenLines(DbDb2, "StorageQueries.sql", Queries()));
}

TEST_F(StorageReadBackTest, OracleExtentsComeInBytes) {
    Use(DbOracle, "");
    // The row has the same eleven positions as the one for DB2, but its last four are null here.
    // The read succeeds all the same.
    scripted->AnswerSqlContaining("all_tables", RowsAnswer({"ts", "i", "n", "mi", "ma", "pi", "pf", "c", "v", "a", "l"},
                                                       {{"USERS", "65536", "131072", "1", "2147483645", "0", "10",
                                                         std::nullopt, std::nullopt, std::nullopt, std::nullopt}}));
    EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
    EXPECT_EQ(std::string(object.tablespace), "USERS");
    // Taken over as the number the catalog gives, with no conversion: 65536 stays 65536.
    EXPECT_EQ(storage.initialKb, 65536);
    EXPECT_EQ(storage.nextKb, 131072);
    EXPECT_EQ(storage.minExtents, 1);
    // Close to the top of a signed 32-bit number, 2147483647, and must arrive unchanged.
    EXPECT_EQ(storage.maxExtents, 2147483645);
    EXPECT_EQ(storage.pctFree, 10);
    // The option text was empty before, so just the part for the index build log is written and no
    // append part appears.
    EXPECT_EQ(std::string(storage.options.text), "IndexBuildLog=0004;Null;");
    EXPECT_TRUE(VxlTest::MatchesGoldenLines(DbOracle, "StorageQueries.sql", Queries()));
}

TEST_F(StorageReadBackTest, TeradataFlagsComeFromShowTable) {
    Use(DbTeradata);
    // True beforehand, so that NO FALLBACK has to switch it off; a search for the word FALLBACK
    // alone would leave it on.
    storage.fallback = true;
    // Teradata gives no catalog row but the table's own CREATE statement, and both flags are read
    // from its text.
    scripted->AnswerSqlContaining("SHOW TABLE", RowsAnswer({"RequestText"},
                                                       {{"CREATE MULTISET TABLE dw.t ,NO FALLBACK ,\r\n(a INTEGER)"}}));
    EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
    EXPECT_FALSE(storage.fallback);
    EXPECT_TRUE(storage.multiset);
    // A quote would begin a literal in Teradata's statement: a name holding one goes in
    // double quotes, as Teradata writes a name that is no plain one.
    EXPECT_EQ(Queries(), std::vector<std::string>{"SHOW TABLE \"dw'o\".\"o'sales\";"});
}

// SHOW TABLE names the table in its text: a name that would end the statement and run
// one of its own is written as the one name it is.
TEST_F(StorageReadBackTest, TeradataShowTableNamesTheTableAsOneName) {
    Use(DbTeradata);
    scripted->AnswerSqlContaining("SHOW TABLE",
                                  RowsAnswer({"RequestText"}, {{"CREATE MULTISET TABLE dw.t (a INTEGER)"}}));
    // The name is split at its dot: dw is plain and stays bare, the rest is put in double quotes
    // as a whole, so its semicolon ends nothing.
    object.qualifiedName = "dw.t; DELETE FROM victim";
    EXPECT_TRUE(operations->GetTargetTableStorage(object, storage)) << operations->lastError.str();
    EXPECT_EQ(Queries(), std::vector<std::string>{"SHOW TABLE dw.\"t; DELETE FROM victim\";"});
}

TEST_F(StorageReadBackTest, PdwReadsTheKeyOfAHashDistribution) {
    Use(DbPdw);
    storage.distributionColumns = "stale";
    ScriptedAnswer hash = RowsAnswer({"d"}, {{"HASH"}});
    // Used up by the first read; the second then meets the rule added further down, which gives no
    // row.
    hash.times = 1;
    scripted->AnswerSqlContaining("pdw_table_distribution_properties", hash);
    // Two rows are offered and the first alone is taken, so the result is [id], in SQL Server's
    // brackets, and replaces the stale value.
    scripted->AnswerSqlContaining("pdw_column_distribution_properties", RowsAnswer({"name"}, {{"id"}, {"other"}}));
    EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
    EXPECT_EQ(std::string(storage.distributionKind), "HASH");
    EXPECT_EQ(std::string(storage.distributionColumns), "[id]");
    EXPECT_TRUE(VxlTest::MatchesGoldenLines(DbPdw, "StorageQueries.sql", Queries()));

    // No row keeps the distribution text and reads no column.
    scripted->AnswerSqlContaining("pdw_table_distribution_properties", RowsAnswer({"d"}, {}));
    // With no row this text has to stay as it is. The columns are cleared nevertheless: the [id]
    // of the first read is gone afterwards.
    storage.distributionKind = "ROUND_ROBIN";
    EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
    EXPECT_EQ(std::string(storage.distributionKind), "ROUND_ROBIN");
    EXPECT_EQ(std::string(storage.distributionColumns), "");
    // Counts over both reads, so the one query belongs to the first and the second sent none.
    EXPECT_EQ(SqlWith("pdw_column_distribution_properties").size(), 1u);
}

// A catalog query that fails, or a row that is missing, ends the read-back.
struct StorageFailure {
    const char* name = "";
    int dbType = 0;
    const char* failingPart = "";  // the query that fails
    bool noRow = false;            // it runs but gives no row instead
    // The message without the driver's text. The shown message adds a blank and then that text, or
    // the blank alone when a row was missing.
    const char* message = "";
};

void PrintTo(const StorageFailure& failure, std::ostream* out) { *out << failure.name; }

class StorageFailureTest : public StorageReadBackTest, public ::testing::WithParamInterface<StorageFailure> {};

TEST_P(StorageFailureTest, IsReportedAndLeavesTheRecordUnloaded) {
    const StorageFailure& c = GetParam();
    Use(c.dbType);
    // The first rule that matches answers, so the failing one goes first.
    if (c.noRow) {
        // The query succeeds with an empty result, so there is no driver text to report.
        scripted->AnswerSqlContaining(c.failingPart, RowsAnswer({"x"}, {}));
    } else {
        scripted->AnswerSqlContaining(c.failingPart, {SQL_ERROR, {}, -1, "42S02", 208, "no such object"});
    }
    // The queries before the failing one must succeed, or the case would stop too early:
    // GreenplumAttribute, for instance, has to pass the identifier, the tablespace and the policy
    // with column 1 first.
    scripted->AnswerSqlContaining("pg_class.oid FROM", RowsAnswer({"oid"}, {{"7"}}));
    scripted->AnswerSqlContaining("FROM _v_table", RowsAnswer({"objid"}, {{"7"}}));
    scripted->AnswerSqlContaining("UNNEST(attrnums)", RowsAnswer({"attnum"}, {{"1"}}));
    OtherQueriesGiveNoRows();
    // Set beforehand, so that the failure has to take it back and a caller cannot mistake an old
    // record for a new one.
    storage.loaded = true;
    EXPECT_FALSE(operations->GetTargetTableStorage(object, storage));
    EXPECT_FALSE(storage.loaded);
    const std::string driverText = c.noRow ? "" : "no such object";
    EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{std::string(c.message) + " " + driverText});
    // An ASSERT, because the next line takes back() of this list.
    ASSERT_FALSE(view.CallsOf("SetCaption").empty());
    // The last caption is the text of the failed query, recognized by the part that the case
    // names.
    EXPECT_NE(view.CallsOf("SetCaption").back().find(c.failingPart), std::string::npos);
    EXPECT_EQ(view.CallsOf("WriteAuditRow").size(), 1u);
}

// Each message is compared in full, and the wording depends on both the query and the kind of
// failure: for SQL Server's filegroup a missing row says "Attempt to fetch" and a failed query
// "Attempt to Get", with different endings. They cannot be built from one pattern.
INSTANTIATE_TEST_SUITE_P(
    StorageReadBack, StorageFailureTest,
    ::testing::Values(
        StorageFailure{"OracleMissingTable", DbOracle, "all_tables", true,
                       "Attempt to fetch DB Storage Info has failed for Fact Table dw'o.o'sales has failed.\n"},
        StorageFailure{"Db2Query", DbDb2, "syscat.tables", false,
                       "Attempt to Get DB Storage Info has failed for Fact Table dw'o.o'sales.\n"},
        StorageFailure{"SqlServerNoFilegroup", DbSqlServer, "sysfilegroups", true,
                       "Attempt to fetch DB Storage Info has failed for Fact Table dw'o.o'sales.\n"},
        StorageFailure{"SqlServerQuery", DbSqlServer, "sysfilegroups", false,
                       "Attempt to Get DB Storage Info has failed for Fact Table dw'o.o'sales has failed.\n"},
        StorageFailure{"TeradataShow", DbTeradata, "SHOW TABLE", false,
                       "Attempt to Show Table has failed for Fact Table dw'o.o'sales.\n"},
        StorageFailure{"GreenplumNoTable", DbGreenplum, "pg_class.oid FROM", true,
                       "Attempt to fetch Object ID has failed for Fact Table dw'o.o'sales.\n"},
        StorageFailure{"GreenplumTablespace", DbGreenplum, "spcname", false,
                       "Attempt to Get Tablespace Info has failed for Fact Table dw'o.o'sales has failed.\n"},
        StorageFailure{"GreenplumPolicy", DbGreenplum, "UNNEST(attrnums)", false,
                       "Attempt to Get Distribution Info has failed for Fact Table dw'o.o'sales has failed.\n"},
        StorageFailure{"GreenplumAttribute", DbGreenplum, "pg_attribute", false,
                       "Attempt to Get Distribution Column has failed for Fact Table dw'o.o'sales has failed.\n"},
        StorageFailure{"NetezzaOrganize", DbNetezza, "_v_table_organize_column", false,
                       "Attempt to Get Organize Info has failed for Fact Table dw'o.o'sales has failed.\n"},
        StorageFailure{"PdwDistribution", DbPdw, "pdw_table_distribution_properties", false,
                       "Attempt to Get Distribution Type has failed for Fact Table dw'o.o'sales has failed.\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// One answer of a catalog query to the storage read-back: the row the query gives,
// and the refusal it gets (none: it is read whole).
struct CatalogAnswer {
    const char* name = "";
    int dbType = 0;
    const char* query = "";
    // The columns in the order the query selects them. Where the answer is to be read whole, the
    // first one must not be null, because the test compares it with the result.
    std::vector<std::optional<std::string>> row;
    // Empty for an answer that fits; otherwise the exact text expected in lastError and on the
    // screen.
    std::string refusal;
};

void PrintTo(const CatalogAnswer& answer, std::ostream* out) { *out << answer.name; }

class CatalogAnswerTest : public StorageReadBackTest, public ::testing::WithParamInterface<CatalogAnswer> {
protected:
    bool ReadWith(const CatalogAnswer& c) {
        Use(c.dbType, c.dbType == DbOracle ? "" : ";");
        std::vector<std::string> columns;
        // The names are made up, one per value, so the column count of the answer fits the row
        // whatever the case brings.
        for (std::size_t i = 0; i < c.row.size(); ++i) {
            columns.push_back("c" + std::to_string(i));
        }
        // The first rule that matches answers, so the case's goes first.
        scripted->AnswerSqlContaining(c.query, RowsAnswer(columns, {c.row}));
        // Carries the read to the query under test when that is a later one. A case about one of
        // these queries itself is answered by its own rule above.
        scripted->AnswerSqlContaining("pg_class.oid FROM", RowsAnswer({"oid"}, {{"7"}}));
        scripted->AnswerSqlContaining("FROM _v_table", RowsAnswer({"objid"}, {{"7"}}));
        scripted->AnswerSqlContaining("UNNEST(attrnums)", RowsAnswer({"attnum"}, {{"1"}}));
        scripted->AnswerSqlContaining("pdw_table_distribution_properties", RowsAnswer({"d"}, {{"HASH"}}));
        OtherQueriesGiveNoRows();
        return operations->GetTargetTableStorage(object, storage);
    }
};

// A catalog answer as long as its column can hold is read whole, where the read took
// only part of some before. A longer one, or one a NUL cuts short, is no name or text
// the catalog holds: the read-back fails with the refusal instead of keeping what the
// driver had room for.
TEST_P(CatalogAnswerTest, IsReadWholeOrRefused) {
    const CatalogAnswer& c = GetParam();
    // Starts as the opposite of what is expected, true before a refusal and false before a
    // success, so the call has to set it in both cases.
    storage.loaded = !c.refusal.empty();
    const bool read = ReadWith(c);
    if (!c.refusal.empty()) {
        EXPECT_FALSE(read);
        EXPECT_FALSE(storage.loaded);
        EXPECT_EQ(operations->lastError.str(), c.refusal);
        EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{c.refusal});
        // The object is changed only after the row has passed as a whole. Db2Compression shows it:
        // its tablespace USERSPACE1 is fine, but the bad compression later in the row keeps it
        // from being stored.
        EXPECT_EQ(object.tablespace.str(), "metadata_ts");
        return;
    }
    EXPECT_TRUE(read) << operations->lastError.str();
    EXPECT_TRUE(storage.loaded);
    const std::string whole = *c.row.front();
    const std::string query = c.query;
    // The query of the case decides where the value ends up. A distribution key comes back in
    // brackets, so these are added before comparing; the distribution type and the tablespace are
    // kept bare.
    if (query == "pdw_column_distribution_properties") {
        EXPECT_EQ(storage.distributionColumns.str(), "[" + whole + "]");
    } else if (query == "pdw_table_distribution_properties") {
        EXPECT_EQ(storage.distributionKind.str(), whole);
    } else {
        EXPECT_EQ(object.tablespace.str(), whole);
    }
}

// A row of DB2's syscat.tables as the read-back selects it.
std::vector<std::optional<std::string>> StorageDb2Row(std::string tablespace, std::string compression = "N",
                                                      std::string indexBuildLog = "N") {
    // Eleven values: the tablespace first, the compression eighth and the index build log last.
    // The helper's parameters are the ones that cases vary; the numbers between are fixed because
    // they do not matter here.
    return {std::move(tablespace), "0", "0", "0", "0", "0", "10", std::move(compression), "", "Y",
            std::move(indexBuildLog)};
}

// A row of Oracle's all_tables as the read-back selects it.
std::vector<std::optional<std::string>> StorageOracleRow(std::string tablespace) {
    // The same eleven positions as for DB2, so one order of columns serves both types. The last
    // four are empty strings here, while the extents test has nulls there.
    return {std::move(tablespace), "0", "0", "0", "0", "0", "10", "", "", "", ""};
}

// Most limits are tried from both sides: 128 characters pass and 129 are refused, for ParAccel 127
// and 128, for Greenplum 63 and 64, for the PDW distribution type 60 and 61. The DB2 name with a
// NUL has its length of 11 given, so the part after the NUL is really sent. The Teradata text is
// 64000 blanks behind a CREATE clause, so it exceeds 64000 by that clause.
INSTANTIATE_TEST_SUITE_P(
    StorageReadBack, CatalogAnswerTest,
    ::testing::Values(
        // Names as long as the server's can be: sysname, VARCHAR(128), VARCHAR2(128),
        // ParAccel's 127 bytes, Greenplum's NAMEDATALEN - 1.
        CatalogAnswer{"SqlServerFilegroup128", DbSqlServer, "sysfilegroups", {std::string(128, 'f')}, ""},
        CatalogAnswer{"Db2Tablespace128", DbDb2, "syscat.tables", StorageDb2Row(std::string(128, 't'), "N", "ON"), ""},
        CatalogAnswer{"OracleTablespace128", DbOracle, "all_tables", StorageOracleRow(std::string(128, 't')), ""},
        CatalogAnswer{"ParAccelTablespace127", DbParAccel, "spcname", {std::string(127, 't')}, ""},
        CatalogAnswer{"GreenplumTablespace63", DbGreenplum, "spcname", {std::string(63, 't')}, ""},
        // distribution_policy_desc is an nvarchar(60).
        CatalogAnswer{"PdwDistribution60", DbPdw, "pdw_table_distribution_properties", {std::string(60, 'H')}, ""},
        CatalogAnswer{"PdwDistributionKey128", DbPdw, "pdw_column_distribution_properties",
                      {std::string(128, 'k')}, ""},
        CatalogAnswer{"SqlServerFilegroup129", DbSqlServer, "sysfilegroups", {std::string(129, 'f')},
                      "The filegroup of Fact Table dw'o.o'sales is too long; maximum allowed length is 128."},
        CatalogAnswer{"SqlServerPartitionScheme129", DbSqlServer, "sys.partition_schemes",
                      {"pf", std::string(129, 's')},
                      "A partition scheme name of Fact Table dw'o.o'sales is too long; maximum allowed length is "
                      "128."},
        CatalogAnswer{"Db2Tablespace129", DbDb2, "syscat.tables", StorageDb2Row(std::string(129, 't')),
                      "The tablespace of Fact Table dw'o.o'sales is too long; maximum allowed length is 128."},
        CatalogAnswer{"Db2TablespaceWithNul", DbDb2, "syscat.tables", StorageDb2Row(std::string("USER\0SPACE1", 11)),
                      "The tablespace of Fact Table dw'o.o'sales holds a NUL character; it is never used cut."},
        CatalogAnswer{"Db2Compression", DbDb2, "syscat.tables", StorageDb2Row("USERSPACE1", "NR"),
                      "The compression of Fact Table dw'o.o'sales is too long; maximum allowed length is 1."},
        CatalogAnswer{"OracleTablespace129", DbOracle, "all_tables", StorageOracleRow(std::string(129, 't')),
                      "The tablespace of Fact Table dw'o.o'sales is too long; maximum allowed length is 128."},
        CatalogAnswer{"TeradataDefinition", DbTeradata, "SHOW TABLE",
                      {"CREATE SET TABLE dw.t ,NO FALLBACK " + std::string(64000, ' ')},
                      "The definition of Fact Table dw'o.o'sales is too long; maximum allowed length is 64000."},
        CatalogAnswer{"GreenplumTablespace64", DbGreenplum, "spcname", {std::string(64, 't')},
                      "The tablespace of Fact Table dw'o.o'sales is too long; maximum allowed length is 63."},
        CatalogAnswer{"GreenplumDistributionKey64", DbGreenplum, "pg_attribute", {std::string(64, 'k')},
                      "A distribution column of Fact Table dw'o.o'sales is too long; maximum allowed length is 63."},
        CatalogAnswer{"ParAccelTablespace128", DbParAccel, "spcname", {std::string(128, 't')},
                      "The tablespace of Fact Table dw'o.o'sales is too long; maximum allowed length is 127."},
        CatalogAnswer{"NetezzaDistributionKey129", DbNetezza, "_V_TABLE_DIST_MAP", {std::string(129, 'k')},
                      "A distribution column of Fact Table dw'o.o'sales is too long; maximum allowed length is "
                      "128."},
        CatalogAnswer{"NetezzaOrganizingColumn129", DbNetezza, "_v_table_organize_column", {std::string(129, 'o')},
                      "An organizing column of Fact Table dw'o.o'sales is too long; maximum allowed length is 128."},
        CatalogAnswer{"PdwDistribution61", DbPdw, "pdw_table_distribution_properties", {std::string(61, 'H')},
                      "The distribution type of Fact Table dw'o.o'sales is too long; maximum allowed length is 60."},
        CatalogAnswer{"PdwDistributionKey129", DbPdw, "pdw_column_distribution_properties",
                      {std::string(129, 'k')},
                      "The distribution column of Fact Table dw'o.o'sales is too long; maximum allowed length is "
                      "128."}),
    [](const auto& param) { return std::string(param.param.name); });

// The storage locations a connection offers are the server's names, a SQL Server
// partition scheme's with the column after it: as long as those can be they are
// offered whole; a longer answer is refused and none of the read is offered.
TEST_F(StorageReadBackTest, StorageLocationsAreReadWholeOrRefused) {
    const std::string filegroup(128, 'f');
    // 128 letters and "(region)" make 136 characters. That is more than a plain name may have, but
    // it must pass, because the column belongs to the entry.
    const std::string scheme = std::string(128, 's') + "(region)";
    ScriptedAnswer filegroups = RowsAnswer({"groupname"}, {{"FG1"}, {filegroup}});
    // One use for the call that succeeds. The later call then gets the next rule, where the second
    // name has 129 characters.
    filegroups.times = 1;
    scripted->AnswerSqlContaining("dbo.sysfilegroups", filegroups);
    scripted->AnswerSqlContaining("dbo.sysfilegroups", RowsAnswer({"groupname"}, {{"FG1"}, {filegroup + "f"}}));
    scripted->AnswerSqlContaining("sys.partition_schemes", RowsAnswer({"name"}, {{scheme}}));

    CStringArray names;
    // An entry the caller already has. It must stay first, since the locations are appended, and
    // count has to start at 1 to agree with the array.
    names.Add("given");
    int count = 1;
    EXPECT_TRUE(operations->GetStorageLocations(0, DbSqlServer, false, "", count, names));
    // The true asks for partition schemes on the column region instead of filegroups.
    EXPECT_TRUE(operations->GetStorageLocations(0, DbSqlServer, true, "region", count, names));
    // One given entry, two filegroups and one scheme.
    EXPECT_EQ(count, 4);
    // An ASSERT, because GetAt below needs the indexes 2 and 3 to exist.
    ASSERT_EQ(names.GetSize(), 4);
    EXPECT_EQ(std::string(names.GetAt(2)), filegroup);
    EXPECT_EQ(std::string(names.GetAt(3)), scheme);

    EXPECT_FALSE(operations->GetStorageLocations(0, DbSqlServer, false, "", count, names));
    // FG1 was read before the overlong name but is not added, so the array and count are as they
    // were before the call.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(names.GetSize(), 4);
    const std::string refusal = "A storage location of connection 0 is too long; maximum allowed length is 128.";
    EXPECT_EQ(operations->lastError.str(), refusal);
    EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{refusal});
}

TEST_F(StorageReadBackTest, NoConnectionReadsNothing) {
    Use(DbOracle, "");
    // The connection itself fails, so the read ends before the first catalog query and the record
    // stays unloaded.
    scripted->FailConnect("08001", 0, "unreachable");
    EXPECT_FALSE(operations->GetTargetTableStorage(object, storage));
    EXPECT_FALSE(storage.loaded);
    EXPECT_TRUE(Queries().empty());
}

TEST_F(StorageReadBackTest, KeywordsAreQuotedForAnInList) {
    // The list comes from the driver's information call and not from a query, as plain text parted
    // by commas. Each word is put in capitals, its quotes are doubled and it is quoted: o'k
    // becomes 'O''K'.
    scripted->SetInfoText(SQL_KEYWORDS, "abs,o'k,Zone");
    CString keywords;
    EXPECT_TRUE(operations->GetTargetKeywordList(0, keywords));
    EXPECT_EQ(std::string(keywords), "'ABS','O''K','ZONE'");

    // A driver that names no keywords gives false and an empty text, not a pair of quotes, so the
    // caller can leave out the IN list.
    scripted->SetInfoText(SQL_KEYWORDS, "");
    CString none;
    EXPECT_FALSE(operations->GetTargetKeywordList(0, none));
    EXPECT_EQ(std::string(none), "");
}

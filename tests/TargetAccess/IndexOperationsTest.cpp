// Indexes created, renamed, rebuilt and dropped on both test databases, and an unreadable index list.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "IndexRepositoryRows.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"

namespace {

using VxlTest::IndexRow;

// The keys of this suite's repository rows come from one range. Key(21) in code and @21 in SQL or
// in an expected message mean the same number, so changing a number here means changing the
// matching @ texts below as well.
constexpr VxlTest::KeyRange kIndexOperationsKeys = VxlTest::RepositoryKeys("IndexOperationsTest");

constexpr int kIndexOperationsConnection = kIndexOperationsKeys.Key(1);
constexpr int kIndexOperationsTable = kIndexOperationsKeys.Key(20);
// Shares Key(21) with kFirstIndex, so the index most tests use is also the lower end of the range
// that Cleanup removes.
constexpr int kIndexOperationsPlain = kIndexOperationsKeys.Key(21);
constexpr int kUnique = kIndexOperationsKeys.Key(22);
constexpr int kFirstIndex = kIndexOperationsKeys.Key(21);
// Upper end of the removal in Cleanup. A test that adds an index row must take a key from 21 to
// 29, or the row outlives the test.
constexpr int kLastIndex = kIndexOperationsKeys.Key(29);
// No test may insert a row under Key(28): the test of the missing header row relies on its
// absence.
constexpr int kNoHeader = kIndexOperationsKeys.Key(28);  // a key no header row has

// Builds an index row owned by the test table. Fields not set here keep the defaults of IndexRow;
// a test changes the one it is about before inserting the row.
IndexRow Index(int key, const char* name, std::vector<std::string> columns) {
    IndexRow row;
    row.key = key;
    row.ownerKey = kIndexOperationsTable;
    row.name = name;
    row.columns = std::move(columns);
    return row;
}

// Repository rows and the target table are both reached through db, so a test can insert an
// index's description, let operations act on it, and read the catalog of the same database to see
// what really happened.
class IndexOperationsTest : public VxlTest::RealTargetTest {
protected:
    IndexOperationsTest() : RealTargetTest(kIndexOperationsKeys, kIndexOperationsConnection) {}

    void Arrange() override {
        // There is no IF NOT EXISTS, so a table left by an earlier run makes this fail rather than
        // lending its old indexes to the test.
        db->Execute("CREATE TABLE vxl_t76 (a integer, b integer, c varchar(20))");
    }

    void Cleanup() override {
        // Removes the descriptions by key range, so it works however many of the rows a test
        // inserted.
        VxlTest::RemoveIndexRows(*db, kFirstIndex, kLastIndex);
        // Dropping the table takes its remaining indexes with it, so a test that stops halfway
        // leaves none behind. IF EXISTS covers a table that was never made.
        db->Execute("DROP TABLE IF EXISTS vxl_t76");
    }

    // The table on its target; SQLite takes no schema before the table of an index.
    structVxlObject Table(int dbType) const {
        // The database type is the caller's choice and need not match the server that runs the
        // test: Greenplum's statement forms, for example, are run on PostgreSQL this way.
        structVxlObject table;
        table.objKey = kIndexOperationsTable;
        table.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
        table.connectKey = kIndexOperationsConnection;
        table.effectiveDbType = dbType;
        table.dbType = dbType;
        table.typeName = "Fact Table";
        table.name = "vxl_t76";
        // The default schema of PostgreSQL, and SQLite's name for its main database.
        table.schema = IsPostgreSql() ? "public" : "main";
        table.qualifiedName = table.schema + ".vxl_t76";
        // The name that goes into statements: "public.vxl_t76" for the Greenplum and ParAccel
        // types on PostgreSQL, plain "vxl_t76" for the others. The expected captions and log texts
        // below depend on this difference.
        table.sqlName = IsGreenplumOrParAccel(dbType) ? table.qualifiedName : CString("vxl_t76");
        table.schemaQualifiedName = table.qualifiedName;
        return table;
    }

    // The names of the table's indexes in the target's catalog, in name order.
    std::vector<std::string> TargetIndexes() {
        // Reads the catalog itself, not the repository, so it shows what the target holds whatever
        // operations reports. On SQLite, "sql IS NOT NULL" leaves out the indexes SQLite makes by
        // itself for constraints. The ordering lets tests compare the whole list.
        const std::string sql = IsPostgreSql()
                                    ? "SELECT indexname FROM pg_indexes WHERE tablename = 'vxl_t76' ORDER BY 1"
                                    : "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'vxl_t76' "
                                      "AND sql IS NOT NULL ORDER BY 1";
        std::vector<std::string> names;
        for (const auto& row : db->Query(sql)) {
            // A null name becomes the text "NULL", so it shows up as a mismatch in a comparison
            // instead of being lost.
            names.push_back(row.at(0).value_or("NULL"));
        }
        return names;
    }
};

TEST_P(IndexOperationsTest, OtherAndCustomIndexesAreMadeAndDropped) {
    VxlTest::InsertIndexRow(*db, Index(kIndexOperationsPlain, "vxl_t76_ab", {"a", "b"}));
    // One header row serves both passes: dropping the index on the target leaves its description
    // in the repository, so the second pass can create it again.
    for (const int dbType : {static_cast<int>(DbOther), static_cast<int>(DbCustom)}) {
        SCOPED_TRACE(dbType);
        structVxlObject table = Table(dbType);
        // The last argument chooses between running the statement (true) and previewing it
        // (false). A fatal assertion is used because the drop below makes sense only once the
        // index exists.
        ASSERT_TRUE(operations->CreateIndex(table, kIndexOperationsPlain, true)) << operations->lastError.str();
        EXPECT_EQ(TargetIndexes(), (std::vector<std::string>{"vxl_t76_ab"}));
        ASSERT_TRUE(operations->DropIndex(table, kIndexOperationsPlain, true)) << operations->lastError.str();
        EXPECT_TRUE(TargetIndexes().empty());
    }
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
    // The rebuilt time of the index is kept.
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_index_header WHERE ih_index_key = @21 AND ih_rebuilt IS NOT NULL").value_or("NULL"),
              "1");
}

// An index name longer than the server keeps would be cut to its twin's name: the
// create would fail on it and the drop would drop it. Both are refused, nothing runs.
TEST_P(IndexOperationsTest, AnIndexNameLongerThanTheServerKeepsIsRefused) {
    if (!IsPostgreSql()) {
        GTEST_SKIP() << "SQLite keeps names of any length";
    }
    // The prefix has 8 bytes, and 8 + 56 = 64 is one more than the 63 bytes PostgreSQL keeps of a
    // name.
    const std::string name = "vxl_t76_" + std::string(56, 'x');  // 64 bytes
    // The twin carries the first 63 bytes, exactly what the server would cut the long name to. It
    // is made directly through db, so it does not appear in the statement log checked below.
    db->Execute("CREATE INDEX " + name.substr(0, 63) + " ON vxl_t76 (c)");
    VxlTest::InsertIndexRow(*db, Index(kIndexOperationsPlain, name.c_str(), {"a", "b"}));
    structVxlObject table = Table(DbOther);
    EXPECT_FALSE(operations->CreateIndex(table, kIndexOperationsPlain, true));
    EXPECT_NE(operations->lastError.Find("a name of 64 bytes, more than the 63"), -1) << operations->lastError.str();
    EXPECT_FALSE(operations->DropIndex(table, kIndexOperationsPlain, true));
    EXPECT_NE(operations->lastError.Find("nothing was changed"), -1) << operations->lastError.str();
    // The twin is still there and alone: the refused drop did not reach it under the cut name.
    EXPECT_EQ(TargetIndexes(), (std::vector<std::string>{name.substr(0, 63)}));
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
}

// Three rows take part: a plain index, a unique one flagged for dropping before a load, and an
// inactive one. The inactive index adds to none of the counts, neither as made, dropped nor
// failed.
TEST_P(IndexOperationsTest, RebuildDropsWhatExistsAndCountsEachOutcome) {
    VxlTest::InsertIndexRow(*db, Index(kIndexOperationsPlain, "vxl_t76_ab", {"a", "b"}));
    IndexRow unique = Index(kUnique, "vxl_t76_c", {"c"});
    unique.unique = "Y";
    unique.preDrop = "Y";
    VxlTest::InsertIndexRow(*db, unique);
    IndexRow inactive = Index(kIndexOperationsKeys.Key(23), "vxl_t76_off", {"b"});
    inactive.active = "N";
    VxlTest::InsertIndexRow(*db, inactive);
    const structVxlObject table = Table(DbOther);
    // The -1 values cannot be results, so a count the call fails to set would show.
    int created = -1, failed = -1, dropped = -1;
    // Nothing exists yet: each drop fails and is not counted, each create is.
    ASSERT_TRUE(operations->RebuildAllIndexes(table, true, created, failed, dropped));
    // RebuildAllIndexes hands back created, failed, dropped, while the two drop calls below hand
    // back dropped, failed. All are plain ints, so a swapped argument would still compile.
    EXPECT_EQ(std::vector<int>({created, failed, dropped}), std::vector<int>({2, 0, 0}));
    EXPECT_EQ(TargetIndexes(), (std::vector<std::string>{"vxl_t76_ab", "vxl_t76_c"}));
    ASSERT_TRUE(operations->RebuildAllIndexes(table, true, created, failed, dropped));
    // Both active indexes exist from the first rebuild, so this time their drops succeed and are
    // counted: 2 created, 0 failed, 2 dropped.
    EXPECT_EQ(std::vector<int>({created, failed, dropped}), std::vector<int>({2, 0, 2}));
    // Only the index flagged for it is dropped before a load.
    ASSERT_TRUE(operations->DropPreDropIndexes(table, true, dropped, failed));
    EXPECT_EQ(std::vector<int>({dropped, failed}), std::vector<int>({1, 0}));
    EXPECT_EQ(TargetIndexes(), (std::vector<std::string>{"vxl_t76_ab"}));
    ASSERT_TRUE(operations->DropAllIndexes(table, true, dropped, failed));
    // vxl_t76_c went in the step before, so its drop fails while that of vxl_t76_ab succeeds: 1
    // and 1. The call still returns true, since a single failed drop is told by the count and not
    // by the result.
    EXPECT_EQ(std::vector<int>({dropped, failed}), std::vector<int>({1, 1}));
    EXPECT_TRUE(TargetIndexes().empty());
}

TEST_P(IndexOperationsTest, AFailedCreateIsReportedWithAnErrorRow) {
    // The repository accepts any column name, so the mistake is first noticed by the target when
    // it runs the statement.
    IndexRow row = Index(kIndexOperationsPlain, "vxl_t76_ab", {"no_such_column"});
    VxlTest::InsertIndexRow(*db, row);
    structVxlObject table = Table(DbOther);
    EXPECT_FALSE(operations->CreateIndex(table, kIndexOperationsPlain, true));
    const std::vector<std::string> errors = view.CallsOf("ShowErrorMessage");
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 tests for a prefix. What follows is the database's own message, which
    // differs between the servers and is therefore not compared.
    EXPECT_EQ(errors[0].rfind("Attempt to create index vxl_t76_ab on Fact Table " + std::string(table.qualifiedName) +
                                  " has failed.\n ",
                              0),
              0u)
        << errors[0];
    const std::vector<std::string> audits = view.CallsOf("WriteAuditRow");
    ASSERT_EQ(audits.size(), 1u);
    // The audit row of a failed create starts with the status E.
    EXPECT_EQ(audits[0].rfind("E|", 0), 0u) << audits[0];
    // The last caption shown is the statement itself, with the unqualified table name that Table
    // gives for DbOther.
    EXPECT_EQ(view.CallsOf("SetCaption").back(), "CREATE INDEX vxl_t76_ab ON vxl_t76 (no_such_column)");
}

// Two grounds for refusal, each tried on create and drop: an inactive index, and an index of type
// P on a Teradata table. Both are told through ShowInformation, not as errors.
TEST_P(IndexOperationsTest, RefusedIndexesAreNoticesWithoutAuditRows) {
    IndexRow inactive = Index(kIndexOperationsPlain, "vxl_t76_ab", {"a"});
    inactive.active = "N";
    VxlTest::InsertIndexRow(*db, inactive);
    IndexRow primary = Index(kUnique, "vxl_t76_pi", {"a"});
    primary.indexType = "P";
    VxlTest::InsertIndexRow(*db, primary);
    structVxlObject table = Table(DbOther);
    EXPECT_FALSE(operations->CreateIndex(table, kIndexOperationsPlain, true));
    EXPECT_FALSE(operations->DropIndex(table, kIndexOperationsPlain, true));
    structVxlObject teradata = Table(DbTeradata);
    // Previewed with false, as the server behind the test is not Teradata. The refusal comes in a
    // preview too.
    EXPECT_FALSE(operations->CreateIndex(teradata, kUnique, false));
    EXPECT_FALSE(operations->DropIndex(teradata, kUnique, false));
    // The whole list is compared, so the notices must come once per call and in the order of the
    // four calls above.
    EXPECT_EQ(view.CallsOf("ShowInformation"),
              (std::vector<std::string>{"Index is flagged as Inactive so will not be created!\n",
                                        "Index is flagged as Inactive so will not be dropped!\n",
                                        "Index is flagged as a Primary Index so will not be created!\n",
                                        "Index is flagged as a Primary Index so will not be dropped!\n"}));
    EXPECT_TRUE(view.CallsOf("WriteAuditRow").empty());
    EXPECT_TRUE(operations->statementLog.IsEmpty());
    EXPECT_TRUE(TargetIndexes().empty());
}

// An index key without header row names no index: dropping it fails with its message,
// logs no statement and writes no audit row, previewed or executed.
TEST_P(IndexOperationsTest, AnIndexWithoutHeaderRowIsNotDropped) {
    for (const bool execute : {false, true}) {
        SCOPED_TRACE(execute);
        // The recorded calls of the first pass would otherwise still be there, and the check for
        // exactly one error message would fail in the second.
        view.calls.clear();
        structVxlObject table = Table(DbOther);
        EXPECT_FALSE(operations->DropIndex(table, kNoHeader, execute));
        // Fill puts the real key in place of @28, as the message names the key by its number.
        EXPECT_EQ(operations->lastError,
                  kIndexOperationsKeys.Fill("Index @28 has no header row so will not be dropped!\n"));
        EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{operations->lastError.str()});
        EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
        EXPECT_TRUE(view.CallsOf("WriteAuditRow").empty());
    }
}

// A text of an index's rows stored longer than its field (SQLite keeps any length),
// or holding a NUL at which SQLite's driver hands it on cut, is refused by the
// create and the drop that read it, naming it, instead of making or dropping an
// index from its cut form.
TEST_P(IndexOperationsTest, ATextStoredLongerThanItsFieldMakesNoIndex) {
    if (IsPostgreSql()) {
        GTEST_SKIP() << "PostgreSQL stores no value longer than its column, nor a NUL";
    }
    // One character past the 64 that a name may have; the text below is likewise one past 4000.
    // The shortest value that must be refused tests the limit itself.
    const std::string longName(65, 'n');
    const std::string longText(4001, 't');
    // Builds the expected refusal from the name of the text and its greatest length, for example
    // "name" and 64.
    const auto tooLong = [](const char* what, int width) {
        return kIndexOperationsKeys.Fill(std::string("The ") + what +
                                         " of index @21 is too long; maximum allowed length is " +
                                         std::to_string(width) + ".");
    };
    // The row number counts from 1 within the rows read: the second column of the index, "b", is
    // reported as row 2.
    const auto nulIn = [](const char* column, int row) {
        return std::string("The value of ") + column + " in row " + std::to_string(row) +
               " holds a NUL character; it is never used cut.";
    };
    // Each case spoils one text. change alters the row before it is inserted, arrange is SQL run
    // on the stored rows afterwards, and refusal is the exact message expected. readByDrop marks
    // the texts that the drop reads as well; the others, such as the tablespace or where clause,
    // stop only the create.
    const struct {
        bool readByDrop;
        std::function<void(IndexRow&)> change;
        std::string arrange;
        std::string refusal;
    } cases[] = {
        {true, [&](IndexRow& row) { row.name = longName; }, "", tooLong("name", 64)},
        {true, [](IndexRow& row) { row.partitionType = "LX"; }, "", tooLong("partition type", 1)},
        {false, [&](IndexRow& row) { row.tablespace = longName; }, "", tooLong("tablespace", 64)},
        {false, [&](IndexRow& row) { row.where = longText; }, "", tooLong("where clause", 4000)},
        {false, [&](IndexRow& row) { row.hashOrderBy = longText; }, "", tooLong("hash ordering", 4000)},
        {false, [&](IndexRow& row) { row.columns = {"a", longName}; }, "", tooLong("column name", 64)},
        {false, [](IndexRow&) {},
         "UPDATE vx_index_col SET ic_foreign_column = '" + longName + "' WHERE ic_index_key = @21",
         tooLong("foreign column", 64)},
        {true, [](IndexRow&) {},
         "UPDATE vx_index_header SET ih_index_name = 'vxl_t76_ab' || char(0) || 'x' WHERE ih_index_key = @21",
         nulIn("ih_index_name", 1)},
        {false, [](IndexRow&) {},
         "UPDATE vx_index_header SET ih_where = 'a > 1' || char(0) || 'x' WHERE ih_index_key = @21",
         nulIn("ih_where", 1)},
        // the second column of the index
        {false, [](IndexRow&) {},
         "UPDATE vx_index_col SET ic_column = 'b' || char(0) || ', c' WHERE ic_index_key = @21 AND ic_column = 'b'",
         nulIn("ic_column", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        // All cases use the same index key, so the rows of the case before must go first.
        VxlTest::RemoveIndexRows(*db, kFirstIndex, kLastIndex);
        IndexRow row = Index(kIndexOperationsPlain, "vxl_t76_ab", {"a", "b"});
        c.change(row);
        VxlTest::InsertIndexRow(*db, row);
        if (!c.arrange.empty()) {
            // Must follow the insert, since these updates change rows that have to exist already.
            // They put in the NUL with char(0).
            db->Execute(c.arrange);
        }
        // The log gathers statements over calls. Emptying it keeps a statement logged in one case
        // from failing the checks of the next.
        operations->statementLog.Empty();
        structVxlObject table = Table(DbOther);
        EXPECT_FALSE(operations->CreateIndex(table, kIndexOperationsPlain, true));
        EXPECT_EQ(operations->lastError.str(), c.refusal);
        EXPECT_TRUE(TargetIndexes().empty());
        if (c.readByDrop) {
            // Gives the drop something it could wrongly hit. In the NUL case the stored name is
            // "vxl_t76_ab", a NUL and "x"; cut at the NUL it is exactly the name of this index, so
            // a drop that used the cut form would remove it.
            db->Execute("CREATE INDEX vxl_t76_ab ON vxl_t76 (a, b)");
            EXPECT_FALSE(operations->DropIndex(table, kIndexOperationsPlain, true));
            EXPECT_EQ(operations->lastError.str(), c.refusal);
            EXPECT_EQ(TargetIndexes(), (std::vector<std::string>{"vxl_t76_ab"}));
            // Removed directly, because the next case expects the table to have no index after its
            // refused create.
            db->Execute("DROP INDEX vxl_t76_ab");
        }
        EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
    }
}

// The PostgreSQL family's statement forms, run on PostgreSQL alone.
using IndexOperationsOnPostgreSqlTest = IndexOperationsTest;

// An index's tablespace stands in its statement as one name, judged with its
// parameters substituted: one past the server's limit or a dotted path is refused
// before the statement is made, no index made.
TEST_P(IndexOperationsOnPostgreSqlTest, AnIndexTablespaceThatIsNoOneNameMakesNoIndex) {
    // Clears a parameter left by an earlier run, so that the insert leaves exactly one value for
    // this name. The parameter is not among the rows that Cleanup removes.
    db->Execute("DELETE FROM dss_parameter WHERE dss_parameter_name = 'ix76_space'");
    // "pg_default" has 10 bytes, and with 54 more the value is 64 bytes long, one past the
    // server's limit of 63.
    db->Execute("INSERT INTO dss_parameter VALUES ('ix76_space', 'pg_default" + std::string(54, 'x') + "')");
    // The first value is short as written and becomes too long once the parameter is substituted,
    // so a check made before substitution would miss it. The second is two names joined by a dot.
    for (const char* tablespace : {"$Pix76_space$", "pg_catalog.pg_default"}) {
        SCOPED_TRACE(tablespace);
        // The same key is inserted in both passes, so its column rows and header row are removed
        // first.
        db->Execute("DELETE FROM vx_index_col WHERE ic_index_key = @21");
        db->Execute("DELETE FROM vx_index_header WHERE ih_index_key = @21");
        IndexRow row = Index(kIndexOperationsPlain, "vxl_t76_ab", {"a", "b"});
        row.tablespace = tablespace;
        VxlTest::InsertIndexRow(*db, row);
        operations->statementLog.Empty();
        structVxlObject table = Table(DbGreenplum);
        EXPECT_FALSE(operations->CreateIndex(table, kIndexOperationsPlain, true));
        // This part of the message is common to both refusals; the reason that follows it is left
        // open.
        EXPECT_NE(operations->lastError.Find("has a name that is"), -1) << operations->lastError.str();
        EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
        EXPECT_TRUE(TargetIndexes().empty());
    }
    // The checks in the loop are non-fatal, so a failed one still lets the test get here and
    // remove the parameter.
    db->Execute("DELETE FROM dss_parameter WHERE dss_parameter_name = 'ix76_space'");
}

// An index is qualified as its table is, from the table's name in its parts: on a
// table whose statement name quotes it, an index name with capitals is folded as it
// was when the index was made, so the index is renamed and dropped, not looked for
// under a quoted name it never had.
TEST_P(IndexOperationsOnPostgreSqlTest, AnIndexOfAQuotedTableIsNamedAsItWasMade) {
    // PostgreSQL folds an unquoted name to lower case: VXL_T76_Q is stored as vxl_t76_q, which is
    // what the catalog is expected to show below.
    VxlTest::InsertIndexRow(*db, Index(kIndexOperationsPlain, "VXL_T76_Q", {"a"}));
    structVxlObject table = Table(DbGreenplum);
    // Only the statement name is quoted; the schema and name fields keep the plain parts from
    // which the index is to be qualified.
    table.sqlName = "public.\"vxl_t76\"";
    ASSERT_TRUE(operations->CreateIndex(table, kIndexOperationsPlain, true)) << operations->lastError.str();
    EXPECT_EQ(TargetIndexes(), std::vector<std::string>{"vxl_t76_q"});
    EXPECT_TRUE(operations->RenameIndex(table, "VXL_T76_Q", "VXL_T76_R", true)) << operations->lastError.str();
    EXPECT_EQ(TargetIndexes(), std::vector<std::string>{"vxl_t76_r"});
    // Renamed back because DropIndex is given a key, not a name, and the index was described under
    // VXL_T76_Q.
    EXPECT_TRUE(operations->RenameIndex(table, "VXL_T76_R", "VXL_T76_Q", true)) << operations->lastError.str();
    EXPECT_TRUE(operations->DropIndex(table, kIndexOperationsPlain, true)) << operations->lastError.str();
    EXPECT_TRUE(TargetIndexes().empty());
    // The name stands with its schema and without quotes. Quoted, it would keep its capitals and
    // match no index in the catalog.
    EXPECT_NE(operations->statementLog.Find("DROP INDEX public.VXL_T76_Q"), -1) << operations->statementLog.str();
}

// Runs create, rename and drop for both types of the family on a real server, with a clustered
// index that has a fill setting and tablespace, and an index with a where clause.
TEST_P(IndexOperationsOnPostgreSqlTest, GreenplumFormsRunOnPostgreSql) {
    IndexRow clustered = Index(kIndexOperationsPlain, "vxl_t76_ab", {"a", "b"});
    clustered.clustered = "Y";
    clustered.pctFree = "80";
    clustered.tablespace = "pg_default";
    VxlTest::InsertIndexRow(*db, clustered);
    IndexRow filtered = Index(kUnique, "vxl_t76_c", {"c"});
    filtered.where = "where c <> 'x'";
    filtered.indexType = "N";
    VxlTest::InsertIndexRow(*db, filtered);
    for (const int dbType : {static_cast<int>(DbGreenplum), static_cast<int>(DbParAccel)}) {
        SCOPED_TRACE(dbType);
        structVxlObject table = Table(dbType);
        ASSERT_TRUE(operations->CreateIndex(table, kIndexOperationsPlain, true)) << operations->lastError.str();
        ASSERT_TRUE(operations->CreateIndex(table, kUnique, true)) << operations->lastError.str();
        EXPECT_EQ(TargetIndexes(), (std::vector<std::string>{"vxl_t76_ab", "vxl_t76_c"}));
        // Renaming is done for Greenplum only. For ParAccel the call returns false and the index
        // keeps its name, which the next two checks tell apart.
        const bool renames = dbType == DbGreenplum;
        EXPECT_EQ(operations->RenameIndex(table, "vxl_t76_c", "vxl_t76_d", true), renames);
        EXPECT_EQ(TargetIndexes(), (std::vector<std::string>{"vxl_t76_ab", renames ? "vxl_t76_d" : "vxl_t76_c"}));
        if (renames) {
            // Puts back the name the header row was inserted with, so that the drop by key below
            // finds the index.
            EXPECT_TRUE(operations->RenameIndex(table, "vxl_t76_d", "vxl_t76_c", true));
        }
        ASSERT_TRUE(operations->DropIndex(table, kIndexOperationsPlain, true)) << operations->lastError.str();
        ASSERT_TRUE(operations->DropIndex(table, kUnique, true)) << operations->lastError.str();
        EXPECT_TRUE(TargetIndexes().empty());
    }
    // The clustered index was made the table's clustering index on Greenplum.
    EXPECT_NE(operations->statementLog.Find("ALTER TABLE public.vxl_t76 CLUSTER ON vxl_t76_ab{VX_EOS}"), -1)
        << operations->statementLog.str();
    // Holds for the ParAccel pass too, so its refused rename shows no error message.
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
}

// Runs the tests of this suite once for each combination of database and architecture the fixture
// offers.
INSTANTIATE_TEST_SUITE_P(Databases, IndexOperationsTest, VxlTest::EverySourceAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);
// The alias is the same fixture under a second suite name, which lets its tests be given
// PostgreSQL alone as their parameter.
INSTANTIATE_TEST_SUITE_P(PostgreSql, IndexOperationsOnPostgreSqlTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

// The index list comes from a repository that fails to answer.
class IndexListFailureTest : public ::testing::Test, protected VxlTest::ScriptedWarehouse {};

TEST_F(IndexListFailureTest, IsReportedAsAFailure) {
    // Answers any statement that mentions the header table with an error, so reading the list of
    // indexes fails before a single index is known.
    scripted->AnswerSqlContaining("vx_index_header", {SQL_ERROR, {}, -1, "42S02", 208, "no index header"});
    structVxlObject table;
    table.objKey = kIndexOperationsTable;
    table.effectiveDbType = DbOther;
    int created = -1, failed = -1, dropped = -1;
    EXPECT_FALSE(operations->RebuildAllIndexes(table, true, created, failed, dropped));
    // The counts are set to 0 even though the call fails, so a caller never reads the values it
    // passed in.
    EXPECT_EQ(std::vector<int>({created, failed, dropped}), std::vector<int>({0, 0, 0}));
    EXPECT_FALSE(operations->DropAllIndexes(table, true, dropped, failed));
    EXPECT_FALSE(operations->DropPreDropIndexes(table, true, dropped, failed));
    // All three calls depend on the same list. The text is checked after the last of them, while
    // their return values are checked one by one.
    EXPECT_NE(operations->lastError.Find("Attempt to find all indexes has failed!"), -1) << operations->lastError.str();
    EXPECT_TRUE(operations->statementLog.IsEmpty());
}

// The table's index list names an index whose header row is gone when it is dropped.
class IndexHeaderGoneTest : public ::testing::Test, protected VxlTest::ScriptedWarehouse {};

TEST_F(IndexHeaderGoneTest, CountsAsFailedAndDropsNothing) {
    // Scripted answers are chosen by a piece of the statement's text. This one fits the query for
    // the index list, which names a single index, 7690; if the column order of that query changes,
    // this text must follow.
    scripted->AnswerSqlContaining(
        "ih_pre_drop_flag, ih_rebuild_freq",
        {SQL_SUCCESS,
         {{{"ih_index_name", "ih_index_key", "ih_pre_drop_flag", "ih_rebuild_freq"}, {{"ix_gone", "7690", "N", "D"}}}}});
    // The header query succeeds with its column names but no rows, which stands for a missing
    // header and is a different case from a query that fails.
    scripted->AnswerSqlContaining("WHERE ih_index_key = 7690",
                                  {SQL_SUCCESS,
                                   {{{"ih_index_name", "ih_obj_key", "ih_index_type", "ih_key_type", "ih_foreign_flag",
                                      "ih_unique", "ih_partition_type", "ih_active"}}}});
    structVxlObject table;
    table.objKey = kIndexOperationsTable;
    table.effectiveDbType = DbOther;
    int dropped = -1, failed = -1;
    // True although nothing was dropped: the list was read and worked through, and the lost header
    // counts as one failure.
    ASSERT_TRUE(operations->DropAllIndexes(table, true, dropped, failed));
    EXPECT_EQ(std::vector<int>({dropped, failed}), std::vector<int>({0, 1}));
    EXPECT_EQ(operations->lastError, "Index 7690 has no header row so will not be dropped!\n");
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
    // Checks what was sent to the connection, in addition to the log: a DROP that ran without
    // being logged would be seen here.
    EXPECT_TRUE(SqlWith("DROP").empty());
}

}  // namespace

// Storage and column differences of a table turned into alteration statements, per target database type.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GoldenTexts.h"
#include "TableFixtures.h"
#include "TargetAccess/TableColumnComparison.h"
#include "TargetAccess/TableStorageComparison.h"
#include "TargetAccess/TargetColumnFields.h"
#include "_COMMON/DatabaseTypes.h"

namespace {

using Orlevant::TargetAccess::ColumnComparisonTable;
using Orlevant::TargetAccess::CompareTableColumns;
using Orlevant::TargetAccess::CompareTableStorage;
using Orlevant::TargetAccess::NormalizedTargetDefault;
using Orlevant::TargetAccess::StorageDifferences;
using Orlevant::TargetAccess::TablespacesToCompare;

// Runs table-driven checks of how a repository definition and a target table are compared: storage
// settings, column defaults and column lists. Storage cases start from two equal records, let the
// case change them, and check the single description, the statements and the re-creation flag.
// Column cases describe both sides as short rows, which Columns turns into column lists for
// CompareTableColumns to fill a change list from. That list is then checked as golden text over a
// whole table, or entry by entry for single changes. In both kinds of comparison the repository
// side is what is wanted and the target side is what exists, so mixing them up reverses the
// expected statements.
struct StorageCase {
    const char* name = "";
    int dbType = 0;
    // Called for each case, after the target has been copied from the metadata, so a change to one
    // record does not reach the other. It must hold something callable, because calling an empty
    // std::function throws; cases that differ only in tablespaces therefore pass a lambda with an
    // empty body.
    std::function<void(structVxlStorage& metadata, structVxlStorage& target)> arrange;
    // Passed beside the two records rather than set in arrange. The Oracle case shows the roles:
    // the first name goes into the description (TS_DEV), the second into the MOVE statement
    // (TS_$ENV$), and the third is where the table is now (TS_OLD). Cases that leave this as {}
    // expect no tablespace text.
    TablespacesToCompare tablespaces;
    const char* description = "";
    const char* statements = "";
    bool needsRecreation = false;
};

// Both records start alike, so only what a case changes differs.
const std::vector<StorageCase>& StorageCases() {
    // Built once, on the first call. Being static, it outlives the call, so the returned reference
    // stays valid for the loop in the test.
    static const std::vector<StorageCase> cases = {
        {"oracle next extent in kilobytes against bytes", DbOracle,
         [](structVxlStorage& m, structVxlStorage& t) { m.nextKb = 64; t.nextKb = 65536; }, {}, "", ""},
        {"oracle next extent that differs", DbOracle,
         [](structVxlStorage& m, structVxlStorage& t) { m.nextKb = 64; t.nextKb = 131072; }, {},
         "Alter Next Extent from '131072' to '64'", "ALTER TABLE dw.sales STORAGE (NEXT 65536){VX_EOS}"},
        {"oracle next extent of 4 GiB", DbOracle,
         [](structVxlStorage& m, structVxlStorage& t) { m.nextKb = 4194304; t.nextKb = 65536; }, {},
         "Alter Next Extent from '65536' to '4194304'", "ALTER TABLE dw.sales STORAGE (NEXT 4294967296){VX_EOS}"},
        {"oracle next extent not kept in the repository", DbOracle,
         [](structVxlStorage& m, structVxlStorage& t) { m.nextKb = 0; t.nextKb = 131072; }, {}, "", ""},
        {"oracle tablespace moved by its recorded name, min extents unset", DbOracle,
         [](structVxlStorage& m, structVxlStorage& t) {
             // The two sides hold the Oracle next extent in different units, kilobytes in the
             // metadata and bytes in the target, so 64 matches 65536. Scaling here makes the
             // extents equal whatever value the fixture supplies; with plain equal numbers the
             // comparison could report an extent change on top of the ones this case is about.
             t.nextKb = m.nextKb * 1024;
             // Zero in the metadata means there is no wish to enforce, so 0 against 1 must add
             // nothing: the expected description goes straight from the tablespace to the percent
             // free.
             m.minExtents = 0;
             t.minExtents = 1;
             m.pctFree = 20;
             t.pctFree = 10;
         },
         {"TS_DEV", "TS_$ENV$", "TS_OLD"},
         "Alter Tablespace to 'TS_DEV' & \r\n Percent Free from '10' to '20'",
         "ALTER TABLE dw.sales MOVE TABLESPACE TS_$ENV${VX_EOS}ALTER TABLE dw.sales PCTFREE 20{VX_EOS}"},
        {"db2 percent free below one on both sides", DbDb2,
         [](structVxlStorage& m, structVxlStorage& t) { m.pctFree = 0; t.pctFree = -1; }, {}, "", ""},
        {"db2 options and percent free in one statement", DbDb2,
         [](structVxlStorage& m, structVxlStorage& t) {
             // Each token gives its own clause. Append stands only in the metadata and becomes
             // APPEND ON, Volatile stands only in the target and becomes NOT VOLATILE, and the
             // differing IndexBuildLog values become LOG INDEX BUILD ON. All of them, with the
             // percent free, must share one ALTER TABLE.
             m.options.text = "Append=TRUE;IndexBuildLog=0002;On;";
             t.options.text = "Volatile=TRUE;IndexBuildLog=0003;Off;";
             m.pctFree = 10;
         },
         {}, "Alter APPEND ON & \r\n NOT VOLATILE & \r\n LOG INDEX BUILD ON  & \r\n Percent Free to 10",
         "ALTER TABLE dw.sales APPEND ON NOT VOLATILE LOG INDEX BUILD ON PCTFREE 10 {VX_EOS}"},
        {"sql server primary filegroup", DbSqlServer, [](structVxlStorage&, structVxlStorage&) {},
         {"[PRIMARY]", "[PRIMARY]", ""}, "", "", true},
        {"sql server other filegroup", DbSqlServer, [](structVxlStorage&, structVxlStorage&) {},
         {"fg_facts", "fg_facts", ""}, "Alter Filegroup to 'fg_facts'", "", true},
        {"greenplum random distribution wanted", DbGreenplum,
         [](structVxlStorage& m, structVxlStorage& t) {
             // The columns are emptied along with the kind, so the expected text names the method
             // alone and the statement says DISTRIBUTED RANDOMLY with no column list.
             m.distributionKind = "Random";
             m.distributionColumns = "";
             t.distributionColumns = "store_key";
         },
         {}, "Alter Distribution Method to 'Random'",
         "ALTER TABLE dw.sales SET WITH (REORGANIZE=TRUE) DISTRIBUTED RANDOMLY{VX_EOS}"},
        {"greenplum tablespace and keys", DbGreenplum,
         [](structVxlStorage&, structVxlStorage& t) { t.distributionColumns = "store_key"; },
         {"ts_facts", "ts_facts", "pg_default"},
         "Alter Tablespace to 'ts_facts' & \r\n to 'store_key,product_key'",
         "ALTER TABLE dw.sales SET TABLESPACE ts_facts{VX_EOS}"
         "ALTER TABLE dw.sales SET WITH (REORGANIZE=TRUE) DISTRIBUTED BY (store_key,product_key){VX_EOS}"},
        {"paraccel keys in another letter case", DbParAccel,
         [](structVxlStorage&, structVxlStorage& t) { t.distributionColumns = "STORE_KEY,Product_Key"; }, {}, "", ""},
        {"teradata fallback and multiset", DbTeradata,
         [](structVxlStorage& m, structVxlStorage& t) { m.fallback = true; t.multiset = false; }, {},
         "Alter Fallback to TRUE & \r\n Multiset to TRUE", "", true},
        {"hive partitioning", DbHive,
         [](structVxlStorage&, structVxlStorage& t) { t.options.isPartitioned = 0; }, {},
         "Alter Partitioned to TRUE", "", true},
        {"pdw distribution", DbPdw, [](structVxlStorage&, structVxlStorage& t) { t.distributionColumns = "id"; }, {},
         "Alter Distribution to Hash(store_key,product_key)", "", true},
        {"netezza compares nothing", DbNetezza,
         [](structVxlStorage&, structVxlStorage& t) { t.distributionColumns = "id"; }, {}, "", ""},
    };
    return cases;
}

::testing::AssertionResult StorageComparesAs(const StorageCase& c) {
    structVxlStorage metadata = VxlTest::SalesStorage(c.dbType);
    // A copy, so without arrange there is nothing to report; every expected difference comes from
    // the case itself or from its tablespaces.
    structVxlStorage target = metadata;
    c.arrange(metadata, target);
    // Metadata comes before target here, while CompareTableColumns takes the target first. Both
    // arguments have the same type, so a swap compiles and turns "from '10' to '20'" around.
    const StorageDifferences found = CompareTableStorage(c.dbType, "dw.sales", c.tablespaces, metadata, target);
    // Description and statements must match exactly, down to spaces and the separators between
    // parts. The re-creation flag is compared when there is a description; with an empty one, no
    // difference was reported for the flag to qualify.
    if (found.description != c.description || found.statements != c.statements ||
        (!found.description.IsEmpty() && found.needsRecreation != c.needsRecreation)) {
        return ::testing::AssertionFailure() << "gave [" << found.description << "] [" << found.statements << "] "
                                             << (found.needsRecreation ? "re-create" : "in place");
    }
    return ::testing::AssertionSuccess();
}

// Each case is reported through EXPECT_TRUE with its name, so one mismatch does not stop the
// remaining database types from being checked.
TEST(TableStorageComparisonTest, DifferencesBecomeOneDescriptionAndTheirStatements) {
    for (const StorageCase& c : StorageCases()) {
        EXPECT_TRUE(StorageComparesAs(c)) << c.name;
    }
}

// One default as the target's catalog gives it, and the text it must become so that it can be
// compared with the repository's. Without this step an unchanged default such as 0 against ((0))
// would look like a change.
struct DefaultCase {
    const char* name = "";
    int dbType = 0;
    const char* repositoryType = "";
    // Matters for Hive, where the result is the repository's own default: an empty target default
    // with 7 in the repository gives 7, so the defaults cannot differ.
    const char* repositoryDefault = "";
    const char* targetDefault = "";
    const char* normalized = "";
};

TEST(TableColumnComparisonTest, TargetDefaultsAreWrittenAsTheRepositoryWouldWriteThem) {
    // The parentheses cases fix how far stripping goes: for SQL Server ((0)) becomes 0, but
    // (((0))) loses two pairs and keeps (0). Db2 text stays as read, so (0) remains (0).
    const DefaultCase cases[] = {
        {"sql server two pairs of parentheses", DbSqlServer, "int", "0", "((0))", "0"},
        {"sql server three pairs keep one", DbSqlServer, "int", "0", "(((0)))", "(0)"},
        {"pdw one pair", DbPdw, "int", "0", "(0)", "0"},
        {"oracle null is no default", DbOracle, "number", "", "null", ""},
        {"teradata null is no default", DbTeradata, "integer", "", "NULL", ""},
        {"paraccel cast cut", DbParAccel, "varchar(20)", "'x'", "'x'::character varying", "'x'"},
        {"greenplum serial sequence call", DbGreenplum, "serial", "", "nextval('s'::regclass)", ""},
        {"netezza cast cut", DbNetezza, "integer", "0", "0::INT4", "0"},
        {"hive takes the repository's", DbHive, "int", "7", "", "7"},
        {"other types as read", DbDb2, "integer", "0", "(0)", "(0)"},
    };
    for (const DefaultCase& c : cases) {
        structVxlColumn repository;
        repository.dataType = c.repositoryType;
        repository.defaultValue = c.repositoryDefault;
        EXPECT_EQ(NormalizedTargetDefault(c.dbType, repository, c.targetDefault), c.normalized) << c.name;
    }
}

// Column lists built row by row: name, type, nulls flag, default.
struct ColumnRow {
    const char* name = "";
    const char* type = "";
    // Nullable unless a row says otherwise, which lets rows with just a name and a type stand for
    // ordinary nullable columns.
    const char* nulls = "Y";
    const char* defaultValue = "";
    // Repository rows carry the size inside the type, as in varchar(20), while target rows mostly
    // give a bare type and put the size in these numbers. Which number holds it depends on the
    // database type: the Greenplum text columns use length (20), the Netezza ones leave length at
    // 0 and use precision (0, 20).
    int length = 0;
    int precision = 0;
    int scale = 0;
    // Name of the constraint behind a default, given in the target rows shared by SQL Server and
    // PDW, such as DF_rate.
    const char* constraint = "";
    bool partition = false;
};

// Turns rows into a list of the kind CompareTableColumns reads, keeping their order. Order
// matters, since a column can be taken as renamed when another name stands at the same position.
// The caller owns the result.
std::unique_ptr<structVxlColumnList> Columns(int dbType, const std::vector<ColumnRow>& rows) {
    auto list = MakeColumnList();
    list->loaded = true;
    list->dbType = dbType;
    for (const ColumnRow& row : rows) {
        // The count is raised before it is used as an index, so columns start at 1 and slot 0
        // stays untouched; after the loop the count is also the index of the last column.
        structVxlColumn& column = list->columns[++list->count];
        // Uses the count already raised, so the first column gets 101. Keys follow position, not
        // name: label in the repository rows and title in the target rows are both second and both
        // get 102.
        column.colKey = 100 + list->count;
        column.colName = row.name;
        column.dataType = row.type;
        column.nullsFlag = row.nulls;
        column.defaultValue = row.defaultValue;
        // The accessor gives access to the field itself, so assigning to its result stores the
        // value in the column.
        Orlevant::TargetAccess::LengthOf(column) = row.length;
        Orlevant::TargetAccess::PrecisionOf(column) = row.precision;
        Orlevant::TargetAccess::ScaleOf(column) = row.scale;
        Orlevant::TargetAccess::DefaultConstraintOf(column) = row.constraint;
        column.partitionFlag = row.partition;
    }
    return list;
}

// The change list as golden files hold it: a comment line per entry, then its statements.
CString ChangeListText(const structVxlTableChangeList& list) {
    CString text;
    for (int i = 0; i < list.count; ++i) {
        // Works on a copy, because Replace changes the string in place and the list is const.
        CString description = list.descriptions[i];
        // The pair must be replaced before the single line feed. The other way round, the line
        // feed of each pair would be gone first, this pattern would find nothing, and a raw
        // carriage return would stay in the text. Either way the description has to end up on one
        // line, as its heading is a single comment line.
        description.Replace("\r\n", "\\r\\n");
        description.Replace("\n", "\\n");
        CString heading;
        // Format takes variable arguments without converting them, so the key is cast to match %d
        // and the strings are passed as plain pointers.
        heading.Format("-- %u %d %s: %s\n", list.kinds[i], static_cast<int>(list.columnKeys[i]), list.names[i].GetString(),
                       description.GetString());
        text += heading;
        // No line break is added after the statements; the golden test passes the whole text
        // through LogAsLines before comparing it.
        text += list.statements[i];
    }
    return text;
}

// The part of a table description common to the column cases. Callers add what their database type
// needs, such as distribution columns, primary index columns or the partitioned flag.
ColumnComparisonTable TableOf(int dbType) {
    ColumnComparisonTable table;
    table.dbType = dbType;
    table.sqlName = "dw.sales";
    table.objectName = "sales";
    table.objectKey = 7501;
    return table;
}

// Repository rows come before target rows, and both have the same type, so swapped lists compile
// but turn added columns into dropped ones.
struct GoldenCase {
    ColumnComparisonTable table;
    std::vector<ColumnRow> repository;
    std::vector<ColumnRow> target;
};

// One table with a renamed, a retyped, a nullability-changed, a default-changed, an
// added and a dropped column, in each type's own type names.
std::vector<GoldenCase> GoldenCases() {
    // SQL Server and PDW share these rows and differ in the type number alone. The label default
    // differs from that of title just in its parentheses, 'none' against ('none'), so that pair is
    // about the rename, while rate really changes from 0 to 1.
    const auto sqlServer = [](int dbType) {
        ColumnComparisonTable table = TableOf(dbType);
        table.distributionColumns = "store_key";
        return GoldenCase{table,
                          {{"store_key", "int", "N"}, {"label", "varchar(20)", "Y", "'none'"},
                           {"amount", "decimal(12,2)", "N"}, {"note", "varchar(200)", "N"},
                           {"rate", "int", "Y", "1"}, {"added", "date", "Y", "getdate()"}},
                          {{"store_key", "int", "N", "", 4, 10}, {"title", "varchar", "Y", "('none')", 20, 20},
                           {"amount", "int", "Y", "", 4, 10}, {"note", "varchar", "Y", "", 200, 200},
                           {"rate", "int", "Y", "((0))", 4, 10, 0, "DF_rate"},
                           {"gone", "bit", "Y", "((0))", 1, 1, 0, "DF_gone"}}};
    };
    ColumnComparisonTable teradata = TableOf(DbTeradata);
    teradata.primaryIndexColumns = "store_key";
    // A second Hive table, since partitioning changes which alterations are possible. Its dropped
    // column is itself the partition column.
    ColumnComparisonTable partitionedHive = TableOf(DbHive);
    partitionedHive.targetPartitioned = true;
    return {
        sqlServer(DbSqlServer),
        sqlServer(DbPdw),
        {TableOf(DbDb2),
         {{"STORE_KEY", "INTEGER", "N"}, {"LABEL", "VARCHAR(20)", "Y"}, {"AMOUNT", "DECIMAL(12,2)", "N", "0"},
          {"NOTE", "VARCHAR(200)", "N"}, {"ADDED", "DATE", "N", "CURRENT DATE"}},
         {{"STORE_KEY", "INTEGER", "N", "", 4, 4}, {"TITLE", "VARCHAR", "Y", "", 20, 20},
          {"AMOUNT", "INTEGER", "N", "1", 4, 4}, {"NOTE", "VARCHAR", "Y", "", 200, 200}, {"GONE", "SMALLINT", "Y", "", 2, 2}}},
        {TableOf(DbOracle),
         {{"STORE_KEY", "NUMBER(10)", "N"}, {"LABEL", "VARCHAR2(20)", "Y"}, {"AMOUNT", "NUMBER(12,2)", "Y", "0"},
          {"NOTE", "VARCHAR2(200)", "N"}, {"ADDED", "DATE", "N", "SYSDATE"}},
         {{"STORE_KEY", "NUMBER", "N", "", 22, 10}, {"TITLE", "VARCHAR2", "Y", "NULL", 20},
          {"AMOUNT", "NUMBER", "Y", "", 22, 10}, {"NOTE", "VARCHAR2", "Y", "", 200}, {"GONE", "CHAR", "Y", "", 1}}},
        {TableOf(DbNetezza),
         {{"store_key", "INTEGER", "N"}, {"label", "VARCHAR(20)", "Y"}, {"amount", "NUMERIC(12,2)", "Y", "0"},
          {"note", "VARCHAR(200)", "N"}, {"added", "DATE", "Y"}},
         {{"store_key", "INTEGER", "N"}, {"title", "CHARACTER VARYING", "Y", "", 0, 20},
          {"amount", "INTEGER", "Y", "1::INT4"}, {"note", "CHARACTER VARYING", "Y", "", 0, 200}, {"gone", "BYTEINT", "Y"}}},
        {TableOf(DbGreenplum),
         {{"store_key", "serial", "N"}, {"label", "varchar(20)", "Y", "'none'"}, {"amount", "numeric(12,2)", "Y"},
          {"note", "varchar(200)", "N"}, {"counter", "bigserial", "N", "7"}, {"added", "date", "Y", "now()"}},
         {{"store_key", "integer", "N", "nextval('s'::regclass)", 0, 32}, {"title", "character varying", "Y", "'none'::character varying", 20},
          {"amount", "integer", "Y", "0", 0, 32}, {"note", "character varying", "Y", "", 200},
          {"counter", "integer", "N", "", 0, 32}, {"gone", "boolean", "Y"}}},
        {teradata,
         {{"store_key", "INTEGER", "N"}, {"label", "VARCHAR(20)", "Y"}, {"amount", "DECIMAL(12,2)", "N"},
          {"note", "VARCHAR(200)", "N", "'x'"}, {"added", "DATE", "Y", "", 0, 0, 0, ""}},
         {{"store_key", "INTEGER", "N", "", 4}, {"title", "VARCHAR", "Y", "", 20}, {"amount", "INTEGER", "Y", "", 4},
          {"note", "VARCHAR", "Y", "", 200}, {"gone", "BYTEINT", "Y", "", 1}}},
        {TableOf(DbHive),
         {{"store_key", "int", "Y"}, {"label", "string", "Y"}, {"amount", "bigint", "Y"}, {"added", "date", "Y"}},
         {{"store_key", "int", "Y"}, {"title", "string", "Y"}, {"amount", "int", "Y"}, {"gone", "boolean", "Y"},
          {"old", "int", "Y"}}},
        {partitionedHive,
         {{"store_key", "int", "Y"}, {"amount", "int", "Y"}, {"added", "date", "Y"}},
         {{"store_key", "int", "Y"}, {"amount", "int", "Y"}, {"gone", "boolean", "Y", "", 0, 0, 0, "", true}}},
    };
}

TEST(TableColumnComparisonTest, EachTypeAltersItsColumnsAsItsGoldenTextSays) {
    for (const GoldenCase& c : GoldenCases()) {
        // Both Hive cases have the same database type, so without a second file name they would be
        // held against the same golden text.
        const std::string file = c.table.targetPartitioned ? "AlterColumnsPartitioned.sql" : "AlterColumns.sql";
        structVxlTableChangeList list;
        // Target first, repository second. Both lists are temporaries that live until the call has
        // returned, so dereferencing them in the arguments is fine.
        CompareTableColumns(c.table, *Columns(c.table.dbType, c.target), *Columns(c.table.dbType, c.repository), list);
        EXPECT_TRUE(VxlTest::MatchesGolden(c.table.dbType, file, VxlTest::LogAsLines(ChangeListText(list))));
    }
}

// A small comparison whose change list is checked entry by entry. The expected kinds and
// statements run in parallel, one of each per entry.
struct EdgeCase {
    const char* name = "";
    ColumnComparisonTable table;
    std::vector<ColumnRow> repository;
    std::vector<ColumnRow> target;
    // Compared as exact numbers, not bit by bit. One entry can cover several changes: retyping a
    // SQL Server column and making it NOT NULL gives a single 96 with one statement.
    std::vector<unsigned int> kinds;
    // An empty string means the entry is still recorded but has no statement, as for the dropped
    // Greenplum column. A re-creation entry may carry one too: the second Netezza entry has kind
    // 1024 and a SET DEFAULT statement.
    std::vector<const char*> statements;
};

::testing::AssertionResult ComparesAs(const EdgeCase& c) {
    structVxlTableChangeList list;
    CompareTableColumns(c.table, *Columns(c.table.dbType, c.target), *Columns(c.table.dbType, c.repository), list);
    // The three sizes are matched before anything is indexed, and the loop stops as soon as same
    // is false. With three entries found and two expected, the loop body does not run, so the
    // expected vectors are not read past their end.
    bool same = list.count == static_cast<int>(c.kinds.size()) && c.kinds.size() == c.statements.size();
    for (int i = 0; same && i < list.count; ++i) {
        same = list.kinds[i] == c.kinds[static_cast<std::size_t>(i)] &&
               list.statements[i] == c.statements[static_cast<std::size_t>(i)];
    }
    if (!same) {
        // Prints the whole list with names and descriptions, which are not compared here but show
        // what the comparison made of the rows.
        return ::testing::AssertionFailure() << "gave\n" << ChangeListText(list);
    }
    return ::testing::AssertionSuccess();
}

TEST(TableColumnComparisonTest, KindsAndStatementsOfSingleChanges) {
    ColumnComparisonTable teradata = TableOf(DbTeradata);
    // Two columns in the index, while the case retypes just store_key: being one of several index
    // columns must be enough to require re-creation.
    teradata.primaryIndexColumns = "store_key,day_key";
    ColumnComparisonTable partitionedHive = TableOf(DbHive);
    partitionedHive.targetPartitioned = true;
    const EdgeCase cases[] = {
        {"renamed at the same position", TableOf(DbDb2), {{"A", "INTEGER", "N"}, {"C", "DATE"}},
         {{"A", "INTEGER", "N", "", 4, 4}, {"B", "DATE", "Y", "", 4, 10}},
         {16}, {"ALTER TABLE dw.sales RENAME COLUMN B TO C{VX_EOS}"}},
        {"sql server type and nulls in one statement", TableOf(DbSqlServer), {{"a", "bigint", "N"}},
         {{"a", "int", "Y", "", 4, 10}}, {96}, {"ALTER TABLE dw.sales ALTER COLUMN a bigint NOT NULL{VX_EOS}"}},
        {"netezza nulls make every later change a re-creation", TableOf(DbNetezza),
         {{"a", "INTEGER", "N"}, {"b", "INTEGER", "Y", "5"}}, {{"a", "INTEGER", "Y"}, {"b", "INTEGER", "Y"}},
         {1024, 1024}, {"", "ALTER TABLE dw.sales ALTER COLUMN b SET DEFAULT 5{VX_EOS}"}},
        {"teradata primary-index column retyped", teradata, {{"store_key", "BIGINT", "N"}},
         {{"store_key", "INTEGER", "N", "", 4}}, {1024}, {""}},
        {"teradata identity column added", TableOf(DbTeradata),
         {{"a", "INTEGER", "N"}, {"id", "INTEGER GENERATED ALWAYS AS IDENTITY", "N"}}, {{"a", "INTEGER", "N", "", 4}},
         {1024}, {""}},
        {"greenplum dropped column has no statement", TableOf(DbGreenplum), {{"a", "integer", "N"}},
         {{"a", "integer", "N", "", 0, 32}, {"b", "date", "Y"}}, {256}, {""}},
        {"partitioned hive table with a new column", partitionedHive, {{"a", "int"}, {"b", "string"}}, {{"a", "int"}},
         {1024}, {""}},
        {"unpartitioned hive drops by replacing the columns", TableOf(DbHive), {{"a", "int"}},
         {{"a", "int"}, {"b", "string"}, {"c", "int"}}, {256},
         {"ALTER TABLE dw.sales REPLACE COLUMNS (a int){VX_EOS}"}},
    };
    for (const EdgeCase& c : cases) {
        EXPECT_TRUE(ComparesAs(c)) << c.name;
    }
}

}  // namespace

// Column read-back of the target types we cannot run, Hive's partition columns and storage locations,
// against a scripted target.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "GoldenTexts.h"
#include "TargetAccess/TableColumnComparison.h"
#include "TargetAccess/TargetColumnFields.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"

namespace {

using Orlevant::TargetAccess::LengthOf;
using Orlevant::TargetAccess::PrecisionOf;
using Orlevant::TargetAccess::ScaleOf;
using Orlevant::TargetAccess::DefaultConstraintOf;
using VxlTest::kSqlColumnsNames;
using VxlTest::ScriptedAnswer;
using VxlTest::ScriptedResultSet;
using Row = std::vector<std::optional<std::string>>;

// Column names of the scripted vendor catalog answers. AnswerRows sends rows under them through
// the scripted target, GetDatabaseColumns reads those rows into the column list, and the tests
// compare the list with the expected records. Every row given under these names has to list its
// eight values in this order, since position alone ties a value to its name.
const std::vector<std::string> kCatalogColumns = {"name", "type", "length", "precision",
                                                  "scale", "nulls", "default", "constraint"};

// A golden query text without the file's closing line ends.
std::string Golden(int dbType, const std::string& name) {
    std::string content = VxlTest::GoldenText(dbType, name);
    // The text is later used as the part a sent statement must contain, so a line end that only
    // the file has would keep the scripted answer from matching. The empty() check comes first
    // because back() on an empty string is undefined, as with a file of nothing but line ends.
    while (!content.empty() && content.back() == '\n') {
        content.pop_back();
    }
    return content;
}

// What one column read back should hold.
struct ExpectedColumn {
    // The defaults let a case leave out trailing fields: {"[id]", "int", 10, 10, 0, "N"} expects
    // an empty default and an empty constraint, which is also how a null in the catalog row has to
    // read.
    const char* name = "";
    const char* type = "";
    int length = 0;
    int precision = 0;
    int scale = 0;
    const char* nulls = "";
    const char* defaultValue = "";
    const char* constraint = "";
};

::testing::AssertionResult ColumnIs(const structVxlColumn& column, const ExpectedColumn& expected) {
    // Length, precision, scale and constraint go through the accessors of TargetColumnFields.h,
    // the other four are compared as members. One mismatch fails the whole column, so the failure
    // prints all eight values that were read; a bare EXPECT_TRUE would not show which one differs.
    if (column.colName != expected.name || column.dataType != expected.type || LengthOf(column) != expected.length ||
        PrecisionOf(column) != expected.precision || ScaleOf(column) != expected.scale ||
        column.nullsFlag != expected.nulls || column.defaultValue != expected.defaultValue ||
        DefaultConstraintOf(column) != expected.constraint) {
        return ::testing::AssertionFailure()
               << "read [" << column.colName << "|" << column.dataType << "|" << LengthOf(column) << "|"
               << PrecisionOf(column) << "|" << ScaleOf(column) << "|" << column.nullsFlag << "|"
               << column.defaultValue << "|" << DefaultConstraintOf(column) << "]";
    }
    return ::testing::AssertionSuccess();
}

// One target type with its raw catalog rows and the columns they must become. Both vectors are in
// the same order and of the same length, because the test compares the list's count with
// columns.size() and then goes through them pairwise.
struct VendorCase {
    int dbType = 0;
    std::vector<Row> rows;
    std::vector<ExpectedColumn> columns;
    // The names the query is sent, as its parameters.
    std::vector<std::string> parameters;
};

// Base of the tests: the scripted warehouse supplies operations, view and scripted. A test sets
// object.effectiveDbType, which SetUp leaves open, registers answers by a part of the expected
// statement, calls operations, and then checks the list, lastError and the recorded statements.
// Answers have to be registered before the call that needs them.
class ColumnCatalogQueriesTest : public ::testing::Test, protected VxlTest::ScriptedWarehouse {
protected:
    // A test that reads several times uses this same list each time, so every read must replace
    // what the one before it left behind.
    ColumnCatalogQueriesTest() : columns(MakeColumnList()) {}

    void SetUp() override {
        // The names carry single quotes on purpose: a name spliced unescaped into a statement's
        // text would show up in the recorded SQL or parameters. The type name, qualified name, key
        // and type number also reappear in the error messages that tests compare word for word.
        object.loaded = true;
        object.objKey = 7701;
        object.objType = static_cast<int>(Orlevant::ObjectType::LoadTable);
        object.terminator = ";";
        object.typeName = "Load Table";
        object.name = "o'sales";
        object.schema = "dw'o";
        object.database = "db'x";
        object.qualifiedName = "dw'o.o'sales";
    }

    // The part may stand anywhere in the statement. With failsAt the fetch breaks off at that row
    // instead of reaching the end. A test that registers a second answer for the same part passes
    // times = 1 for the first, so that the next read gets the second; with the default of -1 one
    // answer serves repeated reads.
    void AnswerRows(const std::string& part, std::vector<std::string> names, std::vector<Row> rows,
                    std::optional<std::size_t> failsAt = std::nullopt, int times = -1) {
        ScriptedAnswer answer{SQL_SUCCESS, {ScriptedResultSet{names, rows, failsAt}}};
        answer.times = times;
        scripted->AnswerSqlContaining(part, answer);
    }

    structVxlObject object;
    std::unique_ptr<structVxlColumnList> columns;
};

TEST_F(ColumnCatalogQueriesTest, EachVendorCatalogIsQueriedAndItsRowsRead) {
    // The rows differ from the expected columns where a vendor needs translating. Blanks are
    // trimmed ("id " gives [id], " ('x') " gives ('x')). Teradata's codes become type names ("I "
    // is INTEGER, "CV" is VARCHAR) and a code it does not know, "QQ", reads as "Unknown".
    // Netezza's lengths come out of the type text: "NUMERIC(12, 3)" gives precision 12 and scale 3
    // although the row says 0, and its flag works the other way round, "f" meaning nullable ("Y")
    // and "t" or "T" not ("N").
    const VendorCase cases[] = {
        {DbSqlServer,
         {{"id ", "int", "10", "10", "0", "0", std::nullopt, std::nullopt},
          {"note", "nvarchar", "-1", "-1", "-1", "1", " ('x') ", "DF_note"}},
         {{"[id]", "int", 10, 10, 0, "N"}, {"[note]", "nvarchar", -1, -1, -1, "Y", "('x')", "[DF_note]"}},
         {"dw'o.o'sales"}},
        {DbDb2,
         {{"ID", "INTEGER", "4", "4", "0", "N", std::nullopt, ""}, {"AMOUNT", "DECIMAL", "9", "9", "2", "Y", "0", ""}},
         {{"\"ID\"", "INTEGER", 4, 4, 0, "N"}, {"\"AMOUNT\"", "DECIMAL", 9, 9, 2, "Y", "0"}},
         {"O'SALES", "DW'O"}},
        {DbTeradata,
         {{"id", "I ", "4", "0", "0", "N", std::nullopt, ""}, {"name", "CV", "20", "0", "0", "Y", "'x'", ""},
          {"odd", "QQ", "1", "0", "0", "Y", std::nullopt, ""}},
         {{"\"id\"", "INTEGER", 4, 0, 0, "N"},
          {"\"name\"", "VARCHAR", 20, 0, 0, "Y", "'x'"},
          {"\"odd\"", "Unknown", 1, 0, 0, "Y"}},
         {"o'sales", "db'x"}},
        {DbOracle,
         {{"ID", "NUMBER", "22", "10", "0", "N", std::nullopt, ""},
          {"NAME", "VARCHAR2", "30", "-1", "-1", "Y", "'x'  ", ""}},
         {{"\"ID\"", "NUMBER", 22, 10, 0, "N"}, {"\"NAME\"", "VARCHAR2", 30, -1, -1, "Y", "'x'"}},
         {"O'SALES", "DW'O"}},
        {DbNetezza,
         {{"amount", "NUMERIC(12, 3)", "0", "0", "0", "f", std::nullopt, ""},
          {"name", "CHARACTER VARYING(20)", "0", "0", "0", "T", std::nullopt, ""},
          {"born", "DATE", "0", "0", "0", "t", std::nullopt, ""}},
         {{"\"amount\"", "NUMERIC", 0, 12, 3, "Y"},
          {"\"name\"", "CHARACTER VARYING", 0, 20, 0, "N"},
          {"\"born\"", "DATE", 0, 0, 0, "N"}},
         {"O'SALES", "DW'O"}},
        {DbPdw,
         {{"id", "int", "10", "10", "0", "0", std::nullopt, std::nullopt},
          {"note", "nvarchar", "40", "40", "0", "1", "('x')", "DF_note"}},
         {{"[id]", "int", 10, 10, 0, "N"}, {"[note]", "nvarchar", 40, 40, 0, "Y", "('x')", "[DF_note]"}},
         {"dw'o.o'sales"}},
    };
    // The parameters differ by vendor too: SQL Server and PDW get one qualified name as spelled,
    // DB2, Oracle and Netezza get table and schema in capitals, and Teradata gets the table and
    // the database, not the schema, as spelled.
    for (const VendorCase& c : cases) {
        SCOPED_TRACE(VxlTest::GoldenFolder(c.dbType));
        object.effectiveDbType = c.dbType;
        // The whole golden text is the part to match, so a query that differs from it anywhere
        // finds no answer here and the read below does not succeed.
        AnswerRows(Golden(c.dbType, "target-columns-query.sql"), kCatalogColumns, c.rows);
        ASSERT_TRUE(operations->GetDatabaseColumns(object, *columns)) << operations->lastError.str();
        // The names are values of the query, never part of its text.
        EXPECT_EQ(scripted->RecordedParameters().back(), c.parameters);
        EXPECT_TRUE(columns->loaded);
        EXPECT_EQ(columns->dbType, c.dbType);
        EXPECT_EQ(columns->objKey, 7701);
        // Fatal on a mismatch, because the loop below would otherwise compare records that were
        // not read.
        ASSERT_EQ(columns->count, static_cast<int>(c.columns.size()));
        // The list counts its records from 1 and leaves index 0 unused, so expected column i
        // belongs to record i + 1.
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            EXPECT_TRUE(ColumnIs(columns->columns[i + 1], c.columns[i])) << i + 1;
        }
    }
    // Catalog reads are not statements of the log.
    EXPECT_TRUE(operations->statementLog.IsEmpty());
}

// A name the catalog gives goes into the statements as the identifier that reaches
// it: every one quoted for its type, in the catalog's spelling, with the closing
// quote doubled, never refused and never bare. A word of the language is no
// exception: bare, "user" or "current_date" would read the session's value.
TEST_F(ColumnCatalogQueriesTest, CatalogNamesComeBackAsTheIdentifiersThatReachThem) {
    // The catalog field is the part of the query that picks the answer; name and constraint are
    // what the catalog returns. Only the closing quote is doubled: odd]name becomes [odd]]name],
    // and A"B becomes "A""B". An empty constraint must stay empty, not turn into a quoted empty
    // name.
    const struct {
        const char* what;
        int dbType;
        const char* catalog;
        const char* name;
        const char* constraint;
        const char* identifier;
        const char* constraintIdentifier;
    } cases[] = {
        {"sql server blank", DbSqlServer, "FROM syscolumns", "Order Date", "DF x; DROP TABLE victim", "[Order Date]",
         "[DF x; DROP TABLE victim]"},
        {"sql server closing bracket", DbSqlServer, "FROM syscolumns", "odd]name", "DF_plain", "[odd]]name]",
         "[DF_plain]"},
        {"sql server word of the language", DbSqlServer, "FROM syscolumns", "current_user", "", "[current_user]", ""},
        {"pdw digit first", DbPdw, "FROM sys.columns", "1st", "", "[1st]", ""},
        {"oracle small letters", DbOracle, "all_tab_columns", "Order_Id", "", "\"Order_Id\"", ""},
        {"oracle capitals", DbOracle, "all_tab_columns", "ORDER_ID", "", "\"ORDER_ID\"", ""},
        {"oracle word of the language", DbOracle, "all_tab_columns", "SYSDATE", "", "\"SYSDATE\"", ""},
        {"db2 word of the language", DbDb2, "syscat.columns", "USER", "", "\"USER\"", ""},
        {"db2 quote inside", DbDb2, "syscat.columns", "A\"B", "", "\"A\"\"B\"", ""},
        {"teradata any case", DbTeradata, "DBC.ColumnsV", "Order_Id", "", "\"Order_Id\"", ""},
        {"netezza comment start", DbNetezza, "_v_relation_column", "a--b", "", "\"a--b\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        object.effectiveDbType = c.dbType;
        // Each answer serves one read only. Three cases share "FROM syscolumns" and three
        // "all_tab_columns", so an answer that stayed would give a later case the name of an
        // earlier one.
        AnswerRows(c.catalog, kCatalogColumns,
                   {{c.name, "int", "10", "10", "0", "1", std::nullopt, c.constraint}}, std::nullopt, 1);
        ASSERT_TRUE(operations->GetDatabaseColumns(object, *columns)) << operations->lastError.str();
        ASSERT_EQ(columns->count, 1);
        EXPECT_EQ(columns->columns[1].colName, c.identifier);
        EXPECT_EQ(DefaultConstraintOf(columns->columns[1]), c.constraintIdentifier);
    }
}

// SQL Server's default constraints are dropped by the names object_name() gives:
// for a changed default and for a dropped column, each reaches its constraint only.
TEST_F(ColumnCatalogQueriesTest, SqlServerDefaultConstraintsAreDroppedByTheirQuotedNames) {
    object.effectiveDbType = DbSqlServer;
    // The three rows stand for an unchanged column, a column whose default changes, and a column
    // the repository no longer has. The constraint of the third holds a closing bracket, which its
    // DROP CONSTRAINT has to double.
    AnswerRows("FROM syscolumns", kCatalogColumns,
               {{"id", "int", "10", "10", "0", "0", std::nullopt, std::nullopt},
                {"Order Date", "int", "10", "10", "0", "1", "((0))", "DF x; DROP TABLE victim"},
                {"Old Col", "int", "10", "10", "0", "1", "((0))", "DF y]; DROP TABLE victim; --"}});
    ASSERT_TRUE(operations->GetDatabaseColumns(object, *columns)) << operations->lastError.str();
    auto repository = MakeColumnList();
    repository->loaded = true;
    repository->dbType = DbSqlServer;
    // The first name is bare while the catalog read gives [id]. The two must still count as the
    // same column, since exactly two changes are expected below and neither concerns id.
    const char* names[] = {"id", "[Order Date]"};
    for (const char* name : names) {
        // The count is raised before it is used as the index, so the first column lands in record
        // 1 and the keys become 101 and 102.
        structVxlColumn& column = repository->columns[++repository->count];
        column.colKey = 100 + repository->count;
        column.colName = name;
        column.dataType = "int";
        // These flags agree with the catalog rows, where "0" reads as "N" and "1" as "Y"; a
        // difference would add a change for nullability to the list.
        column.nullsFlag = repository->count == 1 ? "N" : "Y";
    }
    // The catalog has ((0)) for this column, so the default counts as changed. For id both sides
    // have no default.
    repository->columns[2].defaultValue = "1";
    Orlevant::TargetAccess::ColumnComparisonTable table;
    table.dbType = DbSqlServer;
    table.sqlName = "dw.sales";
    table.objectName = "sales";
    structVxlTableChangeList list;
    Orlevant::TargetAccess::CompareTableColumns(table, *columns, *repository, list);
    ASSERT_EQ(list.count, 2);
    // One entry holds both statements, each closed by {VX_EOS}. The order matters: SQL Server
    // allows one default constraint per column, so the old one has to go before ADD DEFAULT can
    // succeed.
    EXPECT_EQ(list.statements[0],
              "ALTER TABLE dw.sales DROP CONSTRAINT [DF x; DROP TABLE victim]{VX_EOS}"
              "ALTER TABLE dw.sales ADD DEFAULT 1 FOR [Order Date]{VX_EOS}");
    // SQL Server refuses to drop a column while a default constraint still depends on it, so the
    // constraint goes first here too. The bracket inside its name is doubled, which keeps the rest
    // of the name within the identifier.
    EXPECT_EQ(list.statements[1],
              "ALTER TABLE dw.sales DROP CONSTRAINT [DF y]]; DROP TABLE victim; --]{VX_EOS}"
              "ALTER TABLE dw.sales DROP COLUMN [Old Col]{VX_EOS}");
}

TEST_F(ColumnCatalogQueriesTest, OnlyTheFirst2048CatalogRowsAreKept) {
    object.effectiveDbType = DbOracle;
    std::vector<Row> rows;
    // Runs one past the capacity: 2049 rows, C1 to C2049, so exactly one row has no room.
    for (int i = 1; i <= structVxlColumnList::Capacity + 1; ++i) {
        rows.push_back({"C" + std::to_string(i), "DATE", "7", "-1", "-1", "Y", std::nullopt, ""});
    }
    AnswerRows("all_tab_columns", kCatalogColumns, rows);
    // Too many rows is not a failure for this read: it returns true and drops the surplus, unlike
    // the Hive description, which fails when it lists too many columns.
    ASSERT_TRUE(operations->GetDatabaseColumns(object, *columns)) << operations->lastError.str();
    EXPECT_EQ(columns->count, structVxlColumnList::Capacity);
    // Capacity is itself a valid index because records start at 1. The last one holds C2048, which
    // shows that the first rows are kept and C2049 did not overwrite any of them.
    EXPECT_EQ(columns->columns[structVxlColumnList::Capacity].colName, "\"C2048\"");
}

TEST_F(ColumnCatalogQueriesTest, FailedReadsLeaveTheListUnloaded) {
    object.effectiveDbType = DbDb2;
    // The trailing 1 limits this error to one read, so that the second half of the test gets the
    // rows registered below instead of the same error.
    scripted->AnswerSqlContaining("syscat.columns",
                                  ScriptedAnswer{SQL_ERROR, {}, -1, "42S02", -204, "no such table", 1});
    EXPECT_FALSE(operations->GetDatabaseColumns(object, *columns));
    EXPECT_FALSE(columns->loaded);
    // The message is built from the object's typeName and qualifiedName, with the driver's own
    // text on a line after it.
    EXPECT_EQ(operations->lastError,
              "Attempt to get DB column info for Load Table dw'o.o'sales has failed.\n no such table");
    EXPECT_EQ(view.CallsOf("SetCaption").size(), 1u);

    // A fetch that breaks off midway reports it and keeps no columns.
    AnswerRows("syscat.columns", kCatalogColumns,
               {{"A", "DATE", "4", "4", "0", "Y", std::nullopt, ""}, {"B", "DATE", "4", "4", "0", "Y", std::nullopt, ""}},
               1);
    // The break comes after the first of two rows. A is already read by then, yet the count must
    // be 0, so a partial list cannot pass for a complete one.
    EXPECT_FALSE(operations->GetDatabaseColumns(object, *columns));
    EXPECT_FALSE(columns->loaded);
    EXPECT_EQ(columns->count, 0);
    // Find returning 0 means the message begins with this text; what follows it is left open.
    EXPECT_EQ(operations->lastError.Find("Attempt to read DB columns has failed!\n"), 0)
        << operations->lastError.str();
}

TEST_F(ColumnCatalogQueriesTest, ObjectsWithoutKeyOrTypeAndTabularTargetsAreRefused) {
    object.effectiveDbType = DbOracle;
    object.objType = 40;  // no object type
    EXPECT_FALSE(operations->GetDatabaseColumns(object, *columns));
    EXPECT_EQ(operations->lastError, "Invalid Object Key (7701) or Type (40) for Get DB Column Info");
    object.objType = static_cast<int>(Orlevant::ObjectType::LoadTable);
    object.effectiveDbType = DbTabular;
    // Clears the message of the refusal above. The tabular target is refused without any message,
    // which could not be seen if the old one were still there.
    operations->lastError.Empty();
    EXPECT_FALSE(operations->GetDatabaseColumns(object, *columns));
    EXPECT_TRUE(operations->lastError.IsEmpty());
    // Covers both calls: each refusal has to come before a statement is sent.
    EXPECT_TRUE(scripted->RecordedSql().empty());
}

// The twelve values follow the result columns of SQLColumns. The data type code is "12" even for
// int, so the expected types can only come from the type name. The size fills both column size and
// buffer length, which is why id reads with length 10 and precision 10. Nullable "0" reads as "N"
// and "1" as "Y".
Row CatalogRow(const char* name, const char* type, const char* size, const char* nullable) {
    return {"", "default", "sales", name, "12", type, size, size, "0", "10", nullable, ""};
}

TEST_F(ColumnCatalogQueriesTest, HivePartitionColumnsAreMarkedFromTheDescription) {
    object.effectiveDbType = DbHive;
    // The capital letter and the empty database are there to be replaced: both the catalog call
    // and DESCRIBE must use default and sales.
    object.name = "Sales";
    object.database = "";
    AnswerRows("SQLColumns(", kSqlColumnsNames,
               {CatalogRow("id", "int", "10", "0"), CatalogRow("name", "string", "255", "1"),
                CatalogRow("year", "int", "10", "1"), CatalogRow("month", "int", "10", "1")});
    // The description lists all four columns, then a line with an empty name, then the partition
    // block, which repeats year and month after its heading lines. The blank line's other values
    // are null here, so null has to be read like empty text.
    AnswerRows("DESCRIBE default.sales;", {"col_name", "data_type", "comment"},
               {{"id", "int", ""}, {"name", "string", ""}, {"year", "int", ""}, {"month", "int", ""}, {"", std::nullopt, std::nullopt},
                {"# Partition Information", "", ""}, {"# col_name", "data_type", "comment"}, {"", "", ""},
                {"year", "int", ""}, {"month", "int", ""}});
    ASSERT_TRUE(operations->GetDatabaseColumns(object, *columns)) << operations->lastError.str();
    // Hive looks the table up in lower case, in "default" when the object names no database.
    EXPECT_EQ(scripted->RecordedSql().front().find("SQLColumns(,default,sales,"), 0u) << scripted->RecordedSql().front();
    ASSERT_EQ(columns->count, 4);
    EXPECT_TRUE(ColumnIs(columns->columns[1], {"`id`", "int", 10, 10, 0, "N"}));
    EXPECT_TRUE(ColumnIs(columns->columns[2], {"`name`", "string", 255, 255, 0, "Y"}));
    // Only the columns repeated in the partition block are marked. The array starts at 0 and the
    // list at 1, hence the i - 1 below.
    const bool partition[] = {false, false, true, true};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(columns->columns[i].partitionFlag, partition[i - 1]) << i;
    }
}

TEST_F(ColumnCatalogQueriesTest, HiveDescriptionCountsAreKeptWithinTheList) {
    object.effectiveDbType = DbHive;
    object.database = "stage";
    AnswerRows("SQLColumns(", kSqlColumnsNames, {CatalogRow("id", "int", "10", "0")});
    // A header on the first line describes no columns.
    AnswerRows("DESCRIBE stage.`o'sales`;", {"col_name", "data_type", "comment"},
               {{"# Partition Information", "", ""}, {"# col_name", "", ""}, {"", "", ""}, {"id", "int", ""}},
               std::nullopt, 1);
    ASSERT_TRUE(operations->GetDatabaseColumns(object, *columns)) << operations->lastError.str();
    // The count follows the description here: no line stands before the heading, so it is 0
    // although the catalog call returned a row.
    EXPECT_EQ(columns->count, 0);

    // More described columns than a list holds is an error, not an overflow.
    std::vector<Row> lines;
    // From 0 to Capacity inclusive makes 2049 lines before the heading, one more than the list has
    // records for.
    for (int i = 0; i <= structVxlColumnList::Capacity; ++i) {
        lines.push_back({"c" + std::to_string(i), "int", ""});
    }
    lines.push_back({"", "", ""});
    lines.push_back({"# Partition Information", "", ""});
    AnswerRows("DESCRIBE stage.`o'sales`;", {"col_name", "data_type", "comment"}, lines);
    EXPECT_FALSE(operations->GetDatabaseColumns(object, *columns));
    EXPECT_FALSE(columns->loaded);
    // The catalog call did deliver a column before the description failed, and the count must
    // still be 0.
    EXPECT_EQ(columns->count, 0);
    EXPECT_EQ(operations->lastError.Find("Attempt to get column partition info for Load Table"), 0)
        << operations->lastError.str();
}

// The description names the database and table as Hive reads names: a part that is no
// plain name of Hive goes in back quotes (Hive's quoted identifiers), so that a quote
// begins no literal and a ";" ends no statement; the catalog call took them as values.
TEST_F(ColumnCatalogQueriesTest, HiveDescriptionNamesTheTableAsHiveReadsNames) {
    object.effectiveDbType = DbHive;
    object.name = "sales";
    object.database = "st; DROP TABLE victim --";
    AnswerRows("SQLColumns(", kSqlColumnsNames, {CatalogRow("id", "int", "10", "0")});
    // The part is only the keyword, so the answer fits however the table is named and the naming
    // is checked on the recorded text instead. The same answer serves both reads. It has no
    // partition heading, and the read succeeds without one.
    AnswerRows("DESCRIBE ", {"col_name", "data_type", "comment"}, {{"id", "int", ""}});
    ASSERT_TRUE(operations->GetDatabaseColumns(object, *columns)) << operations->lastError.str();
    // Only the database needs back quotes. The plain name sales stays bare, so each part is judged
    // on its own.
    EXPECT_EQ(scripted->RecordedSql().back(), "DESCRIBE `st; DROP TABLE victim --`.sales;");
    // A back quote in the name is doubled inside them.
    object.database = "st`x";
    ASSERT_TRUE(operations->GetDatabaseColumns(object, *columns)) << operations->lastError.str();
    EXPECT_EQ(scripted->RecordedSql().back(), "DESCRIBE `st``x`.sales;");
}

// A custom type reads its columns with SQLColumns, whose names are patterns.
TEST_F(ColumnCatalogQueriesTest, OnlyTheTablesOwnRowsAreItsColumns) {
    object.effectiveDbType = DbCustom;
    object.schema = "";
    object.name = "ord_rs";
    // Unlike CatalogRow it takes the schema and the table, because this test is about rows that
    // belong to some other table.
    auto row = [](const char* schema, const char* table, const char* column) -> Row {
        return {"", schema, table, column, "4", "INTEGER", "10", "4", "0", "10", "1", ""};
    };
    // "_" matches the "1" of another table; no schema matches every schema.
    AnswerRows("SQLColumns(", kSqlColumnsNames,
               {row("dbo", "ord_rs", "id"), row("dbo", "ord1rs", "other"), row("dbo", "ORD_RS", "amount"),
                row("dev", "ord_rs", "id")});
    ASSERT_TRUE(operations->GetDatabaseColumns(object, *columns)) << operations->lastError.str();
    // Of the four rows two remain. ord1rs is another table that the pattern happened to match.
    // ORD_RS counts as the same table, since case is ignored. The dev row has the right table name
    // but a second schema, and keeping it would list id twice.
    ASSERT_EQ(columns->count, 2);
    EXPECT_EQ(columns->columns[1].colName, "\"id\"");
    EXPECT_EQ(columns->columns[2].colName, "\"amount\"");
}

// Without a schema, a first call that does not simply succeed is made again with
// "%"; the result its warning left open is closed first.
TEST_F(ColumnCatalogQueriesTest, TheCatalogCallIsRetriedAfterAWarning) {
    object.effectiveDbType = DbCustom;
    object.schema = "";
    object.name = "sales";
    const std::vector<Row> rows = {CatalogRow("id", "int", "10", "0"), CatalogRow("name", "string", "255", "1")};
    // The warned answer carries the full rows, so the test can tell a retry from a read that
    // simply accepted them. Being limited to one use, it leaves the repeated call to the plain
    // answer below.
    ScriptedAnswer warned{SQL_SUCCESS_WITH_INFO, {ScriptedResultSet{kSqlColumnsNames, rows}}};
    warned.times = 1;
    scripted->AnswerSqlContaining("SQLColumns(", warned);
    AnswerRows("SQLColumns(", kSqlColumnsNames, rows);
    ASSERT_TRUE(operations->GetDatabaseColumns(object, *columns)) << operations->lastError.str();
    EXPECT_EQ(scripted->RecordedSql().back(), "SQLColumns(,%,sales,%)");
    // Both calls offer the same two rows. A count of 4 would mean that those of the first result
    // were kept as well.
    EXPECT_EQ(columns->count, 2);
}

// A description of more columns than the catalog call gave (it failed) would
// count empty records as columns: the read fails instead.
TEST_F(ColumnCatalogQueriesTest, HiveDescriptionBeyondTheCatalogRowsFails) {
    object.effectiveDbType = DbHive;
    object.database = "stage";
    object.name = "sales";
    // The failed catalog call does not end the read at once: the description is still asked for,
    // and then names two columns against none from the catalog.
    scripted->AnswerSqlContaining("SQLColumns(", ScriptedAnswer{SQL_ERROR});
    AnswerRows("DESCRIBE stage.sales;", {"col_name", "data_type", "comment"},
               {{"id", "int", ""}, {"year", "int", ""}, {"", "", ""}, {"# Partition Information", "", ""},
                {"# col_name", "data_type", "comment"}, {"", "", ""}, {"year", "int", ""}});
    EXPECT_FALSE(operations->GetDatabaseColumns(object, *columns));
    // Find returns -1 when the text is absent, so this only asks that the message contains it.
    EXPECT_NE(operations->lastError.Find("more columns than the catalog gave"), -1) << operations->lastError.str();
}

// The partition column becomes part of every answer ("ps(col)"), which a table or an
// index is then placed on: one that is no column name of SQL Server, or longer than
// its 128 characters, is refused before the catalog is asked.
TEST_F(ColumnCatalogQueriesTest, APartitionColumnThatIsNoColumnNameIsRefused) {
    // One character more than the limit of 128. Its first character is cut off further down to
    // test the longest name that is still accepted.
    const std::string past(129, 'c');
    for (const std::string& column : {std::string("o'k"), std::string("c) FROM x; --"), past}) {
        SCOPED_TRACE(column);
        // The recorded statements pile up over the rounds of this loop, so each round looks only
        // at those sent after this mark. Other statements may be sent; one that asks for partition
        // schemes may not.
        const std::size_t sent = scripted->RecordedSql().size();
        int count = 0;
        CStringArray names;
        EXPECT_FALSE(operations->GetStorageLocations(0, DbSqlServer, true, column.c_str(), count, names));
        EXPECT_EQ(count, 0);
        EXPECT_NE(operations->lastError.Find("has a column whose name is"), -1) << operations->lastError.str();
        for (std::size_t i = sent; i < scripted->RecordedSql().size(); ++i) {
            EXPECT_EQ(scripted->RecordedSql()[i].find("partition_schemes"), std::string::npos)
                << scripted->RecordedSql()[i];
        }
    }
    int count = 0;
    CStringArray names;
    // The remaining 128 characters are exactly at the limit and must pass, which shows that the
    // length check does not refuse one character too early.
    AnswerRows("sys.partition_schemes", {"name"}, {{"ps(" + past.substr(1) + ")"}});
    EXPECT_TRUE(operations->GetStorageLocations(0, DbSqlServer, true, past.substr(1).c_str(), count, names))
        << operations->lastError.str();
}

TEST_F(ColumnCatalogQueriesTest, StorageLocationsAreListedPerType) {
    // Rows with a null or an empty name are skipped, so four rows give two names.
    AnswerRows("sys.partition_schemes", {"name"}, {{"ps_a([o'k])"}, {std::nullopt}, {""}, {"ps_b([o'k])"}});
    int count = 0;
    CStringArray names;
    // The column as statements name it, in SQL Server's literal form (N'...', its quotes doubled).
    ASSERT_TRUE(operations->GetStorageLocations(0, DbSqlServer, true, "[o'k]", count, names));
    EXPECT_EQ(count, 2);
    ASSERT_EQ(names.GetSize(), 2);
    // CStringArray counts from 0, unlike the column list, so this is the second name kept and
    // shows that the skipped rows left no gaps.
    EXPECT_EQ(names.GetAt(1), "ps_b([o'k])");
    EXPECT_EQ(scripted->RecordedSql().back(),
              "SELECT DISTINCT name + N'([o''k])' FROM sys.partition_schemes ORDER BY 1;");
    // Without a partition column the same call lists filegroups instead of partition schemes.
    // Nothing is scripted for that query, and the call still succeeds.
    ASSERT_TRUE(operations->GetStorageLocations(0, DbSqlServer, true, "", count, names));
    EXPECT_EQ(scripted->RecordedSql().back(),
              "SELECT DISTINCT groupname FROM dbo.sysfilegroups WHERE UPPER(groupname) <> 'PRIMARY' ORDER BY 1;");
    const std::size_t sent = scripted->RecordedSql().size();
    // Netezza is refused before anything is sent, which the unchanged number of recorded
    // statements shows.
    EXPECT_FALSE(operations->GetStorageLocations(0, DbNetezza, false, "", count, names));
    EXPECT_EQ(scripted->RecordedSql().size(), sent);
}

}  // namespace

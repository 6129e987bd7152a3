// Partition read-back and SQL Server partition creation against a scripted target.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

#include "GoldenTexts.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlStorage.h"

namespace {

using VxlTest::ScriptedAnswer;
using VxlTest::ScriptedResultSet;

// Both texts stand without a terminator. The expected sends append the ";" that SetUp puts in
// object.terminator, so a test comparing sent SQL adds it to these constants itself.
constexpr const char* kFunction = "CREATE PARTITION FUNCTION pf_sales (int) AS RANGE LEFT FOR VALUES (1, 100)";
// Two schemes in one text on purpose: the text is sent as a single statement when creating, but
// clearing the way takes a DROP PARTITION SCHEME for each, ps_sales and ps_sales_ix.
constexpr const char* kSchemes =
    "CREATE PARTITION SCHEME ps_sales AS PARTITION pf_sales TO (fg1, fg2, fg3)\n"
    "CREATE PARTITION SCHEME ps_sales_ix AS PARTITION pf_sales ALL TO ([PRIMARY])";

using VxlTest::LogAsLines;

// Whether the statement log matches SQL Server's golden file of that name.
::testing::AssertionResult LogMatchesGolden(const CString& log, const std::string& name) {
    return VxlTest::MatchesGolden(DbSqlServer, name, LogAsLines(log));
}

// The data warehouse itself (connection key 0) is the scripted target.
class PartitionsTest : public ::testing::Test, protected VxlTest::ScriptedWarehouse {
protected:
    // The quote marks in name, schema and sqlName are deliberate: a reader that pasted them into a
    // literal would give broken SQL, while the expected queries show them as bound parameters. The
    // fields also differ from each other, so the expected texts tell which one was used:
    // qualifiedName appears in messages, sqlName goes to object_id(?), and schema with name go to
    // the Oracle and Teradata catalogs.
    void SetUp() override {
        object.effectiveDbType = DbSqlServer;
        object.terminator = ";";
        object.typeName = "Fact Table";
        object.name = "o'sales";
        object.schema = "dw'o";
        object.qualifiedName = "dw.dbo.sales";
        object.sqlName = "dbo.o'sales";
        storage.partFunction = kFunction;
        storage.partScheme = kSchemes;
    }

    // Wraps one result set in a successful answer and leaves its times at the default. A test that
    // wants another answer to follow for the same SQL sets times itself.
    static ScriptedAnswer Rows(std::vector<std::string> columns,
                               std::vector<std::vector<std::optional<std::string>>> rows) {
        return {SQL_SUCCESS, {ScriptedResultSet{std::move(columns), std::move(rows)}}};
    }

    // Gives the readers an array already holding entries, so a test can tell the ones written from
    // the ones left alone.
    static CStringArray Filled(int size, const char* text) {
        CStringArray array;
        for (int i = 0; i < size; ++i) {
            array.Add(text);
        }
        return array;
    }

    // Turns the array into a vector so that one EXPECT_EQ checks its size, order and contents
    // together.
    static std::vector<std::string> Texts(const CStringArray& array) {
        std::vector<std::string> texts;
        for (int i = 0; i < array.GetSize(); ++i) {
            texts.emplace_back(array.GetAt(i));
        }
        return texts;
    }

    // GoogleTest builds a new fixture for each test, so a test may change these two freely without
    // affecting the next.
    structVxlObject object;
    structVxlStorage storage;
};

}  // namespace

TEST_F(PartitionsTest, OraclePartitionNamesOnceEachInCatalogOrder) {
    object.effectiveDbType = DbOracle;
    object.terminator = "";
    // P1 comes twice and p1 differs from it only in case. The four rows therefore give three
    // names, P1, P2 and p1, each at the place where it was first seen.
    scripted->AnswerSqlContaining("all_tab_partitions", Rows({"partition_name"}, {{"P1"}, {"P2"}, {"P1"}, {"p1"}}));
    CStringArray names = Filled(5, "old");
    int count = -1;
    EXPECT_TRUE(operations->GetOraclePartitionNames(object, count, names));
    EXPECT_EQ(count, 3);
    // Names that differ in letter case are both kept; entries past those written stand.
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"P1", "P2", "p1", "old", "old"}));
    // The owner and the table name are the query's values.
    EXPECT_EQ(SqlWith("all_tab_partitions").back(),
              "SELECT partition_name FROM   all_tab_partitions WHERE  table_owner = ? "
              "AND    table_name = ? ORDER BY partition_position  -- parameters: [DW'O] [O'SALES]");
}

// No answer is scripted here, so the catalog queries find no rows. Both readers then return false
// and leave the caller's arrays as they were, whether filled or empty; the Oracle reader also sets
// the count to 0.
TEST_F(PartitionsTest, TableWithoutPartitionsReadsNothing) {
    CStringArray names = Filled(2, "old");
    int count = -1;
    EXPECT_FALSE(operations->GetOraclePartitionNames(object, count, names));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"old", "old"}));

    CStringArray functions = Filled(1, "f");
    CStringArray schemes;
    EXPECT_FALSE(operations->GetSqlServerPartitionSchemes(object, functions, schemes));
    EXPECT_EQ(Texts(functions), (std::vector<std::string>{"f"}));
    EXPECT_TRUE(schemes.IsEmpty());
    // The readers say nothing through the view.
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
}

TEST_F(PartitionsTest, SqlServerIndexesSharingASchemeGiveOneOfEach) {
    // The pair is scripted twice although the query says DISTINCT, so the single entry in each
    // array shows that the reader drops repeats itself and doesn't rely on the server for it.
    scripted->AnswerSqlContaining("sys.partition_schemes",
                                  Rows({"fn", "sn"}, {{"pf_sales", "ps_sales"}, {"pf_sales", "ps_sales"}}));
    CStringArray functions = Filled(5, "");
    CStringArray schemes = Filled(5, "");
    EXPECT_TRUE(operations->GetSqlServerPartitionSchemes(object, functions, schemes));
    EXPECT_EQ(Texts(functions), (std::vector<std::string>{"pf_sales", "", "", "", ""}));
    EXPECT_EQ(Texts(schemes), (std::vector<std::string>{"ps_sales", "", "", "", ""}));
    EXPECT_EQ(SqlWith("sys.partition_schemes").back(),
              "SELECT DISTINCT pf.name, ps.name FROM   sys.tables AS t INNER JOIN sys.indexes AS i "
              "ON    (t.object_id = i.object_id) INNER JOIN sys.partition_schemes AS ps "
              "ON    (ps.data_space_id= i.data_space_id ) INNER JOIN sys.partition_functions AS pf "
              "ON    (pf.function_id = ps.function_id) WHERE  t.object_id = object_id(?); -- parameters: [dbo.o'sales]");
}

TEST_F(PartitionsTest, TeradataExpressionComesFromTheConstraint) {
    object.effectiveDbType = DbTeradata;
    CString expression = "stale";
    // No constraint row still counts as a successful read, unlike the Oracle reader's false for no
    // partitions. The expression is emptied, so the "stale" text can't be taken for this table's
    // partitioning.
    EXPECT_TRUE(operations->GetTeradataPartitionExpression(object, expression));
    EXPECT_EQ(std::string(expression), "");
    // The values are bound in their own letter case because the query folds both sides with UPPER.
    // The Oracle query compares directly, and its values arrive already in upper case.
    EXPECT_EQ(SqlWith("dbc.IndexConstraints").back(),
              "SELECT ConstraintText FROM dbc.IndexConstraints WHERE UPPER(DatabaseName) = UPPER(?) "
              "AND UPPER(TableName) = UPPER(?)  AND ConstraintType = 'Q' ; -- parameters: [dw'o] [o'sales]");

    // The two parentheses opened after CHECK are dropped along with everything from their closing
    // on, including BETWEEN 1 AND 65535. What is left is the RANGE_N call with its own closing
    // parenthesis.
    scripted->AnswerSqlContaining(
        "dbc.IndexConstraints",
        Rows({"ConstraintText"}, {{"CHECK ((RANGE_N(d BETWEEN 1 AND 9 EACH 1 )) BETWEEN 1 AND 65535)"}}));
    EXPECT_TRUE(operations->GetTeradataPartitionExpression(object, expression));
    EXPECT_EQ(std::string(expression), "RANGE_N(d BETWEEN 1 AND 9 EACH 1 )");
}

// Oracle names partitions with up to 128 bytes: such a name is read whole (a driver's
// warning that it had to cut a name no longer ends the rows as if there were none),
// and a longer answer is refused without writing any of the read's names.
TEST_F(PartitionsTest, PartitionNamesAreReadWholeOrRefused) {
    object.effectiveDbType = DbOracle;
    object.terminator = "";
    const std::string longest(128, 'p');
    ScriptedAnswer whole = Rows({"partition_name"}, {{longest}, {"P2"}});
    // Limits the 128-character answer to one read, so the second read gets the answer scripted
    // next, whose last name has 129 characters.
    whole.times = 1;
    scripted->AnswerSqlContaining("all_tab_partitions", whole);
    scripted->AnswerSqlContaining("all_tab_partitions", Rows({"partition_name"}, {{"P1"}, {longest + "p"}}));

    CStringArray names = Filled(3, "old");
    int count = -1;
    EXPECT_TRUE(operations->GetOraclePartitionNames(object, count, names));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{longest, "P2", "old"}));
    EXPECT_EQ(operations->lastError.str(), "");

    // Refilled because the first read wrote two entries. The second answer starts with the
    // acceptable P1, so three untouched "old" entries show that names are checked before any is
    // written.
    names = Filled(3, "old");
    EXPECT_FALSE(operations->GetOraclePartitionNames(object, count, names));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"old", "old", "old"}));
    const std::string refusal =
        "A partition name of Fact Table dw.dbo.sales is too long; maximum allowed length is 128.";
    EXPECT_EQ(operations->lastError.str(), refusal);
    EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{refusal});
}

// Teradata's constraint column holds 8,192 characters: a longer answer would give a
// partitioning cut short, which is refused rather than used.
TEST_F(PartitionsTest, ATeradataExpressionLongerThanItsColumnIsRefused) {
    object.effectiveDbType = DbTeradata;
    const std::string range = "RANGE_N(d BETWEEN 1 AND 9 EACH 1 )";
    // The 30 is the fixed text around the padding: 8 characters of "CHECK ((" and 22 of ") BETWEEN
    // 1 AND 65535)". With the 34 of range, 8128 blanks bring the constraint to exactly 8192; the
    // ASSERT below guards this sum if either text is edited.
    const std::string longest =
        "CHECK ((" + range + std::string(8192 - 30 - range.size(), ' ') + ") BETWEEN 1 AND 65535)";
    ASSERT_EQ(longest.size(), 8192u);
    ScriptedAnswer whole = Rows({"ConstraintText"}, {{longest}});
    whole.times = 1;
    scripted->AnswerSqlContaining("dbc.IndexConstraints", whole);
    // One trailing blank makes 8193 characters. Even an excess that carries no meaning is refused,
    // since the check is on length alone.
    scripted->AnswerSqlContaining("dbc.IndexConstraints", Rows({"ConstraintText"}, {{longest + " "}}));
    CString expression = "stale";
    EXPECT_TRUE(operations->GetTeradataPartitionExpression(object, expression));
    // rfind with position 0 only tests whether the expression starts with range. The padding
    // blanks that may follow it are deliberately not compared.
    EXPECT_EQ(expression.str().rfind(range, 0), 0u) << expression.str();

    // The refusal must also clear what the previous read left in expression, or the caller would
    // keep a partitioning that belongs to another answer.
    EXPECT_FALSE(operations->GetTeradataPartitionExpression(object, expression));
    EXPECT_EQ(expression.str(), "");
    EXPECT_EQ(operations->lastError.str(),
              "The partitioning of Fact Table dw.dbo.sales is too long; maximum allowed length is 8192.");
}

TEST_F(PartitionsTest, NothingToCreateOutsideSqlServerOrWithoutBothStatements) {
    structVxlObject oracle = object;
    oracle.effectiveDbType = DbOracle;
    structVxlStorage noScheme = storage;
    noScheme.partScheme.Empty();
    // Having nothing to create is a success, not a failure: both calls return true, and neither
    // logs nor sends anything, even though running is asked for.
    EXPECT_TRUE(operations->CreateSqlServerPartitions(oracle, storage, true));
    EXPECT_TRUE(operations->CreateSqlServerPartitions(object, noScheme, true));
    EXPECT_TRUE(operations->statementLog.IsEmpty());
    EXPECT_TRUE(SqlWith("PARTITION").empty());
}

TEST_F(PartitionsTest, StatementsAreLoggedAndRunInOrder) {
    // With false as the last argument the statements are logged but not sent. The same golden file
    // is used for both modes, so the log must not depend on whether the statements run.
    EXPECT_TRUE(operations->CreateSqlServerPartitions(object, storage, false));
    EXPECT_TRUE(LogMatchesGolden(operations->statementLog, "partitions-created.sql"));
    EXPECT_TRUE(SqlWith("PARTITION").empty());

    // Without this, text from the first call could stand in the log when the second one is
    // compared.
    operations->statementLog.Empty();
    EXPECT_TRUE(operations->CreateSqlServerPartitions(object, storage, true));
    EXPECT_TRUE(LogMatchesGolden(operations->statementLog, "partitions-created.sql"));
    EXPECT_EQ(SqlWith("PARTITION"),
              (std::vector<std::string>{std::string(kFunction) + ";", std::string(kSchemes) + ";"}));
}

TEST_F(PartitionsTest, ExistingFunctionIsDroppedWithItsSchemesAndMadeAnew) {
    // The final 1 limits the failure to one run, so the second CREATE of the function succeeds
    // after the drops.
    scripted->AnswerSqlContaining(
        "CREATE PARTITION FUNCTION",
        {SQL_ERROR, {}, -1, "42S01", 2714, "There is already an object named 'pf_sales' in the database.", 1});
    // The order matters: SQL Server refuses to drop a partition function that a scheme still uses,
    // so both schemes go first, then the function, and only then are function and schemes created
    // again.
    EXPECT_TRUE(operations->CreateSqlServerPartitions(object, storage, true));
    EXPECT_TRUE(LogMatchesGolden(operations->statementLog, "partitions-recreated.sql"));
    // The function statement runs twice but is logged once.
    EXPECT_EQ(SqlWith("PARTITION"), (std::vector<std::string>{
                                        std::string(kFunction) + ";",
                                        "DROP PARTITION SCHEME ps_sales;",
                                        "DROP PARTITION SCHEME ps_sales_ix;",
                                        "DROP PARTITION FUNCTION pf_sales;",
                                        std::string(kFunction) + ";",
                                        std::string(kSchemes) + ";",
                                    }));
    // An error that the drops and the second run overcome is not shown to the user.
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
}

// A function statement that fails for good, after the drops or without them.
struct FunctionFailure {
    const char* name = "";
    // Error 2714, an object of that name already exists, is what leads to the drops; other errors
    // are reported at once.
    SQLINTEGER nativeError = 0;
    std::size_t runs = 0;  // of the function statement
    std::size_t drops = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// FunctionFailure. Failures then show the case's name instead of raw bytes.
void PrintTo(const FunctionFailure& failure, std::ostream* out) { *out << failure.name; }

class FunctionFailureTest : public PartitionsTest, public ::testing::WithParamInterface<FunctionFailure> {};

TEST_P(FunctionFailureTest, IsReportedWithTheDriverText) {
    const FunctionFailure& c = GetParam();
    // No times limit is given, so the function statement fails on each run. The state is 42000 for
    // both cases, which shows that the native error number, not the SQLSTATE, decides about the
    // drops.
    scripted->AnswerSqlContaining("CREATE PARTITION FUNCTION",
                                  {SQL_ERROR, {}, -1, "42000", c.nativeError, "[SQL Server]no way"});
    EXPECT_FALSE(operations->CreateSqlServerPartitions(object, storage, true));
    EXPECT_EQ(SqlWith("CREATE PARTITION FUNCTION").size(), c.runs);
    EXPECT_EQ(SqlWith("DROP PARTITION").size(), c.drops);
    // The scheme is neither logged nor run.
    EXPECT_TRUE(SqlWith("CREATE PARTITION SCHEME").empty());
    EXPECT_EQ(operations->statementLog.Find("CREATE PARTITION SCHEME"), -1);
    EXPECT_EQ(view.CallsOf("ShowErrorMessage"),
              (std::vector<std::string>{
                  "Attempt to create Partition Function for Fact Table dw.dbo.sales has failed.\n [SQL Server]no way"}));
    // The last caption is the function statement with its terminator, also in the case where drops
    // ran in between, because the second run sets it again.
    EXPECT_EQ(view.CallsOf("SetCaption").back(), std::string(kFunction) + ";");
    EXPECT_EQ(operations->lastNativeError, c.nativeError);
    EXPECT_EQ(std::string(operations->lastSqlState), "42000");
}

// For 2714 the function statement runs, two schemes and one function are dropped, and it runs
// again: 2 runs and 3 drops. For 102 it runs once and nothing is dropped. The names become part of
// the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Partitions, FunctionFailureTest,
                         ::testing::Values(FunctionFailure{"DuplicateAfterTheDrops", 2714, 2, 3},
                                           FunctionFailure{"OtherFailureWithoutDrops", 102, 1, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(PartitionsTest, FailedSchemeLeavesTheFunctionMade) {
    scripted->AnswerSqlContaining("CREATE PARTITION SCHEME", {SQL_ERROR, {}, -1, "42000", 7707, "[SQL Server]fg"});
    EXPECT_FALSE(operations->CreateSqlServerPartitions(object, storage, true));
    // No drop follows the failure, so the function just created stays on the server. The failed
    // scheme statement is in the log too, which is why the golden file of a successful creation
    // matches.
    EXPECT_EQ(SqlWith("PARTITION"),
              (std::vector<std::string>{std::string(kFunction) + ";", std::string(kSchemes) + ";"}));
    EXPECT_TRUE(LogMatchesGolden(operations->statementLog, "partitions-created.sql"));
    EXPECT_EQ(view.CallsOf("ShowErrorMessage"),
              (std::vector<std::string>{
                  "Attempt to create Partition Scheme for Fact Table dw.dbo.sales has failed.\n [SQL Server]fg"}));
}

// The scheme and function names are named again by the drops that clear the way: one
// that is no single name of SQL Server, or longer than its 128 characters, is refused
// before any statement is made or sent.
TEST_F(PartitionsTest, NamesThatAreNoSingleNameOfTheServerCreateNothing) {
    const std::string past(129, 'p');
    const struct {
        const char* what;
        std::string function;
        std::string scheme;
    } cases[] = {
        {"scheme past the limit", kFunction, "CREATE PARTITION SCHEME " + past + " AS PARTITION pf_sales TO (fg1)"},
        {"function past the limit", "CREATE PARTITION FUNCTION " + past + " (int) AS RANGE LEFT FOR VALUES (1)",
         kSchemes},
        {"dotted scheme", kFunction, "CREATE PARTITION SCHEME dbo.ps AS PARTITION pf_sales TO (fg1)"},
    };
    // Each case changes a copy of storage and starts with an empty log, so a statement left by one
    // case can't hide or cause a failure in the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        structVxlStorage named = storage;
        named.partFunction = c.function.c_str();
        named.partScheme = c.scheme.c_str();
        operations->statementLog.Empty();
        EXPECT_FALSE(operations->CreateSqlServerPartitions(object, named, true));
        EXPECT_NE(operations->lastError.Find("has a name that is"), -1) << operations->lastError.str();
        EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
        EXPECT_TRUE(SqlWith("PARTITION").empty());
    }
    // At the limit the statements are made as before.
    structVxlStorage named = storage;
    // Dropping one of the 129 characters leaves 128, the longest name accepted, so the limit
    // itself is tested from both sides.
    named.partScheme = ("CREATE PARTITION SCHEME " + past.substr(1) + " AS PARTITION pf_sales TO (fg1)").c_str();
    EXPECT_TRUE(operations->CreateSqlServerPartitions(object, named, true)) << operations->lastError.str();
}

TEST_F(PartitionsTest, NoConnectionCreatesNothing) {
    // Unlike a scheme statement that fails on the server, which stays in the log, a failed
    // connection leaves the log empty.
    scripted->FailConnect("08001", 0, "unreachable");
    EXPECT_FALSE(operations->CreateSqlServerPartitions(object, storage, true));
    EXPECT_TRUE(SqlWith("PARTITION").empty());
    // The names the statements make are judged on the connection before anything is made.
    EXPECT_EQ(LogAsLines(operations->statementLog), "");
}

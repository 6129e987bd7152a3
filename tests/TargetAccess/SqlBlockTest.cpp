// SQL blocks run statement by statement on both test databases, in process and through the bridge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RecordingView.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "TargetTestFixture.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlProcedureInfo.h"

#include "_COMMON/VxlProcedureInfo.h"

namespace {

constexpr VxlTest::KeyRange kSqlBlockKeys = VxlTest::RepositoryKeys("SqlBlockTest");

constexpr int kSqlBlockConnection = kSqlBlockKeys.Key(1);
constexpr int kSqlBlockObjectKey = kSqlBlockKeys.Key(2);
constexpr int kProcedureKey = kSqlBlockKeys.Key(3);
constexpr int kNoConnection = kSqlBlockKeys.Key(99);  // a connection key no row has

class SqlBlockTest : public VxlTest::RealTargetTest {
protected:
    SqlBlockTest() : RealTargetTest(kSqlBlockKeys, kSqlBlockConnection) {}

    void Arrange() override { db->Execute("CREATE TABLE vxl_block_74 (a integer, b varchar(40))"); }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key BETWEEN @0 AND @99");
        db->Execute("DROP TABLE IF EXISTS vxl_block_74");
    }

    void SetUp() override {
        RealTargetTest::SetUp();
        meta = linked->meta.get();
        separator = meta->GetStatementSeparator().str();
        object.objKey = kSqlBlockObjectKey;
        object.name = "block_object";
        object.connectKey = kSqlBlockConnection;
        context.extraValue = 17;
    }

    // The statements joined with the repository's separator.
    std::string Block(std::initializer_list<std::string> statements) const {
        std::string block;
        for (const std::string& statement : statements) {
            block += (block.empty() ? "" : separator) + statement;
        }
        return block;
    }

    bool Run(const std::string& block, bool quiet = false) {
        return operations->ExecuteSqlBlockForObject(object, block.c_str(), &context, quiet);
    }

    std::string RowsOfTable() {
        std::string text;
        for (const auto& row : db->Query("SELECT a, b FROM vxl_block_74 ORDER BY a")) {
            text += row[0].value_or("NULL") + "=" + row[1].value_or("NULL") + ";";
        }
        return text;
    }

    std::string separator;
    CVxlMetaCom* meta = nullptr;
    structVxlObject object;
    structVxlTaskContext context;
};

}  // namespace

TEST_P(SqlBlockTest, StatementsRunInOrderWithRowCounts) {
    ASSERT_TRUE(Run(Block({"INSERT INTO vxl_block_74 VALUES (1, 'one')", "INSERT INTO vxl_block_74 VALUES (2, 'two')",
                           "INSERT INTO vxl_block_74 VALUES (3, 'three')",
                           "\n  UPDATE vxl_block_74 SET b = 'x' WHERE a > 0  \n"})))
        << operations->lastError.str();
    EXPECT_EQ(RowsOfTable(), "1=x;2=x;3=x;");
    EXPECT_EQ(context.resultCode, 1);
    EXPECT_EQ(context.resultMessage, "SQL Statement Completed\r\n3 rows affected\r\n");
    std::vector<std::string> statements;
    for (const std::string& progress : view.CallsOf("BeginProgress")) {
        if (progress.rfind("Executing", 0) == 0) {
            statements.push_back(progress);
        }
    }
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements.back(), "Executing block_object statement 4 ...|false");
    const auto reports = view.CallsOf("ReportActionResult");
    ASSERT_EQ(reports.size(), 8u);
    EXPECT_EQ(reports[6], kSqlBlockKeys.Fill("2|@2|block_object|Update|UPDATE vxl_block_74 SET b = 'x' WHERE a > 0|"
                                             "SQL Statement completed.|17"));
    EXPECT_EQ(reports[7],
              kSqlBlockKeys.Fill(
                  "2|@2|block_object|Update||Status: 1\n\rSQL Statement Completed\r\n3 rows affected\r\n|17"));
    // The log was the work buffer: it keeps the last statement.
    EXPECT_EQ(operations->statementLog, "\n  UPDATE vxl_block_74 SET b = 'x' WHERE a > 0");
}

TEST_P(SqlBlockTest, SeparatorInsideQuotesIsText) {
    ASSERT_TRUE(Run("INSERT INTO vxl_block_74 VALUES (1, 'a" + separator + "b')" + separator +
                    "INSERT INTO vxl_block_74 VALUES (2, 'it''s" + separator + "')"))
        << operations->lastError.str();
    EXPECT_EQ(RowsOfTable(), "1=a" + separator + "b;2=it's" + separator + ";");
}

// A name holding the separator would cut its statement in two, wherever the name
// stands: the old block ran the second part as a statement.
TEST_P(SqlBlockTest, NameHoldingTheSeparatorRunsNothing) {
    struct Case {
        const char* line;
        std::string name;
    };
    const Case cases[] = {
        {"DELETE FROM $TABLE$", "vxl_block_74 WHERE a = 99" + separator + "DELETE FROM vxl_block_74"},
        {"SELECT '$TABLE$'", "x'" + separator + "DELETE FROM vxl_block_74 WHERE 'a' = 'a"},
        // in a comment the name could stand, but the block is cut after it
        {"SELECT 1 -- $TABLE$", "x" + separator + "DELETE FROM vxl_block_74"},
        // each piece valid on its own on SQLite, which takes a comment left open at the end as closed
        {"SELECT 1 AS one /* $TABLE$*/", "x" + separator + "DELETE FROM vxl_block_74 WHERE a > 0 /"},
    };
    db->Execute("INSERT INTO vxl_block_74 VALUES (1, 'kept')");
    for (const Case& c : cases) {
        object.name = c.name.c_str();
        EXPECT_FALSE(Run(c.line)) << c.line;
        EXPECT_EQ(RowsOfTable(), "1=kept;");
        EXPECT_EQ(operations->lastError.str(), "Name of object " + std::to_string(kSqlBlockObjectKey) +
                                                   " holds a statement separator (" + separator +
                                                   "); it is never put into a statement.");
    }
}

// A name whose quote turns the block's count of quotes would hide the separator after
// it on its line: the old block sent both statements as one. A name holds no quote, on
// a line of its own too.
TEST_P(SqlBlockTest, NameTurningTheQuoteCountRunsNothing) {
    object.name = "o'brien";
    for (const std::string& between : {std::string(), std::string("\n")}) {
        EXPECT_FALSE(Run("SELECT 1 AS \"$TABLE$\"" + between + separator + "INSERT INTO vxl_block_74 VALUES (2, 'two')"));
        EXPECT_EQ(RowsOfTable(), "");
        EXPECT_EQ(operations->lastError.str(), "Name of object " + std::to_string(kSqlBlockObjectKey) +
                                                   " holds a quote ('); it is never put into a statement.");
    }
    // a name without one goes in, and the separator on the next line splits
    object.name = "obrien";
    ASSERT_TRUE(Run("SELECT 1 AS \"$TABLE$\"\n" + separator + "INSERT INTO vxl_block_74 VALUES (2, 'two')"))
        << operations->lastError.str();
    EXPECT_EQ(RowsOfTable(), "2=two;");
}

// A quote left open ends with its line, so the separator on the next line splits.
TEST_P(SqlBlockTest, OpenQuoteEndsAtTheLineEnd) {
    const auto pieces = operations->SplitSqlBlock(object, ("-- don't\nSELECT 1" + separator + "SELECT 2\n\n").c_str(),
                                                  true);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], "-- don't\nSELECT 1");
    EXPECT_EQ(pieces[1], "SELECT 2");
}

TEST_P(SqlBlockTest, FailingStatementStopsTheBlock) {
    const std::string last = "INSERT INTO vxl_block_74 VALUES (3, 'never')";
    EXPECT_FALSE(Run(Block({"INSERT INTO vxl_block_74 VALUES (1, 'kept')",
                            "INSERT INTO vxl_no_such_table_74 VALUES (2)",
                            last})));
    EXPECT_EQ(RowsOfTable(), "1=kept;");
    EXPECT_EQ(context.resultCode, -3);
    EXPECT_EQ(context.resultMessage.Left(45), "Attempt to execute SQL statement has failed!\n");
    EXPECT_GT(context.resultMessage.GetLength(), 47);
    EXPECT_EQ(operations->lastError, context.resultMessage);
    EXPECT_EQ(operations->statementLog, last.c_str());
    const auto reports = view.CallsOf("ReportActionResult");
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[3], kSqlBlockKeys.Fill("5|@2|block_object|Update||Status: -3\n\rSQL Statement FAILED.|17"));

    // Quiet: the same stop, without the details.
    EXPECT_FALSE(Run(Block({"INSERT INTO vxl_no_such_table_74 VALUES (2)", last}), true));
    EXPECT_EQ(context.resultCode, -3);
    EXPECT_TRUE(context.resultMessage.IsEmpty());
    EXPECT_EQ(RowsOfTable(), "1=kept;");
}

TEST_P(SqlBlockTest, ResultRowsSetTheCode) {
    const struct {
        std::string block;  // run as one statement
        bool succeeds;
        int code;
        std::string message;
    } cases[] = {
        // a status row of success adds its text
        {"SELECT '1,all done'", true, 1, "SQL Statement Completed\r\nall done"},
        // success to be noted
        {"SELECT '-1,noted'", true, -1, "SQL Statement Completed\r\nnoted"},
        // 0 is not success: the block stops
        {"SELECT '0,refused'", false, 0, "SQL Statement Completed\r\nrefused"},
        // a row without a comma is output only
        {"SELECT 'plain'", true, 1, "SQL Statement Completed\r\nplain\r\n"},
        // a status beyond 32 bits would wrap into any code: it fails
        {"SELECT '4294967297,wrapped'", false, -3, "SQL Statement Completed\r\nwrapped"},
        // a row as long as the column is read whole
        {"SELECT '1," + std::string(3998, 'w') + "'", true, 1, "SQL Statement Completed\r\n" + std::string(3998, 'w')},
        // a longer one is never taken cut, neither its status nor its text: it fails
        {"SELECT '1," + std::string(3999, 'w') + "'", false, -3,
         "SQL Statement Completed\r\nStatus row 1 is too long; maximum allowed length is 4000.\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.block), c.succeeds) << c.block;
        EXPECT_EQ(context.resultCode, c.code) << c.block;
        EXPECT_EQ(context.resultMessage.str(), c.message) << c.block;
    }
    // A failing status stops the statements after it.
    EXPECT_FALSE(Run(Block({"SELECT '7,custom'", "INSERT INTO vxl_block_74 VALUES (1, 'never')"})));
    EXPECT_EQ(context.resultCode, 7);
    EXPECT_EQ(RowsOfTable(), "");
}

TEST_P(SqlBlockTest, EmptyBlockIsReportedNotRun) {
    EXPECT_FALSE(Run("  \n\n"));
    EXPECT_EQ(context.resultCode, -2);
    EXPECT_EQ(context.resultMessage, "SQL Block not found or empty. No action");
    EXPECT_EQ(view.CallsOf("ReportActionResult"),
              (std::vector<std::string>{
                  kSqlBlockKeys.Fill("5|@2|block_object|Update|SQL Block not found or empty. No action|"
                                     "SQL Statement Failed|17")}));
    EXPECT_TRUE(view.CallsOf("BeginProgress").empty());
}

// A procedure object with no user runs its code on the procedure's connection; any
// other object on its own.
TEST_P(SqlBlockTest, ProcedureCodeRunsAsABlock) {
    // As SQL literals' contents: quotes doubled.
    const std::string lines[] = {"INSERT INTO vxl_block_74 VALUES (1, ''stored'')", separator,
                                 "UPDATE vxl_block_74 SET a = a + 1"};
    for (int number = 0; number < 3; ++number) {
        db->Execute("INSERT INTO vx_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (" +
                    std::to_string(kProcedureKey) + ", " + std::to_string(number + 1) + ", '" + lines[number] + "')");
    }
    structVxlProcedureInfo procedure;
    procedure.procKey = kProcedureKey;
    procedure.procTypeCode = "B";
    procedure.procConnectKey = kSqlBlockConnection;
    structVxlObject procedureObject = object;
    procedureObject.objType = static_cast<int>(Orlevant::ObjectType::Procedure);
    procedureObject.connectKey = kNoConnection;
    ASSERT_TRUE(operations->RunProcedureAsBlock(procedureObject, procedure, &context)) << operations->lastError.str();
    EXPECT_EQ(RowsOfTable(), "2=stored;");

    object.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
    procedure.procConnectKey = kNoConnection;
    ASSERT_TRUE(operations->RunProcedureAsBlock(object, procedure, &context)) << operations->lastError.str();
    EXPECT_EQ(RowsOfTable(), "2=stored;3=stored;");

    procedure.useProcConnection = true;
    EXPECT_FALSE(operations->RunProcedureAsBlock(object, procedure, &context));
    EXPECT_EQ(operations->lastError, "Failed to retrieve Connection info.");
    EXPECT_EQ(context.resultCode, -3);
}

INSTANTIATE_TEST_SUITE_P(Databases, SqlBlockTest, VxlTest::EverySourceAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

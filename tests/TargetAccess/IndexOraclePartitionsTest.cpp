// An Oracle primary key on a partitioned table: a LOCAL unique index instead of the constraint.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "GoldenTexts.h"
#include "IndexRepositoryRows.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"

namespace {

using VxlTest::ScriptedAnswer;
using VxlTest::ScriptedResultSet;

constexpr int kIndexOraclePartitionsTable = 7640;
constexpr int kIndexOraclePartitionsIndex = 7641;

ScriptedAnswer Rows(std::vector<std::optional<std::string>> row, std::size_t columns) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < columns; ++i) {
        names.push_back("c" + std::to_string(i));
    }
    return {SQL_SUCCESS, {ScriptedResultSet{names, {std::move(row)}}}};
}

// The header row of a unique primary-key index ("A") with the given partition type.
std::vector<std::optional<std::string>> PrimaryKeyHeader(std::optional<std::string> partitionType) {
    const std::nullopt_t none = std::nullopt;
    return {"pk_sales", std::to_string(kIndexOraclePartitionsTable), "N", "A", "N", "Y", none, none, none, none, none,
            none, partitionType, none, "N", none, none, "5", none, none, none, none, none, "Y"};
}

class IndexOraclePartitionsTest : public ::testing::Test, protected VxlTest::ScriptedWarehouse {
protected:
    void SetUp() override {
        table = VxlTest::SalesTable(kIndexOraclePartitionsTable, DbOracle);
        scripted->AnswerSqlContaining("vx_index_col", Rows({"sale_id", std::nullopt, std::nullopt}, 3));
    }

    void AnswerPartitions(std::vector<std::vector<std::optional<std::string>>> names) {
        scripted->AnswerSqlContaining("all_tab_partitions",
                                      {SQL_SUCCESS, {ScriptedResultSet{{"partition_name"}, std::move(names)}}});
    }

    void CreateAndDrop(std::optional<std::string> partitionType) {
        scripted->AnswerSqlContaining("ih_index_options", Rows(PrimaryKeyHeader(partitionType), 24));
        scripted->AnswerSqlContaining("ih_unique, ih_partition_type",
                                      Rows({"pk_sales", std::to_string(kIndexOraclePartitionsTable), "N", "A", "N", "Y",
                                            partitionType, "Y"},
                                           8));
        ASSERT_TRUE(operations->CreateIndex(table, kIndexOraclePartitionsIndex, false)) << operations->lastError.str();
        ASSERT_TRUE(operations->DropIndex(table, kIndexOraclePartitionsIndex, false)) << operations->lastError.str();
    }

    structVxlObject table;
};

TEST_F(IndexOraclePartitionsTest, WithoutPartitionTypeTheIndexIsTheConstraint) {
    AnswerPartitions({{"P1"}, {"P2"}});
    CreateAndDrop(std::nullopt);
    EXPECT_EQ(VxlTest::LogAsLines(operations->statementLog),
              "ALTER TABLE dw.sales ADD CONSTRAINT pk_sales PRIMARY KEY (sale_id) USING INDEX PCTFREE 5  "
              "STORAGE (PCTINCREASE 0 );{VX_EOS}\n"
              "ALTER INDEX dw.pk_sales NOLOGGING{VX_EOS}\n"
              "ALTER TABLE dw.sales DROP CONSTRAINT pk_sales ;{VX_EOS}\n");
    EXPECT_TRUE(SqlWith("all_tab_partitions").empty());
}

TEST_F(IndexOraclePartitionsTest, OnAPartitionedTableItIsALocalIndex) {
    AnswerPartitions({{"P1"}, {"P2"}});
    CreateAndDrop("L");
    EXPECT_EQ(VxlTest::LogAsLines(operations->statementLog),
              "CREATE UNIQUE INDEX dw.pk_sales ON dw.sales (sale_id) NOLOGGING PCTFREE 5  "
              "STORAGE (PCTINCREASE 0 )LOCAL ( PARTITION P1 , PARTITION P2  );{VX_EOS}\n"
              "DROP INDEX dw.pk_sales ;{VX_EOS}\n");
}

// A partition name the catalog gives that is not one identifier is not put into the
// LOCAL clause: the index is refused before its statement, naming the table and the name.
TEST_F(IndexOraclePartitionsTest, APartitionNameThatIsMoreThanANameIsRefused) {
    AnswerPartitions({{"P1"}, {"P2 ) ; DROP TABLE dw.victim --"}});
    scripted->AnswerSqlContaining("ih_index_options", Rows(PrimaryKeyHeader("L"), 24));
    EXPECT_FALSE(operations->CreateIndex(table, kIndexOraclePartitionsIndex, true));
    EXPECT_EQ(operations->lastError,
              "Fact Table sales has a name that is not an identifier of Oracle: P2 ) ; DROP TABLE dw.victim --");
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
    EXPECT_TRUE(SqlWith("victim").empty());
}

// Oracle's names hold 128 bytes: a longer answer is no partition of the table, and
// the index is refused rather than made LOCAL over the partitions read before it.
TEST_F(IndexOraclePartitionsTest, APartitionNameLongerThanOraclesNamesIsRefused) {
    AnswerPartitions({{"P1"}, {std::string(129, 'p')}, {"P3"}});
    scripted->AnswerSqlContaining("ih_index_options", Rows(PrimaryKeyHeader("L"), 24));
    EXPECT_FALSE(operations->CreateIndex(table, kIndexOraclePartitionsIndex, true));
    EXPECT_EQ(operations->lastError.str(),
              "A partition name of Fact Table " + table.qualifiedName.str() +
                  " is too long; maximum allowed length is 128.");
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
    EXPECT_TRUE(SqlWith("CREATE").empty());
}

// The primary key is made, then its index altered: an alteration the server refuses
// fails the create with its own message, and no audit row is written.
TEST_F(IndexOraclePartitionsTest, AFailedFollowUpFailsTheCreate) {
    scripted->AnswerSqlContaining("ih_index_options", Rows(PrimaryKeyHeader(std::nullopt), 24));
    scripted->AnswerSqlContaining("ALTER INDEX", {SQL_ERROR, {}, -1, "42000", 1418, "specified index does not exist"});
    EXPECT_FALSE(operations->CreateIndex(table, kIndexOraclePartitionsIndex, true));
    EXPECT_EQ(operations->lastError.Find("Attempt to alter index pk_sales on Fact Table " + table.qualifiedName +
                                         " has failed."),
              0)
        << operations->lastError.str();
    EXPECT_EQ(SqlWith("ADD CONSTRAINT pk_sales").size(), 1u);
    EXPECT_EQ(VxlTest::LogAsLines(operations->statementLog),
              "ALTER TABLE dw.sales ADD CONSTRAINT pk_sales PRIMARY KEY (sale_id) USING INDEX PCTFREE 5  "
              "STORAGE (PCTINCREASE 0 );{VX_EOS}\n"
              "ALTER INDEX dw.pk_sales NOLOGGING{VX_EOS}\n");
    // Only the create statement runs under a progress note (after the connection's).
    const std::vector<std::string> progress = view.CallsOf("BeginProgress");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), "Creating Index  pk_sales.|false");
    EXPECT_EQ(std::count_if(progress.begin(), progress.end(),
                            [](const std::string& call) { return call.find("Creating Index") == 0; }),
              1);
    for (const std::string& row : view.CallsOf("WriteAuditRow")) {
        EXPECT_EQ(row.find("pk_sales created."), std::string::npos) << row;
    }
}

TEST_F(IndexOraclePartitionsTest, ATableWithoutPartitionsKeepsTheConstraint) {
    AnswerPartitions({});
    CreateAndDrop("L");
    EXPECT_EQ(operations->statementLog.Find("ALTER TABLE dw.sales ADD CONSTRAINT pk_sales"), 0)
        << operations->statementLog.str();
    EXPECT_NE(operations->statementLog.Find("DROP CONSTRAINT pk_sales"), -1) << operations->statementLog.str();
}

}  // namespace

// Hive's partitioned flag read back with the table's columns, against a scripted target.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlStorage.h"

namespace {

using VxlTest::ScriptedAnswer;
using VxlTest::ScriptedResultSet;
using Row = std::vector<std::optional<std::string>>;

using VxlTest::kSqlColumnsNames;
// Checks how GetTargetTableStorage settles the partitioned flag of a Hive table. SetUp fills one
// table record, Describe scripts the column list and the DESCRIBE lines, and each test compares
// the flag after the call with the one it put in. Answers are matched by a part of the statement
// text, so they must be scripted before the call.
const std::vector<std::string> kDescribeNames = {"col_name", "data_type", "comment"};

// The schema and table values repeat the database and name from SetUp, stage and sales, so the row
// belongs to the tested table.
Row CatalogRow(const char* name, const char* type) {
    return {"", "stage", "sales", name, "12", type, "10", "10", "0", "10", "1", ""};
}

class HiveStorageReadBackTest : public ::testing::Test, protected VxlTest::ScriptedWarehouse {
protected:
    void SetUp() override {
        object.loaded = true;
        object.objKey = 8321;
        object.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
        object.effectiveDbType = DbHive;
        object.dbType = DbHive;
        object.typeName = "Fact Table";
        object.name = "sales";
        object.database = "stage";
        object.qualifiedName = "stage.sales";
        object.terminator = ";";
    }

    // The table's two columns and its description.
    void Describe(std::vector<Row> lines) {
        // The column list is the same for each caller, so the DESCRIBE lines alone decide the
        // flag.
        scripted->AnswerSqlContaining(
            "SQLColumns(", ScriptedAnswer{SQL_SUCCESS, {ScriptedResultSet{kSqlColumnsNames, {CatalogRow("id", "int"),
                                                                                             CatalogRow("year", "int")}}}});
        scripted->AnswerSqlContaining("DESCRIBE stage.sales;",
                                      ScriptedAnswer{SQL_SUCCESS, {ScriptedResultSet{kDescribeNames, std::move(lines)}}});
    }

    structVxlObject object;
};

TEST_F(HiveStorageReadBackTest, APartitionColumnMakesTheTablePartitioned) {
    // The second year line, below the partition heading, makes the difference: the first two lines
    // alone give 0 in the next test.
    Describe({{"id", "int", ""}, {"year", "int", ""}, {"", "", ""}, {"# Partition Information", "", ""},
              {"# col_name", "data_type", "comment"}, {"", "", ""}, {"year", "int", ""}});
    structVxlStorage storage;
    ASSERT_TRUE(operations->GetTargetTableStorage(object, storage)) << operations->lastError.str();
    EXPECT_TRUE(storage.loaded);
    EXPECT_EQ(storage.options.isPartitioned, 1);
}

TEST_F(HiveStorageReadBackTest, NoPartitionColumnClearsTheRepositoryFlag) {
    Describe({{"id", "int", ""}, {"year", "int", ""}});
    structVxlStorage storage;
    // Starting from 1 shows that the read itself writes the 0.
    storage.options.isPartitioned = 1;
    ASSERT_TRUE(operations->GetTargetTableStorage(object, storage)) << operations->lastError.str();
    EXPECT_EQ(storage.options.isPartitioned, 0);
}

TEST_F(HiveStorageReadBackTest, AFailedColumnReadKeepsTheFlagAndStillSucceeds) {
    // No DESCRIBE answer is scripted here, because the column list already fails; the flag must
    // stay 1 although the call reports success.
    scripted->AnswerSqlContaining("SQLColumns(", ScriptedAnswer{SQL_ERROR});
    structVxlStorage storage;
    storage.options.isPartitioned = 1;
    EXPECT_TRUE(operations->GetTargetTableStorage(object, storage));
    EXPECT_TRUE(storage.loaded);
    EXPECT_EQ(storage.options.isPartitioned, 1);
}

}  // namespace

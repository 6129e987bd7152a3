// The statements the key-role writers send, per object type and repository dialect, and how their failures end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ScriptedRepositoryFixture.h"
#include "_COMMON/DatabaseTypes.h"

namespace {

// Checks the exact SQL that the history and business-key writers send, using a scripted repository
// that records statements and can be told to fail one. The history test switches the repository
// dialect for each case and compares the statements on column tables, with their bound values, in
// the order sent. The failure test scripts an error for the second of three names and checks that
// the write stops there.
class KeyColumnStatementsTest : public VxlTest::ScriptedRepositoryTest {
protected:
    void TearDown() override {
        // The history test leaves the dialect of its last case behind, so it is set back here.
        MetaDatabaseType = DbSqlServer;
        ScriptedRepositoryTest::TearDown();
    }

    // The recorded statements on column tables, in order.
    // The column-table statements with the values bound for each.
    std::vector<std::string> ColumnTableSql() const {
        std::vector<std::string> found;
        for (const std::string& sql : scripted->RecordedSqlWithParameters()) {
            // The trailing blank matters: it matches a table name such as "vx_fact_col " but not
            // column names such as fc_col_name.
            if (sql.find("_col ") != std::string::npos) {
                found.push_back(sql);
            }
        }
        return found;
    }
};

TEST_F(KeyColumnStatementsTest, HistoryWritesPerTypeAndDialect) {
    struct Case {
        const char* name;
        int repositoryType;
        Orlevant::ObjectType objectType;
        bool ranges;
        const char* current;
        std::vector<std::string> expected;
    };
    // In both cases the old roles are cleared first, because the updates that follow only fill
    // columns whose key type is empty. The list " flag_a,,flag_b " yields two updates: blanks are
    // trimmed and the empty part is skipped. With ranges on, the current list is ignored and the
    // start and end columns get '5' and '6'.
    const Case cases[] = {
        {"current flag of a fact table", DbSqlServer, Orlevant::ObjectType::FactTable, false, " flag_a,,flag_b ",
         {"UPDATE dbo.vx_fact_col SET fc_key_type = NULL WHERE fc_obj_key = 42 AND fc_key_type IN ('7','5','6') ;",
          "UPDATE dbo.vx_fact_col SET fc_key_type = '7' WHERE  fc_obj_key = 42 AND  fc_col_name = ? "
          "AND   (LTRIM(RTRIM(fc_key_type)) = '' OR fc_key_type IS NULL); -- parameters: [flag_a]",
          "UPDATE dbo.vx_fact_col SET fc_key_type = '7' WHERE  fc_obj_key = 42 AND  fc_col_name = ? "
          "AND   (LTRIM(RTRIM(fc_key_type)) = '' OR fc_key_type IS NULL); -- parameters: [flag_b]",
          "UPDATE dbo.vx_fact_col SET fc_business_key_ind = 'Y' WHERE fc_obj_key = 42 "
          "AND fc_key_type in ('1','5','6');"}},
        {"ranges of a dimension on Teradata", DbTeradata, Orlevant::ObjectType::Dimension, true, "ignored",
         {"UPDATE dbo.vx_dim_col SET dc_key_type = NULL WHERE dc_obj_key = 42 AND dc_key_type IN ('3','5','6') ;",
          "UPDATE dbo.vx_dim_col SET dc_key_type = '5' WHERE  dc_obj_key = 42 AND  dc_col_name = ? "
          "AND   (TRIM(BOTH FROM dc_key_type) = '' OR dc_key_type IS NULL); -- parameters: [starts]",
          "UPDATE dbo.vx_dim_col SET dc_key_type = '6' WHERE  dc_obj_key = 42 AND  dc_col_name = ? "
          "AND   (TRIM(BOTH FROM dc_key_type) = '' OR dc_key_type IS NULL); -- parameters: [ends]",
          "UPDATE dbo.vx_dim_col SET dc_business_key_ind = 'Y' WHERE dc_obj_key = 42 "
          "AND dc_key_type in ('1','5','6');"}},
    };
    for (const Case& c : cases) {
        MetaDatabaseType = c.repositoryType;
        // The recording keeps growing across the cases, so only the statements after this count
        // belong to the current one.
        const size_t before = ColumnTableSql().size();
        ASSERT_TRUE(meta->SetHistoryColumns(static_cast<int>(c.objectType), 42, c.ranges, c.current, "starts", "ends"))
            << c.name << ": " << meta->lastError.str();
        const auto sql = ColumnTableSql();
        EXPECT_EQ(std::vector<std::string>(sql.begin() + static_cast<std::ptrdiff_t>(before), sql.end()), c.expected)
            << c.name;
    }
}

TEST_F(KeyColumnStatementsTest, AFailingStatementEndsTheWrite) {
    // The column's name is a value of its statement.
    scripted->AnswerSqlContaining("-- parameters: [second]", {SQL_ERROR, {}, -1, "40001", 1205, "deadlock victim"});
    // "first" is accepted, "second" meets the scripted deadlock, and the whole call has to report
    // failure.
    EXPECT_FALSE(meta->SetBusinessKey(static_cast<int>(Orlevant::ObjectType::FactTable), 42, "first, second, third"));
    EXPECT_NE(meta->lastError.Find("Attempt to set Business Key has failed!"), -1);
    const auto sql = ColumnTableSql();
    // Must be fatal, since back() on an empty vector is undefined.
    ASSERT_FALSE(sql.empty());
    EXPECT_NE(sql.back().find("-- parameters: [second]"), std::string::npos);  // "third" is never written
}

}  // namespace

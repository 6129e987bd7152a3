// UI configuration statements of repository types we cannot run, and the answer without a statement.
#include <gtest/gtest.h>

#include <string>

#include "ScriptedRepositoryFixture.h"
#include "_COMMON/DatabaseTypes.h"

namespace {

class UiConfigStatementsTest : public VxlTest::ScriptedRepositoryTest {
protected:
    void TearDown() override {
        MetaDatabaseType = DbSqlServer;
        MetaTerminator = ";";
        ScriptedRepositoryTest::TearDown();
    }
};

TEST_F(UiConfigStatementsTest, InsertInEachRepositoryDialect) {
    // The texts are bound; the caller's doubled quote is the one quote it stands for.
    const std::string values = "?,?,?,?)";
    const std::string parameters = " -- parameters: [Cfg] [ColumnProperties] [it's] [{}]";
    const struct {
        int repositoryType;
        const char* terminator;
        std::string expected;
    } cases[] = {
        {DbSqlServer, ";",
         "insert into dbo.vx_ui_config  (uc_name,uc_type,uc_description,uc_config_json) values (" + values + ";" + parameters},
        {DbDb2, ";",
         "insert into dbo.vx_ui_config  (uc_name,uc_type,uc_description,uc_config_json) values (" + values + ";" + parameters},
        {DbTeradata, ";",
         "insert into dbo.vx_ui_config  (uc_key,uc_name,uc_type,uc_description,uc_config_json) values ( NULL, " +
             values + ";" + parameters},
        {DbOracle, "",
         "insert into dbo.vx_ui_config  (uc_key,uc_name,uc_type,uc_description,uc_config_json) values "
         "(vx_ui_config_seq.nextval, " +
             values + parameters},
    };
    for (const auto& c : cases) {
        MetaDatabaseType = c.repositoryType;
        MetaTerminator = c.terminator;
        EXPECT_TRUE(meta->InsertUiConfig("Cfg", "ColumnProperties", "it''s", "{}")) << c.repositoryType;
        const auto recorded = RecordedSqlWithParametersContaining("insert into dbo.vx_ui_config");
        ASSERT_FALSE(recorded.empty());
        EXPECT_EQ(recorded.back(), c.expected) << c.repositoryType;
    }
}

TEST_F(UiConfigStatementsTest, FailedInsertIsNoSuccess) {
    scripted->AnswerSqlContaining("vx_ui_config", {SQL_ERROR, {}, -1, "23000", 2627, "duplicate key"});
    EXPECT_FALSE(meta->InsertUiConfig("Cfg", "ColumnProperties", "", "{}"));
}

TEST_F(UiConfigStatementsTest, FindAnswersZeroWithoutARepositoryStatement) {
    scripted->FailConnect("08001", 0, "server gone");
    CVxlMetaCom unconnected;
    EXPECT_EQ(unconnected.FindUiConfig("vx_ui_config", "uc_name", "uc_key", "Cfg", "uc_type", 1), 0);
    EXPECT_EQ(unconnected.GetUiConfigKey("Cfg"), -1);
}

}  // namespace

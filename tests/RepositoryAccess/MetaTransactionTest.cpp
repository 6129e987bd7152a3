// Bound text parameters and transactions of repository statements on real repositories.
#include <gtest/gtest.h>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/MetaTransaction.h"
#include "RepositorySuite.h"

namespace {


const char* const kInsert = "INSERT INTO vx_test_written (tw_key, tw_text) VALUES (?, ?)";

class MetaTransactionTest : public VxlTest::RepositorySuite {
protected:
    void Cleanup() override { db->Execute("DROP TABLE IF EXISTS vx_test_written"); }
    void Arrange() override {
        db->Execute("CREATE TABLE vx_test_written (tw_key VARCHAR(10) PRIMARY KEY, tw_text VARCHAR(4000))");
    }

    // Inserts one row through the statement; false when the repository refused it.
    static bool Insert(MetaStatement& statement, const CString& key, const CString& text) {
        statement.Reset();
        statement.BindText(1, key);
        statement.BindText(2, text);
        return statement.Execute(kInsert, "Attempt to write a test row has failed!\n");
    }
    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (const auto& row : db->Query("SELECT tw_key FROM vx_test_written ORDER BY tw_key")) {
            keys.push_back(row[0].value_or("<NULL>"));
        }
        return keys;
    }

    CVxlMetaCom meta;
};

}  // namespace

TEST_P(MetaTransactionTest, BoundTextIsStoredAsWritten) {
    const char* const texts[] = {
        "it's",                       // a quote
        "x'); DELETE FROM vx_test_written; --",  // a statement inside a value
        "%VXNOW% and $(name)",        // macro and placeholder look-alikes
        "Grüße, 東京",                 // characters beyond ASCII
        "",                           // the empty text
    };
    MetaStatement statement(meta);
    ASSERT_TRUE(statement.Acquired()) << meta.lastError.str();
    for (size_t i = 0; i < std::size(texts); ++i) {
        ASSERT_TRUE(Insert(statement, CString(std::to_string(i)), texts[i])) << meta.lastError.str();
    }
    for (size_t i = 0; i < std::size(texts); ++i) {
        const auto stored = db->Scalar("SELECT tw_text FROM vx_test_written WHERE tw_key = '" + std::to_string(i) + "'");
        EXPECT_EQ(stored.value_or("<NULL>"), texts[i]) << i;
    }
}

TEST_P(MetaTransactionTest, OnlyACommitStoresTheWrites) {
    {
        MetaStatement statement(meta);
        MetaTransaction transaction(statement);
        ASSERT_TRUE(transaction.Started()) << meta.lastError.str();
        ASSERT_TRUE(Insert(statement, "a", "first"));
        ASSERT_TRUE(Insert(statement, "b", "second"));
    }
    EXPECT_TRUE(Keys().empty());
    {
        MetaStatement statement(meta);
        MetaTransaction transaction(statement);
        ASSERT_TRUE(Insert(statement, "a", "first"));
        ASSERT_TRUE(Insert(statement, "b", "second"));
        ASSERT_TRUE(transaction.Commit("Attempt to store the test rows has failed!\n")) << meta.lastError.str();
    }
    EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b"}));
}

TEST_P(MetaTransactionTest, AFailureHalfWayUndoesTheEarlierWritesAndTheSlotAutocommitsAgain) {
    {
        MetaStatement statement(meta);
        MetaTransaction transaction(statement);
        ASSERT_TRUE(Insert(statement, "a", "first"));
        // The key is taken: the repository refuses the row.
        EXPECT_FALSE(Insert(statement, "a", "again"));
        EXPECT_FALSE(meta.lastError.IsEmpty());
    }
    EXPECT_TRUE(Keys().empty());
    // The pooled connection goes back with autocommit on: a plain write stays.
    {
        MetaStatement statement(meta);
        ASSERT_TRUE(Insert(statement, "c", "kept")) << meta.lastError.str();
    }
    EXPECT_EQ(Keys(), std::vector<std::string>{"c"});
}

INSTANTIATE_TEST_SUITE_P(Databases, MetaTransactionTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<VxlTest::TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });

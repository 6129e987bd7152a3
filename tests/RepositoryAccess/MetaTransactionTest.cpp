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

// A caller's transaction and the transactions begun inside it are one: only the
// outermost commits, and an inner one that ends without its commit undoes all.
TEST_P(MetaTransactionTest, ATransactionBegunInsideAnotherIsPartOfIt) {
    struct Case {
        const char* name;
        bool innerCommits;
        bool outerCommits;
        std::vector<std::string> stored;
        bool outerCommitSucceeds;
    };
    const Case cases[] = {
        {"the outer ends without its commit", true, false, {}, false},
        {"both commit", true, true, {"a", "b"}, true},
        {"the inner ends without its commit", false, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->Execute("DELETE FROM vx_test_written");
        bool outerCommitted = false;
        {
            MetaStatement statement(meta);
            MetaTransaction outer(statement);
            ASSERT_TRUE(outer.Started()) << meta.lastError.str();
            ASSERT_TRUE(Insert(statement, "a", "outer")) << meta.lastError.str();
            {
                MetaTransaction inner(statement);
                ASSERT_TRUE(inner.Started()) << meta.lastError.str();
                ASSERT_TRUE(Insert(statement, "b", "inner")) << meta.lastError.str();
                if (c.innerCommits) {
                    EXPECT_TRUE(inner.Commit("Attempt to store the inner rows has failed!\n")) << meta.lastError.str();
                }
            }
            // Written after the inner transaction has ended: still the outer's.
            statement.Reset();
            ASSERT_TRUE(statement.Execute("UPDATE vx_test_written SET tw_text = 'after' WHERE tw_key = 'b'",
                                          "Attempt to change a test row has failed!\n"))
                << meta.lastError.str();
            if (c.outerCommits) {
                outerCommitted = outer.Commit("Attempt to store the outer rows has failed!\n");
            }
        }
        EXPECT_EQ(outerCommitted, c.outerCommitSucceeds) << meta.lastError.str();
        EXPECT_EQ(Keys(), c.stored);
        if (c.outerCommits && !c.outerCommitSucceeds) {
            EXPECT_NE(meta.lastError.str().find("nothing the transaction wrote is stored"), std::string::npos)
                << meta.lastError.str();
        }
    }
}

// Statements taken inside a transaction, as every reader and writer takes its own,
// run in it: another session sees nothing before the commit, and the pool's other
// connections stay free.
TEST_P(MetaTransactionTest, AStatementTakenInsideATransactionWritesInIt) {
    {
        MetaStatement statement(meta);
        MetaTransaction transaction(statement);
        ASSERT_TRUE(transaction.Started()) << meta.lastError.str();
        {
            MetaStatement writer(meta);
            ASSERT_TRUE(writer.Acquired()) << meta.lastError.str();
            ASSERT_TRUE(Insert(writer, "a", "joined")) << meta.lastError.str();
        }
        EXPECT_TRUE(Keys().empty()) << "seen before the commit";
        // A failure of a joined statement keeps the transaction's slot taken.
        {
            MetaStatement writer(meta);
            EXPECT_FALSE(Insert(writer, "a", "again"));
        }
        for (int slot = 0; slot < MetaPoolSize; ++slot) {
            EXPECT_EQ(meta.stmtInUse[slot], slot == statement.Slot()) << "slot " << slot;
        }
    }
    EXPECT_TRUE(Keys().empty());
    for (int slot = 0; slot < MetaPoolSize; ++slot) {
        EXPECT_FALSE(meta.stmtInUse[slot]) << "slot " << slot;
    }
    {
        MetaStatement plain(meta);
        ASSERT_TRUE(Insert(plain, "c", "kept")) << meta.lastError.str();
    }
    EXPECT_EQ(Keys(), std::vector<std::string>{"c"});
}

INSTANTIATE_TEST_SUITE_P(Databases, MetaTransactionTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<VxlTest::TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });

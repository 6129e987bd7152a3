// A write or commit whose server stopped answering after it was sent is told stored, not stored or unknown.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "CutWritesFixture.h"
#include "GuardedCall.h"

namespace {

using VxlTest::SessionRuns;
using VxlTest::GuardedCall;
using VxlTest::StoppedProcess;
using VxlTest::WaitUntil;

constexpr VxlTest::KeyRange kCutKeys = VxlTest::RepositoryKeys("CutWritesTest");
constexpr int kCutObject = kCutKeys.Key(1);

const char* const kNotStored = VxlTest::kNothingStored;

// In process ("64"): the connection's own socket is cut off.
class CutWritesTest : public VxlTest::CutWritesFixture {
protected:
    CutWritesTest() : CutWritesFixture(kCutKeys) {}
};

// Each single write, the table it writes, and how many of its rows are stored.
struct CutWrite {
    const char* name;
    const char* table;
    std::function<bool()> write;
    std::string stored;
};

TEST_P(CutWritesTest, AWriteCutAfterItWasSentIsToldNotStoredAndARetryStoresItOnce) {
    const CutWrite writes[] = {
        {"InsertUiConfig", "vx_ui_config", [this] { return InsertConfig(); }, StoredConfigs()},
        {"SetObjectScriptAttribute", "vx_table_attributes",
         [this] { return meta.SetObjectScriptAttribute(kCutObject, 7, "script text", false); },
         "SELECT COUNT(*) FROM vx_table_attributes WHERE ta_obj_key = @1 AND ta_type = 'K'"},
        // Its COMMIT never sent, the caller's transaction stores nothing either.
        {"a write in a caller's transaction", "vx_table_attributes", [this] { return WriteInACallersTransaction(); },
         "SELECT COUNT(*) FROM vx_table_attributes WHERE ta_obj_key = @1 AND ta_type = 'S'"},
    };
    for (const CutWrite& cut : writes) {
        SCOPED_TRACE(cut.name);
        ASSERT_NO_FATAL_FAILURE(ExpectWriteCutAfterItWasSentIsToldNotStored(cut.table, cut.write, cut.stored));
        meta.ReleaseAllMetaConnections(false);
    }
}

TEST_P(CutWritesTest, ACommitCutAfterItWasSentIsToldNotStored) { ExpectCommitCutAfterItWasSentIsToldNotStored(); }

// A session the server ended just before the transaction's next step: the
// failure names the reason, not only what failed.
TEST_P(CutWritesTest, AnEndedSessionGivesTheReasonAtBeginAndAtCommit) {
    {
        MetaStatement statement(meta);
        ASSERT_TRUE(statement.Acquired()) << meta.lastError.str();
        const std::string backend = VxlTest::BackendOf(statement);
        db->Execute("SELECT pg_terminate_backend(" + backend + ")");
        ASSERT_TRUE(WaitUntil([&] { return !SessionRuns(*db, backend); }));
        MetaTransaction transaction(statement);
        EXPECT_FALSE(transaction.Started());
        EXPECT_EQ(meta.lastError.Left(54), "Attempt to start a repository transaction has failed!\n");
        EXPECT_GT(meta.lastError.GetLength(), 60) << meta.lastError.str();
    }
    MetaStatement statement(meta);
    ASSERT_TRUE(statement.Acquired()) << meta.lastError.str();
    const std::string backend = VxlTest::BackendOf(statement);
    MetaTransaction transaction(statement);
    ASSERT_TRUE(transaction.Started()) << meta.lastError.str();
    ASSERT_TRUE(WriteOneRow(statement)) << meta.lastError.str();
    db->Execute("SELECT pg_terminate_backend(" + backend + ")");
    ASSERT_TRUE(WaitUntil([&] { return !SessionRuns(*db, backend); }));
    EXPECT_FALSE(transaction.Commit("Attempt to store has failed!\n"));
    EXPECT_EQ(meta.lastError.Left(29), "Attempt to store has failed!\n");
    EXPECT_GT(meta.lastError.GetLength(), 35) << meta.lastError.str();
    EXPECT_NE(meta.lastError.Find(kNotStored), -1) << meta.lastError.str();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM vx_table_attributes WHERE ta_obj_key = @1"), "0");
}

// A cut that no caller reported (the ROLLBACK of a transaction ended without its
// Commit) is that call's: the next, unrelated wait reports its own bound and
// keeps its connection.
TEST_P(CutWritesTest, AnUnreportedCutIsNotPinnedOnTheNextWait) {
    meta.metaLockWait = std::chrono::milliseconds(500);
    {
        MetaStatement statement(meta);
        ASSERT_TRUE(statement.Acquired()) << meta.lastError.str();
        const std::string backend = VxlTest::BackendOf(statement);
        StoppedProcess stopped;
        MetaTransaction transaction(statement);
        ASSERT_TRUE(transaction.Started()) << meta.lastError.str();
        ASSERT_TRUE(stopped.Stop(backend));
        // The transaction ends here without its Commit, its ROLLBACK cut off.
    }
    VxlTest::HeldWriteLock lock(GetParam(), kCutKeys, "vx_table_attributes");
    EXPECT_FALSE(meta.SetTableAttribute(kCutObject, 4, "held text"));
    EXPECT_NE(meta.lastError.Find("It waited 500 ms for a lock"), -1) << meta.lastError.str();
    EXPECT_EQ(meta.lastError.Find("did not answer"), -1) << meta.lastError.str();
    lock.Release();
    EXPECT_TRUE(meta.SetTableAttribute(kCutObject, 4, "free text")) << meta.lastError.str();
}

// The repository reached on another road than the test data source's own: a
// data source of the test server written beside the test's.
using CutRoadsTest = CutWritesTest;

TEST_P(CutRoadsTest, AReadThroughAUnixSocketEndsWithinTheBound) {
    UseRoad("VxlCutUnixSocket", SocketFolder(), ServerPort());
    const std::string backend = NextBackend();
    ASSERT_FALSE(backend.empty()) << meta.lastError.str();
    StoppedProcess stopped;
    ExpectReadEndsWithinTheBound([&] { ASSERT_TRUE(stopped.Stop(backend)); }, [&] { stopped.Continue(); },
                                 [&] { stopped.End(); });
}

TEST_P(CutRoadsTest, AReadThroughAProxyThatStopsPassingBytesEndsWithinTheBound) {
    VxlTest::FreezingProxy proxy(std::stoi(ServerPort()));
    UseRoad("VxlCutProxy", "127.0.0.1", std::to_string(proxy.Port()));
    ExpectReadEndsWithinTheBound([&] { proxy.Freeze(); }, [] {}, [&] { proxy.Cut(); });
}

// A driver that reads through a server-side cursor commits as the statement
// closes: the slot's release waits for that answer within the bound, and the
// next call, on a connection of its own, knows nothing of it.
TEST_P(CutRoadsTest, TheCommitOfACursorsCloseEndsWithinTheBound) {
    MetaDsn = "VxlTestPostgresCursor";
    meta.metaLockWait = std::chrono::milliseconds(1000);
    StoppedProcess stopped;
    auto statement = std::make_unique<MetaStatement>(meta);
    ASSERT_TRUE(statement->Acquired()) << meta.lastError.str();
    const std::string backend = VxlTest::BackendOf(*statement);
    TextColumn name(64);
    statement->Bind(1, name);
    ASSERT_TRUE(statement->Execute("SELECT relname FROM pg_class", "Attempt to read has failed!\n"))
        << meta.lastError.str();
    ASSERT_EQ(statement->Fetch("Attempt to read has failed!\n"), FetchResult::Row) << meta.lastError.str();
    ASSERT_TRUE(stopped.Stop(backend));
    const auto start = std::chrono::steady_clock::now();
    GuardedCall release("the release of the cursor's statement", [&] { statement.reset(); }, [&] { stopped.End(); });
    const ::testing::AssertionResult ended = release.EndsWithin(VxlTest::kCutCallGuard);
    const auto took = std::chrono::steady_clock::now() - start;
    stopped.Continue();
    ASSERT_TRUE(ended);
    EXPECT_LT(took, std::chrono::seconds(20));
    CString text;
    int found = 0;
    EXPECT_TRUE(meta.GetTableAttribute(kCutObject, 4, text, found)) << meta.lastError.str();
}

TEST_P(CutRoadsTest, AWriteWhoseAnswerIsLostIsToldWhatWasStored) { ExpectAWriteWhoseAnswerIsLostIsToldWhatWasStored(); }

TEST_P(CutRoadsTest, ASettledWriteHandsBackWhatItsCallerNeeds) { ExpectASettledWriteHandsBackWhatItsCallerNeeds(); }

TEST_P(CutRoadsTest, AWriteCostsOneExchangeMoreThanAlone) { ExpectAWriteCostsOneExchangeMoreThanAlone(); }

// The answer to the COMMIT never arrives and the server cannot be reached again to
// ask what became of it: the call cannot know, and says so, telling the caller to
// look before running it again, for the server did store it. It reports neither
// success nor a failure that would invite a retry.
TEST_P(CutRoadsTest, ACommitWhoseServerCannotBeAskedIsToldUnknown) {
    const CutWrite writes[] = {
        {"InsertUiConfig", "vx_ui_config", [this] { return InsertConfig(); }, StoredConfigs()},
        {"a caller's Commit", "vx_table_attributes", [this] { return WriteInACallersTransaction(); },
         "SELECT COUNT(*) FROM vx_table_attributes WHERE ta_obj_key = @1"},
    };
    VxlTest::FreezingProxy proxy(std::stoi(ServerPort()));
    UseRoad("VxlCutProxy", "127.0.0.1", std::to_string(proxy.Port()));
    meta.metaLockWait = std::chrono::milliseconds(1000);
    for (const CutWrite& cut : writes) {
        SCOPED_TRACE(cut.name);
        Cleanup();
        proxy.RefuseNewConnections(false);
        ASSERT_FALSE(NextBackend().empty()) << meta.lastError.str();
        proxy.RefuseNewConnections(true);
        proxy.FreezeRepliesAfter("COMMIT");
        GuardedCall write("the write whose COMMIT's answer the proxy holds", cut.write, [&] { proxy.Cut(); });
        ASSERT_TRUE(write.EndsWithin(VxlTest::kCutCallGuard));
        EXPECT_TRUE(proxy.RepliesFrozen());
        const bool written = write.Get();
        const CString report = meta.lastError;
        EXPECT_FALSE(written);
        EXPECT_NE(report.Find("The repository server did not answer within 5000 ms"), -1) << report.str();
        EXPECT_NE(report.Find("Whether it was stored is not known"), -1) << report.str();
        EXPECT_NE(report.Find("Look at the repository before running it again"), -1) << report.str();
        EXPECT_EQ(report.Find(kNotStored), -1) << report.str();
        EXPECT_EQ(Count(cut.stored), "1") << "reported: " << report.str();
        meta.ReleaseAllMetaConnections(false);
    }
}

// The answer to the COMMIT never arrives and new connections are taken but never
// answered: the settling's login waits out the one bound that it shares with the
// report of the failure, whose error row is then not waited for. The call ends
// within its own bound and that one, not a third for the error row's login.
TEST_P(CutRoadsTest, ACommitLostWhileLoginsStallIsAnsweredWithinTwoBounds) {
    VxlTest::FreezingProxy proxy(std::stoi(ServerPort()));
    UseRoad("VxlCutProxy", "127.0.0.1", std::to_string(proxy.Port()));
    meta.metaLockWait = std::chrono::milliseconds(1);
    const auto bound = CVxlMetaCom::AnswerBoundOf(meta.metaLockWait);
    ASSERT_FALSE(NextBackend().empty()) << meta.lastError.str();
    proxy.StallNewConnections(true);
    proxy.FreezeRepliesAfter("COMMIT");
    const auto start = std::chrono::steady_clock::now();
    GuardedCall write("the write whose COMMIT's answer the proxy holds", [this] { return InsertConfig(); },
                      [&] { proxy.Cut(); });
    ASSERT_TRUE(write.EndsWithin(VxlTest::kCutCallGuard));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(proxy.RepliesFrozen());
    EXPECT_FALSE(write.Get());
    EXPECT_NE(meta.lastError.Find("Whether it was stored is not known"), -1) << meta.lastError.str();
    // A login's bound counts whole seconds, rounded up.
    EXPECT_LT(took, 2 * bound + CVxlMetaCom::LockWaitGrace + std::chrono::seconds(1));
    EXPECT_EQ(Count(StoredConfigs()), "1");
}

INSTANTIATE_TEST_SUITE_P(ServerProcess, CutRoadsTest, ::testing::ValuesIn(VxlTest::PostgreSqlSources()),
                         VxlTest::DatabaseName);

INSTANTIATE_TEST_SUITE_P(ServerProcess, CutWritesTest, ::testing::ValuesIn(VxlTest::PostgreSqlSources()),
                         VxlTest::DatabaseName);

}  // namespace

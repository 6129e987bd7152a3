// A write or commit whose server stopped answering after it was sent is told stored, not stored or unknown.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "FreezingProxy.h"
#include "HeldWriteLock.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/MetaTransaction.h"
#include "RepositorySuite.h"
#include "ScopedVariable.h"
#include "StoppedBackend.h"
#include "TempDir.h"
#include "TestDatabases.h"
#include "_COMMON/MetaGlobals.h"

namespace {

using VxlTest::SessionRuns;
using VxlTest::SignalPending;
using VxlTest::StoppedBackend;
using VxlTest::WaitUntil;

constexpr VxlTest::KeyRange kCutKeys = VxlTest::RepositoryKeys("CutWritesTest");
constexpr int kCutObject = kCutKeys.Key(1);
const std::string kCutConfigName = "cut_write_" + std::to_string(kCutKeys.Key(2));

const char* const kNotStored = "nothing of it was stored";

// Only PostgreSQL runs a server whose process a test can stop; SQLite's calls end
// with their outcome known.
class CutWritesTest : public VxlTest::RepositorySuite {
protected:
    CutWritesTest() : RepositorySuite(kCutKeys) {}
    void Cleanup() override {
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @1");
        db->Execute("DELETE FROM vx_ui_config WHERE uc_name = '" + kCutConfigName + "'");
    }
    void TearDown() override {
        meta.ReleaseAllMetaConnections(true);
        RepositorySuite::TearDown();
    }

    // The server process of the connection the next call takes: the pool's first slot.
    std::string NextBackend() {
        MetaStatement statement(meta);
        EXPECT_EQ(statement.Slot(), 0);
        return VxlTest::BackendOf(statement);
    }
    std::string Count(const std::string& sql) { return db->Scalar(sql).value_or("none"); }
    // One row of the suite's object, written on the statement (in its transaction).
    static bool WriteOneRow(MetaStatement& statement) {
        const bool written = statement.Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type) VALUES (" +
                                                   CString(std::to_string(kCutObject)) + ", 'S')",
                                               "Attempt to write has failed!\n");
        statement.Reset();
        return written;
    }

    CVxlMetaCom meta;
};

// Each single write, the table it writes, and how many of its rows are stored.
struct CutWrite {
    const char* name;
    const char* table;
    std::function<bool(CVxlMetaCom&)> write;
    std::string stored;
};

// The ui configuration the suite writes by name.
CutWrite UiConfigWrite() {
    return {"InsertUiConfig", "vx_ui_config",
            [](CVxlMetaCom& m) { return m.InsertUiConfig(kCutConfigName.c_str(), "T", "cut", "{}"); },
            "SELECT COUNT(*) FROM vx_ui_config WHERE uc_name = '" + kCutConfigName + "'"};
}

// The write is sent and waits inside the server for a lock when the server stops;
// the lock is given up meanwhile, so that a server that went on would store it.
TEST_P(CutWritesTest, AWriteCutAfterItWasSentIsToldNotStoredAndARetryStoresItOnce) {
    const CutWrite writes[] = {
        UiConfigWrite(),
        {"SetObjectScriptAttribute", "vx_table_attributes",
         [](CVxlMetaCom& m) { return m.SetObjectScriptAttribute(kCutObject, 7, "script text", false); },
         "SELECT COUNT(*) FROM vx_table_attributes WHERE ta_obj_key = @1 AND ta_type = 'K'"},
    };
    for (const CutWrite& cut : writes) {
        SCOPED_TRACE(cut.name);
        meta.metaLockWait = std::chrono::milliseconds(5000);
        const std::string backend = NextBackend();
        ASSERT_FALSE(backend.empty()) << meta.lastError.str();
        StoppedBackend stopped;
        VxlTest::HeldWriteLock lock(GetParam(), kCutKeys, cut.table);
        auto write = std::async(std::launch::async, [&] { return cut.write(meta); });
        ASSERT_TRUE(WaitUntil([&] {
            return db->Scalar("SELECT wait_event_type FROM pg_stat_activity WHERE pid = " + backend) == "Lock";
        })) << "the write never waited for the lock";
        ASSERT_TRUE(stopped.Stop(backend));
        lock.Release();
        ASSERT_EQ(write.wait_for(std::chrono::seconds(90)), std::future_status::ready);
        const bool written = write.get();
        const CString report = meta.lastError;
        stopped.Continue();
        ASSERT_TRUE(WaitUntil([&] { return !SessionRuns(*db, backend); }));
        EXPECT_FALSE(written);
        EXPECT_NE(report.Find("The repository server did not answer within 9000 ms"), -1) << report.str();
        EXPECT_NE(report.Find(kNotStored), -1) << report.str();
        EXPECT_EQ(Count(cut.stored), "0") << "reported: " << report.str();
        // Told nothing was stored, the caller writes again: one row, never two.
        EXPECT_TRUE(cut.write(meta)) << meta.lastError.str();
        EXPECT_EQ(Count(cut.stored), "1");
        meta.ReleaseAllMetaConnections(false);
    }
}

// The COMMIT is sent to a server that stopped; the server goes on once the call
// has ended its session.
TEST_P(CutWritesTest, ACommitCutAfterItWasSentIsToldNotStored) {
    meta.metaLockWait = std::chrono::milliseconds(1000);
    MetaStatement statement(meta);
    ASSERT_TRUE(statement.Acquired()) << meta.lastError.str();
    const std::string backend = VxlTest::BackendOf(statement);
    ASSERT_FALSE(backend.empty());
    MetaTransaction transaction(statement);
    ASSERT_TRUE(transaction.Started()) << meta.lastError.str();
    ASSERT_TRUE(WriteOneRow(statement)) << meta.lastError.str();
    StoppedBackend stopped;
    ASSERT_TRUE(stopped.Stop(backend));
    auto commit = std::async(std::launch::async, [&] { return transaction.Commit("Attempt to store has failed!\n"); });
    // The session is ended while the server stands still, or the call gave up first.
    ASSERT_TRUE(WaitUntil([&] {
        return SignalPending(backend, SIGTERM) ||
               commit.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    stopped.Continue();
    ASSERT_EQ(commit.wait_for(std::chrono::seconds(90)), std::future_status::ready);
    const bool committed = commit.get();
    const CString report = meta.lastError;
    ASSERT_TRUE(WaitUntil([&] { return !SessionRuns(*db, backend); }));
    EXPECT_FALSE(committed);
    EXPECT_NE(report.Find("The repository server did not answer within 5000 ms"), -1) << report.str();
    EXPECT_NE(report.Find(kNotStored), -1) << report.str();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM vx_table_attributes WHERE ta_obj_key = @1"), "0")
        << "reported: " << report.str();
}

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
        StoppedBackend stopped;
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
class CutRoadsTest : public CutWritesTest {
protected:
    // Makes name the repository's data source, reaching the test server at
    // servername and port.
    void UseRoad(const std::string& name, const std::string& servername, const std::string& port) {
        const std::string database = db->Scalar("SELECT current_database()").value_or("");
        VxlTest::WriteFileBytes(folder_ / "odbc.ini",
                                VxlTest::ReadFileBytes(VxlTest::TestDataSourceFolder() / "odbc.ini") + "\n[" + name +
                                    "]\nDriver=VxlTest PostgreSQL Unicode\nServername=" + servername + "\nPort=" +
                                    port + "\nDatabase=" + database + "\nSSLMode=disable\npqopt=gssencmode=disable\n");
        odbcIni_ = std::make_unique<VxlTest::ScopedVariable>("ODBCINI", (folder_ / "odbc.ini").string());
        MetaDsn = name.c_str();
    }
    std::string ServerPort() { return db->Scalar("SHOW port").value_or(""); }

    // Reads while the road stands still (stand), then lets it go on (goOn); the
    // read ends within the bound of 5000 ms, says so, and the next read works.
    void ExpectReadEndsWithinTheBound(const std::function<void()>& stand, const std::function<void()>& goOn) {
        meta.metaLockWait = std::chrono::milliseconds(1000);
        CString text;
        int found = 0;
        ASSERT_TRUE(meta.GetTableAttribute(kCutObject, 4, text, found)) << meta.lastError.str();
        stand();
        const auto start = std::chrono::steady_clock::now();
        auto read = std::async(std::launch::async, [&] { return meta.GetTableAttribute(kCutObject, 4, text, found); });
        const bool ended = read.wait_for(std::chrono::seconds(40)) == std::future_status::ready;
        const auto took = std::chrono::steady_clock::now() - start;
        goOn();
        ASSERT_TRUE(ended) << "the read waited on";
        EXPECT_FALSE(read.get());
        EXPECT_LT(took, std::chrono::seconds(20));
        EXPECT_NE(meta.lastError.Find("The repository server did not answer within 5000 ms"), -1)
            << meta.lastError.str();
        EXPECT_TRUE(meta.GetTableAttribute(kCutObject, 4, text, found)) << meta.lastError.str();
    }

    VxlTest::TempDir folder_;
    std::unique_ptr<VxlTest::ScopedVariable> odbcIni_;
};

TEST_P(CutRoadsTest, AReadThroughAUnixSocketEndsWithinTheBound) {
    std::string folder = db->Scalar("SHOW unix_socket_directories").value_or("");
    folder = folder.substr(0, folder.find(','));
    UseRoad("VxlCutUnixSocket", folder, ServerPort());
    const std::string backend = NextBackend();
    ASSERT_FALSE(backend.empty()) << meta.lastError.str();
    StoppedBackend stopped;
    ExpectReadEndsWithinTheBound([&] { ASSERT_TRUE(stopped.Stop(backend)); }, [&] { stopped.Continue(); });
}

TEST_P(CutRoadsTest, AReadThroughAProxyThatStopsPassingBytesEndsWithinTheBound) {
    VxlTest::FreezingProxy proxy(std::stoi(ServerPort()));
    UseRoad("VxlCutProxy", "127.0.0.1", std::to_string(proxy.Port()));
    ExpectReadEndsWithinTheBound([&] { proxy.Freeze(); }, [] {});
}

// A driver that reads through a server-side cursor commits as the statement
// closes: the slot's release waits for that answer within the bound, and the
// next call, on a connection of its own, knows nothing of it.
TEST_P(CutRoadsTest, TheCommitOfACursorsCloseEndsWithinTheBound) {
    MetaDsn = "VxlTestPostgresCursor";
    meta.metaLockWait = std::chrono::milliseconds(1000);
    StoppedBackend stopped;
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
    auto release = std::async(std::launch::async, [&] { statement.reset(); });
    const bool ended = release.wait_for(std::chrono::seconds(40)) == std::future_status::ready;
    const auto took = std::chrono::steady_clock::now() - start;
    stopped.Continue();
    ASSERT_TRUE(ended) << "the release waited on";
    EXPECT_LT(took, std::chrono::seconds(20));
    CString text;
    int found = 0;
    EXPECT_TRUE(meta.GetTableAttribute(kCutObject, 4, text, found)) << meta.lastError.str();
}

// The answer the write waits for never arrives, the network holding it: after
// the write itself nothing can be stored, for its COMMIT was never sent; after
// the COMMIT the server has stored it, and the call says so. Either way the
// caller can act on what it is told: one row at most, never two.
TEST_P(CutRoadsTest, AWriteWhoseAnswerIsLostIsToldWhatWasStored) {
    const struct {
        const char* lost;
        bool stored;
    } cases[] = {
        {"vx_ui_config", false},
        {"COMMIT", true},
    };
    VxlTest::FreezingProxy proxy(std::stoi(ServerPort()));
    UseRoad("VxlCutProxy", "127.0.0.1", std::to_string(proxy.Port()));
    meta.metaLockWait = std::chrono::milliseconds(1000);
    for (const auto& lost : cases) {
        SCOPED_TRACE(lost.lost);
        Cleanup();
        ASSERT_FALSE(NextBackend().empty()) << meta.lastError.str();
        proxy.FreezeRepliesAfter(lost.lost);
        auto write = std::async(std::launch::async,
                                [&] { return meta.InsertUiConfig(kCutConfigName.c_str(), "T", "cut", "{}"); });
        ASSERT_EQ(write.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the write waited on";
        EXPECT_TRUE(proxy.RepliesFrozen());
        const bool written = write.get();
        EXPECT_EQ(written, lost.stored) << meta.lastError.str();
        if (!written) {
            EXPECT_NE(meta.lastError.Find(kNotStored), -1) << meta.lastError.str();
        }
        EXPECT_EQ(Count("SELECT COUNT(*) FROM vx_ui_config WHERE uc_name = '" + kCutConfigName + "'"),
                  lost.stored ? "1" : "0");
        meta.ReleaseAllMetaConnections(false);
    }
}

// The answer to the COMMIT never arrives and the server cannot be reached again to
// ask what became of it: the call cannot know, and says so, telling the caller to
// look before running it again, for the server did store it. It reports neither
// success nor a failure that would invite a retry.
TEST_P(CutRoadsTest, ACommitWhoseServerCannotBeAskedIsToldUnknown) {
    const CutWrite writes[] = {
        UiConfigWrite(),
        {"a caller's Commit", "vx_table_attributes",
         [](CVxlMetaCom& m) {
             MetaStatement statement(m);
             MetaTransaction transaction(statement);
             return transaction.Started() && WriteOneRow(statement) &&
                    transaction.Commit("Attempt to store has failed!\n");
         },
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
        auto write = std::async(std::launch::async, [&] { return cut.write(meta); });
        ASSERT_EQ(write.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the write waited on";
        EXPECT_TRUE(proxy.RepliesFrozen());
        const bool written = write.get();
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

INSTANTIATE_TEST_SUITE_P(ServerProcess, CutRoadsTest, ::testing::ValuesIn(VxlTest::PostgreSqlSources()),
                         VxlTest::DatabaseName);

INSTANTIATE_TEST_SUITE_P(ServerProcess, CutWritesTest, ::testing::ValuesIn(VxlTest::PostgreSqlSources()),
                         VxlTest::DatabaseName);

}  // namespace

// Through the bridge (architecture "32", VxlSQL's default) every repository wait ends within its bound too.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "CommonNonMfcLib/OdbcArchitecture.h"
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

constexpr VxlTest::KeyRange kBridgeKeys = VxlTest::RepositoryKeys("BridgeWaitsTest");
constexpr int kBridgeObject = kBridgeKeys.Key(1);
const std::string kBridgeConfigName = "bridge_cut_" + std::to_string(kBridgeKeys.Key(2));

const char* const kBridgeNotStored = "nothing of it was stored";

// The driver runs in the bridge's ODBC server: the socket of a stopped session is
// not this process's to cut. Only PostgreSQL runs a server whose process a test
// can stop; SQLite's calls end inside the driver with their outcome known.
class BridgeWaitsTest : public VxlTest::RepositorySuite {
protected:
    BridgeWaitsTest() : RepositorySuite(kBridgeKeys) {}
    void Arrange() override { MetaDsnArchitecture = static_cast<int>(Orlevant::OdbcArchitecture::Bits32); }
    void Cleanup() override {
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @1");
        db->Execute("DELETE FROM vx_ui_config WHERE uc_name = '" + kBridgeConfigName + "'");
    }
    void TearDown() override {
        meta.ReleaseAllMetaConnections(true);
        RepositorySuite::TearDown();
    }

    // Makes name the repository's data source, reaching the test server at
    // servername and port; before the first call through the bridge, whose
    // server reads the data sources once.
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

    // The server process of the connection the next call takes: the pool's first slot.
    std::string NextBackend() {
        MetaStatement statement(meta);
        EXPECT_EQ(statement.Slot(), 0);
        return VxlTest::BackendOf(statement);
    }
    std::string Count(const std::string& sql) { return db->Scalar(sql).value_or("none"); }

    CVxlMetaCom meta;
    VxlTest::TempDir folder_;
    std::unique_ptr<VxlTest::ScopedVariable> odbcIni_;
};

// A read whose session stands still, over TCP and over a Unix socket: it ends
// within the bound of 5000 ms and says so, and the next read works on a new server.
TEST_P(BridgeWaitsTest, AReadFromAStoppedSessionEndsWithinTheBoundAndTheNextReadWorks) {
    // The ODBC server reads the data sources as they were when it started.
    const CString overTcp = MetaDsn;
    std::string socketFolder = db->Scalar("SHOW unix_socket_directories").value_or("");
    socketFolder = socketFolder.substr(0, socketFolder.find(','));
    UseRoad("VxlBridgeUnixSocket", socketFolder, ServerPort());
    const struct {
        const char* road;
        CString dataSource;
    } roads[] = {
        {"TCP", overTcp},
        {"Unix socket", "VxlBridgeUnixSocket"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        MetaDsn = road.dataSource;
        meta.metaLockWait = std::chrono::milliseconds(1000);
        CString text;
        int found = 0;
        ASSERT_TRUE(meta.GetTableAttribute(kBridgeObject, 4, text, found)) << meta.lastError.str();
        const std::string backend = NextBackend();
        ASSERT_FALSE(backend.empty()) << meta.lastError.str();
        StoppedBackend stopped;
        ASSERT_TRUE(stopped.Stop(backend));
        const auto start = std::chrono::steady_clock::now();
        auto read = std::async(std::launch::async, [&] { return meta.GetTableAttribute(kBridgeObject, 4, text, found); });
        // A guard far past the bound: a read without one waits for as long as the session stands.
        const bool ended = read.wait_for(std::chrono::seconds(40)) == std::future_status::ready;
        const auto took = std::chrono::steady_clock::now() - start;
        stopped.Continue();
        ASSERT_TRUE(ended) << "the read waited on for the stopped session";
        EXPECT_FALSE(read.get());
        EXPECT_LT(took, std::chrono::seconds(20));
        EXPECT_NE(meta.lastError.Find("The repository server did not answer within 5000 ms"), -1)
            << meta.lastError.str();
        EXPECT_TRUE(meta.GetTableAttribute(kBridgeObject, 4, text, found)) << meta.lastError.str();
        meta.ReleaseAllMetaConnections(false);
    }
}

// The write is sent and waits inside the server for a lock when the session
// stops; the lock is given up meanwhile, so that a session that went on would
// store it. Told nothing was stored, the caller writes again: one row, never two.
TEST_P(BridgeWaitsTest, AWriteCutAfterItWasSentIsToldNotStoredAndARetryStoresItOnce) {
    const std::string stored = "SELECT COUNT(*) FROM vx_ui_config WHERE uc_name = '" + kBridgeConfigName + "'";
    const auto write = [this] { return meta.InsertUiConfig(kBridgeConfigName.c_str(), "T", "cut", "{}"); };
    meta.metaLockWait = std::chrono::milliseconds(5000);
    const std::string backend = NextBackend();
    ASSERT_FALSE(backend.empty()) << meta.lastError.str();
    StoppedBackend stopped;
    VxlTest::HeldWriteLock lock(GetParam(), kBridgeKeys, "vx_ui_config");
    auto cut = std::async(std::launch::async, write);
    ASSERT_TRUE(WaitUntil([&] {
        return db->Scalar("SELECT wait_event_type FROM pg_stat_activity WHERE pid = " + backend) == "Lock";
    })) << "the write never waited for the lock";
    ASSERT_TRUE(stopped.Stop(backend));
    lock.Release();
    ASSERT_EQ(cut.wait_for(std::chrono::seconds(90)), std::future_status::ready) << "the write waited on";
    const bool written = cut.get();
    const CString report = meta.lastError;
    stopped.Continue();
    ASSERT_TRUE(WaitUntil([&] { return !SessionRuns(*db, backend); }));
    EXPECT_FALSE(written);
    EXPECT_NE(report.Find("The repository server did not answer within 9000 ms"), -1) << report.str();
    EXPECT_NE(report.Find(kBridgeNotStored), -1) << report.str();
    EXPECT_EQ(Count(stored), "0") << "reported: " << report.str();
    EXPECT_TRUE(write()) << meta.lastError.str();
    EXPECT_EQ(Count(stored), "1");
}

// The COMMIT is sent to a session that stopped; the session goes on once the
// call has ended it.
TEST_P(BridgeWaitsTest, ACommitCutAfterItWasSentIsToldNotStored) {
    meta.metaLockWait = std::chrono::milliseconds(1000);
    MetaStatement statement(meta);
    ASSERT_TRUE(statement.Acquired()) << meta.lastError.str();
    const std::string backend = VxlTest::BackendOf(statement);
    ASSERT_FALSE(backend.empty());
    MetaTransaction transaction(statement);
    ASSERT_TRUE(transaction.Started()) << meta.lastError.str();
    ASSERT_TRUE(statement.Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type) VALUES (" +
                                      CString(std::to_string(kBridgeObject)) + ", 'S')",
                                  "Attempt to write has failed!\n"))
        << meta.lastError.str();
    statement.Reset();
    StoppedBackend stopped;
    ASSERT_TRUE(stopped.Stop(backend));
    auto commit = std::async(std::launch::async, [&] { return transaction.Commit("Attempt to store has failed!\n"); });
    ASSERT_TRUE(WaitUntil([&] {
        return SignalPending(backend, SIGTERM) ||
               commit.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    stopped.Continue();
    ASSERT_EQ(commit.wait_for(std::chrono::seconds(90)), std::future_status::ready) << "the commit waited on";
    const bool committed = commit.get();
    const CString report = meta.lastError;
    ASSERT_TRUE(WaitUntil([&] { return !SessionRuns(*db, backend); }));
    EXPECT_FALSE(committed);
    EXPECT_NE(report.Find("The repository server did not answer within 5000 ms"), -1) << report.str();
    EXPECT_NE(report.Find(kBridgeNotStored), -1) << report.str();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM vx_table_attributes WHERE ta_obj_key = @1"), "0")
        << "reported: " << report.str();
}

// The answer the write waits for never arrives, the network holding it: after
// the write itself nothing can be stored, for its COMMIT was never sent; after
// the COMMIT the server has stored it, and the call says so.
TEST_P(BridgeWaitsTest, AWriteWhoseAnswerIsLostIsToldWhatWasStored) {
    const struct {
        const char* lost;
        bool stored;
    } cases[] = {
        {"vx_ui_config", false},
        {"COMMIT", true},
    };
    VxlTest::FreezingProxy proxy(std::stoi(ServerPort()));
    UseRoad("VxlBridgeProxy", "127.0.0.1", std::to_string(proxy.Port()));
    meta.metaLockWait = std::chrono::milliseconds(1000);
    for (const auto& lost : cases) {
        SCOPED_TRACE(lost.lost);
        Cleanup();
        ASSERT_FALSE(NextBackend().empty()) << meta.lastError.str();
        proxy.FreezeRepliesAfter(lost.lost);
        auto write = std::async(std::launch::async,
                                [&] { return meta.InsertUiConfig(kBridgeConfigName.c_str(), "T", "cut", "{}"); });
        ASSERT_EQ(write.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the write waited on";
        EXPECT_TRUE(proxy.RepliesFrozen());
        const bool written = write.get();
        EXPECT_EQ(written, lost.stored) << meta.lastError.str();
        if (!written) {
            EXPECT_NE(meta.lastError.Find(kBridgeNotStored), -1) << meta.lastError.str();
        }
        EXPECT_EQ(Count("SELECT COUNT(*) FROM vx_ui_config WHERE uc_name = '" + kBridgeConfigName + "'"),
                  lost.stored ? "1" : "0");
        meta.ReleaseAllMetaConnections(false);
    }
}

INSTANTIATE_TEST_SUITE_P(ServerProcess, BridgeWaitsTest, ::testing::ValuesIn(VxlTest::PostgreSqlSources()),
                         VxlTest::DatabaseName);

}  // namespace

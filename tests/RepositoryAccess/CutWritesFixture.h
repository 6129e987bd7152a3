// CutWritesFixture: a repository whose PostgreSQL session a test stops or cuts off, and what each road must tell then.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "FreezingProxy.h"
#include "GuardedCall.h"
#include "HeldWriteLock.h"
#include "OwnDataSource.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/MetaTransaction.h"
#include "RepositoryAccess/VxlObjectType.h"
#include "RepositorySuite.h"
#include "StoppedBackend.h"
#include "TestDatabases.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlConnection.h"

namespace VxlTest {

inline constexpr const char* kNothingStored = "nothing of it was stored";
// How long a call whose server the test stopped or cut off may take to end: its
// bound (9000 ms at most) and far more than the program needs besides, on a busy
// machine too (WaitUntil's). Past it the guard lets the call go and the test fails.
inline constexpr std::chrono::seconds kCutCallGuard{40};

// Only PostgreSQL runs a server whose process a test can stop; SQLite's calls end
// with their outcome known. A suite over it names its keys: its object is key 1,
// its configuration row is named after key 2.
class CutWritesFixture : public RepositorySuite {
protected:
    explicit CutWritesFixture(const KeyRange& keys)
        : RepositorySuite(keys), object(keys.Key(1)), configName("cut_write_" + std::to_string(keys.Key(2))) {}
    void Cleanup() override {
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @1");
        db->Execute("DELETE FROM vx_ui_config WHERE uc_name = '" + configName + "'");
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key = @3");
        db->Execute("DELETE FROM vx_obj_type WHERE ot_type_key IN (@4, @5)");
    }
    void TearDown() override {
        meta.ReleaseAllMetaConnections(true);
        RepositorySuite::TearDown();
    }

    // The server process of the connection the next call takes: the pool's first slot.
    std::string NextBackend() {
        MetaStatement statement(meta);
        EXPECT_EQ(statement.Slot(), 0);
        return BackendOf(statement);
    }
    std::string Count(const std::string& sql) { return db->Scalar(sql).value_or("none"); }
    // One row of the suite's object, written on the statement (in its transaction).
    bool WriteOneRow(MetaStatement& statement) const {
        const bool written = statement.Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type) VALUES (" +
                                                   CString(std::to_string(object)) + ", 'S')",
                                               "Attempt to write has failed!\n");
        statement.Reset();
        return written;
    }
    // One row of the suite's object, written and committed in a transaction of the caller's.
    bool WriteInACallersTransaction() {
        MetaStatement statement(meta);
        MetaTransaction transaction(statement);
        return transaction.Started() && WriteOneRow(statement) &&
               transaction.Commit("Attempt to store has failed!\n");
    }
    bool InsertConfig() { return meta.InsertUiConfig(configName.c_str(), "T", "cut", "{}"); }
    std::string StoredConfigs() const {
        return "SELECT COUNT(*) FROM vx_ui_config WHERE uc_name = '" + configName + "'";
    }

    // Makes a data source named after base the repository's, reaching the test
    // server at servername and port. Returns the name it was given.
    CString UseRoad(const std::string& base, const std::string& servername, const std::string& port) {
        const std::string database = db->Scalar("SELECT current_database()").value_or("");
        road_ = std::make_unique<OwnDataSource>(base, "Driver=VxlTest PostgreSQL Unicode\nServername=" + servername +
                                                          "\nPort=" + port + "\nDatabase=" + database +
                                                          "\nSSLMode=disable\npqopt=gssencmode=disable\n");
        MetaDsn = road_->Name().c_str();
        return MetaDsn;
    }
    std::string ServerPort() { return db->Scalar("SHOW port").value_or(""); }
    // The folder of the server's Unix socket.
    std::string SocketFolder() {
        const std::string folders = db->Scalar("SHOW unix_socket_directories").value_or("");
        return folders.substr(0, folders.find(','));
    }

    // Reads while the road stands still (stand), then lets it go on (goOn); the
    // read ends within the bound of 5000 ms, says so, and the next read works. A
    // read that waits on is let go by ending what holds the road (letGo).
    void ExpectReadEndsWithinTheBound(const std::function<void()>& stand, const std::function<void()>& goOn,
                                      const std::function<void()>& letGo) {
        meta.metaLockWait = std::chrono::milliseconds(1000);
        CString text;
        int found = 0;
        ASSERT_TRUE(meta.GetTableAttribute(object, 4, text, found)) << meta.lastError.str();
        stand();
        const auto start = std::chrono::steady_clock::now();
        GuardedCall read("the read from the road that stands still",
                         [&] { return meta.GetTableAttribute(object, 4, text, found); }, letGo);
        const ::testing::AssertionResult ended = read.EndsWithin(kCutCallGuard);
        const auto took = std::chrono::steady_clock::now() - start;
        goOn();
        ASSERT_TRUE(ended);
        EXPECT_FALSE(read.Get());
        EXPECT_LT(took, std::chrono::seconds(20));
        EXPECT_NE(meta.lastError.Find("The repository server did not answer within 5000 ms"), -1)
            << meta.lastError.str();
        EXPECT_TRUE(meta.GetTableAttribute(object, 4, text, found)) << meta.lastError.str();
    }

    // The write is sent and waits inside the server for a lock on table when the
    // server stops; the lock is given up meanwhile, so that a server that went on
    // would store it. Told nothing was stored, the caller writes again: one row of
    // stored, never two.
    void ExpectWriteCutAfterItWasSentIsToldNotStored(const char* table, const std::function<bool()>& write,
                                                     const std::string& stored) {
        meta.metaLockWait = std::chrono::milliseconds(5000);
        const std::string backend = NextBackend();
        ASSERT_FALSE(backend.empty()) << meta.lastError.str();
        StoppedProcess stopped;
        HeldWriteLock lock(GetParam(), suiteKeys, table);
        GuardedCall cut("the write on the stopped server process " + backend, write, [&] {
            stopped.End();
            lock.Release();
        });
        ASSERT_TRUE(WaitUntil([&] {
            return db->Scalar("SELECT wait_event_type FROM pg_stat_activity WHERE pid = " + backend) == "Lock";
        })) << "the write never waited for the lock";
        ASSERT_TRUE(stopped.Stop(backend));
        lock.Release();
        ASSERT_TRUE(cut.EndsWithin(kCutCallGuard));
        const bool written = cut.Get();
        const CString report = meta.lastError;
        stopped.Continue();
        ASSERT_TRUE(WaitUntil([&] { return !SessionRuns(*db, backend); }));
        EXPECT_FALSE(written);
        EXPECT_NE(report.Find("The repository server did not answer within 9000 ms"), -1) << report.str();
        EXPECT_NE(report.Find(kNothingStored), -1) << report.str();
        EXPECT_EQ(Count(stored), "0") << "reported: " << report.str();
        EXPECT_TRUE(write()) << meta.lastError.str();
        EXPECT_EQ(Count(stored), "1");
    }

    // The COMMIT is sent to a server that stopped; the server goes on once the call
    // has ended its session.
    void ExpectCommitCutAfterItWasSentIsToldNotStored() {
        meta.metaLockWait = std::chrono::milliseconds(1000);
        MetaStatement statement(meta);
        ASSERT_TRUE(statement.Acquired()) << meta.lastError.str();
        const std::string backend = BackendOf(statement);
        ASSERT_FALSE(backend.empty());
        MetaTransaction transaction(statement);
        ASSERT_TRUE(transaction.Started()) << meta.lastError.str();
        ASSERT_TRUE(WriteOneRow(statement)) << meta.lastError.str();
        StoppedProcess stopped;
        ASSERT_TRUE(stopped.Stop(backend));
        GuardedCall commit("the COMMIT on the stopped server process " + backend,
                           [&] { return transaction.Commit("Attempt to store has failed!\n"); }, [&] { stopped.End(); });
        // The session is ended while the server stands still, or the call gave up first.
        ASSERT_TRUE(WaitUntil([&] { return SignalPending(backend, SIGTERM) || !commit.StillWaitsAfter({}); }))
            << "the COMMIT neither ended its session nor gave up";
        stopped.Continue();
        ASSERT_TRUE(commit.EndsWithin(kCutCallGuard));
        const bool committed = commit.Get();
        const CString report = meta.lastError;
        ASSERT_TRUE(WaitUntil([&] { return !SessionRuns(*db, backend); }));
        EXPECT_FALSE(committed);
        EXPECT_NE(report.Find("The repository server did not answer within 5000 ms"), -1) << report.str();
        EXPECT_NE(report.Find(kNothingStored), -1) << report.str();
        EXPECT_EQ(Count("SELECT COUNT(*) FROM vx_table_attributes WHERE ta_obj_key = @1"), "0")
            << "reported: " << report.str();
    }

    // The answer the write waits for never arrives, the network holding it: after
    // its transaction's start the write was never sent, after the write itself its
    // COMMIT was never sent, so nothing can be stored; after
    // the COMMIT the server has stored it, and the call says so. Either way the
    // caller can act on what it is told: one row at most, never two.
    void ExpectAWriteWhoseAnswerIsLostIsToldWhatWasStored() {
        const struct {
            const char* lost;
            bool stored;
        } cases[] = {
            {"txid_current", false},
            {"vx_ui_config", false},
            {"COMMIT", true},
        };
        FreezingProxy proxy(std::stoi(ServerPort()));
        UseRoad("VxlCutProxy", "127.0.0.1", std::to_string(proxy.Port()));
        meta.metaLockWait = std::chrono::milliseconds(1000);
        for (const auto& lost : cases) {
            SCOPED_TRACE(lost.lost);
            Cleanup();
            ASSERT_FALSE(NextBackend().empty()) << meta.lastError.str();
            proxy.FreezeRepliesAfter(lost.lost);
            GuardedCall write("the write whose answer the proxy holds", [&] { return InsertConfig(); },
                              [&] { proxy.Cut(); });
            ASSERT_TRUE(write.EndsWithin(kCutCallGuard));
            EXPECT_TRUE(proxy.RepliesFrozen());
            const bool written = write.Get();
            EXPECT_EQ(written, lost.stored) << meta.lastError.str();
            if (!written) {
                EXPECT_NE(meta.lastError.Find(kNothingStored), -1) << meta.lastError.str();
            }
            EXPECT_EQ(Count(StoredConfigs()), lost.stored ? "1" : "0");
            meta.ReleaseAllMetaConnections(false);
        }
    }

    // The suite's target, stored as "before", with the name it is to be given.
    structVxlTarget StoredTargetRenamed(const char* name) {
        db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (@3, 1, 'before')");
        structVxlTarget target;
        target.targetKey = suiteKeys.Key(3);
        target.name = name;
        target.connection.connectKey = 1;
        return target;
    }

    // The answer to the COMMIT of each writer's first write never arrives, the
    // network holding it, and the server has stored it: the writer hands back
    // success with what it read of the write (the rows it changed), and writes
    // what follows on a connection of its own.
    void ExpectASettledWriteHandsBackWhatItsCallerNeeds() {
        const structVxlTarget target = StoredTargetRenamed("after");
        db->Execute("INSERT INTO vx_obj_type (ot_type_key, ot_options) VALUES (@4, 'A;'), (@5, 'B;')");
        const struct {
            const char* writer;
            std::function<bool()> write;
            std::string stored;
            const char* rows;
        } writers[] = {
            {"UpdateTarget", [&] { return meta.UpdateTarget(target); },
             "SELECT COUNT(*) FROM vx_dbc_target WHERE dt_target_key = @3 AND dt_name = 'after'", "1"},
            {"UpdateObjectTypeIcon",
             [&] {
                 return meta.UpdateObjectTypeIcon({{suiteKeys.Key(4), "first.ico"}, {suiteKeys.Key(5), "second.ico"}});
             },
             "SELECT COUNT(*) FROM vx_obj_type WHERE ot_type_key IN (@4, @5) AND ot_options LIKE '%.ico;'", "2"},
        };
        meta.metaLockWait = std::chrono::milliseconds(1000);
        for (const auto& writer : writers) {
            SCOPED_TRACE(writer.writer);
            FreezingProxy proxy(std::stoi(ServerPort()));
            UseRoad("VxlSettledProxy", "127.0.0.1", std::to_string(proxy.Port()));
            ASSERT_FALSE(NextBackend().empty()) << meta.lastError.str();
            proxy.FreezeRepliesAfter("COMMIT");
            GuardedCall write("the write whose COMMIT's answer the proxy holds", writer.write, [&] { proxy.Cut(); });
            ASSERT_TRUE(write.EndsWithin(kCutCallGuard));
            EXPECT_TRUE(proxy.RepliesFrozen());
            EXPECT_TRUE(write.Get()) << meta.lastError.str();
            EXPECT_EQ(Count(writer.stored), writer.rows);
            meta.ReleaseAllMetaConnections(false);
        }
    }

    // A write outside a caller's transaction costs the server one exchange more
    // than the write alone: its transaction is opened and its id asked in the
    // write's own exchange, and only the COMMIT follows. One write binds its
    // values as parameters and reads the rows it changed. (psqlODBC 13 describes
    // a statement with a text parameter declared 5 characters long in exchanges
    // of its own first, alone or not: no value here is 5 characters long.)
    void ExpectAWriteCostsOneExchangeMoreThanAlone() {
        const structVxlTarget target = StoredTargetRenamed("renamed");
        const struct {
            const char* writer;
            std::function<bool()> write;
            std::string stored;
        } writers[] = {
            {"InsertUiConfig", [&] { return InsertConfig(); }, StoredConfigs()},
            {"UpdateTarget", [&] { return meta.UpdateTarget(target); },
             "SELECT COUNT(*) FROM vx_dbc_target WHERE dt_target_key = @3 AND dt_name = 'renamed'"},
        };
        FreezingProxy proxy(std::stoi(ServerPort()));
        UseRoad("VxlCountingProxy", "127.0.0.1", std::to_string(proxy.Port()));
        for (const auto& writer : writers) {
            SCOPED_TRACE(writer.writer);
            ASSERT_FALSE(NextBackend().empty()) << meta.lastError.str();
            proxy.CountExchanges();
            EXPECT_TRUE(writer.write()) << meta.lastError.str();
            EXPECT_EQ(proxy.Exchanges(), 2);
            EXPECT_EQ(Count(writer.stored), "1");
        }
    }

    const int object;
    const std::string configName;
    CVxlMetaCom meta;

private:
    std::unique_ptr<OwnDataSource> road_;
};

}  // namespace VxlTest

// Every repository wait ends: reads give their database back, and statements end within the wait bound.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "GuardedCall.h"
#include "HeldWriteLock.h"
#include "OwnDataSource.h"
#include "ProcessRunner.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/MetaTransaction.h"
#include "RepositorySuite.h"
#include "SilentServer.h"
#include "StoppedProcess.h"
#include "TestDatabases.h"
#include "_COMMON/MetaGlobals.h"

namespace {

using VxlTest::TestDatabase;

constexpr VxlTest::KeyRange kWaitsKeys = VxlTest::RepositoryKeys("RepositoryWaitsTest");
constexpr int kWaitsTable = kWaitsKeys.Key(1);
constexpr int kWaitsView = kWaitsKeys.Key(2);

// The SQLite repository read through a driver that steps a result a row at a time
// as it is fetched: a result left open keeps its read lock on the database file.
const VxlTest::TestDataSource kSteppedSqlite{TestDatabase::Sqlite, "SqliteStepped", L"VxlTestSqliteStep", L"", L""};

class SteppedReadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxlTest::UseTestRepository(kSteppedSqlite);
        db = std::make_unique<VxlTest::DirectConnection>(kSteppedSqlite, kWaitsKeys);
        Cleanup();
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@1, 'WAIT_FACT', 5)");
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@2, 'WAIT_VIEW', 18)");
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_gen_spec, ft_where) VALUES (@1, 'spec', 'a = 1')");
        db->Execute("INSERT INTO vx_view_tab (vt_obj_key, vt_type_ind) VALUES (@2, 'U')");
        // Two rows where the readers take one: each stops before the end of its result.
        for (const char* type : {"'S'", "'C'"}) {
            for (const char* key : {"@1", "@1"}) {
                db->Execute(std::string("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_1, ta_text_4) "
                                        "VALUES (") + key + ", " + type + ", 'one', 'b = 2')");
            }
        }
    }
    void TearDown() override {
        meta.ReleaseAllMetaConnections(true);
        Cleanup();
    }

    void Cleanup() {
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key IN (@1, @2)");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key IN (@1, @2)");
        db->Execute("DELETE FROM vx_fact_tab WHERE ft_obj_key = @1");
        db->Execute("DELETE FROM vx_view_tab WHERE vt_obj_key = @2");
    }

    // Another program writes to the database while this one idles.
    static VxlTest::ProcessResult WriteFromAnotherProcess() {
        const std::string file = (VxlTest::TestDataSourceFolder() / "sqlite" / "vxltest.db").string();
        return VxlTest::RunProcess("/usr/bin/sqlite3", {"-cmd", ".timeout 3000", file,
                                               "UPDATE vx_obj_object SET oo_name = oo_name WHERE oo_obj_key = " +
                                                   std::to_string(kWaitsTable)});
    }

    std::unique_ptr<VxlTest::DirectConnection> db;
    CVxlMetaCom meta;
};

TEST_F(SteppedReadsTest, AReadThatStopsAtItsFirstRowLeavesTheDatabaseToOthers) {
    const struct {
        const char* reader;
        std::function<bool(CVxlMetaCom&)> read;
    } readers[] = {
        {"GetGenerationSpec", [](CVxlMetaCom& m) { CString t; return m.GetGenerationSpec(5, kWaitsTable, t, true); }},
        {"GetWhereClause", [](CVxlMetaCom& m) { CString t; return m.GetWhereClause(5, kWaitsTable, t, true); }},
        {"GetTableAttribute",
         [](CVxlMetaCom& m) { CString t; int found = 0; return m.GetTableAttribute(kWaitsTable, 4, t, found); }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.reader);
        ASSERT_TRUE(reader.read(meta)) << meta.lastError.str();
        const VxlTest::ProcessResult written = WriteFromAnotherProcess();
        EXPECT_EQ(written.exitStatus, 0) << written.standardError;
    }
}

using Clock = std::chrono::steady_clock;

// A writer that takes a write lock another session holds, timed; the lock is given
// up after at most 30 s, so that a writer that would wait on past it ends too.
struct TimedWrite {
    bool written = true;
    bool endedWhileHeld = false;
    Clock::duration took{};
    std::string sqlState;  // of the write's failure
};

TimedWrite WriteWhileHeld(const VxlTest::TestDataSource& source, CVxlMetaCom& meta) {
    VxlTest::HeldWriteLock lock(source, kWaitsKeys, "vx_table_attributes");
    const Clock::time_point start = Clock::now();
    VxlTest::GuardedCall write("the write that waits for the held lock", [&meta] { return meta.SetTableAttribute(kWaitsTable, 4, "held text"); },
                               [&lock] { lock.Release(); });
    TimedWrite result;
    result.endedWhileHeld = write.EndsWithin(std::chrono::seconds(30));
    result.took = Clock::now() - start;
    lock.Release();
    result.written = write.Get();
    result.sqlState = meta.sqlState;
    return result;
}

// The lock_timeout of a repository session as the server holds it, asked on a
// connection of meta's pool.
std::string SessionLockTimeout(CVxlMetaCom& meta) {
    MetaStatement statement(meta);
    TextColumn setting(64);
    statement.Bind(1, setting);
    if (!statement.Execute("SHOW lock_timeout", "Attempt to read the lock bound has failed!\n") ||
        statement.Fetch("Attempt to read the lock bound has failed!\n") != FetchResult::Row) {
        return "not read: " + meta.lastError.str();
    }
    return setting.Value().str();
}

class LockWaitBoundTest : public VxlTest::RepositorySuite {
protected:
    LockWaitBoundTest() : RepositorySuite(kWaitsKeys) {}
    void Cleanup() override { db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @1"); }

    CVxlMetaCom meta;
};

// A bound of 0 is the shortest one, not none: PostgreSQL takes a lock_timeout of 0
// for no bound at all, and only the statement's own time-out would end the wait.
TEST_P(LockWaitBoundTest, ABoundOfZeroEndsTheWaitAtOnce) {
    meta.metaLockWait = std::chrono::milliseconds(0);
    const TimedWrite write = WriteWhileHeld(GetParam(), meta);
    EXPECT_TRUE(write.endedWhileHeld) << "the writer waited for as long as the lock was held";
    EXPECT_FALSE(write.written);
    // 55P03 is lock_not_available: the lock wait's own bound ended it, not the
    // statement time-out (57014) after the wait had gone on unbounded.
    EXPECT_EQ(write.sqlState, "55P03") << "the lock wait was not what the server ended; " << meta.lastError.str();
    EXPECT_LT(write.took, std::chrono::seconds(4));
    EXPECT_NE(meta.lastError.Find("It waited 1 ms for "), -1) << meta.lastError.str();
    EXPECT_EQ(SessionLockTimeout(meta), "1ms") << "a repository session waits for a lock without a bound";
}

// The bound is the one setting's, also for a connection that was open before it
// changed, and the message names the bound the statement waited.
TEST_P(LockWaitBoundTest, AChangedBoundReachesTheOpenConnections) {
    CString text;
    int found = 0;
    ASSERT_TRUE(meta.GetTableAttribute(kWaitsTable, 4, text, found)) << meta.lastError.str();
    meta.metaLockWait = std::chrono::milliseconds(700);
    const TimedWrite write = WriteWhileHeld(GetParam(), meta);
    EXPECT_FALSE(write.written);
    EXPECT_LT(write.took, std::chrono::seconds(4));
    EXPECT_NE(meta.lastError.Find("It waited 700 ms for "), -1) << meta.lastError.str();
}

// The SQLite driver waits for a locked database within its data source's Timeout,
// whatever the session asks: only PostgreSQL takes the bound.
INSTANTIATE_TEST_SUITE_P(SessionBoundDatabases, LockWaitBoundTest, ::testing::ValuesIn(VxlTest::PostgreSqlSources()),
                         VxlTest::DatabaseName);

// A repository server that stops answering: only PostgreSQL runs one, whose
// process a test can stop.
class StoppedServerTest : public VxlTest::RepositorySuite {
protected:
    StoppedServerTest() : RepositorySuite(kWaitsKeys) {}
    void Cleanup() override { db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @1"); }
    void TearDown() override {
        meta.ReleaseAllMetaConnections(true);
        RepositorySuite::TearDown();
    }

    // The server process of the statement's connection, asked on it.
    static std::string ServerProcessOf(MetaStatement& statement) {
        TextColumn pid(32);
        statement.Bind(1, pid);
        EXPECT_TRUE(statement.Execute("SELECT pg_backend_pid()", "Attempt to read the server process has failed!\n"));
        EXPECT_EQ(statement.Fetch("Attempt to read the server process has failed!\n"), FetchResult::Row);
        statement.Reset();
        return pid.Value().str();
    }
    CVxlMetaCom meta;
};

TEST_P(StoppedServerTest, AReadFromAStoppedServerEndsWithinTheBoundAndSaysWhy) {
    meta.metaLockWait = std::chrono::milliseconds(1000);
    CString text;
    int found = 0;
    ASSERT_TRUE(meta.GetTableAttribute(kWaitsTable, 4, text, found)) << meta.lastError.str();
    std::string backend;
    {
        // The read took the pool's first slot, as the next read will.
        MetaStatement statement(meta);
        ASSERT_EQ(statement.Slot(), 0);
        backend = ServerProcessOf(statement);
    }
    VxlTest::StoppedProcess stopped;
    ASSERT_TRUE(stopped.Stop(backend));
    const Clock::time_point start = Clock::now();
    VxlTest::GuardedCall read(
        "the read from the stopped server", [this, &text, &found] {
            return meta.GetTableAttribute(kWaitsTable, 4, text, found);
        },
        [&stopped] { stopped.End(); });
    const ::testing::AssertionResult ended = read.EndsWithin(std::chrono::seconds(40));
    const Clock::duration took = Clock::now() - start;
    stopped.Continue();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(read.Get());
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_NE(meta.lastError.Find("The repository server did not answer within 5000 ms"), -1)
        << meta.lastError.str();
    // The pool gave the connection up: the next read connects afresh.
    EXPECT_TRUE(meta.GetTableAttribute(kWaitsTable, 4, text, found)) << meta.lastError.str();
}

// A statement that keeps a live server busy past the bound is ended by the server
// itself, and the connection stays for the next one.
TEST_P(StoppedServerTest, AStatementThatRunsPastTheBoundEndsAndSaysWhy) {
    meta.metaLockWait = std::chrono::milliseconds(300);
    const Clock::time_point start = Clock::now();
    {
        MetaStatement statement(meta);
        ASSERT_TRUE(statement.Acquired()) << meta.lastError.str();
        EXPECT_FALSE(statement.Execute("SELECT pg_sleep(30)", "Attempt to wait has failed!\n"));
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
    EXPECT_NE(meta.lastError.Find("It waited 2300 ms for the repository server's answer, and gave up."), -1)
        << meta.lastError.str();
    MetaStatement next(meta);
    ASSERT_TRUE(next.Acquired()) << meta.lastError.str();
    EXPECT_TRUE(next.Execute("SELECT 1", "Attempt to read has failed!\n")) << meta.lastError.str();
}

TEST_P(StoppedServerTest, ALoginToAServerThatNeverAnswersEndsWithinTheBound) {
    VxlTest::SilentServer server;
    const VxlTest::OwnDataSource silent("VxlSilentServer", server.PostgresSettings());
    MetaDsn = silent.Name().c_str();
    meta.metaLockWait = std::chrono::milliseconds(1000);
    const Clock::time_point start = Clock::now();
    VxlTest::GuardedCall read(
        "the login to the silent server",
        [this] {
            CString text;
            int found = 0;
            return meta.GetTableAttribute(kWaitsTable, 4, text, found);
        },
        [&server] { server.Close(); });
    const ::testing::AssertionResult ended = read.EndsWithin(std::chrono::seconds(40));
    const Clock::duration took = Clock::now() - start;
    server.Close();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(read.Get());
    // One login of the 5 s bound: the failed connect's error row, which would take a
    // slot of its own, does not log in again to a server that did not answer.
    EXPECT_LT(took, std::chrono::seconds(8));
    EXPECT_NE(meta.lastError.Find("ODBC Meta Connection failed."), -1) << meta.lastError.str();
}

TEST_P(StoppedServerTest, ACommitAfterTheConnectionWasLostSaysWhyItFailed) {
    MetaStatement statement(meta);
    ASSERT_TRUE(statement.Acquired()) << meta.lastError.str();
    const std::string backend = ServerProcessOf(statement);
    ASSERT_FALSE(backend.empty());
    MetaTransaction transaction(statement);
    ASSERT_TRUE(statement.Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type) VALUES (" +
                                      CString(std::to_string(kWaitsTable)) + ", 'S')",
                                  "Attempt to write has failed!\n"))
        << meta.lastError.str();
    db->Execute("SELECT pg_terminate_backend(" + backend + ")");
    statement.Reset();
    EXPECT_FALSE(statement.Execute("SELECT 1", "Attempt to read has failed!\n"));
    EXPECT_FALSE(transaction.Commit("Attempt to store the rows has failed!\n"));
    EXPECT_EQ(meta.lastError.Left(38), "Attempt to store the rows has failed!\n") << meta.lastError.str();
    EXPECT_NE(meta.lastError.Find("connection to the repository was lost"), -1) << meta.lastError.str();
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_table_attributes WHERE ta_obj_key = @1"), "0");
}

INSTANTIATE_TEST_SUITE_P(ServerProcess, StoppedServerTest, ::testing::ValuesIn(VxlTest::PostgreSqlSources()),
                         VxlTest::DatabaseName);

}  // namespace

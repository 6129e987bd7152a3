// The repository statement pool on a real PostgreSQL repository.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "ScopedDispatcher.h"
#include "ScriptedBackEnd.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "TestRepository.h"

namespace {

using VxlTest::DirectConnection;
using VxlTest::TestDatabase;
using VxlTest::TestDataSource;

// The tests below rely on pg_backend_pid and pg_terminate_backend, so no other database can stand
// in. Without such a source the exception makes the test fail instead of letting it pass unrun.
const TestDataSource& MetaPoolPostgres() {
    for (const auto& source : VxlTest::TestDataSources()) {
        if (source.database == TestDatabase::PostgreSql) {
            return source;
        }
    }
    throw std::runtime_error("no PostgreSQL test data source");
}

class MetaPoolTest : public ::testing::Test {
protected:
    // The member meta is built before this runs. That works because a connection is made only when
    // a statement is acquired, by which time the repository globals are set.
    void SetUp() override { VxlTest::UseTestRepository(MetaPoolPostgres()); }

    // The server process behind a pool slot's connection.
    std::string BackendPid(MetaStatement& statement) {
        // The buffer has to be bound before the fetch that fills it. Its text is still readable
        // after Reset, which leaves the statement ready for another query.
        TextColumn pid(32);
        statement.Bind(1, pid);
        EXPECT_TRUE(statement.Execute("SELECT pg_backend_pid()", "pid"));
        EXPECT_EQ(statement.Fetch("pid"), FetchResult::Row);
        statement.Reset();
        return pid.Value().str();
    }

    CVxlMetaCom meta;
};

}  // namespace

TEST_F(MetaPoolTest, ReleasedSlotIsReusedWithoutReconnecting) {
    std::string firstPid;
    {
        MetaStatement statement(meta);
        ASSERT_TRUE(statement.Acquired()) << meta.lastError.str();
        EXPECT_EQ(statement.Slot(), 0);
        firstPid = BackendPid(statement);
    }
    // Leaving the block destroyed the statement and freed the slot, but the connection stays open
    // behind it.
    EXPECT_FALSE(meta.stmtInUse[0]);
    MetaStatement again(meta);
    ASSERT_TRUE(again.Acquired());
    EXPECT_EQ(again.Slot(), 0);
    // The slot number alone would not prove reuse. The same server process means that no new
    // connection was made.
    EXPECT_EQ(BackendPid(again), firstPid);
}

TEST_F(MetaPoolTest, NestsSixDeepAndRefusesTheSeventh) {
    std::vector<std::unique_ptr<MetaStatement>> held;
    // The statements are kept alive in the vector, so no slot is freed between rounds. Free slots
    // are given out from the lowest up, which is why the depth equals the slot number.
    for (int depth = 0; depth < MetaPoolSize; ++depth) {
        held.push_back(std::make_unique<MetaStatement>(meta));
        ASSERT_TRUE(held.back()->Acquired()) << meta.lastError.str();
        EXPECT_EQ(held.back()->Slot(), depth);
    }
    MetaStatement seventh(meta);
    EXPECT_FALSE(seventh.Acquired());
    EXPECT_EQ(meta.lastError, "No Statements available for meta connectivity. Please contact Support.");
    // The refused statement never owned a slot, so the failed attempt must not free one held by
    // another statement.
    for (int slot = 0; slot < MetaPoolSize; ++slot) {
        EXPECT_TRUE(meta.stmtInUse[slot]);
    }
}

TEST_F(MetaPoolTest, ConnectionEndedByTheServerIsReplaced) {
    std::string lostPid;
    {
        MetaStatement statement(meta);
        ASSERT_TRUE(statement.Acquired());
        lostPid = BackendPid(statement);
    }
    // The session is ended from a connection outside the pool. The pool does not notice at that
    // moment: its slot still looks connected, so the next acquisition succeeds and only the first
    // statement fails.
    DirectConnection(MetaPoolPostgres()).Execute("SELECT pg_terminate_backend(" + lostPid + ")");

    // The first use of the dead link fails and gives the slot up ...
    {
        MetaStatement statement(meta);
        ASSERT_TRUE(statement.Acquired());
        EXPECT_FALSE(statement.Execute("SELECT 1", "Attempt to probe has failed!\n"));
    }
    // ... so the next acquisition connects afresh.
    MetaStatement statement(meta);
    ASSERT_TRUE(statement.Acquired()) << meta.lastError.str();
    // A different process number shows that the dead connection was dropped and not handed out
    // again.
    EXPECT_NE(BackendPid(statement), lostPid);
}

TEST_F(MetaPoolTest, FailedStatementIsReportedAndReleased) {
    MetaStatement statement(meta);
    ASSERT_TRUE(statement.Acquired());
    // The slot number is noted first because the failing statement gives its slot up.
    const int slot = statement.Slot();
    // With appendDriverText the driver's own words follow the message. The first 37 characters are
    // the fixed part, up to the line break and one space; the table name can only be looked for in
    // the rest.
    EXPECT_FALSE(statement.Execute("SELECT * FROM vx_no_such_table", "Attempt to find nothing has failed!\n",
                                   {.appendDriverText = true}));
    EXPECT_FALSE(meta.stmtInUse[slot]);
    EXPECT_EQ(meta.lastError.Left(37), "Attempt to find nothing has failed!\n ");
    EXPECT_NE(meta.lastError.Find("vx_no_such_table"), -1);
    EXPECT_EQ(meta.lastCaption, "SELECT * FROM vx_no_such_table");
    EXPECT_STRNE(meta.sqlState, "");
}

TEST_F(MetaPoolTest, ConnectFailureNamesUserSourceAndArchitecture) {
    // No connection has been opened yet, so the changed password is used by the first acquisition.
    // On a slot already connected it would have no effect.
    MetaPassword = "wrong password";
    MetaStatement statement(meta);
    EXPECT_FALSE(statement.Acquired());
    const std::string expected = "ODBC Meta Connection failed. " + std::string(MetaUser) + " on " +
                                 std::string(MetaDsn) + " (64bit) -The error returned from the odbc connection "
                                 "attempt is:\n ";
    // Only the fixed beginning is compared, since the server's own wording follows it.
    EXPECT_EQ(meta.lastError.Left(static_cast<int>(expected.size())).str(), expected);
    for (int slot = 0; slot < MetaPoolSize; ++slot) {
        EXPECT_FALSE(meta.stmtInUse[slot]);
        EXPECT_EQ(meta.hdbc[slot], nullptr);
    }
}

// A text that no driver could be given is refused before the connect, and the slot
// that was being connected is left free and unconnected.
TEST_F(MetaPoolTest, ConnectTextThatIsNotUtf8IsRefusedAndGivesTheSlotBack) {
    // The originals are saved because the loop overwrites the globals one at a time and must
    // connect properly after each refusal.
    const CString goodDsn = MetaDsn, goodUser = MetaUser, goodPassword = MetaPassword;
    // The bytes FF and FE never occur in UTF-8. The escape ends before the w, which is not a
    // hexadecimal digit.
    const CString notUtf8 = "pass\xff\xfeword";
    struct Case {
        // Points at the global itself, so that one loop can spoil each of the three settings in
        // turn.
        CString* field;
        std::string reason;
    };
    const Case cases[] = {
        {&MetaDsn, "The data source name is not UTF-8 text."},
        {&MetaUser, "The user name is not UTF-8 text."},
        {&MetaPassword, "The password is not UTF-8 text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        *c.field = notUtf8;
        {
            MetaStatement statement(meta);
            EXPECT_FALSE(statement.Acquired());
        }
        // Built while the spoiled value is still in place: a bad user or source name appears in
        // the message with its raw bytes, so restoring first would give a different text.
        const std::string expected = "ODBC Meta Connection failed. " + std::string(MetaUser) + " on " +
                                     std::string(MetaDsn) + " (64bit) -The error returned from the odbc connection "
                                     "attempt is:\n " + c.reason;
        EXPECT_EQ(meta.lastError.str(), expected);
        for (int slot = 0; slot < MetaPoolSize; ++slot) {
            EXPECT_FALSE(meta.stmtInUse[slot]);
            EXPECT_EQ(meta.hdbc[slot], nullptr);
        }
        // The good settings must be back before this second acquisition, which shows that slot 0
        // can still be used after the refusal.
        MetaDsn = goodDsn, MetaUser = goodUser, MetaPassword = goodPassword;
        MetaStatement statement(meta);
        ASSERT_TRUE(statement.Acquired()) << meta.lastError.str();
        EXPECT_EQ(statement.Slot(), 0);
        // The connection just made has to go before the next round. Otherwise slot 0 would be
        // reused as it is, and the next spoiled text would never be looked at.
        statement.Release();
        EXPECT_TRUE(meta.ReleaseAllMetaConnections(false));
    }
}

TEST_F(MetaPoolTest, ReleaseAllRenewsTheEnvironment) {
    {
        MetaStatement statement(meta);
        ASSERT_TRUE(statement.Acquired());
    }
    EXPECT_TRUE(meta.ReleaseAllMetaConnections(false));
    // The connections are gone but an environment handle exists again, so the next acquisition can
    // connect without any preparation by the caller.
    EXPECT_NE(meta.henv, nullptr);
    EXPECT_EQ(meta.hdbc[0], nullptr);
    MetaStatement statement(meta);
    EXPECT_TRUE(statement.Acquired()) << meta.lastError.str();
}

namespace {

// An Oracle repository, which we cannot run, through the scripted back end.
class MetaPoolOracleTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the back end is moved into the dispatcher, which owns it
    // from then on. It stays usable only as long as the dispatcher lives.
    void SetUp() override {
        auto backEnd = std::make_unique<VxlTest::ScriptedBackEnd>();
        scripted = backEnd.get();
        dispatcher = std::make_unique<VxlTest::ScopedDispatcher>(VxlTest::BackEndList(std::move(backEnd)));
        InitializeMetaGlobals("Scripted", "o'brien", "pw", "dbo", "dbo.", "o'brien", DbOracle,
                              static_cast<int>(Orlevant::OdbcArchitecture::Bits64));
    }
    // The identifier is a global, so it is emptied here to keep it from reaching tests that run
    // later in the same process.
    void TearDown() override { MetaIdentifierUser.Empty(); }

    VxlTest::ScriptedBackEnd* scripted = nullptr;
    std::unique_ptr<VxlTest::ScopedDispatcher> dispatcher;
};

}  // namespace

// Each new statement names the repository user as session identifier, bound.
TEST_F(MetaPoolOracleTest, NewStatementAnnouncesTheUserBound) {
    {
        CVxlMetaCom meta;
        MetaStatement statement(meta);
        ASSERT_TRUE(statement.Acquired()) << meta.lastError.str();
    }
    // The first parameter is the call's return value and is empty on the way in. The user appears
    // with a single quote, o'brien, because a bound value needs no doubling.
    EXPECT_EQ(scripted->RecordedSqlWithParameters(),
              (std::vector<std::string>{"{?=CALL DBMS_SESSION.set_identifier(?)} -- parameters: [] [o'brien]"}));
}

namespace {

// A back end that refuses every further connection handle, as a driver at its
// handle limit does: the connect fails before any back-end connection exists.
class MetaPoolHandleLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backEnd = std::make_unique<VxlTest::ScriptedBackEnd>();
        // A limit of 0 refuses the very first connection handle.
        backEnd->LimitConnectionHandles(0);
        dispatcher = std::make_unique<VxlTest::ScopedDispatcher>(VxlTest::BackEndList(std::move(backEnd)));
        InitializeMetaGlobals("Scripted", "user", "pw", "dbo", "dbo.", "", DbSqlServer,
                              static_cast<int>(Orlevant::OdbcArchitecture::Bits64));
    }

    std::unique_ptr<VxlTest::ScopedDispatcher> dispatcher;
};

}  // namespace

// The error check asks whether the failed connection is dead; a connection that
// never reached a back end is not, and the failure ends as a message.
TEST_F(MetaPoolHandleLimitTest, ConnectWithoutBackEndConnectionFailsWithItsMessage) {
    CVxlMetaCom meta;
    {
        MetaStatement statement(meta);
        EXPECT_FALSE(statement.Acquired());
    }
    // The first 59 characters cover the user, source and architecture, and end before the part
    // that depends on the driver.
    EXPECT_EQ(meta.lastError.Left(59).str(), "ODBC Meta Connection failed. user on Scripted (64bit) -The ");
    // The slot chosen for the failed attempt must be free again and hold no handle, or later
    // acquisitions would find the pool one slot smaller.
    for (int slot = 0; slot < MetaPoolSize; ++slot) {
        EXPECT_FALSE(meta.stmtInUse[slot]);
        EXPECT_EQ(meta.hdbc[slot], nullptr);
    }
}

// The slot steps both connection pools share, over a scripted back end.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <memory>
#include <string>

#include "OdbcClientLib/OdbcClient.h"
#include "OdbcSlotPool/OdbcSlot.h"
#include "ScopedDispatcher.h"
#include "ScriptedBackEnd.h"

namespace {

using Orlevant::OdbcSlotView;

constexpr Orlevant::SlotProbeRule kProbe{.driverNameBufferLength = 128, .consultDeadFlag = true};

// The slot under test is three members of the fixture: a connection, a statement and a busy flag.
// The slot steps reach them through a view, and the tests read the members afterwards to see what
// a step changed. The ODBC calls end in a scripted back end that records the SQL it is sent.
class OdbcSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backEnd = std::make_unique<VxlTest::ScriptedBackEnd>();
        // Taken before the move: the list given to the dispatcher owns the back end from then on,
        // and this plain pointer only serves to script and query it.
        scripted = backEnd.get();
        scripted->SetInfoText(SQL_DRIVER_NAME, "scripted.so");
        dispatcher = std::make_unique<VxlTest::ScopedDispatcher>(VxlTest::BackEndList(std::move(backEnd)));
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocEnv(&environment)));
    }

    void TearDown() override {
        // ODBC refuses to free an environment that still has connections, so the slot is closed
        // first. A test that has closed it already loses nothing, as the result is ignored here.
        Orlevant::CloseSlotHandles(View());
        SQLFreeEnv(environment);
    }

    // The view refers to the members rather than copying them: a handle closed through it reads as
    // null in the fixture.
    OdbcSlotView View() { return {connection, statement, inUse}; }

    // Serves both as setup and as the pool's reconnect. It overwrites the connection member
    // without freeing it, so the slot must have no connection when it is called.
    bool Connect() {
        SQLAllocConnect(environment, &connection);
        return SQL_SUCCEEDED(Orlevant::OdbcClient::Connect(connection, L"Scripted", L"u", L"p",
                                                           Orlevant::OdbcArchitecture::Bits64,
                                                           Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30))));
    }

    // Counts over the whole life of the fixture, so a caller compares two counts. The user name
    // must arrive as a bound parameter, its apostrophe unchanged.
    size_t Announcements() const {
        const auto recorded = scripted->RecordedSqlWithParameters();
        return static_cast<size_t>(std::count(recorded.begin(), recorded.end(),
                                              "{?=CALL DBMS_SESSION.set_identifier(?)} -- parameters: [] [o'brien]"));
    }

    VxlTest::ScriptedBackEnd* scripted = nullptr;
    std::unique_ptr<VxlTest::ScopedDispatcher> dispatcher;
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
    bool inUse = false;
};

}  // namespace

// Which slots keep their statement, which are connected through the pool, and
// which new statements announce the session user.
TEST_F(OdbcSlotTest, RenewalReconnectsOnlyWhatIsMissing) {
    struct Case {
        const char* name;
        bool connected;
        bool withStatement;
        bool reconnectSucceeds;
        bool result;
        int reconnects;
        bool keepsStatement;
        bool hasStatement;
        size_t announcements;
    };
    // In the last row the statement is null before and after, which compares as kept although
    // there is none.
    const Case cases[] = {
        {"live slot keeps its statement", true, true, true, true, 0, true, true, 0},
        {"live slot without statement gets one", true, false, true, true, 0, false, true, 1},
        {"unconnected slot is connected by the pool", false, false, true, true, 1, false, true, 1},
        {"failed reconnect ends the renewal", false, false, false, false, 1, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one fixture, so each starts by closing what the row before left open.
        Orlevant::CloseSlotHandles(View());
        if (c.connected) {
            ASSERT_TRUE(Connect());
        }
        if (c.withStatement) {
            // Allocated directly, not by the renewal, so this statement is not announced and the
            // first row expects 0.
            SQLAllocStmt(connection, &statement);
        }
        const SQLHSTMT before = statement;
        const size_t announcedBefore = Announcements();
        int reconnects = 0;
        const Orlevant::SlotRenewal renewal{.probe = kProbe,
                                            .reconnect =
                                                [&] {
                                                    ++reconnects;
                                                    // The attempt is counted before its outcome is
                                                    // known, and a row that must fail never reaches
                                                    // Connect, leaving the slot without handles.
                                                    return c.reconnectSucceeds && Connect();
                                                },
                                            .sessionUser = [] { return CString("o'brien"); }};
        SQLRETURN lastResult = SQL_SUCCESS;
        EXPECT_EQ(Orlevant::RenewSlot(View(), renewal, lastResult), c.result);
        EXPECT_EQ(reconnects, c.reconnects);
        EXPECT_EQ(statement == before, c.keepsStatement);
        EXPECT_EQ(statement != nullptr, c.hasStatement);
        EXPECT_EQ(Announcements() - announcedBefore, c.announcements);
        EXPECT_FALSE(inUse) << "the busy flag is the pool's";
    }
}

// Releasing frees the slot and keeps its connection, with a new statement; closing frees the handles and
// leaves the busy flag, which the pool may still hold.
TEST_F(OdbcSlotTest, ReleaseKeepsHandlesAndCloseKeepsTheBusyFlag) {
    ASSERT_TRUE(Connect());
    SQLAllocStmt(connection, &statement);
    inUse = true;
    EXPECT_TRUE(Orlevant::ReleaseSlot(View()));
    EXPECT_FALSE(inUse);
    EXPECT_NE(connection, nullptr);
    EXPECT_NE(statement, nullptr);

    // Raised again because the release cleared it; otherwise closing could not be seen to leave it
    // alone.
    inUse = true;
    EXPECT_TRUE(Orlevant::CloseSlotHandles(View()));
    EXPECT_EQ(connection, nullptr);
    EXPECT_EQ(statement, nullptr);
    EXPECT_TRUE(inUse);
    EXPECT_FALSE(Orlevant::CloseSlotHandles(View())) << "nothing left to close";
    EXPECT_TRUE(Orlevant::ReleaseSlot(View())) << "a slot without statement releases cleanly";
}

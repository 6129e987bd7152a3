// The target connection pool: a real SQLite repository, targets through a scripted back end.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "RecordingView.h"
#include "ScriptedTargetSuite.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

constexpr VxlTest::KeyRange kTargetPoolKeys = VxlTest::RepositoryKeys("TargetPoolTest");

constexpr int kFirstKey = kTargetPoolKeys.Key(1);

// Targets are 32-bit data sources answered by the scripted back end; the repository
// is the real SQLite test database, reached in process.
class TargetPoolTest : public VxlTest::ScriptedTargetSuite {
protected:
    TargetPoolTest() : ScriptedTargetSuite(VxlTest::TestDatabase::Sqlite, kTargetPoolKeys) {}

    void Arrange() override {
        for (int key = kFirstKey; key < kFirstKey + 12; ++key) {
            db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_extract_userid, "
                        "dc_extract_pwd, dc_db_type_ind) VALUES (" + std::to_string(key) + ", 'T" + std::to_string(key) +
                        "', 'O', 'Target" + std::to_string(key) + "', 'u', 'p', 2)");
        }
        operations->tickCount = [this] { return now; };
    }

    void Cleanup() override { db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key BETWEEN @0 AND @99"); }

    struct Held {
        bool ok = false;
        int slot = -1;
        SQLHENV environment = nullptr;
        SQLHDBC connection = nullptr;
        SQLHSTMT statement = nullptr;
    };

    Held Take(int key) {
        Held held;
        held.ok = operations->GetTargetConnection(key, held.slot, held.environment, held.connection, held.statement);
        return held;
    }

    size_t Count(const std::string& sql) const {
        const auto recorded = scripted->RecordedSql();
        return static_cast<size_t>(std::count(recorded.begin(), recorded.end(), sql));
    }

    std::uint32_t now = 1000;
};

}  // namespace

TEST_F(TargetPoolTest, IdleSlotIsReusedAndHeldSlotsAreNot) {
    const Held first = Take(kFirstKey);
    ASSERT_TRUE(first.ok) << operations->lastError.str();
    const Held second = Take(kFirstKey);  // same key, first still held
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(first.slot, 0);
    EXPECT_EQ(second.slot, 1);
    operations->FreeTargetStatement(first.slot);
    operations->FreeTargetStatement(second.slot);
    const Held again = Take(kFirstKey);
    EXPECT_EQ(again.slot, 0);
    EXPECT_EQ(scripted->RecordedConnects().size(), 2u);
    EXPECT_EQ(scripted->RecordedConnects().front(),
              (std::vector<std::string>{kTargetPoolKeys.Fill("Target@1"), "u", "p"}));
    EXPECT_EQ(view.CallsOf("BeginProgress").front(), kTargetPoolKeys.Fill("Connecting to Target@1 (32-bit) ...|true"));
}

TEST_F(TargetPoolTest, TwelfthKeyReplacesTheLeastRecentlyHandedOutSlot) {
    std::vector<Held> held;
    for (int key = kFirstKey; key < kFirstKey + 11; ++key) {
        ++now;
        held.push_back(Take(key));
        ASSERT_TRUE(held.back().ok) << operations->lastError.str() << " / " << linked->meta->lastError.str();
    }
    ++now;
    const Held twelfth = Take(kFirstKey + 11);
    ASSERT_TRUE(twelfth.ok);
    EXPECT_EQ(twelfth.slot, 0);
    EXPECT_EQ(operations->slotKey[0], kFirstKey + 11);
    // The first caller's statement is gone: the dispatcher refuses it, nothing breaks.
    char sql[] = "SELECT 1";
    EXPECT_EQ(SQLExecDirect(held.front().statement, reinterpret_cast<SQLCHAR*>(sql), SQL_NTS), SQL_INVALID_HANDLE);
}

TEST_F(TargetPoolTest, IdleConnectionIsProbedAfter301000Milliseconds) {
    Held held = Take(kFirstKey);
    operations->FreeTargetStatement(held.slot);
    now += 300999;
    held = Take(kFirstKey);
    operations->FreeTargetStatement(held.slot);
    EXPECT_EQ(Count("SELECT 1;"), 0u);
    now += 301000;
    held = Take(kFirstKey);
    EXPECT_EQ(Count("SELECT 1;"), 1u);
    EXPECT_EQ(scripted->RecordedConnects().size(), 1u);
}

TEST_F(TargetPoolTest, FailedConnectIsRetriedOnlyWhenTheViewSaysSo) {
    scripted->FailConnect("08001", 1, "not responding", 1);
    view.canAskQuestions = true;
    view.yesNoAnswers = {0};
    const Held held = Take(kFirstKey);
    EXPECT_TRUE(held.ok) << operations->lastError.str();
    EXPECT_EQ(view.CallsOf("AskYesNo"),
              (std::vector<std::string>{"The database appears to not be responding, continue to wait for a connection?"}));
    EXPECT_EQ(scripted->RecordedConnects().size(), 2u);

    // The silent view never asks: one attempt, reported once, slot released.
    VxlTest::RecordingView silent;
    operations->view = &silent;
    scripted->FailConnect("08001", 1, "refused", 1);
    const Held refused = Take(kFirstKey + 1);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(silent.CallsOf("SetCaption"), (std::vector<std::string>{"Tgt Connect"}));
    EXPECT_EQ(silent.CallsOf("ShowErrorMessage"),
              (std::vector<std::string>{"ODBC Tgt Connection failed. The error returned from the odbc connection "
                                        "attempt is:\n refused"}));
    EXPECT_EQ(operations->slotKey[1], -1);
}

// A stored login no driver could be given fails the connect with its reason and
// gives the slot back; nothing reaches the target.
TEST_F(TargetPoolTest, LoginThatIsNotUtf8FailsTheConnectAndFreesTheSlot) {
    db->Execute("UPDATE vx_dbc_connect SET dc_extract_userid = CAST(X'75E9' AS TEXT) WHERE dc_obj_key = " +
                std::to_string(kFirstKey));
    const Held refused = Take(kFirstKey);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(operations->lastError.str(),
              "ODBC Tgt Connection failed. The error returned from the odbc connection attempt is:\n"
              "The user name is not UTF-8 text.");
    EXPECT_EQ(view.CallsOf("ShowErrorMessage"), (std::vector<std::string>{operations->lastError.str()}));
    EXPECT_TRUE(scripted->RecordedConnects().empty());
    EXPECT_EQ(operations->slotKey[0], -1);

    // The slot serves the next key.
    const Held next = Take(kFirstKey + 1);
    EXPECT_TRUE(next.ok) << operations->lastError.str();
    EXPECT_EQ(next.slot, 0);
}

TEST_F(TargetPoolTest, LinkFailureAndMissingTableReleaseTheConnection) {
    linked->meta->taskContext.jobName = "job";
    linked->meta->taskContext.taskKey = 9;
    scripted->AnswerSqlContaining("broken link", {SQL_ERROR, {}, -1, "08S01", 5, "link down"});
    scripted->AnswerSqlContaining("missing table", {SQL_ERROR, {}, -1, "S0002", 208, "no table"});
    for (const char* sql : {"SELECT broken link", "SELECT missing table"}) {
        const Held held = Take(kFirstKey);
        ASSERT_TRUE(held.ok);
        CString text = sql;
        const SQLRETURN rc = SQLExecDirect(held.statement, reinterpret_cast<SQLCHAR*>(text.GetBuffer()), SQL_NTS);
        EXPECT_TRUE(operations->ReportOdbcError(held.slot, rc, sql, "Attempt to run has failed!\n", true, true, true,
                                                false, true));
        EXPECT_EQ(operations->slotKey[held.slot], -1) << sql;
        EXPECT_EQ(operations->slotConnection[held.slot], nullptr) << sql;
    }
    const auto rows = view.CallsOf("WriteAuditRow");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "E|job||0|Attempt to run has failed!\n|5|link down|9|0|");
    EXPECT_EQ(scripted->RecordedConnects().size(), 2u);  // the second request connected anew
}

TEST_F(TargetPoolTest, KeyZeroConnectsWithTheRepositoryLogin) {
    MetaDsnArchitecture = static_cast<int>(Orlevant::OdbcArchitecture::Bits32);
    MetaDsn = "RepositoryDsn";
    const Held held = Take(0);
    ASSERT_TRUE(held.ok);
    EXPECT_EQ(scripted->RecordedConnects().front().front(), "RepositoryDsn");
}

// Every new statement of an Oracle slot names the repository user as session
// identifier; the name is bound, so whatever it holds stays the identifier's value.
TEST_F(TargetPoolTest, OracleSlotsAnnounceTheRepositoryUserBound) {
    struct Case {
        const char* name;
        int dbType;
        const char* user;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"plain user", DbOracle, "etl", {"{?=CALL DBMS_SESSION.set_identifier(?)} -- parameters: [] [etl]"}},
        {"quote", DbOracle, "o'brien", {"{?=CALL DBMS_SESSION.set_identifier(?)} -- parameters: [] [o'brien]"}},
        {"injection stays a value", DbOracle, "x\\'); DROP TABLE t; --",
         {"{?=CALL DBMS_SESSION.set_identifier(?)} -- parameters: [] [x\\'); DROP TABLE t; --]"}},
        {"no user, no call", DbOracle, "", {}},
        {"other types never announce", DbSqlServer, "o'brien", {}},
    };
    int key = kFirstKey;
    for (const Case& c : cases) {
        db->Execute("UPDATE vx_dbc_connect SET dc_db_type_ind = " + std::to_string(c.dbType) +
                    " WHERE dc_obj_key = " + std::to_string(key));
        MetaUserName = c.user;
        const size_t before = scripted->RecordedSqlWithParameters().size();
        const Held held = Take(key++);
        ASSERT_TRUE(held.ok) << c.name << ": " << operations->lastError.str();
        const auto recorded = scripted->RecordedSqlWithParameters();
        std::vector<std::string> calls;
        std::copy_if(recorded.begin() + static_cast<std::ptrdiff_t>(before), recorded.end(), std::back_inserter(calls),
                     [](const std::string& sql) { return sql.find("set_identifier") != std::string::npos; });
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

// A PDW connection returns to the database it started in, a sysname of up to 128
// characters in any script: such a name is kept whole, and a longer answer is no
// database's name, so the connection is refused rather than sent to another one.
TEST_F(TargetPoolTest, APdwConnectionsDatabaseIsKeptWholeOrTheConnectionRefused) {
    db->Execute("UPDATE vx_dbc_connect SET dc_db_type_ind = " + std::to_string(DbPdw) + " WHERE dc_obj_key IN (" +
                std::to_string(kFirstKey) + ", " + std::to_string(kFirstKey + 1) + ")");
    std::string database;
    for (int i = 0; i < 128; ++i) {
        database += "\xC3\xA9";  // e acute: two bytes each
    }
    VxlTest::ScriptedAnswer whole = VxlTest::RowsAnswer({""}, {{database}});
    whole.times = 1;
    scripted->AnswerSqlContaining("SELECT DB_NAME()", whole);
    scripted->AnswerSqlContaining("SELECT DB_NAME()", VxlTest::RowsAnswer({""}, {{std::string(129, 'd')}}));

    const Held held = Take(kFirstKey);
    ASSERT_TRUE(held.ok) << operations->lastError.str();
    operations->FreeTargetStatement(held.slot);
    EXPECT_EQ(Count("USE " + database) + Count("USE [" + database + "]"), 1u);

    const Held refused = Take(kFirstKey + 1);
    EXPECT_FALSE(refused.ok);
    const std::string refusal = "The current database of connection " + std::to_string(kFirstKey + 1) +
                                " is too long; maximum allowed length is 128.";
    EXPECT_EQ(operations->lastError.str(), refusal);
    EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{refusal});
    // The refused connection is not kept for the key: the next request connects anew.
    EXPECT_FALSE(Take(kFirstKey + 1).ok);
    EXPECT_EQ(Count("SELECT DB_NAME()"), 3u);
}

// The database a PDW connection starts in is a name as the catalog spells it: a word
// of the language goes back in brackets, where bare it would be no name at all.
TEST_F(TargetPoolTest, APdwDatabaseNamedByAWordIsBracketed) {
    db->Execute("UPDATE vx_dbc_connect SET dc_db_type_ind = " + std::to_string(DbPdw) + " WHERE dc_obj_key = " +
                std::to_string(kFirstKey));
    scripted->AnswerSqlContaining("SELECT DB_NAME()", VxlTest::RowsAnswer({""}, {{"select"}}));
    const Held held = Take(kFirstKey);
    ASSERT_TRUE(held.ok) << operations->lastError.str();
    operations->FreeTargetStatement(held.slot);
    EXPECT_EQ(Count("USE [select]"), 1u);
    EXPECT_EQ(Count("USE select"), 0u);
}

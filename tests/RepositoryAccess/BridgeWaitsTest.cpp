// Through the bridge (architecture "32", VxlSQL's default) every repository wait ends within its bound too.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "CutWritesFixture.h"
#include "GuardedCall.h"

namespace {

constexpr VxlTest::KeyRange kBridgeKeys = VxlTest::RepositoryKeys("BridgeWaitsTest");

// The driver runs in the bridge's ODBC server: the socket of a stopped session is
// not this process's to cut, and the program bounds its own wait for the server.
class BridgeWaitsTest : public VxlTest::CutWritesFixture {
protected:
    BridgeWaitsTest() : CutWritesFixture(kBridgeKeys) {}
    void Arrange() override { MetaDsnArchitecture = static_cast<int>(Orlevant::OdbcArchitecture::Bits32); }
};

// A read whose session stands still, over TCP and over a Unix socket, ends within
// the bound and says so, and the next read works on a new ODBC server.
TEST_P(BridgeWaitsTest, AReadFromAStoppedSessionEndsWithinTheBoundAndTheNextReadWorks) {
    const CString overTcp = MetaDsn;
    const CString overUnixSocket = UseRoad("VxlBridgeUnixSocket", SocketFolder(), ServerPort());
    for (const CString& road : {overTcp, overUnixSocket}) {
        SCOPED_TRACE(road.str());
        MetaDsn = road;
        const std::string backend = NextBackend();
        ASSERT_FALSE(backend.empty()) << meta.lastError.str();
        VxlTest::StoppedProcess stopped;
        ASSERT_NO_FATAL_FAILURE(ExpectReadEndsWithinTheBound([&] { ASSERT_TRUE(stopped.Stop(backend)); },
                                                             [&] { stopped.Continue(); }, [&] { stopped.End(); }));
        meta.ReleaseAllMetaConnections(false);
    }
}

// Through the cursor data source the ODBC server hands rows out as the driver
// fetches them from the session, ahead of the program's fetches: a fetch that
// waits for rows the stopped session owes ends within the bound, and ends the
// server, so that the next calls work.
TEST_P(BridgeWaitsTest, AFetchOfRowsAheadFromAStoppedSessionEndsWithinTheBound) {
    MetaDsn = "VxlTestPostgresCursor";
    meta.metaLockWait = std::chrono::milliseconds(1000);
    VxlTest::StoppedProcess stopped;
    auto statement = std::make_unique<MetaStatement>(meta);
    ASSERT_TRUE(statement->Acquired()) << meta.lastError.str();
    const std::string backend = VxlTest::BackendOf(*statement);
    TextColumn value(32);
    statement->Bind(1, value);
    ASSERT_TRUE(statement->Execute("SELECT g::text FROM generate_series(1, 100000) g", "Attempt to read has failed!\n"))
        << meta.lastError.str();
    ASSERT_EQ(statement->Fetch("Attempt to read has failed!\n"), FetchResult::Row) << meta.lastError.str();
    ASSERT_TRUE(stopped.Stop(backend));
    const auto start = std::chrono::steady_clock::now();
    VxlTest::GuardedCall fetched(
        "the fetch of rows the stopped session owes",
        [&] {
            FetchResult result = FetchResult::Row;
            while (result == FetchResult::Row) {
                result = statement->Fetch("Attempt to read has failed!\n");
            }
            return result;
        },
        [&] { stopped.End(); });
    const ::testing::AssertionResult ended = fetched.EndsWithin(VxlTest::kCutCallGuard);
    const auto took = std::chrono::steady_clock::now() - start;
    stopped.Continue();
    ASSERT_TRUE(ended);
    EXPECT_EQ(fetched.Get(), FetchResult::Failed);
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_NE(meta.lastError.Find("The repository server did not answer within 5000 ms"), -1)
        << meta.lastError.str();
    statement.reset();
    CString text;
    int found = 0;
    EXPECT_TRUE(meta.GetTableAttribute(object, 4, text, found)) << meta.lastError.str();
}

TEST_P(BridgeWaitsTest, AWriteCutAfterItWasSentIsToldNotStoredAndARetryStoresItOnce) {
    ExpectWriteCutAfterItWasSentIsToldNotStored("vx_ui_config", [this] { return InsertConfig(); }, StoredConfigs());
}

TEST_P(BridgeWaitsTest, ACommitCutAfterItWasSentIsToldNotStored) { ExpectCommitCutAfterItWasSentIsToldNotStored(); }

TEST_P(BridgeWaitsTest, AWriteWhoseAnswerIsLostIsToldWhatWasStored) {
    ExpectAWriteWhoseAnswerIsLostIsToldWhatWasStored();
}

TEST_P(BridgeWaitsTest, ASettledWriteHandsBackWhatItsCallerNeeds) { ExpectASettledWriteHandsBackWhatItsCallerNeeds(); }

TEST_P(BridgeWaitsTest, AWriteCostsOneExchangeMoreThanAlone) { ExpectAWriteCostsOneExchangeMoreThanAlone(); }

// Only PostgreSQL runs a server whose process a test can stop.
INSTANTIATE_TEST_SUITE_P(ServerProcess, BridgeWaitsTest, ::testing::ValuesIn(VxlTest::PostgreSqlSources()),
                         VxlTest::DatabaseName);

}  // namespace

// Through the bridge (architecture "32", VxlSQL's default) every repository wait ends within its bound too.
#include <gtest/gtest.h>

#include <string>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "CutWritesFixture.h"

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
    UseRoad("VxlBridgeUnixSocket", SocketFolder(), ServerPort());
    for (const CString& road : {overTcp, CString("VxlBridgeUnixSocket")}) {
        SCOPED_TRACE(road.str());
        MetaDsn = road;
        const std::string backend = NextBackend();
        ASSERT_FALSE(backend.empty()) << meta.lastError.str();
        VxlTest::StoppedBackend stopped;
        ExpectReadEndsWithinTheBound([&] { ASSERT_TRUE(stopped.Stop(backend)); }, [&] { stopped.Continue(); });
        meta.ReleaseAllMetaConnections(false);
    }
}

TEST_P(BridgeWaitsTest, AWriteCutAfterItWasSentIsToldNotStoredAndARetryStoresItOnce) {
    ExpectWriteCutAfterItWasSentIsToldNotStored("vx_ui_config", [this] { return InsertConfig(); }, StoredConfigs());
}

TEST_P(BridgeWaitsTest, ACommitCutAfterItWasSentIsToldNotStored) { ExpectCommitCutAfterItWasSentIsToldNotStored(); }

TEST_P(BridgeWaitsTest, AWriteWhoseAnswerIsLostIsToldWhatWasStored) {
    ExpectAWriteWhoseAnswerIsLostIsToldWhatWasStored();
}

// Only PostgreSQL runs a server whose process a test can stop.
INSTANTIATE_TEST_SUITE_P(ServerProcess, BridgeWaitsTest, ::testing::ValuesIn(VxlTest::PostgreSqlSources()),
                         VxlTest::DatabaseName);

}  // namespace

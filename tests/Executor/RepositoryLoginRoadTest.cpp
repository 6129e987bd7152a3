// A run whose repository server takes the login and never answers it ends within the login's bound, on both roads.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "OwnDataSource.h"
#include "RoadFixture.h"
#include "SilentServer.h"

namespace {

using namespace std::chrono_literals;
using VxlTest::ProcessOptions;
using VxlTest::ProcessResult;

using RepositoryLoginRoadTest = VxlTest::RoadFixture;

// The login is bounded as every repository answer is, 10 s and two graces of 2 s;
// through the bridge the driver's own timeout answers, and the wait for the ODBC
// server's answer would end a grace later. The run's deadline is the guard: an
// unbounded login waits for as long as the server stands still.
TEST_P(RepositoryLoginRoadTest, ALoginThatIsNeverAnsweredEndsTheRunWithinItsBound) {
    VxlTest::SilentServer server;
    const VxlTest::OwnDataSource silent("VxlSilentRepository", server.PostgresSettings());
    std::vector<std::string> arguments =
        VxlSqlArguments("Update", VxlTest::kStageTable, ObjectType::StageTable, OutputPath());
    arguments.front() = silent.Name();
    ProcessOptions options;
    options.deadline = 40s;
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = VxlTest::RunProcess(program, arguments, options);
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_TRUE(server.Connected()) << "the run never reached the silent server";
    ASSERT_FALSE(result.timedOut) << "the login waited until the run was killed";
    EXPECT_LT(took, 20s);
    EXPECT_EQ(result.standardOutput.rfind("-2\r\nODBC Connection Error. ", 0), 0u) << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("The login to the repository " + silent.Name() + " as user " +
                                         VxlTest::Utf8(Source().user) +
                                         " failed; a login waits at most 14 s.\r\n"),
              std::string::npos)
        << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.termSignal, 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, RepositoryLoginRoadTest, ::testing::ValuesIn(VxlTest::PostgresRoads()),
                         VxlTest::RoadParameterName);

}  // namespace

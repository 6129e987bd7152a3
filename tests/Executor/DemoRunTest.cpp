// The README's demo: VxlSQL on the demo repository, whatever its text encoding, on both roads.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "BuildOutputs.h"
#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

using VxlTest::ProcessOptions;
using VxlTest::ProcessResult;

struct DemoCase {
    const char* encoding;      // the repository's text encoding
    const char* architecture;  // the road
};

void PrintTo(const DemoCase& demo, std::ostream* out) { *out << demo.encoding << " on " << demo.architecture; }

std::string CaseName(const ::testing::TestParamInfo<DemoCase>& info) {
    std::string name = std::string(info.param.encoding) + "_" + info.param.architecture;
    std::erase(name, '-');
    return name;
}

class DemoRunTest : public ::testing::TestWithParam<DemoCase> {
protected:
    // Builds the demo as the README's script does, its repository in the case's
    // encoding, and a trace of what the repository's driver prepares.
    void SetUp() override {
        const ProcessResult made = VxlTest::RunProcess(VxlTest::DemoScript(), {demo_.path().string()});
        ASSERT_EQ(made.exitStatus, 0) << made.standardError;
        const std::filesystem::path repository = demo_.path() / "repository.db";
        if (std::string(GetParam().encoding) != "UTF-8") {
            const std::filesystem::path copy = demo_.path() / "copy.db";
            const ProcessResult copied = VxlTest::RunProcess(
                "/bin/sh", {"-c", "{ echo \"PRAGMA encoding='" + std::string(GetParam().encoding) +
                                      "';\"; sqlite3 \"$0\" .dump; } | sqlite3 -bail \"$1\"",
                            repository.string(), copy.string()});
            ASSERT_EQ(copied.exitStatus, 0) << copied.standardError;
            std::filesystem::rename(copy, repository);
        }
        const std::filesystem::path odbcIni = demo_.path() / "odbc.ini";
        std::string ini = VxlTest::ReadFileBytes(odbcIni);
        const std::string database = "Database=" + repository.string() + "\n";
        ini.replace(ini.find(database), database.size(), database + "TraceFile=" + Trace() + "\n");
        VxlTest::WriteFileBytes(odbcIni, ini);
    }

    ProcessResult RunDemo() const {
        ProcessOptions options;
        options.environment["ODBCINI"] = (demo_.path() / "odbc.ini").string();
        options.environment["ODBCSYSINI"] = demo_.path().string();
        options.deadline = std::chrono::seconds(30);
        return VxlTest::RunProcess(VxlTest::VxlSqlProgram(), {"VxlDemoRepository", "demo", "demo", "", "7", "3", "",
                                                              "", "Update", "20", "7", GetParam().architecture},
                                   options);
    }

    std::string Trace() const { return (demo_.path() / "repository-trace.txt").string(); }

    // The statements the repository's driver ran, each traced with its time: those
    // of the run and the settings of each of its connections.
    long RepositoryStatements() const {
        const std::string trace = VxlTest::ReadFileBytes(Trace());
        const std::string line = "\n-- took ";
        long statements = 0;
        for (size_t at = trace.find(line); at != std::string::npos; at = trace.find(line, at + 1)) {
            ++statements;
        }
        return statements;
    }

    VxlTest::TempDir demo_;
};

// The run reads the repository in one statement per query (29 at most, its three
// connections' settings included): a query's form is made from its own text, and
// whether a stored text holds a NUL is asked in characters, which a UTF-16
// database counts as a UTF-8 one does.
TEST_P(DemoRunTest, TheStageTableIsUpdatedWithAsFewRepositoryStatementsAsItNeeds) {
    const ProcessResult result = RunDemo();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.standardOutput.rfind("1\r\nProcedure SQL Block(update_stage_sales) completed successfully.\r\n",
                                          0),
              0u)
        << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
    const std::string output = VxlTest::ReadFileBytes(demo_.path() / "work" / "vxl__7.dat");
    EXPECT_NE(output.find("North"), std::string::npos) << output;
    EXPECT_NE(output.find("South"), std::string::npos) << output;
    EXPECT_LE(RepositoryStatements(), 29) << VxlTest::ReadFileBytes(Trace());
}

INSTANTIATE_TEST_SUITE_P(Encodings, DemoRunTest,
                         ::testing::Values(DemoCase{"UTF-8", "64"}, DemoCase{"UTF-8", "32"},
                                           DemoCase{"UTF-16le", "64"}, DemoCase{"UTF-16le", "32"}),
                         CaseName);

}  // namespace

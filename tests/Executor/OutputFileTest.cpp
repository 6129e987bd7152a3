// The output file between statements: its lock outlives the closes, a failed reopen is logged.
#include "Executor/OutputFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Executor/ExecutorRunState.h"
#include "TempDir.h"

namespace {

// Each test starts with the output file created and open in a directory of its own. The output
// functions work on the global RunState, so SetUp prepares it before CreateOutputFile, and
// TearDown closes what a test would otherwise hand to the next one.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunState.outputFileName = path.c_str();
        RunState.eventLevel = 3;
        RunState.detailLog.Empty();
        ASSERT_TRUE(CreateOutputFile());
    }
    void TearDown() override {
        RunState.output.Close();
        // CloseOutput leaves this lock held, so it has to be closed separately.
        RunState.outputLock.Close();
    }

    VxlTest::TempDir dir;
    // Must stay below dir: members are initialised in the order of their declaration, and this one
    // is built from dir.
    const std::string path = (dir / "out.dat").string();
};

TEST_F(OutputFileTest, LockOutlivesTheClosesBetweenStatements) {
    ASSERT_TRUE(WriteOutput("SELECT 1\n"));
    ASSERT_TRUE(CloseOutput());
    CStdioFile secondRun;
    // The stream is closed here, so only the lock can refuse this exclusive open.
    EXPECT_FALSE(secondRun.Open(path.c_str(), CStdioFile::modeCreate | CStdioFile::modeNoTruncate |
                                                  CStdioFile::modeWrite | CStdioFile::shareExclusive));
    ASSERT_TRUE(OpenOutputForAppend());
    ASSERT_TRUE(WriteOutput("1\n"));
    ASSERT_TRUE(CloseOutput());
    EXPECT_EQ(VxlTest::ReadFileBytes(path), "SELECT 1\r\n1\r\n");
}

// A file that is no longer a plain file when the next statement reopens it.
TEST_F(OutputFileTest, FailedReopenIsLoggedWithTheFileAndReason) {
    ASSERT_TRUE(CloseOutput());
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_FALSE(OpenOutputForAppend());
    EXPECT_EQ(RunState.lastMessage.str(),
              "An attempt to open the output file " + path + " has failed. Is a directory\r\n");
    std::filesystem::remove(path);
    // The link's target does not exist, so the last check shows that the refused reopen did not
    // create it through the link.
    std::filesystem::create_symlink(dir / "elsewhere.dat", path);
    EXPECT_FALSE(OpenOutputForAppend());
    EXPECT_EQ(RunState.lastMessage.str(),
              "An attempt to open the output file " + path + " has failed. Is a symbolic link\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.dat"));
}

}  // namespace

// The run log: last message, level filter and the detail log's limits.
#include "Executor/RunLog.h"

#include <gtest/gtest.h>

#include <string>

#include "Executor/ExecutorRunState.h"

namespace {

// RunState is shared by all these tests, and logging and aborting leave their results in it, so
// each test starts from emptied messages and a cleared skip flag.
class RunLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // At this level, messages of level 1 to 3 reach the detail log in these tests, while one
        // of level 9 is held back.
        RunState.eventLevel = 3;
        RunState.online = false;
        RunState.skip = false;
        RunState.resultCode = ResultSuccess;
        RunState.resultMessage.Empty();
        RunState.lastMessage.Empty();
        RunState.detailLog.Empty();
    }
};

}  // namespace

TEST_F(RunLogTest, LineEndsAreAddedOnlyWhenTheTextLacksALineFeed) {
    struct Case {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {"plain", "plain\r\n"},
        {"ends in LF\n", "ends in LF\n"},
        {"blank after\r\n ", "blank after\r\n \r\n"},  // prompt messages end this way
        {"", "\r\n"},
    };
    for (const auto& c : cases) {
        // The detail log accumulates across calls, whereas lastMessage holds only the latest one.
        RunState.detailLog.Empty();
        LogMessage(c.text, 2);
        EXPECT_EQ(RunState.lastMessage, c.logged) << c.text;
        EXPECT_EQ(RunState.detailLog, c.logged) << c.text;
    }
}

TEST_F(RunLogTest, FilteredMessageStillBecomesTheResultMessage) {
    LogMessage("kept", 3);
    LogMessage("trace only", 9);
    EXPECT_EQ(RunState.detailLog, "kept\r\n");
    // The abort takes its result message from lastMessage, which is set even for a message the
    // level filter keeps out of the detail log.
    AbortRun();
    EXPECT_EQ(RunState.resultCode, ResultFailure);
    EXPECT_TRUE(RunState.skip);
    EXPECT_EQ(RunState.resultMessage, "trace only\r\n");
}

TEST_F(RunLogTest, DetailLogStopsAtSixtyThousandAndNeverPassesItsCapacity) {
    const std::string chunk(7998, 'x');  // 8,000 characters with the line end
    for (int i = 0; i < 7; ++i) {
        LogMessage(chunk.c_str(), 3);
    }
    EXPECT_EQ(RunState.detailLog.GetLength(), 56000);
    LogMessage(std::string(8191, 'y').c_str(), 3);  // passes 60,000, still below capacity
    EXPECT_EQ(RunState.detailLog.GetLength(), 56000 + 8193);
    // Level 1 passes the filter, so it is the length, 64,193 and thus past 60,000, that keeps this
    // message out.
    LogMessage("dropped", 1);
    EXPECT_EQ(RunState.detailLog.GetLength(), 56000 + 8193);
    EXPECT_EQ(RunState.lastMessage, "dropped\r\n");

    // One character below the threshold a message is still accepted, but 59,999 + 8,193 = 68,192
    // exceeds the capacity, so its tail is cut and the earlier text stays whole.
    RunState.detailLog = CString(std::string(59999, 'z'));
    LogMessage(std::string(8191, 'w').c_str(), 3);
    EXPECT_EQ(RunState.detailLog.GetLength(), RunCapacity::DetailLog);
    EXPECT_EQ(RunState.detailLog.Left(59999), CString(std::string(59999, 'z')));
}

TEST_F(RunLogTest, FormatCutsAtTheMessageLimit) {
    // The limit applies to the formatted text; the line end comes on top, hence the + 2.
    LogFormat(2, "%s-%d", std::string(9000, 'a').c_str(), 5);
    EXPECT_EQ(RunState.lastMessage.GetLength(), MaxLogMessageLength + 2);
}

// Both limits count bytes; neither may leave half a character at the cut.
TEST_F(RunLogTest, CutsEndOnACharacterBoundary) {
    std::string umlauts;
    for (int i = 0; i < 5000; ++i) {
        umlauts += "\xC3\xBC";
    }
    LogFormat(2, "a%s", umlauts.c_str());  // "a" and 4,095 whole characters fit 8,191 bytes
    // The limit falls exactly between two characters here, so no whole character may be lost
    // either.
    EXPECT_EQ(RunState.lastMessage.str(), "a" + umlauts.substr(0, 8190) + "\r\n");

    RunState.detailLog = CString(std::string(59998, 'z'));  // 5,537 bytes left: the last one is half a character
    LogMessage(umlauts.substr(0, 8000).c_str(), 3);
    // 2,768 two-byte characters fill 5,536 of the 5,537 bytes, leaving one unused.
    EXPECT_EQ(RunState.detailLog.GetLength(), RunCapacity::DetailLog - 1);
    EXPECT_EQ(RunState.detailLog.Right(2), "\xC3\xBC");
}

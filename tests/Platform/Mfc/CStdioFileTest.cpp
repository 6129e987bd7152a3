// Text-mode line ends of CStdioFile.
#include "Platform/Mfc/CStdioFile.h"

#include <gtest/gtest.h>

#include "TempDir.h"

TEST(CStdioFileTest, TextModeWritesOneCrLfPerLineFeed) {
    VxlTest::TempDir dir;
    const auto path = (dir / "out.dat").string();
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText));
    EXPECT_TRUE(file.WriteString("select 1\r\n"));  // already CR LF: not doubled
    EXPECT_TRUE(file.WriteString("a\tb\n"));
    EXPECT_TRUE(file.WriteString("\n"));
    file.Close();
    EXPECT_EQ(VxlTest::ReadFileBytes(path), "select 1\r\na\tb\r\n\r\n");
}

TEST(CStdioFileTest, ReadStringDropsCarriageReturnBeforeLineFeed) {
    VxlTest::TempDir dir;
    const auto path = dir / "in.txt";
    VxlTest::WriteFileBytes(path, "one\r\ntwo\n\r\nlast");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeRead | CStdioFile::typeText));
    std::vector<std::string> lines;
    for (CString line; file.ReadString(line);) {
        lines.push_back(line.str());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "last"}));
}

TEST(CStdioFileTest, OpenFailsForMissingFile) {
    CStdioFile file;
    EXPECT_FALSE(file.Open("/nonexistent/dir/file", CStdioFile::modeRead));
    EXPECT_FALSE(file.IsOpen());
}

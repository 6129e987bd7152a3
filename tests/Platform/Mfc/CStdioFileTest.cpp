// CStdioFile: text-mode line ends, refused paths, the exclusive lock and write failures.
#include "Platform/Mfc/CStdioFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

// What a no-follow open refuses, each without touching the file behind the path.
TEST(CStdioFileTest, NoFollowOpenRefusesLinksAndOtherThanRegularFiles) {
    VxlTest::TempDir dir;
    VxlTest::WriteFileBytes(dir / "target.txt", "kept");
    std::filesystem::create_symlink(dir / "target.txt", dir / "link.txt");
    std::filesystem::create_symlink(dir / "absent.txt", dir / "dangling.txt");
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {(dir / "link.txt").string(), "Is a symbolic link"},
        {(dir / "dangling.txt").string(), "Is a symbolic link"},
        {dir.path().string(), "Is a directory"},
        {"/dev/null", "Not a regular file"},
    };
    for (const Case& c : cases) {
        CStdioFile file;
        EXPECT_FALSE(file.Open(c.path.c_str(),
                               CStdioFile::modeCreate | CStdioFile::modeReadWrite | CStdioFile::modeNoFollow))
            << c.path;
        EXPECT_EQ(file.GetErrorText().str(), c.reason) << c.path;
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(VxlTest::ReadFileBytes(dir / "target.txt"), "kept");
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.txt"));
}

// The lock holds while its holder is open; a refused open does not truncate.
TEST(CStdioFileTest, ExclusiveOpenRefusesASecondHolderUntilTheFirstCloses) {
    VxlTest::TempDir dir;
    const std::string path = (dir / "out.dat").string();
    VxlTest::WriteFileBytes(path, "first\r\n");
    const unsigned exclusive = CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::shareExclusive;
    CStdioFile first;
    ASSERT_TRUE(first.Open(path.c_str(), exclusive | CStdioFile::modeNoTruncate));
    CStdioFile second;
    EXPECT_FALSE(second.Open(path.c_str(), exclusive));
    EXPECT_EQ(second.GetErrorText().str(), "Locked by another process");
    EXPECT_EQ(VxlTest::ReadFileBytes(path), "first\r\n");
    EXPECT_TRUE(first.Close());
    EXPECT_TRUE(second.Open(path.c_str(), exclusive));
    EXPECT_EQ(VxlTest::ReadFileBytes(path), "");
}

// Text that cannot reach the device fails the write or, when buffered, the close.
TEST(CStdioFileTest, CloseReportsTextThatCouldNotBeWritten) {
    CStdioFile file;
    ASSERT_TRUE(file.Open("/dev/full", CStdioFile::modeWrite));
    EXPECT_TRUE(file.WriteString("buffered\n"));
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(file.GetErrorText().str(), "No space left on device");
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.Close());
}

// The cut keeps everything up to the last line feed, wherever in the file it is.
TEST(CStdioFileTest, TruncateAfterLastLineDropsOnlyAPartialLine) {
    VxlTest::TempDir dir;
    const std::string path = (dir / "out.dat").string();
    const std::string longLine = std::string(10000, 'x') + "\r\n";
    struct Case {
        const char* name;
        std::string text;
        std::string kept;
    };
    const Case cases[] = {
        {"a partial last line", "one\r\ntwo\r\nthr", "one\r\ntwo\r\n"},
        {"only whole lines", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"a cut between CR and LF", "one\r\ntwo\r", "one\r\n"},
        {"no line end at all", "partial", ""},
        {"a partial line longer than one read", longLine + std::string(9000, 'y'), longLine},
        {"an empty file", "", ""},
    };
    for (const Case& c : cases) {
        VxlTest::WriteFileBytes(path, c.text);
        CStdioFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeCreate | CStdioFile::modeNoTruncate |
                                                CStdioFile::modeReadWrite | CStdioFile::shareExclusive))
            << c.name;
        EXPECT_TRUE(file.TruncateAfterLastLine()) << c.name;
        EXPECT_TRUE(file.Close());
        EXPECT_EQ(VxlTest::ReadFileBytes(path), c.kept) << c.name;
    }
}

// A file keeps its identity under a new name; another file put under its name has its own.
TEST(CStdioFileTest, IsSameFileFollowsTheFileNotItsName) {
    VxlTest::TempDir dir;
    const std::string path = (dir / "out.dat").string();
    CStdioFile held;
    ASSERT_TRUE(held.Open(path.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite));
    const auto openedAgain = [&](const std::string& name) {
        CStdioFile file;
        return file.Open(name.c_str(), CStdioFile::modeWrite) && file.IsSameFile(held);
    };
    EXPECT_TRUE(openedAgain(path));
    std::filesystem::rename(path, dir / "moved.dat");
    EXPECT_TRUE(openedAgain((dir / "moved.dat").string()));
    VxlTest::WriteFileBytes(path, "foreign\r\n");
    EXPECT_FALSE(openedAgain(path));
    CStdioFile closed;
    EXPECT_FALSE(closed.IsSameFile(held));
}

// Appending, text written after another program shortened the file lands at its new
// end, with no gap; the bytes written count the line ends as they reach the file.
TEST(CStdioFileTest, AppendWritesAtTheEndAnotherProgramLeft) {
    VxlTest::TempDir dir;
    const auto path = dir / "out.dat";
    VxlTest::WriteFileBytes(path, "earlier\r\n");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeWrite | CStdioFile::typeText | CStdioFile::modeAppend));
    EXPECT_TRUE(file.WriteString("one\n"));
    ASSERT_TRUE(file.Flush());
    std::filesystem::resize_file(path, 0);
    EXPECT_TRUE(file.WriteString("two\r\n"));
    EXPECT_EQ(file.BytesWritten(), 10u);
    CStdioFile::Stamp stamp;
    ASSERT_TRUE(file.Flush());
    ASSERT_TRUE(file.GetStamp(stamp));
    EXPECT_EQ(stamp.length, 5u);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.BytesWritten(), 0u);
    EXPECT_EQ(VxlTest::ReadFileBytes(path), "two\r\n");
}

// The stamp stays while nobody writes, and changes with a write that comes after it
// was read, even one that keeps the length and comes at once: the temporary folder's
// file system keeps fine-grained change times, as the header says it must.
TEST(CStdioFileTest, StampChangesWithEveryWriteAfterIt) {
    VxlTest::TempDir dir;
    const auto path = dir / "out.dat";
    VxlTest::WriteFileBytes(path, "ours\r\n");
    CStdioFile held;
    ASSERT_TRUE(held.Open(path.c_str(), CStdioFile::modeRead | CStdioFile::typeBinary));
    const struct {
        const char* name;
        std::string text;
        std::ios::openmode mode;
    } writes[] = {
        {"same length, in place", "ouRs", std::ios::in | std::ios::out},
        {"same length, truncated first", "OURS\r\n", std::ios::out | std::ios::trunc},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.name);
        CStdioFile::Stamp before, unchanged, after;
        ASSERT_TRUE(held.GetStamp(before));
        ASSERT_TRUE(held.GetStamp(unchanged));
        EXPECT_EQ(unchanged, before);
        std::fstream(path, write.mode | std::ios::binary) << write.text;
        ASSERT_TRUE(held.GetStamp(after));
        EXPECT_EQ(after.length, before.length);
        EXPECT_NE(after, before);
    }
    CStdioFile closed;
    CStdioFile::Stamp none;
    EXPECT_FALSE(closed.GetStamp(none));
}

// Text files and tool result files read, mapped and rewritten.
#include "CommonNonMfcLib/Util.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"

namespace {

namespace Util = Orlevant::Util;

// Copies the array into a vector, which can be compared with an expected list in one step.
std::vector<CString> Items(const CStringArray& array) {
    std::vector<CString> items;
    for (int i = 0; i < array.GetSize(); ++i) {
        items.push_back(array[i]);
    }
    return items;
}

TEST(UtilFilesTest, TextFileLinesAreAppended) {
    VxlTest::TempDir dir;
    VxlTest::WriteFileBytes(dir / "a.txt", "one\r\n  two \nthree");
    CStringArray lines;
    lines.Add("kept");
    ASSERT_TRUE(Util::ReadTextFileLines((dir / "a.txt").c_str(), lines));
    // Lines are added after what the array already holds. Both CR LF and a lone LF end a line and
    // are dropped, spaces stay, and the last line counts even without a line end.
    EXPECT_EQ(Items(lines), (std::vector<CString>{"kept", "one", "  two ", "three"}));
    EXPECT_FALSE(Util::ReadTextFileLines((dir / "missing.txt").c_str(), lines));
}

TEST(UtilFilesTest, ResultFiles) {
    struct Case {
        const char* name;
        const char* content;
        int code;
        const char* message;
        std::vector<CString> details;
        int errorCode;            // as the error result file maps it
        const char* errorMessage;
        const char* rewritten;    // the file after a read that asked for a rewrite
    } const cases[] = {
        {"code only", "0\n\n", 0, "", {}, 1, "", ""},
        {"message and details", "  7 \n\nfailed\n d1 \nd2\n", 7, "failed", {"d1", "d2"}, -3, "failed",
         "d1\r\nd2\r\n"},
        {"warnings", "0\nok\nwarn\n", 0, "ok", {"warn"}, -1, "ok, but warnings were detected", "warn\r\n"},
        {"leading number", "12abc\nm\n", 12, "m", {}, -3, "m", ""},
        {"negative", "-5\nm\n", -5, "m", {}, -3, "m", ""},
        {"not a number", "oops\nsecond\n", -2, "oops", {"second"}, -3, "oops", "oops\nsecond\n"},
    };
    VxlTest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "vxl_job3.err";
        VxlTest::WriteFileBytes(path, c.content);
        // Start values that no case expects, so a result left unset shows up.
        int code = 99;
        CString message = "old";
        CStringArray details;
        ASSERT_TRUE(Util::ReadResultFile(path.c_str(), code, message, &details, false));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(message, CString(c.message));
        EXPECT_EQ(Items(details), c.details);
        // The last argument of the read was false, so the file must be unchanged.
        EXPECT_EQ(VxlTest::ReadFileBytes(path), c.content);

        ASSERT_TRUE(Util::ReadErrorResultFile(dir.path().c_str(), "job", 3, code, message, &details, true));
        EXPECT_EQ(code, c.errorCode);
        EXPECT_EQ(message, CString(c.errorMessage));
        EXPECT_EQ(VxlTest::ReadFileBytes(path), c.rewritten);
    }
}

TEST(UtilFilesTest, ResultFileRefusalsChangeNothing) {
    VxlTest::TempDir dir;
    VxlTest::WriteFileBytes(dir / "real.err", "0\nmsg\ndetail\n");
    std::filesystem::create_symlink(dir / "real.err", dir / "vxl_link1.err");
    int code = 99;
    CString message = "old";
    // No file has this name. The details are passed as null, which is allowed for callers that do
    // not want them.
    EXPECT_FALSE(Util::ReadErrorResultFile(dir.path().c_str(), "missing", 1, code, message, nullptr, true));
    // A link planted at the result file's name is neither read nor rewritten.
    EXPECT_FALSE(Util::ReadErrorResultFile(dir.path().c_str(), "link", 1, code, message, nullptr, true));
    // Both refused reads must leave the outputs at their start values.
    EXPECT_EQ(code, 99);
    EXPECT_EQ(message, CString("old"));
    EXPECT_EQ(VxlTest::ReadFileBytes(dir / "real.err"), "0\nmsg\ndetail\n");
}

}  // namespace

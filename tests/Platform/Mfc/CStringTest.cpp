// The CString semantics callers rely on where they are not obvious.
#include "Platform/Mfc/CString.h"

#include <gtest/gtest.h>

#include <map>

// Each test drives a CString through its public calls and checks the text, length, position or
// count that comes back. Editing calls change the string in place, so some checks come in pairs:
// first the returned count, then the text left behind. The tests build their own strings and share
// no state, so they can run in any order.
TEST(CStringTest, FormatFollowsPrintfRulesAndGrowsPastAnyBuffer) {
    CString text;
    // The star takes its width from the arguments: 4 comes first, then 7, which gives 0007.
    text.Format("%s=%0*d;%s;", "KEY", 4, 7, "value");
    EXPECT_EQ(text, "KEY=0007;value;");
    text.Format("%zd", static_cast<ssize_t>(128));
    EXPECT_EQ(text, "128");
    const std::string large(20000, 'x');
    text.Format("[%s]", large.c_str());
    // 20000 letters and the two brackets.
    EXPECT_EQ(text.GetLength(), 20002);
}

TEST(CStringTest, SubstringsClampOutOfRangePositionsAndCounts) {
    const CString text("abcdef");
    struct Case {
        CString actual;
        const char* expected;
    };
    const Case cases[] = {
        {text.Mid(4), "ef"},           // to the end
        {text.Mid(4, 100), "ef"},      // count past the end
        {text.Mid(10), ""},            // start past the end
        {text.Mid(-3, 2), "ab"},       // negative start counts from 0
        {text.Mid(2, -1), ""},         // negative count
        {text.Left(100), "abcdef"},
        {text.Left(-1), ""},
        {text.Right(2), "ef"},
        {text.Right(100), "abcdef"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(CStringTest, ReplaceAndRemoveReturnTheirCount) {
    CString text("a<EOS>b<EOS>c");
    EXPECT_EQ(text.Replace("<EOS>", ";"), 2);
    EXPECT_EQ(text, "a;b;c");
    EXPECT_EQ(text.Replace("missing", "x"), 0);
    // An empty search text matches nowhere, so the text stays as it is.
    EXPECT_EQ(text.Replace("", "x"), 0);

    CString overlapping("aaa");
    EXPECT_EQ(overlapping.Replace("aa", "a"), 1);  // no rescan of the replacement
    EXPECT_EQ(overlapping, "aa");

    CString chars("a;b;c");
    EXPECT_EQ(chars.Replace(';', ','), 2);
    EXPECT_EQ(chars.Remove(','), 2);
    EXPECT_EQ(chars, "abc");
}

TEST(CStringTest, HoldsHighBytesAndStopsAtNul) {
    const CString registered("Hadoop\xC2\xAE");  // UTF-8 registered sign
    EXPECT_EQ(registered.GetLength(), 8);
    // The sign takes two bytes, so the length is 6 + 2 and its last byte stands at 7. Without the
    // cast, a signed char would compare as a negative number.
    EXPECT_EQ(static_cast<unsigned char>(registered.GetAt(7)), 0xAE);

    CString upper(registered);
    upper.MakeUpper();
    EXPECT_EQ(upper, "HADOOP\xC2\xAE");  // only ASCII letters change case

    const char withNul[] = {'a', 'b', '\0', 'c'};
    EXPECT_EQ(CString(withNul, 4), "ab");

    CString scrambled;
    // Code 0 would end the text, so the loop starts at 1 and code n lands at position n - 1.
    for (int code = 1; code < 256; ++code) {
        scrambled += static_cast<char>(code);
    }
    EXPECT_EQ(scrambled.GetLength(), 255);
    EXPECT_EQ(scrambled.Find('\xFF'), 254);
}

TEST(CStringTest, TrimFindAndEditing) {
    CString text("  x y  ");
    EXPECT_EQ(text.Trim(), "x y");
    CString dotted("dbo.");
    EXPECT_EQ(dotted.TrimRight('.'), "dbo");
    CString path("/a/b/c");
    EXPECT_EQ(path.ReverseFind('/'), 4);
    EXPECT_EQ(path.Find("b", 5), -1);
    // The earliest position of either letter counts: b at 3 comes before c at 5.
    EXPECT_EQ(path.FindOneOf("cb"), 3);
    path.Insert(0, "x");
    EXPECT_EQ(path, "x/a/b/c");
    path.Delete(1, 100);
    EXPECT_EQ(path, "x");
}

TEST(CStringTest, ComparisonOrdersMapKeys) {
    EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
    EXPECT_LT(CString("abc").Compare("abd"), 0);
    std::map<CString, int> keys{{"b", 2}, {"a", 1}};
    EXPECT_EQ(keys.begin()->second, 1);
}

TEST(CStringTest, BufferForCApis) {
    CString text;
    char* buffer = text.GetBuffer(16);
    // 16 characters asked for, plus one for the closing NUL.
    std::snprintf(buffer, 17, "%s", "driver");
    text.ReleaseBuffer();
    EXPECT_EQ(text, "driver");
    EXPECT_EQ(text.GetLength(), 6);
}

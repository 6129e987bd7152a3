// Text and path helpers, the line-length check and the CRC-32 of a text.
#include "CommonNonMfcLib/Util.h"

#include <gtest/gtest.h>

namespace {

namespace Util = Orlevant::Util;

TEST(UtilTextTest, TrailingCharacters) {
    struct Case {
        const char* text;
        char ch;
        bool trim;
        const char* expected;
    } const cases[] = {
        {"abc", ';', false, "abc;"},     // appended
        {"abc;", ';', false, "abc;"},    // already there
        {"", ';', false, ""},            // empty stays empty
        {"  ", ';', true, ""},           // trimmed to empty stays empty
        {" abc ", ';', true, "abc;"},    // trimmed first
        {" abc ", ';', false, " abc ;"}, // kept as it is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::WithTrailingChar(c.text, c.ch, c.trim), CString(c.expected)) << c.text;
    }
}

TEST(UtilTextTest, PathSeparatorsAndDirectories) {
    struct Case {
        const char* path;
        const char* withSeparator;
        const char* directory;
    } const cases[] = {
        {"/opt/zarn", "/opt/zarn/", "/opt/zarn\\"},            // names only: "/"; no backslash: keeps text
        {"C:\\Zarn\\work", "C:\\Zarn\\work\\", "C:\\Zarn\\"},   // backslash path: cut after the last one
        {"C:", "C:\\", "C:\\"},                                // a drive colon asks for "\"
        {"C:\\Zarn\\\\", "C:\\Zarn\\\\", "C:\\Zarn\\"},         // trailing backslashes collapse
        {" /tmp/ ", "/tmp/", "/tmp/\\"},                        // trimmed, separator present
        {"", "", ""},                                          // empty stays empty
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::WithTrailingPathSeparator(c.path), CString(c.withSeparator)) << c.path;
        CString directory = c.path;
        Util::ToDirectoryPath(directory);
        EXPECT_EQ(directory, CString(c.directory)) << c.path;
    }
}

TEST(UtilTextTest, SearchAndReplaceWithoutCase) {
    EXPECT_EQ(Util::FindNoCase("Select FROM from", "from", 0), 7);
    EXPECT_EQ(Util::FindNoCase("Select FROM from", "from", 8), 12);
    EXPECT_EQ(Util::FindNoCase("Select", "where", 0), -1);
    struct Case {
        const char* text;
        const char* what;
        const char* replacement;
        const char* expected;
    } const cases[] = {
        {"a TAB b tab", "tab", "table", "a table b table"},  // every case form
        {"xx", "x", "xx", "xxxx"},                          // replacements are not searched again
        {"abc", "", "z", "abc"},                            // nothing to find
        {"abc", "d", "z", "abc"},                           // absent
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::ReplaceNoCase(c.text, c.what, c.replacement), CString(c.expected)) << c.text;
    }
    EXPECT_EQ(Util::DefaultIfEmpty("", "dflt"), CString("dflt"));
    EXPECT_EQ(Util::DefaultIfEmpty("v", "dflt"), CString("v"));
}

TEST(UtilTextTest, CommaLists) {
    struct Case {
        const char* text;
        bool trim;
        bool skipEmpty;
        std::vector<CString> expected;
    } const cases[] = {
        {"a, ,b,", true, true, {"a", "b"}},           // blank item and trailing comma dropped
        {",a", false, false, {"", "a"}},              // leading comma: empty first item
        {"a, b", false, true, {"a", " b"}},           // untrimmed
        {"a,,", false, false, {"a", ""}},             // trailing comma adds no item
        {"", false, false, {}},                       // nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::SplitCommaList(c.text, c.trim, c.skipEmpty), c.expected) << c.text;
    }
}

TEST(UtilTextTest, QuotedPathSegments) {
    struct Case {
        const char* path;
        const char* expected;
    } const cases[] = {
        {"/data/my files/x.csv", "/data/\"my files\"/x.csv/"},  // only the blank segment quoted
        {"rel/a-b_c.d", "rel/a-b_c.d/"},                        // nothing to quote
        {"a b\\c/d", "a b\\c/d/"},                              // a backslash segment stays as it is
        {"a//b", "a//b/"},                                      // empty segment kept
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::QuotePathSegments(c.path), CString(c.expected)) << c.path;
    }
}

TEST(UtilTextTest, Crc32KnownAnswers) {
    struct Case {
        const char* text;
        std::uint32_t crc;
    } const cases[] = {
        {"", 0x00000000},
        {"abc", 0x352441C2},
        {"123456789", 0xCBF43926},  // the check value of the standard CRC-32
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::Crc32OfText(c.text), c.crc) << c.text;
    }
}

TEST(UtilTextTest, LineLengthCheck) {
    CString message = "untouched";
    EXPECT_FALSE(Util::CheckLineLength("ab\ncd\nef", 3, message, '\n'));
    EXPECT_EQ(message, CString("untouched"));

    ASSERT_TRUE(Util::CheckLineLength("ab\ncd\nefg\nhijk", 3, message, '\n'));
    EXPECT_EQ(message, CString("The Line length limit of 3 has been exceeded.\r\n"
                               "Line 2 is too long.  The line contains:\r\n\r\n"
                               "\"efg\"\r\n"
                               "\r\nThe procedure has not been saved."));
    const Util::LongLine last = Util::FindFirstLongLine("a;bcd", 3, ';');
    EXPECT_EQ(last.index, 1);
    EXPECT_EQ(last.line, CString("bcd"));
    EXPECT_EQ(Util::FindFirstLongLine("a;b", 3, ';').index, -1);
}

TEST(UtilTextTest, ListBoxExtentIsWidestPlusAverage) {
    const auto width = [](const CString& text) { return text.GetLength() * 7; };
    EXPECT_EQ(Util::GetListBoxTextExtent({}, width, 6), 0);
    EXPECT_EQ(Util::GetListBoxTextExtent({"ab", "abcd", "a"}, width, 6), 34);
}

}  // namespace

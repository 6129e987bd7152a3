// Text conversions between wide strings and ODBC text arguments.
#include "OdbcDriverManager/OdbcText.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace VxlTest {
namespace {

using Orlevant::SqlWString;

TEST(OdbcTextTest, WideTextRoundTripsThroughUtf16) {
    struct Case {
        const char* name;
        std::wstring text;
        SqlWString utf16;
    };
    const Case cases[] = {
        {"empty", L"", {}},
        {"ASCII", L"DSN", {u'D', u'S', u'N'}},
        {"Latin-1 and euro", L"\u00e9\u20ac", {0x00E9, 0x20AC}},
        {"outside the basic plane becomes a surrogate pair", L"\U0001F600", {0xD83D, 0xDE00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Orlevant::ToSqlWString(c.text), c.utf16);
        EXPECT_EQ(Orlevant::FromSqlWString(c.utf16.data(), c.utf16.size()), c.text);
    }
}

TEST(OdbcTextTest, TextThatUtf16CannotCarryIsABadConversion) {
    const SqlWString loneHigh = {0xD83D, u'x'};
    const SqlWString loneLow = {0xDE00};
    const SqlWString cutPair = {0xD83D};
    for (const SqlWString& text : {loneHigh, loneLow, cutPair}) {
        EXPECT_THROW(Orlevant::FromSqlWString(text.data(), text.size()), std::range_error);
    }
    EXPECT_THROW(Orlevant::ToSqlWString(std::wstring(1, static_cast<wchar_t>(0xD800))), std::range_error);
    EXPECT_THROW(Orlevant::ToSqlWString(std::wstring(1, static_cast<wchar_t>(0x110000))), std::range_error);
}

TEST(OdbcTextTest, TextArgumentsFollowTheOdbcLengthRule) {
    const SQLCHAR narrow[] = "abc\xC3\xA9";
    const SqlWString wide = Orlevant::ToSqlWString(L"abc\u00e9");
    struct Case {
        const char* name;
        SQLSMALLINT length;
        std::wstring expected;
    };
    const Case cases[] = {
        {"SQL_NTS reads to the terminator", SQL_NTS, L"abc\u00e9"},
        {"a positive length reads that many", 2, L"ab"},
        {"zero is empty", 0, L""},
        {"other negative lengths are empty", -5, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Orlevant::AnsiTextArgumentToWString(narrow, c.length), c.expected);
        EXPECT_EQ(Orlevant::WideTextArgumentToWString(wide.c_str(), c.length), c.expected);
    }
    EXPECT_EQ(Orlevant::AnsiTextArgumentToWString(nullptr, 0), L"");
    EXPECT_THROW(Orlevant::AnsiTextArgumentToWString(nullptr, SQL_NTS), std::logic_error);
    EXPECT_THROW(Orlevant::WideTextArgumentToWString(nullptr, 3), std::logic_error);
    const SQLCHAR invalidUtf8[] = "\xFF";
    EXPECT_THROW(Orlevant::AnsiTextArgumentToWString(invalidUtf8, SQL_NTS), std::range_error);
}

TEST(OdbcTextTest, CheckedCastToSizeRefusesNegativeValues) {
    EXPECT_EQ(Orlevant::CheckedCastToSize(42), 42u);
    try {
        Orlevant::CheckedCastToSize(-2);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "-2 is out of range: < 0");
    }
}

TEST(OdbcTextTest, OutputTextIsCutToTheBufferAndAlwaysTerminated) {
    SQLCHAR buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(Orlevant::WriteOutputText("abc", buffer, 4));
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "abc");
    EXPECT_TRUE(Orlevant::WriteOutputText("abcd", buffer, 4));
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "abc");
    EXPECT_TRUE(Orlevant::WriteOutputText("abcd", nullptr, 4));
}

// A narrow text cut for a caller's buffer keeps whole characters only.
TEST(OdbcTextTest, Utf8OutputTextIsCutOnACharacterBoundary) {
    struct Case {
        const char* name;
        std::string text;
        std::int64_t bufferBytes;
        std::string written;
        bool cut;
    };
    const Case cases[] = {
        {"fits with its terminator", "Z\xC3\xBCrich", 8, "Z\xC3\xBCrich", false},
        {"ASCII is cut at the byte", "abcd", 3, "ab", true},
        {"a two-byte character that does not fit goes whole", "a\xC3\xBC", 3, "a", true},
        {"a three-byte character cut after its first byte", "a\xE2\x82\xAC", 3, "a", true},
        {"a three-byte character cut after its second byte", "a\xE2\x82\xAC", 4, "a", true},
        {"a four-byte character cut after its third byte", "a\xF0\x9D\x84\x9E", 5, "a", true},
        {"a four-byte character that just fits", "a\xF0\x9D\x84\x9E", 6, "a\xF0\x9D\x84\x9E", false},
        {"a cut right after a whole character", "\xC3\xBC\xC3\xBC", 3, "\xC3\xBC", true},
        {"stray continuation bytes are cut like any bytes", "\x80\x80\x80\x80\x80", 3, "\x80\x80", true},
        {"a buffer of one byte holds the terminator only", "\xC3\xBC", 1, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string buffer(16, 'x');
        EXPECT_EQ(Orlevant::WriteOutputUtf8Text(c.text, reinterpret_cast<SQLCHAR*>(buffer.data()), c.bufferBytes),
                  c.cut);
        EXPECT_EQ(std::string(buffer.c_str()), c.written);
    }
    EXPECT_TRUE(Orlevant::WriteOutputUtf8Text("a", nullptr, 4));
    EXPECT_FALSE(Orlevant::WriteOutputUtf8Text("", nullptr, 4));
}

TEST(OdbcTextTest, Utf16OutputTextIsNeverCutInsideASurrogatePair) {
    const SqlWString text = {u'Z', 0x00FC, 0xD83D, 0xDE00};  // "Zü😀"
    struct Case {
        std::int64_t bufferCharacters;
        SqlWString written;
        bool cut;
    };
    const Case cases[] = {
        {5, text, false},
        {4, {u'Z', 0x00FC}, true},
        {3, {u'Z', 0x00FC}, true},
        {2, {u'Z'}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bufferCharacters);
        std::array<SQLWCHAR, 8> buffer{};
        buffer.fill(u'x');
        EXPECT_EQ(Orlevant::WriteOutputUtf16Text(text, buffer.data(), c.bufferCharacters), c.cut);
        EXPECT_EQ(SqlWString(buffer.data()), c.written);
    }
}

// A wide argument goes narrow as UTF-8, or not at all when it cannot be carried whole.
TEST(OdbcTextTest, WideArgumentsNarrowToUtf8OrNotAtAll) {
    const SqlWString mixed = {u'Z', 0x00FC, 0xD83D, 0xDE00};  // "Zü😀"
    const SqlWString loneHigh = {u'x', 0xD83D};
    struct Case {
        const char* name;
        const SQLWCHAR* text;
        std::int64_t length;
        std::int64_t maxBytes;
        bool converted;
        std::string narrow;
    };
    const Case cases[] = {
        {"SQL_NTS reads to the terminator", mixed.c_str(), SQL_NTS, 100, true, "Z\xC3\xBC\xF0\x9F\x98\x80"},
        {"a length counts UTF-16 units", mixed.c_str(), 2, 100, true, "Z\xC3\xBC"},
        {"a zero length is the empty text", mixed.c_str(), 0, 100, true, ""},
        {"other negative lengths are the driver manager's to judge", mixed.c_str(), -7, 100, false, ""},
        {"an unpaired surrogate stays wide", loneHigh.c_str(), SQL_NTS, 100, false, ""},
        {"a surrogate pair cut by the length stays wide", mixed.c_str(), 3, 100, false, ""},
        {"UTF-8 longer than the narrow length can give stays wide", mixed.c_str(), SQL_NTS, 6, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orlevant::NarrowArgument argument(c.text, c.length, c.maxBytes);
        ASSERT_EQ(argument.Converted(), c.converted);
        if (c.converted) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(argument.Pointer()),
                                  static_cast<std::size_t>(argument.Length())),
                      c.narrow);
        }
    }
    Orlevant::NarrowArgument none(nullptr, 0, 100);
    EXPECT_TRUE(none.Converted());
    EXPECT_EQ(none.Pointer(), nullptr);
    EXPECT_EQ(none.Length(), 0);
}

}  // namespace
}  // namespace VxlTest

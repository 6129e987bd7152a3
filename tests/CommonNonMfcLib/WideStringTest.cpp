// Wide-string helpers: conversions, comparison, replacing, splitting.
#include "CommonNonMfcLib/WideString.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "TempDir.h"

namespace {

// Maps a difference to -1, 0 or 1, so that a table can state only the direction: -32 gives 0 - 1 =
// -1.
int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

TEST(WideStringTest, Utf8RoundTripAndInvalidInput) {
    // The four characters take one, two, three and four bytes in UTF-8, so each length of sequence
    // is converted both ways.
    const std::wstring text = L"a\u00e9\u20ac\U0001F600";
    EXPECT_EQ(Orlevant::Utf16ToUtf8(text), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Orlevant::Utf8ToUtf16(Orlevant::Utf16ToUtf8(text)), text);
    const char* invalid[] = {
        "\xC3",              // truncated sequence
        "\xC0\xAF",          // overlong slash
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\x80",              // stray continuation byte
        "\xE2\x28\xA1",      // bad continuation byte
    };
    for (const char* bytes : invalid) {
        EXPECT_THROW(Orlevant::Utf8ToUtf16(bytes), std::range_error) << bytes;
    }
    try {
        Orlevant::Utf16ToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800)));
        // Reached only when the conversion returned without throwing.
        FAIL() << "no exception";
    } catch (const std::range_error& error) {
        EXPECT_STREQ(error.what(), "bad conversion");
    }
}

TEST(WideStringTest, CompareNatural) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool ignoreCase;
        int expectedSign;
    };
    // Character by character, file10 would sort before file9, as 1 is below 9; the expected 1
    // needs 10 and 9 compared as numbers. The second row swaps the operands, so the sign must
    // flip.
    const Case cases[] = {
        {L"file10", L"file9", true, 1},    // digit runs by value
        {L"file9", L"file10", true, -1},
        {L"File1", L"file1", false, -1},   // raw difference of F and f
        {L"File1", L"file1", true, 0},
        {L"a1", L"a12", true, -1},         // longer digit run after equal digit
        {L"abc", L"abd", true, -1},
        {L"x", L"x", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(Orlevant::CompareNatural(c.a, c.b, c.ignoreCase)), c.expectedSign)
            << Orlevant::Utf16ToUtf8(c.a) << " vs " << Orlevant::Utf16ToUtf8(c.b);
    }
    // The table checks signs only; this pins the exact value, 70 - 102 = -32.
    EXPECT_EQ(Orlevant::CompareNatural(L"File1", L"file1", false), L'F' - L'f');
}

TEST(WideStringTest, CamelCaseToSnakeCase) {
    // Letters keep their case and only underscores are added. In a run of capitals the break comes
    // before the last one when a small letter follows, so HTTPServer splits before its S. An
    // underscore after a capital gains another, one after a small letter does not.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"fooBar", L"foo_Bar"},
        {L"HTTPServer", L"HTTP_Server"},
        {L"A1", L"A_1"},
        {L"A_", L"A__"},
        {L"a1", L"a_1"},
        {L"already_snake", L"already_snake"},
        {L"", L""},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(Orlevant::CamelCaseToSnakeCase(input), expected) << Orlevant::Utf16ToUtf8(input);
    }
}

TEST(WideStringTest, ReplaceSearchAndTrim) {
    std::wstring text = L"aaa";
    // The first two letters become one and the search resumes at the last a, which is too short to
    // match. Searching again from the start would shrink the text to a single a.
    Orlevant::ReplaceAll(text, L"aa", L"a");
    EXPECT_EQ(text, L"aa");  // the search continues after the inserted text
    std::wstring mixed = L"Select x FROM t from u";
    Orlevant::ReplaceAllNoCase(mixed, L"from", L"IN");
    EXPECT_EQ(mixed, L"Select x IN t IN u");
    std::wstring unchanged = L"abc";
    // An empty search text is found at every position, so a plain find-and-insert loop would never
    // end; it has to count as nothing to replace.
    Orlevant::ReplaceAll(unchanged, L"", L"x");
    EXPECT_EQ(unchanged, L"abc");

    EXPECT_EQ(Orlevant::FindNoCase(L"Hello World", L"WORLD", 0), 6u);
    // The only match is at 0, before the starting position 1.
    EXPECT_EQ(Orlevant::FindNoCase(L"Hello World", L"hello", 1), std::wstring::npos);
    EXPECT_EQ(Orlevant::CompareNoCase(L"abc", L"ABC"), 0);
    EXPECT_TRUE(Orlevant::EndsWith(L"name.dat", L".dat"));
    // The suffix is longer than the text: an unsigned 2 - 4 would wrap, so the lengths have to be
    // compared first.
    EXPECT_FALSE(Orlevant::EndsWith(L"at", L".dat"));

    std::wstring padded = L" \t x y \n";
    EXPECT_EQ(Orlevant::Trim(padded), L"x y");
}

TEST(WideStringTest, Splitting) {
    using Pieces = std::vector<std::wstring>;
    // A comma ends a piece rather than separating two: the empty piece between two commas is kept,
    // but the last comma opens no further one. Hence a lone comma gives one empty piece and an
    // empty text gives none.
    EXPECT_EQ(Orlevant::SplitAtCommas(L"a,,b,"), (Pieces{L"a", L"", L"b"}));
    EXPECT_EQ(Orlevant::SplitAtCommas(L","), (Pieces{L""}));
    EXPECT_EQ(Orlevant::SplitAtCommas(L""), Pieces{});
    EXPECT_EQ(Orlevant::SplitByCharacter(L"a;b;", L';'), (Pieces{L"a", L"b"}));
    EXPECT_EQ(Orlevant::SplitByCharacter(L";a", L';'), (Pieces{L"", L"a"}));
}

TEST(WideStringTest, NormalizeTextForms) {
    const std::wstring composed = L"\u00e9";
    const std::wstring decomposed = L"e\u0301";
    EXPECT_EQ(Orlevant::NormalizeText(0, decomposed), composed);
    EXPECT_EQ(Orlevant::NormalizeText(1, composed), decomposed);
    EXPECT_EQ(Orlevant::NormalizeText(2, L"\uFB01"), L"fi");       // compatibility ligature
    EXPECT_EQ(Orlevant::NormalizeText(3, L"\u00BD"), L"1\u20442");  // one half
    // The decomposed text is used because composing it by mistake would change it and show.
    EXPECT_EQ(Orlevant::NormalizeText(4, decomposed), decomposed);   // unknown form
    EXPECT_EQ(Orlevant::NormalizeText(0, L""), L"");
}

TEST(WideStringTest, TextFiles) {
    VxlTest::TempDir dir;
    VxlTest::WriteFileBytes(dir / "a.txt", "one\ncaf\xC3\xA9");
    const std::wstring directory = Orlevant::Utf8ToUtf16(dir.path().string());
    // The file's last line has no line break; the reader adds one.
    EXPECT_EQ(Orlevant::ReadTextFile(directory + L"/a.txt"), L"one\ncaf\u00e9\n");
    EXPECT_EQ(Orlevant::ReadTextFile(directory + L"/missing.txt"), L"");
    VxlTest::WriteFileBytes(dir / "crlf.txt", "one\r\n\r\ntwo\rx\r\n");
    // Each CR LF pair becomes one LF and the empty line stays, while a CR inside a line is kept as
    // text.
    EXPECT_EQ(Orlevant::ReadTextFile(directory + L"/crlf.txt"), L"one\n\ntwo\rx\n");
    EXPECT_TRUE(Orlevant::FileExistsInDirectory(directory, L"a.txt"));
    EXPECT_TRUE(Orlevant::FileExistsInDirectory(directory + L"/", L"a.txt"));
    EXPECT_FALSE(Orlevant::FileExistsInDirectory(directory, L"b.txt"));
}

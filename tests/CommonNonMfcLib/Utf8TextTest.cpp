// Measuring and cutting UTF-8 texts on character boundaries.
#include "CommonNonMfcLib/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "ü" is two bytes, "€" three, "𝄞" four.
const std::string kMixed = "a\xC3\xBC\xE2\x82\xAC\xF0\x9D\x84\x9E" "b";

struct CutCase {
    std::string text;
    size_t limit;
    size_t expected;
};

}  // namespace

TEST(Utf8TextTest, CharacterCountTakesEveryMalformedByteAsOne) {
    EXPECT_EQ(Orlevant::Utf8CharacterCount(kMixed), 5u);
    EXPECT_EQ(Orlevant::Utf8CharacterCount(""), 0u);
    EXPECT_EQ(Orlevant::Utf8CharacterCount("\xC3"), 1u);          // lead byte without its end
    EXPECT_EQ(Orlevant::Utf8CharacterCount("\xBC\xBC"), 2u);      // stray continuation bytes
    EXPECT_EQ(Orlevant::Utf8CharacterCount("\xE2\x82" "a"), 3u);  // sequence broken by a letter
}

TEST(Utf8TextTest, PrefixOfCharacters) {
    const CutCase cases[] = {
        {kMixed, 0, 0}, {kMixed, 1, 1}, {kMixed, 2, 3}, {kMixed, 3, 6}, {kMixed, 4, 10}, {kMixed, 9, 11},
        {"\xFF\xFE" "ab", 2, 2},  // malformed bytes are characters of their own
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Orlevant::Utf8PrefixBytes(c.text, c.limit), c.expected) << c.limit;
    }
}

TEST(Utf8TextTest, ByteCapacityNeverCutsInsideACharacter) {
    const CutCase cases[] = {
        {kMixed, 2, 1},   // inside "ü"
        {kMixed, 3, 3},   // right after "ü"
        {kMixed, 5, 3},   // inside "€"
        {kMixed, 9, 6},   // inside "𝄞"
        {kMixed, 10, 10}, // right after "𝄞"
        {kMixed, 99, 11}, // the whole text fits
        {"ab\xFF" "c", 3, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Orlevant::Utf8BoundaryBefore(c.text, c.limit), c.expected) << c.limit;
    }
}

TEST(Utf8TextTest, TailCutShortByADriverIsDropped) {
    const CutCase cases[] = {
        {"ab\xC3", 0, 2},           // two-byte character cut after its lead
        {"a\xE2\x82", 0, 1},        // three-byte character cut after two bytes
        {"a\xF0\x9D\x84", 0, 1},    // four-byte character cut after three bytes
        {"a\xC3\xBC", 0, 3},        // complete
        {"a\xBC", 0, 2},            // stray continuation: nothing to complete
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Orlevant::Utf8WithoutCutTail(c.text), c.expected) << c.text.size();
    }
}

TEST(Utf8TextTest, DriverBufferEndsOnABoundaryOnlyWhenCut) {
    char cut[] = "ab\xC3";
    Orlevant::Utf8EndCutBufferOnBoundary(cut, 9, sizeof cut);
    EXPECT_STREQ(cut, "ab");
    // Not cut: a stray lead byte at the end is the driver's own text.
    char whole[] = "ab\xC3";
    Orlevant::Utf8EndCutBufferOnBoundary(whole, 3, sizeof whole);
    EXPECT_STREQ(whole, "ab\xC3");
}

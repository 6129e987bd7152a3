// The stored-password scrambler: known stored forms, lengths, foreign values and the key setting.
#include "RepositoryAccess/PasswordScrambler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Platform/Env/Environment.h"
#include "RepositoryAccess/CVxlMetaCom.h"

namespace {

// Any key that is not 32 printable characters selects the built-in one.
const PasswordScrambler kBuiltIn{CString()};
// Exactly 32 printable characters, the only shape accepted as a key; the fallback test below
// varies it by a character.
const CString kOverrideKey = "Override-Key_0123456789abcdefghi";
// Has to stay below kOverrideKey, because objects at namespace scope in one file are initialized
// in the order of their definitions.
const PasswordScrambler kOverride{kOverrideKey};

// n characters that cover high bytes and ";" but never NUL.
CString VariedText(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        // The remainder is 0 to 254, so the result is 1 to 255: i = 0 gives 12 and i = 1 gives 49.
        // As 37 and 255 share no factor, values repeat only after 255 characters.
        text += static_cast<char>(1 + (i * 37 + 11) % 255);
    }
    return CString(text);
}

::testing::AssertionResult RoundTrips(const PasswordScrambler& scrambler, const CString& plain) {
    const CString stored = scrambler.Scramble(plain);
    const int n = plain.GetLength();
    // The block has room for the text and at least one more byte, in steps of 8, 16 and 32: 6
    // characters take 8, 7 take 16, and 31 take exactly 32. One length character precedes it, or
    // three characters in the substituted shape that starts with "z".
    const int block = n <= 6 ? 8 : n <= 14 ? 16 : n <= 30 ? 32 : n + 1;
    // The length is tested first because an empty text is stored as empty and has no character 0.
    const bool substituted = stored.GetLength() > 0 && stored.GetAt(0) == 'z';
    const int expectedLength = n == 0 ? 0 : block + (substituted ? 3 : 1);
    if (stored.GetLength() != expectedLength) {
        return ::testing::AssertionFailure()
               << "length " << n << " stored as " << stored.GetLength() << " characters, expected " << expectedLength;
    }
    if (scrambler.Unscramble(stored) != plain) {
        return ::testing::AssertionFailure() << "length " << n << " does not restore";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// Fixed stored forms catch what a round trip cannot: a change made alike to Scramble and
// Unscramble would still restore, but passwords already stored would no longer be readable.
TEST(ScramblerTest, KnownStoredForms) {
    struct Case {
        const char* name;
        const PasswordScrambler& scrambler;
        CString plain;
        CString stored;
    };
    const Case cases[] = {
        {"one character, filler to 8", kBuiltIn, "a", "\x08*}&\x01uqJ\x09"},
        {"zero bytes substituted by 2, since 1 occurs", kBuiltIn, "$$", "z\x08\x02+8\x02\x01uqJ\x09"},
        {"high bytes", kBuiltIn, "caf\xC3\xA9 \xE2\x82\xAC",
         "\x10\x22\x7F" "Ed\xB2\xDDl\xEC\xF4\xE8" "2\x05\x18\x04kV"},
        {"31 or more: no filler", kBuiltIn, CString('x', 40),
         ")\x01" "d\\z\x09\x0C" "4v\x0E<@vlq\x1D!1\x0BS\x0Ai\x08|zX\x0Fl\x01#i4\x16\x0D" "0w\x1B\\7!\x03" "1"},
        {"another key", kOverride, "secret", "\x08$>&\x0A!fi9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.scrambler.Scramble(c.plain), c.stored) << c.name;
        EXPECT_EQ(c.scrambler.Unscramble(c.stored), c.plain) << c.name;
    }
}

TEST(ScramblerTest, EveryLengthUpTo126Restores) {
    for (const PasswordScrambler* scrambler : {&kBuiltIn, &kOverride}) {
        // 126 characters need a block of 127, the largest length a signed byte can hold. 121 is
        // left out here because its block length reads as the "z" marker; the next test covers it.
        for (int n = 0; n <= 126; ++n) {
            if (n != 121) {
                EXPECT_TRUE(RoundTrips(*scrambler, VariedText(n)));
            }
        }
    }
}

TEST(ScramblerTest, Length121RestoresOnlyInTheSubstitutedShape) {
    // The block length 122 is "z", so a stored form of the plain shape reads as the
    // substituted one and does not restore.
    EXPECT_EQ(kBuiltIn.Scramble(CString('!', 121)), "");
    const CString substituted = kBuiltIn.Scramble(CString('s', 121));
    // The first z marks the substituted shape and the second is the block length, 121 + 1 = 122.
    EXPECT_EQ(substituted.Left(2), "zz");
    EXPECT_TRUE(RoundTrips(kBuiltIn, CString('s', 121)));
}

// There are two ranges above 126: up to 249 characters Scramble refuses with the empty text, and
// from 250 on both directions hand the text back unchanged.
TEST(ScramblerTest, LongTexts) {
    for (int n : {127, 128, 200, 249}) {
        EXPECT_EQ(kBuiltIn.Scramble(VariedText(n)), "") << n;
    }
    for (int n : {250, 600}) {
        const CString text = VariedText(n);
        EXPECT_EQ(kBuiltIn.Scramble(text), text) << n;
        EXPECT_EQ(kBuiltIn.Unscramble(text), text) << n;
    }
}

TEST(ScramblerTest, ForeignValuesGiveTheEmptyTextOrStopAtZero) {
    // Built from the built-in keystream, whose first bytes are 40, 28 and 36.
    const struct {
        const char* name;
        CString stored;
        CString plain;
    } cases[] = {
        {"empty", "", ""},
        {"substituted shape without its leading bytes", "z", ""},
        {"substituted shape without a block", "zAB", ""},
        {"length byte beyond the block", "\x01L", ""},
        {"negative length byte", "\x01\xA8", ""},
        {"restored zero ends the text", "\x04,]$x", "A"},
    };
    // In the last case the block bytes combine by XOR with 40, 28 and 36 into 4, "A" and 0. The 4
    // still fits the block of four, and the 0 ends the text after one character. In the two length
    // cases the first byte gives 100 and -128, which no block of one can hold.
    for (const auto& c : cases) {
        EXPECT_EQ(kBuiltIn.Unscramble(c.stored), c.plain) << c.name;
    }
}

TEST(ScramblerTest, UnusableKeysFallBackToTheBuiltInKey) {
    const CString plain = "secret";
    // One key is too short and one has 33 characters; the last two have the right length but hold
    // a tab or a high byte, so length alone is not enough.
    for (const CString& key : {CString("short"), kOverrideKey + "x", CString("Override-Key_0123456789abcdefgh\t"),
                               CString("Override-Key_0123456789abcdefgh\xE9")}) {
        EXPECT_EQ(PasswordScrambler(key).Scramble(plain), kBuiltIn.Scramble(plain)) << key.GetString();
    }
    // Without this the loop would prove nothing, as it would also pass if the key had no effect.
    EXPECT_NE(kOverride.Scramble(plain), kBuiltIn.Scramble(plain));
}

// The key is read once per process, so each case runs in a fresh copy of this test.
TEST(ScramblerTest, KeyComesFromTheEnvironment) {
    // The default style forks, and the child could inherit a key already read by an earlier test;
    // this style starts the program anew.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto scrambledWith = [](const CString& value) {
        // Must come before the first use of meta, since a later change to the variable would go
        // unnoticed.
        Platform::Env::SetEnvironmentVariable(PasswordScrambler::KeyVariable, value.str());
        CVxlMetaCom meta;
        const CString stored = meta.ScramblePassword("secret");
        // The exit code carries the result to the parent process: 1 for the override key, 2 for
        // the built-in one, 3 for neither.
        std::exit(stored == kOverride.Scramble("secret")   ? 1
                  : stored == kBuiltIn.Scramble("secret") ? 2
                                                            : 3);
    };
    EXPECT_EXIT(scrambledWith(kOverrideKey), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(scrambledWith(CString('k', 31)), ::testing::ExitedWithCode(2), "");
}

TEST(ScramblerTest, MetaComRefusesTextsThatDoNotRestore) {
    CVxlMetaCom meta;
    // Here 121 characters fall into the plain shape that does not restore, and 130 lie in the
    // refused range; both must give the empty text.
    EXPECT_EQ(meta.ScramblePassword(VariedText(121)), "");
    EXPECT_EQ(meta.ScramblePassword(VariedText(130)), "");
    const CString stored = meta.ScramblePassword("p;w\xFF");
    EXPECT_EQ(meta.UnscramblePassword(stored), "p;w\xFF");
}

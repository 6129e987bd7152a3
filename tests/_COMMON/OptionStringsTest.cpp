// Option strings: appending, reading, rewriting and removing entries.
#include "_COMMON/OptionStrings.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

::testing::AssertionResult PositionIs(const CString& options, const char* key, OptionPosition want) {
    // All four fields are compared, so a test can pass {} to demand the result for an entry that
    // is absent.
    const OptionPosition got = FindOptionText(options, key);
    if (got.keyStart == want.keyStart && got.valueStart == want.valueStart &&
        got.valueLength == want.valueLength && got.end == want.end) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\"" << options.GetString() << "\" key " << key << ": got {"
                                         << got.keyStart << ", " << got.valueStart << ", " << got.valueLength
                                         << ", " << got.end << "}";
}

// One edit of an option string: the text before it, the change made in place and the text expected
// after it.
struct EditCase {
    const char* name;
    const char* before;
    std::function<void(CString&)> edit;
    const char* after;
};

::testing::AssertionResult EditGives(const EditCase& c) {
    // Works on a copy, so the case keeps its original text and can be run again.
    CString options = c.before;
    c.edit(options);
    if (options == c.after) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << c.name << ": got \"" << options.GetString() << "\"";
}

}  // namespace

TEST(OptionStringsTest, Append) {
    // A text is stored as key, length and value. The length counts the characters really written:
    // "abcdefg" cut to 3 gives T=03;abc;. The width only pads it with zeros, so 7 with width 4
    // becomes 0007, while 12 with width 1 stays 12. The last argument decides whether an empty
    // text is written at all.
    const EditCase cases[] = {
        {"flag", "A;", [](CString& o) { AppendOptionFlag(o, "F", true); }, "A;F;"},
        {"cleared flag", "A;", [](CString& o) { AppendOptionFlag(o, "F", false); }, "A;"},
        {"number", "", [](CString& o) { AppendOptionInt(o, "N", -12); }, "N=-12;"},
        {"padded length", "", [](CString& o) { AppendOptionText(o, "T", "abc;def", 4, 0, false); },
         "T=0007;abc;def;"},
        {"plain length", "", [](CString& o) { AppendOptionText(o, "T", "abc;def", 0, 0, false); }, "T=7;abc;def;"},
        {"width is a minimum", "", [](CString& o) { AppendOptionText(o, "T", "abcdefghijkl", 1, 0, false); },
         "T=12;abcdefghijkl;"},
        {"cut to maxLength", "", [](CString& o) { AppendOptionText(o, "T", "abcdefg", 2, 3, false); },
         "T=03;abc;"},
        {"empty skipped", "A;", [](CString& o) { AppendOptionText(o, "T", "", 2, 0, false); }, "A;"},
        {"empty kept", "A;", [](CString& o) { AppendOptionText(o, "T", "", 2, 0, true); }, "A;T=00;;"},
    };
    for (const EditCase& c : cases) {
        EXPECT_TRUE(EditGives(c));
    }
}

TEST(OptionStringsTest, ReadNumbersAndFlags) {
    // Holds one entry for each way a number can be read. The last entry lacks its ";" on purpose,
    // so it must stay at the end.
    const CString options = "FLAG;COUNT=42;BAD=x1;NEG=-7;SPLIT=12ab;BIG=99999999999;OPEN=5";
    const struct {
        const char* key;
        int value;
    } cases[] = {
        {"COUNT", 42}, {"BAD", 0}, {"NEG", -7}, {"SPLIT", 12},
        {"BIG", 2147483647},  // an overflow gives the largest int
        {"OPEN", -1},         // no closing ";"
        {"MISSING", -1},
        {"UNT", 42},  // a key that ends a longer key is found inside it
    };
    // The default of -1 comes back only for a missing or unclosed entry. A closed entry without
    // digits gives 0, and "12ab" gives its leading 12, so a caller cannot take 0 as proof of a
    // well-formed number.
    for (const auto& c : cases) {
        EXPECT_EQ(GetOptionInt(options, c.key, -1), c.value) << c.key;
    }
    // A flag is a key followed directly by ";", a key with a value is followed by "=". Each check
    // rejects the other form.
    EXPECT_TRUE(HasOptionFlag(options, "FLAG"));
    EXPECT_FALSE(HasOptionFlag(options, "COUNT"));
    EXPECT_TRUE(HasOptionKey(options, "COUNT"));
    EXPECT_FALSE(HasOptionKey(options, "FLAG"));
}

TEST(OptionStringsTest, ReadTexts) {
    // The values hold ";" and "=" themselves. They can be read because the stored length, and not
    // the next ";", tells where a value ends. For A the value starts at 4, takes 3 characters and
    // is closed at 7, so the entry ends at 8.
    const CString options = "A=3;x;y;LONGKEY=2;ab;SEMI=5;a;b=c;EMPTY=00;;";
    EXPECT_TRUE(PositionIs(options, "A", {0, 4, 3, 8}));
    EXPECT_EQ(GetOptionText(options, "A", "-"), "x;y");
    EXPECT_EQ(GetOptionText(options, "SEMI", "-"), "a;b=c");
    // KEY is found inside LONGKEY, as with numbers. A key that is the tail of another one can
    // therefore read the other's value.
    EXPECT_EQ(GetOptionText(options, "KEY", "-"), "ab");
    // A kept empty value is written with length 0 and reads as absent.
    EXPECT_TRUE(PositionIs(options, "EMPTY", {}));
    EXPECT_EQ(GetOptionText(options, "EMPTY", "-"), "-");
    EXPECT_EQ(GetOptionText(options, "NONE", "-"), "-");
}

TEST(OptionStringsTest, MalformedLengthsReadAsAbsent) {
    // Each length here is unusable in a different way. None of them may lead to a partial value or
    // to reading beyond the text.
    const struct {
        const char* name;
        const char* options;
    } cases[] = {
        {"negative", "T=-2;abc;"},
        {"past the end", "T=9;abc;"},
        {"huge", "T=99999999999;abc;"},
        {"not a number", "T=x;abc;"},
        {"no closing semicolon", "T=3"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(PositionIs(c.options, "T", {})) << c.name;
        EXPECT_EQ(GetOptionText(c.options, "T", "-"), "-") << c.name;
        // Removing relies on the same position. Without a usable length the end of the entry is
        // unknown, so the text must stay exactly as it was.
        CString options = c.options;
        RemoveOptionText(options, "T");
        EXPECT_EQ(options, c.options) << c.name;
    }
    // The value may end the text without its closing ";".
    EXPECT_TRUE(PositionIs("T=3;abc", "T", {0, 4, 3, 8}));
    // This text has 7 characters, yet the entry's end is reported as 8, as if the ";" were there.
    // Code that uses the end has to allow for it lying one past the text.
    EXPECT_EQ(GetOptionText("T=3;abc", "T", "-"), "abc");
}

TEST(OptionStringsTest, SetAndRemove) {
    // Numbers and texts are set differently: a number is taken out and appended at the end, while
    // a text keeps its place among the entries. An unclosed number is neither replaced nor
    // duplicated. Clearing a flag removes each occurrence of it.
    const EditCase cases[] = {
        {"flag added once", "F;", [](CString& o) { SetOptionFlag(o, "F", true); }, "F;"},
        {"flag added", "A=1;", [](CString& o) { SetOptionFlag(o, "F", true); }, "A=1;F;"},
        {"flag cleared everywhere", "F;A=1;F;", [](CString& o) { SetOptionFlag(o, "F", false); }, "A=1;"},
        {"number moves to the end", "A=1;N=5;B;", [](CString& o) { SetOptionInt(o, "N", 6); }, "A=1;B;N=6;"},
        {"number appended", "A=1;", [](CString& o) { SetOptionInt(o, "N", 6); }, "A=1;N=6;"},
        {"unclosed number untouched", "A=1;N=5", [](CString& o) { SetOptionInt(o, "N", 6); }, "A=1;N=5"},
        {"text rewritten in place", "A=1;T=02;ab;B;",
         [](CString& o) { SetOptionText(o, "T", "wxyz", 2, 0, false); }, "A=1;T=04;wxyz;B;"},
        {"text removed by empty value", "A=1;T=02;ab;B;",
         [](CString& o) { SetOptionText(o, "T", "", 2, 0, false); }, "A=1;B;"},
        {"text appended", "A=1;", [](CString& o) { SetOptionText(o, "T", "v;w", 0, 0, false); }, "A=1;T=3;v;w;"},
        {"number removed", "A=1;N=5;B;", [](CString& o) { RemoveOptionInt(o, "N"); }, "A=1;B;"},
        {"unclosed number kept", "A=1;N=5", [](CString& o) { RemoveOptionInt(o, "N"); }, "A=1;N=5"},
        {"text removed", "A=1;T=3;a;b;B;", [](CString& o) { RemoveOptionText(o, "T"); }, "A=1;B;"},
    };
    for (const EditCase& c : cases) {
        EXPECT_TRUE(EditGives(c));
    }
}

TEST(OptionStringsTest, SetTextOverAMalformedEntryReadsBack) {
    // The same edit serves all the cases, so the results differ only through the damaged entry
    // that was there before.
    const auto set = [](CString& o) { SetOptionText(o, "T", "new", 0, 0, false); };
    // Only the part that can be recognised is replaced. In "T=x;abc;" that is "T=x;", so "abc;"
    // stays behind the new entry. In "T=0;;" both semicolons belong to the empty value and go with
    // it.
    const EditCase cases[] = {
        {"empty value kept with keepEmpty", "A=1;T=0;;B;", set, "A=1;T=3;new;B;"},
        {"length not a number", "A=1;T=x;abc;B;", set, "A=1;T=3;new;abc;B;"},
        {"length past the end", "A=1;T=99;ab", set, "A=1;T=3;new;ab"},
        {"no closing semicolon", "A=1;T=3", set, "A=1;T=3;new;"},
    };
    for (const EditCase& c : cases) {
        EXPECT_TRUE(EditGives(c));
        CString options = c.before;
        c.edit(options);
        // The new entry must come before any leftover text, or this read would find the damaged
        // one. The entry in front of it must survive as well.
        EXPECT_EQ(GetOptionText(options, "T", "-"), "new") << c.name;
        EXPECT_EQ(GetOptionInt(options, "A", 0), 1) << c.name;
    }
}

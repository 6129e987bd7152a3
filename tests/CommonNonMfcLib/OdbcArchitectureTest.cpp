// Text forms of the ODBC architecture.
#include "CommonNonMfcLib/OdbcArchitecture.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "CommonNonMfcLib/WideString.h"

using Orlevant::OdbcArchitecture;

TEST(OdbcArchitectureTest, ExactTextsOnly) {
    EXPECT_EQ(Orlevant::OdbcArchitectureFromUtf8("64"), OdbcArchitecture::Bits64);
    EXPECT_EQ(Orlevant::OdbcArchitectureFromUtf8("32"), OdbcArchitecture::Bits32);
    // Near misses: the text must match exactly, with no trimming and no number parsing, so "032"
    // is refused although it reads as 32.
    for (const char* text : {" 64", "64 ", "x64", "", "032"}) {
        EXPECT_FALSE(Orlevant::OdbcArchitectureFromUtf8(text).has_value()) << text;
        EXPECT_THROW(Orlevant::OdbcArchitectureFromWStringOrThrow(Orlevant::Utf8ToUtf16(text)), std::out_of_range);
    }
    // Bytes that are not UTF-8 raise an error instead of giving an empty result, so callers of the
    // optional form still have to expect an exception.
    EXPECT_THROW(Orlevant::OdbcArchitectureFromUtf8("\xFF"), std::range_error);
}

TEST(OdbcArchitectureTest, ToTextRefusesUnknownValues) {
    EXPECT_EQ(Orlevant::OdbcArchitectureToWString(OdbcArchitecture::Bits32), L"32");
    EXPECT_EQ(Orlevant::OdbcArchitectureToUtf8(OdbcArchitecture::Bits64), "64");
    // The cast makes a value that is neither enumerator; both text forms must throw for it rather
    // than return some text.
    const auto invalid = static_cast<OdbcArchitecture>(2);
    try {
        Orlevant::OdbcArchitectureToUtf8(invalid);
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "Invalid architecture enum");
    }
    EXPECT_THROW(Orlevant::OdbcArchitectureToWString(invalid), std::out_of_range);
}

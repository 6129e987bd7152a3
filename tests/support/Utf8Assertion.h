// Utf8Assertion: a check that explains which text is not UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "CommonNonMfcLib/WideString.h"

namespace VxlTest {

inline ::testing::AssertionResult IsUtf8(const std::string& text) {
    try {
        Orlevant::Utf8ToUtf16(text);
        return ::testing::AssertionSuccess();
    } catch (const std::range_error&) {
        return ::testing::AssertionFailure() << "not UTF-8: " << text;
    }
}

}  // namespace VxlTest

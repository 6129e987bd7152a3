// The wording of broken preconditions.
#include "CommonNonMfcLib/Contract.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(ContractTest, PreconditionTextNamesFileAndLine) {
    try {
        Orlevant::ExpectPrecondition(false);
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        const std::string text = error.what();
        // A search pinned to position 0 can match only at the start, so the wording must open the
        // text, not merely appear in it.
        EXPECT_EQ(text.rfind("Precondition failed at ", 0), 0u) << text;
        EXPECT_NE(text.find("ContractTest.cpp line "), std::string::npos) << text;
    }
}

// Expansion and construction of "VXENV~" references.
#include "_COMMON/EnvironmentReference.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Pins how a "VXENV~NAME~" reference is replaced by the value of the environment variable, how
// such a reference is built, and how variables are read, set and removed. Both tests work on the
// real environment of the process, so the fixture puts its variables into a known state before
// each of them. A reference that cannot be resolved stays as written and raises no error.
class EnvironmentReferenceTest : public ::testing::Test {
protected:
    // The last argument of setenv overwrites an existing value, and the unsetenv undoes what
    // another test may have left. The lengths 1023 and 1024 stand on either side of the longest
    // value that is read.
    void SetUp() override {
        ::setenv("VXL_TEST_SECRET", "s3cret", 1);
        ::setenv("VXL_TEST_EMPTY", "", 1);
        ::setenv("VXL_TEST_LONG", std::string(1024, 'x').c_str(), 1);
        ::setenv("VXL_TEST_FITS", std::string(1023, 'y').c_str(), 1);
        ::unsetenv("VXL_TEST_UNSET");
    }
};

}  // namespace

TEST_F(EnvironmentReferenceTest, Expansion) {
    struct Case {
        const char* value;
        std::string expected;
    };
    const Case cases[] = {
        {"VXENV~VXL_TEST_SECRET~", "s3cret"},                     // set variable
        {"VXENV~VXL_TEST_UNSET~", "VXENV~VXL_TEST_UNSET~"},       // not set: stays as written
        {"vxenv~VXL_TEST_SECRET~", "vxenv~VXL_TEST_SECRET~"},     // prefix is case-sensitive
        {"VXENV~VXL_TEST_SECRETx", "s3cret"},                     // last character always dropped
        {"VXENV~VXL_TEST_SECRET", "VXENV~VXL_TEST_SECRET"},       // missing "~" cuts the name
        {"VXENV~X", "VXENV~X"},                                   // empty name is never set
        {"VXENV~", "VXENV~"},
        {"VXENV~VXL_TEST_EMPTY~", ""},                            // empty value replaces
        {"VXENV~VXL_TEST_LONG~", "VXENV~VXL_TEST_LONG~"},         // 1,024 bytes: not read
        {"VXENV~VXL_TEST_FITS~", std::string(1023, 'y')},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        // Expansion rewrites its argument in place, so each case works on its own copy.
        CString value(c.value);
        ExpandEnvironmentReference(value);
        EXPECT_EQ(value.str(), c.expected) << c.value;
    }
}

TEST_F(EnvironmentReferenceTest, MakeAndLookUp) {
    EXPECT_EQ(MakeEnvironmentReference("ZARN_META_USER"), "VXENV~ZARN_META_USER~");
    EXPECT_EQ(MakeEnvironmentReference(""), "");
    // The name is wrapped as it stands, even if it is a reference already.
    EXPECT_EQ(MakeEnvironmentReference("VXENV~A~"), "VXENV~VXENV~A~~");

    // Starts at neither 0 nor 1, so the first check shows that the call wrote the flag. The flag
    // is what separates a variable set to nothing from one not set, as both return an empty
    // string.
    int found = -1;
    EXPECT_EQ(GetEnvironmentValue("VXL_TEST_SECRET", &found), "s3cret");
    EXPECT_EQ(found, 1);
    EXPECT_EQ(GetEnvironmentValue("VXL_TEST_UNSET", &found), "");
    EXPECT_EQ(found, 0);
    EXPECT_EQ(GetEnvironmentValue("VXL_TEST_EMPTY", &found), "");
    EXPECT_EQ(found, 1);

    EXPECT_TRUE(SetEnvironmentValue("VXL_TEST_UNSET", "v", false));
    EXPECT_EQ(GetEnvironmentValue("VXL_TEST_UNSET", &found), "v");
    EXPECT_TRUE(SetEnvironmentValue("VXL_TEST_UNSET", "", true));
    // An empty value with true removes the variable: getenv gives a null pointer, not an empty
    // string.
    EXPECT_EQ(std::getenv("VXL_TEST_UNSET"), nullptr);
    // setenv refuses a name that contains "=", and the failure is passed on as false.
    EXPECT_FALSE(SetEnvironmentValue("BAD=NAME", "v", false));
}

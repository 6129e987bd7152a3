// OperationType: codes, names, validity and the list of standard types.
#include "_COMMON/OperationType.h"

#include <gtest/gtest.h>

namespace {

// Checks that a standard type is described by its code alone, and that the member function and
// both lookups by code give the same display name.
TEST(OperationTypeTest, FactoriesGiveTheirCodeAndName) {
    const struct {
        OperationType type;
        char code;
        const char* name;
        // Only None is false here: it has a code and a name but does not count as a valid
        // operation type.
        bool valid;
    } cases[] = {
        {OperationType::None(), '0', "None", false},
        {OperationType::Unix(), '1', "Unix Script", true},
        {OperationType::Olap(), '2', "OLAP (XML/A) Script", true},
        {OperationType::Windows(), '3', "Windows Script", true},
        {OperationType::Function(), '4', "Function", true},
        {OperationType::PowerShell(), '5', "PowerShell (32-bit) Script", true},
        {OperationType::DDL(), '6', "DDL", true},
        {OperationType::Utility(), '7', "Utility", true},
        {OperationType::Block(), '8', "Block", true},
        {OperationType::Procedure(), '9', "Procedure", true},
        {OperationType::Alter(), 'a', "Alter", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.type.code, c.code) << c.name;
        EXPECT_EQ(c.type.key, 0) << c.name;
        EXPECT_FALSE(c.type.userDefined) << c.name;
        // The name field stays empty for standard types. Their display name is derived from the
        // code, so an empty field does not mean a nameless type.
        EXPECT_TRUE(c.type.name.IsEmpty()) << c.name;
        EXPECT_EQ(c.type.GetDisplayName(), c.name);
        EXPECT_EQ(OperationType::ToString(c.code), c.name);
        EXPECT_EQ(OperationTypeName(c.code), c.name);
        EXPECT_EQ(c.type.IsValid(), c.valid) << c.name;
        EXPECT_FALSE(c.type.IsUserDefined()) << c.name;
    }
}

TEST(OperationTypeTest, CodesOutsideTheTableAreNoneAndInvalid) {
    // Tries the neighbours of the accepted ranges: '/' comes just before '0', ':' just after '9'
    // and 'b' just after 'a'. The 'A' shows that letter case matters.
    for (const char code : {'b', 'A', 'X', '\0', '/', ':'}) {
        EXPECT_EQ(OperationType::ToString(code), "None") << static_cast<int>(code);
        EXPECT_FALSE(OperationType(code).IsValid()) << static_cast<int>(code);
    }
    // The code 'x' has a name of its own here although it is not among the standard types.
    EXPECT_EQ(OperationType::ToString('x'), "User-defined Script");
}

TEST(OperationTypeTest, UserDefinedTypesNeedTheFlagAndShowTheirLanguage) {
    const OperationType bare('x');  // a code read without its language
    // IsUserDefined goes by the code, while IsValid also wants the flag, so the two can disagree
    // for a type built from a bare code.
    EXPECT_TRUE(bare.IsUserDefined());
    EXPECT_FALSE(bare.userDefined);
    EXPECT_FALSE(bare.IsValid());
    // The display name is the language followed by " Script", so an empty language leaves the
    // leading space.
    EXPECT_EQ(bare.GetDisplayName(), " Script");

    const OperationType unix = OperationType::UserDefined(12, "Unix");
    EXPECT_EQ(unix.code, 'x');
    EXPECT_EQ(unix.key, 12);
    EXPECT_TRUE(unix.IsValid());
    EXPECT_EQ(unix.GetDisplayName(), "Unix Script");
    EXPECT_EQ(OperationType::UserDefined(3, "").name, "");
    EXPECT_EQ(UserDefinedOperationDisplayName("Python"), "Python Script");

    // The flag and the code must agree: setting the flag on a standard code makes an otherwise
    // valid type invalid.
    OperationType flaggedStandard = OperationType::DDL();
    flaggedStandard.userDefined = true;
    EXPECT_FALSE(flaggedStandard.IsValid());
}

TEST(OperationTypeTest, CreateTakesKeyAndNameOnlyForUserDefinedCodes) {
    // The third argument tells whether the key counts. With -1 the key 7 is dropped and becomes 0,
    // while the name is still taken; with 4, as below, the 7 is kept.
    const OperationType nullKey = OperationType::Create('x', 7, -1, "Perl");
    EXPECT_TRUE(nullKey.userDefined);
    EXPECT_EQ(nullKey.key, 0);
    EXPECT_EQ(nullKey.name, "Perl");
    const OperationType keyed = OperationType::Create('x', 7, 4, "Perl");
    EXPECT_EQ(keyed.key, 7);
    // For a standard code the same key and name are ignored, so the result equals what the DDL
    // factory gives.
    const OperationType ddl = OperationType::Create('6', 7, 4, "Perl");
    EXPECT_EQ(ddl.code, '6');
    EXPECT_EQ(ddl.key, 0);
    EXPECT_FALSE(ddl.userDefined);
    EXPECT_TRUE(ddl.name.IsEmpty());
}

TEST(OperationTypeTest, StandardTypesAreListedInDisplayOrder) {
    // The order is fixed by hand and follows neither the codes nor the alphabet.
    const char expected[] = {'0', '6', '9', '4', '8', '3', '1', '2', '5', '7', 'a'};
    const std::vector<OperationType> list = StandardOperationTypeList();
    // These two must be ASSERT checks: they end the test before the loop can index past a shorter
    // list. StandardOperationTypes may be longer, and only its leading entries are compared.
    ASSERT_EQ(list.size(), std::size(expected));
    ASSERT_GE(StandardOperationTypes.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].code, expected[i]) << i;
        EXPECT_EQ(StandardOperationTypes[i].code, expected[i]) << i;
    }
}

}  // namespace

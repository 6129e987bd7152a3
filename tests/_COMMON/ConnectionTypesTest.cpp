// Connection type codes, letters and names.
#include "_COMMON/ConnectionTypes.h"

#include <gtest/gtest.h>

// Pins how a connection type's number, one-letter code and name convert into one another, and
// which host kind a type has. The first test walks the whole run from ConnDatabase to
// ConnConfiguredSource, so the numbers between them must stay without gaps and each letter and
// name must stay unique. Unknown input ends in an empty string or ConnNone.
TEST(ConnectionTypesTest, LettersAndNamesRoundTrip) {
    for (int type = ConnDatabase; type <= ConnConfiguredSource; ++type) {
        const CString letter = ConnectionTypeCode(type);
        const CString name = ConnectionTypeName(type);
        EXPECT_EQ(letter.GetLength(), 1) << type;
        EXPECT_EQ(ConnectionTypeFromCode(letter), type) << type;
        EXPECT_EQ(ConnectionTypeCodeFromName(name), letter) << type;
        EXPECT_EQ(ConnectionTypeNameFromCode(letter), name) << type;
    }
    // The name ends in the UTF-8 bytes of the registered sign, and lookup by name needs the exact
    // text, which is why plain "Hadoop" finds no code below.
    EXPECT_EQ(ConnectionTypeName(ConnHadoop), "Hadoop\xC2\xAE");
    EXPECT_EQ(ConnectionTypeName(ConnConfiguredSource), "Configured Source Connection");
    EXPECT_EQ(ConnectionTypeCodeFromName("Configured Source Connection"), "Z");
    EXPECT_EQ(ConnectionTypeCodeFromName("Hadoop"), "");
    EXPECT_EQ(ConnectionTypeCodeFromName("odbc"), "");
}

TEST(ConnectionTypesTest, UnknownCodes) {
    for (int type : {0, 9, -1}) {
        EXPECT_EQ(ConnectionTypeName(type), "") << type;
        EXPECT_EQ(ConnectionTypeCode(type), "") << type;
    }
    const struct {
        const char* code;
        int type;
    } cases[] = {
        {"Windows", ConnWindows},  // only the first letter counts
        {"w", ConnNone},           // letters are case-sensitive
        {"", ConnNone},
        {"X", ConnNone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConnectionTypeFromCode(c.code), c.type) << c.code;
    }
    EXPECT_EQ(ConnectionTypeNameFromCode("x"), "");
}

TEST(ConnectionTypesTest, HostKinds) {
    for (int type = -1; type <= 9; ++type) {
        // Windows is kind 1, Unix and Hadoop share kind 2, and the rest, -1 and 9 included, are 0.
        const int kind = type == ConnWindows ? 1 : (type == ConnUnix || type == ConnHadoop ? 2 : 0);
        EXPECT_EQ(ConnectionTypeHostKind(type), kind) << type;
        EXPECT_EQ(IsUnixWindowsOrHadoopConnectionType(type), kind != 0) << type;
    }
}

// Credential mode names and Teradata wallet references.
#include "_COMMON/CredentialTypes.h"

#include <gtest/gtest.h>

TEST(CredentialTypesTest, ModeNames) {
    EXPECT_EQ(OdbcUserModeName(0), "(Default)");
    EXPECT_EQ(OdbcUserModeName(2), "Teradata Wallet");
    EXPECT_EQ(OdbcUserModeName(7), "(Default)");
    EXPECT_EQ(CredentialModeName(1), "OS/DSN Authentication");
    EXPECT_EQ(CredentialModeName(4), "Oracle Individual User");
    EXPECT_EQ(CredentialModeName(0), "Any");
}

TEST(CredentialTypesTest, WalletReferences) {
    const struct {
        int mode;
        const char* text;
        const char* reference;
    } make[] = {
        {3, "secret", "$tdwallet(secret)"},
        {3, "$TDWALLET(Key)", "$TDWALLET(Key)"},  // already a reference, in any letter case
        {3, "x $tdwallet y", "x $tdwallet y"},    // the prefix anywhere counts
        {3, "", "$tdwallet()"},
        {2, "secret", "secret"},
    };
    for (const auto& c : make) {
        EXPECT_EQ(MakeTeradataWalletReference(c.mode, c.text), c.reference) << c.mode << " " << c.text;
    }
    const struct {
        int mode;
        const char* text;
        const char* key;
    } extract[] = {
        {3, "$tdwallet(Key_1)", "Key_1"},
        {3, "$TdWallet(MixedCase)", "MixedCase"},
        {3, "x $tdwallet(k)", "x $tdwallet(k)"},  // the prefix must start the text
        {3, "$tdwallet(k", "$tdwallet(k"},        // and the text end with ")"
        {3, "$tdwallet)", ""},                    // nothing between prefix and ")"
        {2, "$tdwallet(k)", "$tdwallet(k)"},
    };
    for (const auto& c : extract) {
        EXPECT_EQ(ExtractTeradataWalletKey(c.mode, c.text), c.key) << c.mode << " " << c.text;
    }
    EXPECT_EQ(ExtractTeradataWalletKey(3, MakeTeradataWalletReference(3, "a(b);c")), "a(b);c");
}

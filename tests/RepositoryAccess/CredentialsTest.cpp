// Credentials in dc_authentication: parsing, writing and the scrambled values.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaAdminSettings.h"
#include "_COMMON/VxlConnection.h"

namespace {

using Credentials = structVxlConnectionCredentials;

// Checks how CVxlMetaCom turns the plain forms of a connection's credentials into their stored
// columns and back, without a repository. Several values share the authentication text as entries
// of a name, ~= and a number, where longer values follow their own length. The global array
// CredentialSecurityModes decides for each value whether it is scrambled, so the fixture saves
// that array before each test and restores it afterwards. Formatting fills the columns from the
// plain forms, and parsing does the reverse.
class CredentialsTest : public ::testing::Test {
protected:
    void SetUp() override { std::copy(std::begin(CredentialSecurityModes), std::end(CredentialSecurityModes), saved_); }
    void TearDown() override { std::copy(std::begin(saved_), std::end(saved_), CredentialSecurityModes); }

    // Copies exactly as many modes as are given, without a bound: a shorter list leaves the rest
    // as they were, so callers pass all eight. Position 1 governs the extract password and
    // position 7 the JDBC password.
    void SetModes(std::initializer_list<int> modes) { std::copy(modes.begin(), modes.end(), CredentialSecurityModes); }

    // Writes the record and reads back what a connection row would give.
    Credentials WrittenAndRead(Credentials written) {
        // The parameter is a copy, so the caller's record stays as it was. Only the five stored
        // fields move to the fresh record, which means that its plain forms can come from parsing
        // alone. The result of the formatting is not checked, so that tests can also see what a
        // refused value leaves behind.
        meta.FormatConnectionCredentials(written);
        Credentials read;
        read.extractUser = written.extractUser;
        read.extractPassword = written.extractPassword;
        read.adminUser = written.adminUser;
        read.adminPassword = written.adminPassword;
        read.authentication = written.authentication;
        meta.ParseConnectionCredentials(read);
        return read;
    }

    CVxlMetaCom meta;

private:
    // SetUp copies the whole global array into this one, so it must be at least as long.
    int saved_[8] = {};
};

// Each value gets its own suffix, so two fields swapped on the way would not compare equal.
Credentials AllPlain(const CString& prefix) {
    Credentials credentials;
    credentials.plainExtractUser = prefix + "eu";
    credentials.plainExtractPassword = prefix + "ep";
    credentials.plainAdminUser = prefix + "au";
    credentials.plainAdminPassword = prefix + "ap";
    credentials.plainWalletUser = prefix + "wu";
    credentials.plainWalletString = prefix + "ws";
    credentials.plainJdbcUser = prefix + "ju";
    credentials.plainJdbcPassword = prefix + "jp";
    return credentials;
}

::testing::AssertionResult SamePlainForms(const Credentials& actual, const Credentials& expected) {
    const CString Credentials::*members[] = {
        &Credentials::plainExtractUser, &Credentials::plainExtractPassword, &Credentials::plainAdminUser,
        &Credentials::plainAdminPassword, &Credentials::plainWalletUser, &Credentials::plainWalletString,
        &Credentials::plainJdbcUser, &Credentials::plainJdbcPassword,
    };
    // The bound must match the length of the member list above; the index in the message counts
    // from 0, the extract user.
    for (int index = 0; index < 8; ++index) {
        if (actual.*members[index] != expected.*members[index]) {
            return ::testing::AssertionFailure() << "plain form " << index << " is \""
                                                 << (actual.*members[index]).GetString() << "\", expected \""
                                                 << (expected.*members[index]).GetString() << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(CredentialsTest, ParsesAuthenticationEntries) {
    const CString scrambled = meta.ScramblePassword("secret");
    struct Case {
        const char* name;
        CString authentication;
        CString extractPassword;  // the column
        CString plainExtractPassword;
        int defOdbcUser;
        CString walletString;
        CString walletPassword;
    };
    // Numbers have fixed widths: two characters for modes and DefODBCUser, so 123 reads as 12, and
    // three for lengths. In TDWalletStr~=  5;a;b;c; the length 5 takes a;b;c whole, semicolons
    // included. A length of 40 with only a few characters left makes the entry count as absent.
    const Case cases[] = {
        {"empty: columns as stored", "", scrambled, scrambled, 0, "", ""},
        {"scrambled extract password", "ExtPwdSecMode~= 1;", scrambled, "secret", 0, "", ""},
        {"mode 0 keeps the column", "ExtPwdSecMode~= 0;DefODBCUser~= 2;", scrambled, scrambled, 2, "", ""},
        {"numbers are two characters", "DefODBCUser~=123;", "pw", "pw", 12, "", ""},
        {"wallet string gives the wallet password", "TDWalletStr~=  5;a;b;c;", "pw", "pw", 0, "a;b;c",
         "$tdwallet(a;b;c)"},
        {"zero length reads as absent", "TDWalletStr~=  0;;", "pw", "pw", 0, "", ""},
        {"value past the end reads as absent", "TDWalletStr~= 40;short;", "pw", "pw", 0, "", ""},
    };
    for (const Case& c : cases) {
        Credentials credentials;
        credentials.extractPassword = c.extractPassword;
        credentials.authentication = c.authentication;
        // Parsing must replace this even when no wallet string is present, and the expected value
        // is then empty.
        credentials.walletPassword = "left over";
        meta.ParseConnectionCredentials(credentials);
        EXPECT_EQ(credentials.plainExtractPassword, c.plainExtractPassword) << c.name;
        EXPECT_EQ(credentials.defOdbcUser, c.defOdbcUser) << c.name;
        EXPECT_EQ(credentials.walletString, c.walletString) << c.name;
        EXPECT_EQ(credentials.plainWalletString, c.walletString) << c.name;
        EXPECT_EQ(credentials.walletPassword, c.walletPassword) << c.name;
    }
}

TEST_F(CredentialsTest, WritesEntriesInTheirOrder) {
    // Modes are set for the extract password, the admin password and the wallet string; only these
    // three get a mode entry in the expected text, as a mode of 0 is not written.
    SetModes({0, 1, 0, 1, 0, 1, 0, 0});
    Credentials credentials = AllPlain("");
    credentials.plainExtractUser = "  spaced user ";
    credentials.defOdbcUser = 2;
    meta.FormatConnectionCredentials(credentials);
    const CString walletString = meta.ScramblePassword("ws");
    CString expected;
    // The length before the wallet string is that of its scrambled form, since that is what the
    // text holds. A space and %2d together make the three characters of the length field.
    expected.Format("ExtPwdSecMode~= 1;AdminPwdSecMode~= 1;TDWalletStringSecMode~= 1;DefODBCUser~= 2;"
                    "TDWalletUser~=  2;wu;TDWalletStr~= %2d;%s;JDBCUser~=  2;ju;JDBCPwd~=  2;jp;",
                    walletString.GetLength(), walletString.GetString());
    EXPECT_EQ(credentials.authentication, expected);
    // The blanks around the user name are removed, while the one inside it stays.
    EXPECT_EQ(credentials.extractUser, "spaced user");
    EXPECT_EQ(credentials.extractPassword, meta.ScramblePassword("ep"));
    EXPECT_EQ(credentials.adminUser, "au");
}

TEST_F(CredentialsTest, RoundTripsUnderEveryMode) {
    // Scrambled forms may hold ";" and high bytes; the length field carries them.
    CString withSemicolon;
    // Searches for a password whose scrambled form contains a semicolon, stopping at the first
    // hit. The assertion after the loop keeps the test from passing without such a value.
    for (int i = 0; withSemicolon.IsEmpty() && i < 10000; ++i) {
        CString candidate;
        candidate.Format("pw\xE9%d", i);
        if (meta.ScramblePassword(candidate).Find(';') >= 0) {
            withSemicolon = candidate;
        }
    }
    ASSERT_FALSE(withSemicolon.IsEmpty());

    for (int mode : {0, 1}) {
        SetModes({mode, mode, mode, mode, mode, mode, mode, mode});
        // The first prefix carries a semicolon in the plain text, which matters for mode 0; the
        // second was chosen for its scrambled form. Each is tried under both modes.
        for (const CString& prefix : {CString("\xC3\xA4;"), withSemicolon}) {
            const Credentials written = AllPlain(prefix);
            EXPECT_TRUE(SamePlainForms(WrittenAndRead(written), written)) << "mode " << mode;
        }
    }
}

TEST_F(CredentialsTest, RefusesValuesThatCannotBeStored) {
    // The length field has three digits, so 999 is the longest value that fits. With mode 1 a
    // value of 1000 characters comes out of the scrambling unchanged and is then refused for its
    // length.
    const struct {
        const char* name;
        int mode;
        int length;
        bool stored;
    } cases[] = {
        {"127 characters do not scramble", 1, 127, false},
        {"249 characters do not scramble", 1, 249, false},
        {"999 characters fit the length field", 0, 999, true},
        {"1000 characters do not", 0, 1000, false},
        {"scrambling passes 1000 characters through", 1, 1000, false},
    };
    for (const auto& c : cases) {
        SetModes({0, 0, 0, 0, 0, 0, 0, c.mode});
        Credentials written = AllPlain("");
        written.plainJdbcPassword = CString('s', c.length);
        // Formatting changes the record it is given, so this copy keeps the original for the
        // second pass through WrittenAndRead.
        Credentials formatted = written;
        meta.lastError = "left over";
        EXPECT_EQ(meta.FormatConnectionCredentials(formatted), c.stored) << c.name;
        const Credentials read = WrittenAndRead(written);
        // A refused value reads back as empty, while the JDBC user beside it is still stored: the
        // refusal concerns that one entry.
        EXPECT_EQ(read.plainJdbcPassword, c.stored ? written.plainJdbcPassword : CString()) << c.name;
        EXPECT_EQ(read.plainJdbcUser, "ju") << c.name;
        EXPECT_EQ(meta.lastError.IsEmpty(), c.stored) << c.name;
        // For a stored value the bound -1 accepts every result of Find; for a refused one the
        // message has to name the JDBC password.
        EXPECT_GE(meta.lastError.Find("JDBC password"), c.stored ? -1 : 0) << c.name;
        EXPECT_LT(meta.lastError.Find("sss"), 0) << "the value itself stays out of the message";
    }
}

TEST_F(CredentialsTest, APasswordThatFailsToScrambleFailsTheSave) {
    SetModes({0, 1, 0, 0, 0, 0, 0, 0});
    Credentials credentials = AllPlain("");
    credentials.plainExtractPassword = CString('p', 127);  // beyond what the length byte can carry
    EXPECT_FALSE(meta.FormatConnectionCredentials(credentials));
    // The column is left empty, so the plain password does not end up in it when scrambling fails.
    EXPECT_TRUE(credentials.extractPassword.IsEmpty());
    EXPECT_GE(meta.lastError.Find("extract password"), 0) << meta.lastError.GetString();
    // Reuses the same record, so this also shows that one failed save does not hinder the next and
    // that its message is cleared.
    credentials.plainExtractPassword = "fine";
    EXPECT_TRUE(meta.FormatConnectionCredentials(credentials));
    EXPECT_TRUE(meta.lastError.IsEmpty());
}

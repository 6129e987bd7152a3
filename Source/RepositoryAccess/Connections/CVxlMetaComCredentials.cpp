// Credentials of a connection: the login settings in dc_authentication and the stored-password scrambler.
#include "RepositoryAccess/CVxlMetaCom.h"

#include <optional>

#include "FixedWidthEntry.h"
#include "RepositoryAccess/MetaAdminSettings.h"
#include "RepositoryAccess/PasswordScrambler.h"
#include "_COMMON/VxlConnection.h"

namespace {

constexpr int kScrambledMode = 1;
constexpr int kModeWidth = 2;
constexpr int kCredentialLengthWidth = 3;
// The widest length a three-character field can carry.
constexpr int kLongestStoredText = 999;

// One of the eight values, in the order of CredentialSecurityModes.
struct CredentialSlot {
    const char* description;
    const char* modeKey;
    const char* textKey;  // nullptr: the value has a column of its own
    CString structVxlConnectionCredentials::*stored;
    CString structVxlConnectionCredentials::*plain;
    int structVxlConnectionCredentials::*mode;
};

using Credentials = structVxlConnectionCredentials;

const CredentialSlot kSlots[8] = {
    {"extract user", "ExtUserSecMode~=", nullptr, &Credentials::extractUser, &Credentials::plainExtractUser,
     &Credentials::extUserSecMode},
    {"extract password", "ExtPwdSecMode~=", nullptr, &Credentials::extractPassword,
     &Credentials::plainExtractPassword, &Credentials::extPwdSecMode},
    {"admin user", "AdminUserSecMode~=", nullptr, &Credentials::adminUser, &Credentials::plainAdminUser,
     &Credentials::adminUserSecMode},
    {"admin password", "AdminPwdSecMode~=", nullptr, &Credentials::adminPassword,
     &Credentials::plainAdminPassword, &Credentials::adminPwdSecMode},
    {"wallet user", "TDWalletUserSecMode~=", "TDWalletUser~=", &Credentials::walletUser,
     &Credentials::plainWalletUser, &Credentials::walletUserSecMode},
    {"wallet string", "TDWalletStringSecMode~=", "TDWalletStr~=", &Credentials::walletString,
     &Credentials::plainWalletString, &Credentials::walletStringSecMode},
    {"JDBC user", "JDBCUserSecMode~=", "JDBCUser~=", &Credentials::jdbcUser, &Credentials::plainJdbcUser,
     &Credentials::jdbcUserSecMode},
    {"JDBC password", "JDBCPwdSecMode~=", "JDBCPwd~=", &Credentials::jdbcPassword,
     &Credentials::plainJdbcPassword, &Credentials::jdbcPwdSecMode},
};

const char kDefOdbcUserKey[] = "DefODBCUser~=";

}  // namespace

// Never fails: an absent or malformed entry leaves its member at the reset value.
void CVxlMetaCom::ParseConnectionCredentials(structVxlConnectionCredentials& credentials) {
    credentials.defOdbcUser = 0;
    for (const CredentialSlot& slot : kSlots) {
        credentials.*slot.mode = 0;
        if (slot.textKey == nullptr) {
            credentials.*slot.plain = credentials.*slot.stored;
        } else {
            (credentials.*slot.stored).Empty();
            (credentials.*slot.plain).Empty();
        }
    }
    credentials.walletPassword.Empty();

    const CString& text = credentials.authentication;
    if (text.IsEmpty()) {
        return;
    }
    credentials.defOdbcUser = ReadFixedWidthNumber(text, kDefOdbcUserKey, kModeWidth).value_or(0);
    for (const CredentialSlot& slot : kSlots) {
        if (slot.textKey != nullptr) {
            credentials.*slot.stored = ReadFixedWidthText(text, slot.textKey, kCredentialLengthWidth).value_or(CString());
            credentials.*slot.plain = credentials.*slot.stored;
        }
    }
    for (const CredentialSlot& slot : kSlots) {
        credentials.*slot.mode = ReadFixedWidthNumber(text, slot.modeKey, kModeWidth).value_or(0);
    }
    for (const CredentialSlot& slot : kSlots) {
        if (credentials.*slot.mode == kScrambledMode) {
            credentials.*slot.plain = UnscramblePassword(credentials.*slot.stored);
        }
    }
    if (!credentials.plainWalletString.IsEmpty()) {
        credentials.walletPassword.Format("$tdwallet(%s)", credentials.plainWalletString.GetString());
    }
}

// A value that cannot be stored (one the scrambler cannot encode, or a stored form
// longer than its length field can say) is left out, its stored form is empty while
// its plain form is not, lastError says which value it was (the value itself is
// never put into a message) and the result is false: the caller must not save.
bool CVxlMetaCom::FormatConnectionCredentials(structVxlConnectionCredentials& credentials) {
    lastError.Empty();
    bool storable = true;
    for (int index = 0; index < 8; ++index) {
        const CredentialSlot& slot = kSlots[index];
        CString& plain = credentials.*slot.plain;
        plain.Trim();
        credentials.*slot.mode = CredentialSecurityModes[index];
        credentials.*slot.stored = plain;
        if (credentials.*slot.mode != kScrambledMode) {
            continue;
        }
        credentials.*slot.stored = ScramblePassword(plain);
        if (!plain.IsEmpty() && (credentials.*slot.stored).IsEmpty()) {
            lastError.Format("The %s cannot be stored scrambled: the scrambler cannot encode a value of this length.",
                             slot.description);
            TraceMessage(lastError);
            storable = false;
        }
    }

    CString& text = credentials.authentication;
    text.Empty();
    for (const CredentialSlot& slot : kSlots) {
        if (credentials.*slot.mode > 0) {
            text.AppendFormat("%s%2d;", slot.modeKey, credentials.*slot.mode);
        }
    }
    if (credentials.defOdbcUser > 0) {
        text.AppendFormat("%s%2d;", kDefOdbcUserKey, credentials.defOdbcUser);
    }
    for (const CredentialSlot& slot : kSlots) {
        const CString& stored = credentials.*slot.stored;
        if (slot.textKey == nullptr || (credentials.*slot.plain).IsEmpty() || stored.IsEmpty()) {
            continue;
        }
        if (stored.GetLength() > kLongestStoredText) {
            lastError.Format("The %s cannot be stored: it is longer than %d characters.", slot.description,
                             kLongestStoredText);
            TraceMessage(lastError);
            (credentials.*slot.stored).Empty();
            storable = false;
            continue;
        }
        text.AppendFormat("%s%3d;%s;", slot.textKey, stored.GetLength(), stored.GetString());
    }
    return storable;
}

CString CVxlMetaCom::UnscramblePassword(CString stored) { return PasswordScrambler::Instance().Unscramble(stored); }

CString CVxlMetaCom::ScramblePassword(CString plain) {
    const CString stored = PasswordScrambler::Instance().Scramble(plain);
    if (stored.IsEmpty() && !plain.IsEmpty()) {
        // The plain text stays out of the trace: it is a secret.
        TraceMessage("Failed during Encrypt of a value.");
    }
    return stored;
}

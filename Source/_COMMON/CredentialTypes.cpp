// Credential mode names and the Teradata wallet form of a password.
#include "_COMMON/CredentialTypes.h"

namespace {

// Gives display names for credential modes and wraps or unwraps a Teradata wallet key as
// "$tdwallet(key)". Both wallet functions act only in CredentialTeradataWallet mode and otherwise
// hand the text back unchanged. They look for the marker in a lowered copy, so its case doesn't
// matter and the key keeps its own.
const char* const kWalletPrefix = "$tdwallet";
// "$tdwallet(" precedes the key.
const int kWalletKeyStart = 10;

CString Lowered(CString text) {
    text.MakeLower();
    return text;
}

}  // namespace

CString OdbcUserModeName(int mode) {
    switch (mode) {
    case OdbcUserExtract:
        return "Extract User";
    case OdbcUserTeradataWallet:
        return "Teradata Wallet";
    default:
        return "(Default)";
    }
}

CString CredentialModeName(int mode) {
    switch (mode) {
    case CredentialOsDsnAuthentication:
        return "OS/DSN Authentication";
    case CredentialDbUserPassword:
        return "DB User/Password";
    case CredentialTeradataWallet:
        return "Teradata Wallet";
    case CredentialOracleIndividualUser:
        return "Oracle Individual User";
    default:
        return "Any";
    }
}

CString MakeTeradataWalletReference(int mode, CString text) {
    // A marker anywhere in the text prevents a second wrapping; empty text becomes "$tdwallet()".
    if (mode == CredentialTeradataWallet && Lowered(text).Find(kWalletPrefix) < 0) {
        CString reference;
        reference.Format("$tdwallet(%s)", text.GetString());
        return reference;
    }
    return text;
}

CString ExtractTeradataWalletKey(int mode, const CString& text) {
    if (mode == CredentialTeradataWallet && Lowered(text).Find(kWalletPrefix) == 0 &&
        text.Right(1) == ")") {
        // "$tdwallet(abc)" has 14 characters, so Mid(10, 3) gives "abc" and leaves off the closing
        // parenthesis.
        return text.Mid(kWalletKeyStart, text.GetLength() - kWalletKeyStart - 1);
    }
    return text;
}

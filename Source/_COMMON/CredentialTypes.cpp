// Credential mode names and the Teradata wallet form of a password.
#include "_COMMON/CredentialTypes.h"

namespace {

const int kTeradataWalletMode = 3;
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
    case 1:
        return "Extract User";
    case 2:
        return "Teradata Wallet";
    default:
        return "(Default)";
    }
}

CString CredentialModeName(int mode) {
    switch (mode) {
    case 1:
        return "OS/DSN Authentication";
    case 2:
        return "DB User/Password";
    case kTeradataWalletMode:
        return "Teradata Wallet";
    case 4:
        return "Oracle Individual User";
    default:
        return "Any";
    }
}

CString MakeTeradataWalletReference(int mode, CString text) {
    if (mode == kTeradataWalletMode && Lowered(text).Find(kWalletPrefix) < 0) {
        CString reference;
        reference.Format("$tdwallet(%s)", text.GetString());
        return reference;
    }
    return text;
}

CString ExtractTeradataWalletKey(int mode, const CString& text) {
    if (mode == kTeradataWalletMode && Lowered(text).Find(kWalletPrefix) == 0 &&
        text.Right(1) == ")") {
        return text.Mid(kWalletKeyStart, text.GetLength() - kWalletKeyStart - 1);
    }
    return text;
}

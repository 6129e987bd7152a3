// Credential mode names and the Teradata wallet form of a password.
#pragma once

#include "Platform/Mfc/CString.h"

// Which user an ODBC connection logs in as; any other code is the default user.
enum OdbcUserMode : int {
    OdbcUserExtract = 1,
    OdbcUserTeradataWallet = 2,
};

// How a connection proves who it is; any other code allows any.
enum CredentialMode : int {
    CredentialOsDsnAuthentication = 1,
    CredentialDbUserPassword = 2,
    CredentialTeradataWallet = 3,
    CredentialOracleIndividualUser = 4,
};

// Choice of user for ODBC connections: 1 "Extract User", 2 "Teradata Wallet",
// anything else "(Default)".
CString OdbcUserModeName(int mode);
// 1 "OS/DSN Authentication", 2 "DB User/Password", 3 "Teradata Wallet",
// 4 "Oracle Individual User", anything else "Any".
CString CredentialModeName(int mode);
// In the Teradata wallet mode (3), "$tdwallet(text)" unless text already names the
// wallet in any letter case; any other mode, or such a text, comes back unchanged.
CString MakeTeradataWalletReference(int mode, CString text);
// In mode 3, the key inside "$tdwallet(" ... ")" (prefix in any letter case); a text
// of any other shape, or any other mode, comes back unchanged.
CString ExtractTeradataWalletKey(int mode, const CString& text);

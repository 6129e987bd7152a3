// Administration settings of the repository that the whole run shares.
#pragma once

// Indicator flags and values of the administration row 'C'.
extern int MetaAdminIndicators[8];
extern int MetaAdminValues[8];
// Security mode to store each credential with, in the order extract user, extract
// password, admin user, admin password, wallet user, wallet string, JDBC user, JDBC
// password; 1 means scrambled. All 0 until the repository's settings are read.
extern int CredentialSecurityModes[8];
extern int MetaAdminExtraValues[2];

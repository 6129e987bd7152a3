// SQL Server and SSIS version tables: release names as users see them and their major versions.
#pragma once

#include <map>

#include "Platform/Mfc/CString.h"

using VersionTable = std::map<CString, int>;

// Release name ("2012" ... "2019") to the SQL Server major version.
extern const VersionTable SqlServerVersions;
// Release name ("SSIS 2005" ... "SSIS 2019") to the SSIS major version.
extern const VersionTable SsisVersions;
// The choice that stands for no version.
extern const CString NotAvailableText;

// The major version of an exactly written release name; 0 for a name not in the
// table (letter case counts). Never fails.
int LookUpVersion(const VersionTable& versions, const CString& releaseName);

// True when a chosen release name stands for no version: empty, or
// NotAvailableText in any letter case. Never fails.
bool IsNoVersionChosen(const CString& releaseName);

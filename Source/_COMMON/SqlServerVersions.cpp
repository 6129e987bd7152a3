// SQL Server and SSIS version tables: fixed for the process, read without locking.
#include "_COMMON/SqlServerVersions.h"

const VersionTable SqlServerVersions = {
    {"2012", 11}, {"2014", 12}, {"2016", 13}, {"2017", 14}, {"2019", 15},
};

const VersionTable SsisVersions = {
    {"SSIS 2005", 9},  {"SSIS 2008", 10}, {"SSIS 2012", 11}, {"SSIS 2014", 12},
    {"SSIS 2016", 13}, {"SSIS 2017", 14}, {"SSIS 2019", 15},
};

const CString NotAvailableText = "Not Available";

int LookUpVersion(const VersionTable& versions, const CString& releaseName) {
    const auto found = versions.find(releaseName);
    return found == versions.end() ? 0 : found->second;
}

bool IsNoVersionChosen(const CString& releaseName) {
    return releaseName.IsEmpty() || releaseName.CompareNoCase(NotAvailableText) == 0;
}

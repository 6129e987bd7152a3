// SQL Server and SSIS version tables: look-ups, the no-version choice and the listing order.
#include "_COMMON/SqlServerVersions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The tables do not accept each other's names: "2016" is version 13 for SQL Server and 0 for SSIS,
// and "SSIS 2016" the reverse. No listed version is 0, so 0 can stand for a name that was not
// found.
TEST(SqlServerVersionsTest, ExactNamesGiveTheirVersionOthersZero) {
    const struct {
        const VersionTable* table;
        const char* name;
        int version;
    } cases[] = {
        {&SqlServerVersions, "2012", 11},       {&SqlServerVersions, "2014", 12},
        {&SqlServerVersions, "2016", 13},       {&SqlServerVersions, "2017", 14},
        {&SqlServerVersions, "2019", 15},       {&SqlServerVersions, "SSIS 2016", 0},
        {&SqlServerVersions, "2008", 0},        {&SqlServerVersions, "", 0},
        {&SsisVersions, "SSIS 2005", 9},        {&SsisVersions, "SSIS 2008", 10},
        {&SsisVersions, "SSIS 2012", 11},       {&SsisVersions, "SSIS 2014", 12},
        {&SsisVersions, "SSIS 2016", 13},       {&SsisVersions, "SSIS 2017", 14},
        {&SsisVersions, "SSIS 2019", 15},       {&SsisVersions, "2016", 0},
        // letter case counts
        {&SsisVersions, "ssis 2016", 0},        {&SsisVersions, "SSIS 2016 ", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LookUpVersion(*c.table, c.name), c.version) << "'" << c.name << "'";
    }
}

TEST(SqlServerVersionsTest, TablesListInNameOrder) {
    std::vector<CString> names;
    // The names differ only in their four-digit year, so text order is also version order. The
    // comparison below fixes the number of entries too.
    for (const auto& [name, version] : SsisVersions) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<CString>{"SSIS 2005", "SSIS 2008", "SSIS 2012", "SSIS 2014", "SSIS 2016",
                                           "SSIS 2017", "SSIS 2019"}));
    // For SQL Server only the two ends are checked.
    EXPECT_EQ(SqlServerVersions.begin()->first, "2012");
    EXPECT_EQ(SqlServerVersions.rbegin()->first, "2019");
}

// Letter case is ignored here, unlike in the version look-up, but a trailing blank still makes the
// text count as a chosen version.
TEST(SqlServerVersionsTest, EmptyOrNotAvailableMeansNoVersion) {
    const struct {
        const char* choice;
        bool none;
    } cases[] = {
        {"", true}, {"Not Available", true}, {"NOT AVAILABLE", true}, {"not available", true},
        {"2016", false}, {"Not Available ", false}, {"SSIS 2019", false},
    };
    // The rows spell the text out, so this ties them to the shared constant.
    EXPECT_EQ(NotAvailableText, "Not Available");
    for (const auto& c : cases) {
        EXPECT_EQ(IsNoVersionChosen(c.choice), c.none) << "'" << c.choice << "'";
    }
}

}  // namespace

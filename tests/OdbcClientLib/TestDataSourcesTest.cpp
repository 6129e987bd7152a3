// The tests find the databases wherever tools/testenv/testenv.sh kept them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScopedVariable.h"
#include "TempDir.h"
#include "TestDatabases.h"

namespace VxlTest {
namespace {

TEST(TestDataSources, AreFoundWhereTheTestFolderSaysTheClusterIs) {
    struct Case {
        const char* name;
        const char* cluster;      // the folder holding data/, under the test folder; nullptr: none
        const char* pgLocation;   // what pg-location names, under the test folder; nullptr: no such file
        bool found;
    };
    const std::vector<Case> cases = {
        {"in the test folder", "pg", nullptr, true},
        // As testenv.sh leaves it for root's private checkout, the path ending in a line feed.
        {"in the private folder pg-location names", "private", "private", true},
        {"pg-location names a folder without the cluster", "pg", "private", false},
        {"no cluster at all", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir testenv;
        WriteFileBytes(testenv / "odbc.ini", "");
        if (c.cluster != nullptr) {
            std::filesystem::create_directories(testenv / c.cluster / "data");
        }
        if (c.pgLocation != nullptr) {
            WriteFileBytes(testenv / "pg-location", (testenv / c.pgLocation).string() + "\n");
        }
        const ScopedVariable odbcIni("ODBCINI", std::nullopt);
        const ScopedVariable odbcSysIni("ODBCSYSINI", std::nullopt);
        if (c.found) {
            EXPECT_NO_THROW(UseTestDataSources(testenv.path()));
            EXPECT_EQ(std::getenv("ODBCINI"), (testenv / "odbc.ini").string());
            EXPECT_EQ(std::getenv("ODBCSYSINI"), testenv.path().string());
        } else {
            EXPECT_THROW(UseTestDataSources(testenv.path()), std::runtime_error);
            EXPECT_EQ(std::getenv("ODBCINI"), nullptr);
        }
    }
}

}  // namespace
}  // namespace VxlTest

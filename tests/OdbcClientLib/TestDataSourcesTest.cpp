// The tests find the databases wherever tools/testenv/testenv.sh kept them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonBaseLib/Utf8Conversion.h"
#include "DatabaseShell.h"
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
        // As a test started without a lane, whatever lane ctest gave this one.
        const ScopedVariable lanes("CTEST_RESOURCE_GROUP_COUNT", std::nullopt);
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

// ctest hands each database test a lane of its own (a copy of both databases that
// testenv.sh made), so that tests run side by side never meet in one database.
TEST(TestDataSources, AreTheLaneCtestAllocatedToTheTest) {
    struct Case {
        const char* name;
        std::optional<std::string> count, firstType, firstAllocation, secondType, secondAllocation;
        const char* folder;  // under the test folder; nullptr: refused
    };
    const std::vector<Case> cases = {
        {"not started by ctest", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
        {"lane 3", "1", "testdatabases", "id:3,slots:1", std::nullopt, std::nullopt, "lane3"},
        {"lane 12 after another resource", "2", "cores", "id:0,slots:1", "testdatabases", "id:12,slots:1", "lane12"},
        {"another resource only", "1", "cores", "id:0,slots:1", std::nullopt, std::nullopt, ""},
        {"an id that is no lane number", "1", "testdatabases", "id:../x,slots:1", std::nullopt, std::nullopt, nullptr},
        {"no id", "1", "testdatabases", "slots:1", std::nullopt, std::nullopt, nullptr},
        {"no allocation for the type", "1", "testdatabases", std::nullopt, std::nullopt, std::nullopt, nullptr},
        {"a lane testenv.sh did not make", "1", "testdatabases", "id:5,slots:1", std::nullopt, std::nullopt, nullptr},
    };
    const TempDir testenv;
    std::filesystem::create_directories(testenv / "pg" / "data");
    WriteFileBytes(testenv / "odbc.ini", "");
    for (const char* lane : {"lane3", "lane12"}) {
        std::filesystem::create_directories(testenv / lane);
        WriteFileBytes(testenv / lane / "odbc.ini", "");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedVariable count("CTEST_RESOURCE_GROUP_COUNT", c.count);
        const ScopedVariable firstType("CTEST_RESOURCE_GROUP_0", c.firstType);
        const ScopedVariable firstAllocation("CTEST_RESOURCE_GROUP_0_" + std::string(c.firstType == "cores" ? "CORES" : "TESTDATABASES"),
                                             c.firstAllocation);
        const ScopedVariable secondType("CTEST_RESOURCE_GROUP_1", c.secondType);
        const ScopedVariable secondAllocation("CTEST_RESOURCE_GROUP_1_TESTDATABASES", c.secondAllocation);
        const ScopedVariable odbcIni("ODBCINI", std::nullopt);
        const ScopedVariable odbcSysIni("ODBCSYSINI", std::nullopt);
        if (c.folder != nullptr) {
            const std::filesystem::path expected = *c.folder == '\0' ? testenv.path() : testenv / c.folder;
            EXPECT_EQ(TestDataSourceFolder(testenv.path()), expected);
            EXPECT_NO_THROW(UseTestDataSources(testenv.path()));
            EXPECT_EQ(std::getenv("ODBCINI"), (expected / "odbc.ini").string());
            EXPECT_EQ(std::getenv("ODBCSYSINI"), expected.string());
            EXPECT_EQ(ClusterWideName("vxl_role"), *c.folder == '\0' ? "vxl_role" : "vxl_role_" + std::string(c.folder));
        } else {
            EXPECT_THROW(UseTestDataSources(testenv.path()), std::runtime_error);
            EXPECT_EQ(std::getenv("ODBCINI"), nullptr);
        }
    }
}

// The PostgreSQL cluster offers dblink to every test database: a test looks through it
// at a database other than its own, the lane's empty one of another character set,
// for what must not have reached there.
TEST(TestDataSources, ReachASecondDatabaseOfTheClusterThroughDblink) {
    UseTestDataSources();
    const TestDataSource postgres = PostgreSqlSources().front();
    const std::string password = Orlevant::Utf16ToUtf8(postgres.password);
    const std::string own = QueryWithDatabaseShell(postgres, "SELECT current_database()");
    const std::string other =
        QueryWithDatabaseShell(postgres, "SELECT name || ' ' || encoding FROM dblink(format("
                                         "'host=127.0.0.1 port=%s dbname=%s user=%s password=" + password +
                                             "', current_setting('port'), current_database() || '_euctw', "
                                             "current_user), 'SELECT current_database()::text, "
                                             "pg_encoding_to_char(encoding) FROM pg_database WHERE datname = "
                                             "current_database()') AS t(name text, encoding text)");
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(other, own.substr(0, own.size() - 1) + "_euctw EUC_TW\n");
}

}  // namespace
}  // namespace VxlTest

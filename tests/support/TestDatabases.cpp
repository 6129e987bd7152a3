// TestDatabases: test data sources and the environment that finds them.
#include "TestDatabases.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string_view>

namespace VxlTest {

const std::vector<TestDataSource>& TestDataSources() {
    // Names and credentials as tools/testenv/testenv.sh writes them; SQLite ignores
    // user and password.
    static const std::vector<TestDataSource> sources = {
        {TestDatabase::Sqlite, "Sqlite", L"VxlTestSqlite", L"", L""},
        {TestDatabase::PostgreSql, "PostgreSql", L"VxlTestPostgres", L"vxl_test", L"vxl_test_pw"},
    };
    return sources;
}

std::vector<TestDataSource> PostgreSqlSources() {
    std::vector<TestDataSource> sources;
    for (const TestDataSource& source : TestDataSources()) {
        if (source.database == TestDatabase::PostgreSql) {
            sources.push_back(source);
        }
    }
    return sources;
}

namespace {

// Where tools/testenv/testenv.sh keeps the PostgreSQL cluster: in the test folder, or,
// when the database user cannot enter the build tree (root's private checkout), in a
// folder under /tmp whose path it writes to pg-location.
std::filesystem::path ClusterDirectory(const std::filesystem::path& directory) {
    std::ifstream location(directory / "pg-location");
    std::string path;
    if (location && std::getline(location, path) && !path.empty()) {
        return path;
    }
    return directory / "pg";
}

// The lane ctest allocated to this test from the resource "testdatabases", which it
// names as "CTEST_RESOURCE_GROUP_<n>_TESTDATABASES=id:<lane>,slots:1"; none when the
// test was not started by ctest with the build's resource specification.
std::optional<std::string> AllocatedLane() {
    const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    const int groups = count == nullptr ? 0 : std::atoi(count);
    for (int group = 0; group < groups; ++group) {
        const std::string prefix = "CTEST_RESOURCE_GROUP_" + std::to_string(group);
        const char* type = std::getenv(prefix.c_str());
        if (type == nullptr || std::string_view(type) != "testdatabases") {
            continue;
        }
        const char* allocation = std::getenv((prefix + "_TESTDATABASES").c_str());
        const std::string_view text = allocation == nullptr ? std::string_view() : std::string_view(allocation);
        const std::string_view::size_type end = text.find(',');
        if (text.rfind("id:", 0) != 0 || end == std::string_view::npos || end == 3 ||
            text.substr(3, end - 3).find_first_not_of("0123456789") != std::string_view::npos) {
            throw std::runtime_error(prefix + "_TESTDATABASES is not a lane ctest allocated: " + std::string(text));
        }
        return std::string(text.substr(3, end - 3));
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path TestDataSourceFolder(const std::filesystem::path& directory) {
    const std::optional<std::string> lane = AllocatedLane();
    return lane ? directory / ("lane" + *lane) : directory;
}

std::filesystem::path TestDataSourceFolder() { return TestDataSourceFolder(VXL_TESTENV_DIR); }

std::string ClusterWideName(const std::string& name) {
    const std::optional<std::string> lane = AllocatedLane();
    return lane ? name + "_lane" + *lane : name;
}

void UseTestDataSources() { UseTestDataSources(VXL_TESTENV_DIR); }

void UseTestDataSources(const std::filesystem::path& directory) {
    const std::filesystem::path folder = TestDataSourceFolder(directory);
    if (!std::filesystem::exists(folder / "odbc.ini") ||
        !std::filesystem::exists(ClusterDirectory(directory) / "data")) {
        throw std::runtime_error("The test databases are not running: run tools/testenv/testenv.sh start " +
                                 directory.string() + " (ctest does this itself)");
    }
    ::setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
    ::setenv("ODBCSYSINI", folder.c_str(), 1);
    // Non-ASCII text needs a UTF-8 locale: unixODBC 2.3.11 converts between the narrow
    // and wide forms (SQLite3 ODBC 0.9998 has only the narrow one) with the codeset of
    // LC_CTYPE, and psqlODBC 13.02 resets the process locale from the environment at
    // every connect, so the environment itself must name it.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "");
}

std::string DataSourceName(const TestDataSource& source) { return source.name; }

void PrintTo(const TestDataSource& source, std::ostream* out) { *out << source.name; }

}  // namespace VxlTest

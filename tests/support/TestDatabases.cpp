// TestDatabases: test data sources and the environment that finds them.
#include "TestDatabases.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>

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

}  // namespace

void UseTestDataSources() { UseTestDataSources(VXL_TESTENV_DIR); }

void UseTestDataSources(const std::filesystem::path& directory) {
    if (!std::filesystem::exists(directory / "odbc.ini") ||
        !std::filesystem::exists(ClusterDirectory(directory) / "data")) {
        throw std::runtime_error("The test databases are not running: run tools/testenv/testenv.sh start " +
                                 directory.string() + " (ctest does this itself)");
    }
    ::setenv("ODBCINI", (directory / "odbc.ini").c_str(), 1);
    ::setenv("ODBCSYSINI", directory.c_str(), 1);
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

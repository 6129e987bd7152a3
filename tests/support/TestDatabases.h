// TestDatabases: the real data sources that tools/testenv/testenv.sh starts for tests.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace VxlTest {

enum class TestDatabase { Sqlite, PostgreSql };

struct TestDataSource {
    TestDatabase database;
    std::string name;  // a test-name-friendly label
    std::wstring dsn;
    std::wstring user;
    std::wstring password;
};

// Both test data sources, SQLite first.
const std::vector<TestDataSource>& TestDataSources();
// The PostgreSQL source alone, for suites over what only it has (repository
// procedures, row locks); such a suite says why where it is instantiated.
std::vector<TestDataSource> PostgreSqlSources();

// Points unixODBC at the test odbc.ini and odbcinst.ini through ODBCINI and
// ODBCSYSINI. Throws std::runtime_error naming the script to run when the test
// databases have not been started, so that no suite passes without them.
void UseTestDataSources();
// The same for the test folder given instead of the build's.
void UseTestDataSources(const std::filesystem::path& directory);

// The folder whose odbc.ini and odbcinst.ini this process uses, under the test
// folder given: the lane that ctest handed the test, so that tests running side by
// side never share a database; the test folder itself for a test started otherwise.
std::filesystem::path TestDataSourceFolder(const std::filesystem::path& directory);
// The same under the build's test folder.
std::filesystem::path TestDataSourceFolder();
// A name for what a PostgreSQL cluster keeps for all its databases (a role): the
// name given, told apart by the lane, since the lanes' databases share one cluster.
std::string ClusterWideName(const std::string& name);

// For value-parameterised suites: the label as the parameter's name.
std::string DataSourceName(const TestDataSource& source);
void PrintTo(const TestDataSource& source, std::ostream* out);

// The first diagnostic record SQLError gives for the most specific handle.
struct OdbcDiagnostic {
    SQLRETURN result = SQL_NO_DATA;
    std::string state;
    SQLINTEGER nativeError = 0;
    std::string message;
};
OdbcDiagnostic ReadError(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement);

}  // namespace VxlTest

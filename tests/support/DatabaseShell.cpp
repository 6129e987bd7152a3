// DatabaseShell: sqlite3 and psql pointed at the test databases that testenv.sh wrote.
#include "DatabaseShell.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "CommonNonMfcLib/WideString.h"
#include "ProcessRunner.h"

namespace VxlTest {

namespace {

// A key's value in the data source's section of the test odbc.ini.
std::string DataSourceSetting(const TestDataSource& source, const std::string& key) {
    const std::filesystem::path odbcIni = TestDataSourceFolder() / "odbc.ini";
    std::ifstream in(odbcIni);
    const std::string section = "[" + Orlevant::Utf16ToUtf8(source.dsn) + "]";
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '[') {
            inSection = line == section;
        } else if (inSection && line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    throw std::runtime_error(key + " of " + section + " not found in " + odbcIni.string());
}

}  // namespace

std::string QueryWithDatabaseShell(const TestDataSource& source, const std::string& sql) {
    ProcessOptions options;
    std::string program;
    std::vector<std::string> arguments;
    if (source.database == TestDatabase::Sqlite) {
        program = "/usr/bin/sqlite3";
        arguments = {"-batch", "-noheader", "-list", DataSourceSetting(source, "Database"), sql};
    } else {
        program = "/usr/bin/psql";
        arguments = {"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", DataSourceSetting(source, "Servername"),
                     "-p", DataSourceSetting(source, "Port"), "-U", Orlevant::Utf16ToUtf8(source.user), "-d",
                     DataSourceSetting(source, "Database"), "-c", sql};
        options.environment.emplace("PGPASSWORD", Orlevant::Utf16ToUtf8(source.password));
        options.environment.emplace("PGCLIENTENCODING", "UTF8");
    }
    const ProcessResult result = RunProcess(program, arguments, options);
    if (result.exitStatus != 0) {
        throw std::runtime_error(program + " failed: " + result.standardError);
    }
    return result.standardOutput;
}

}  // namespace VxlTest

// OwnDataSource: a data source a test adds to the test odbc.ini for as long as it runs.
#pragma once

#include <filesystem>
#include <string>

namespace VxlTest {

// Adds a section of its own to the odbc.ini of the process's test data sources (the
// lane's) and takes it out again on destruction. The section's name is made of base
// and is one no process looked up before: unixODBC keeps for about half a minute
// what it read of a data source, a name it did not find included, so that a name
// used before could answer with settings gone since. The file stays the one ODBCINI
// names, which the bridge's ODBC server, started once for the process, reads too.
// Throws std::runtime_error when the file cannot be written.
class OwnDataSource {
public:
    // settings: the section's lines, each "Key=Value\n".
    OwnDataSource(const std::string& base, const std::string& settings);
    ~OwnDataSource();
    OwnDataSource(const OwnDataSource&) = delete;
    OwnDataSource& operator=(const OwnDataSource&) = delete;

    const std::string& Name() const { return name_; }

private:
    std::filesystem::path file_;
    std::string name_;
    std::string section_;
};

}  // namespace VxlTest

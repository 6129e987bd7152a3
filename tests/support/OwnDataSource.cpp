// OwnDataSource: a section added to the test odbc.ini and taken out again.
#include "OwnDataSource.h"

#include <unistd.h>

#include <atomic>

#include "TempDir.h"
#include "TestDatabases.h"

namespace VxlTest {

namespace {

// Unique in the process by the count, among processes by the process id.
std::string UnusedName(const std::string& base) {
    static std::atomic<int> made{0};
    return base + "_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
}

}  // namespace

OwnDataSource::OwnDataSource(const std::string& base, const std::string& settings)
    : file_(TestDataSourceFolder() / "odbc.ini"), name_(UnusedName(base)), section_("\n[" + name_ + "]\n" + settings) {
    WriteFileBytes(file_, ReadFileBytes(file_) + section_);
}

OwnDataSource::~OwnDataSource() {
    try {
        std::string text = ReadFileBytes(file_);
        const size_t at = text.find(section_);
        if (at != std::string::npos) {
            text.erase(at, section_.size());
            WriteFileBytes(file_, text);
        }
    } catch (...) {
        // A section left behind is one no later test looks up.
    }
}

}  // namespace VxlTest

// Golden files read, compared and, on request, written.
#include "GoldenTexts.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "CommonNonMfcLib/DatabaseType.h"

namespace VxlTest {
namespace {

std::filesystem::path GoldenPath(int dbType, const std::string& name) {
    return std::filesystem::path(VXL_GOLDEN_DIR) / GoldenFolder(dbType) / name;
}

bool UpdateRequested() {
    const char* update = std::getenv("VXL_UPDATE_GOLDEN");
    return update != nullptr && std::string(update) == "1";
}

// The file's bytes; nothing when there is no such file.
bool ReadGolden(const std::filesystem::path& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

}  // namespace

std::string GoldenFolder(int dbType) {
    switch (dbType) {
    case DbOther: return "Other";
    case DbSqlServer: return "SqlServer";
    case DbDb2: return "Db2";
    case DbTeradata: return "Teradata";
    case DbOracle: return "Oracle";
    case DbNetezza: return "Netezza";
    case DbGreenplum: return "Greenplum";
    case DbHive: return "Hive";
    case DbParAccel: return "ParAccel";
    case DbPdw: return "Pdw";
    case DbCustom: return "Custom";
    default: throw std::invalid_argument("no golden texts for database type " + std::to_string(dbType));
    }
}

std::string LogAsLines(CString log) {
    log.Replace("{VX_EOS}", "{VX_EOS}\n");
    return std::string(log);
}

::testing::AssertionResult MatchesGolden(int dbType, const std::string& name, const std::string& text) {
    const std::filesystem::path path = GoldenPath(dbType, name);
    if (UpdateRequested()) {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string golden;
    if (!ReadGolden(path, golden)) {
        return ::testing::AssertionFailure() << "no golden file " << path.string();
    }
    if (golden != text) {
        return ::testing::AssertionFailure() << GoldenFolder(dbType) << "/" << name << " differs; golden:\n"
                                             << golden << "\nproduced:\n" << text;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult MatchesGoldenLines(int dbType, const std::string& name,
                                              const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return MatchesGolden(dbType, name, text);
}

std::string GoldenText(int dbType, const std::string& name) {
    std::string golden;
    EXPECT_TRUE(ReadGolden(GoldenPath(dbType, name), golden)) << "no golden file " << GoldenPath(dbType, name).string();
    return golden;
}

}  // namespace VxlTest

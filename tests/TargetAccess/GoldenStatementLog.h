// Statement logs compared with the golden statement texts of a target database type.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "Platform/Mfc/CString.h"

namespace VxlTest {

// The log with a line end after each "{VX_EOS}", one statement a line, as golden files hold it.
inline std::string LogAsLines(CString log) {
    log.Replace("{VX_EOS}", "{VX_EOS}\n");
    return std::string(log);
}

// The golden file's text of the type's folder ("SqlServer", "Oracle", ...); a missing
// file fails the test and reads as empty.
inline std::string GoldenLog(const std::string& typeFolder, const std::string& name) {
    std::ifstream file(std::string(VXL_TARGET_EXPECTED_DIR) + "/" + typeFolder + "/" + name);
    EXPECT_TRUE(file.good()) << "no golden file " << typeFolder << "/" << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Whether the log matches the golden file; when it does not, the log is written under
// "golden-actual/" of the working folder so that a changed text can be reviewed and taken over.
inline bool MatchesGolden(const CString& log, const std::string& typeFolder, const std::string& name) {
    const std::string actual = LogAsLines(log);
    if (actual == GoldenLog(typeFolder, name)) {
        return true;
    }
    const std::filesystem::path folder = std::filesystem::path("golden-actual") / typeFolder;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << actual;
    return false;
}

}  // namespace VxlTest

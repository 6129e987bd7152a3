// Golden statement logs: the expected texts of target types we cannot run, one statement a line.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Platform/Mfc/CString.h"

namespace VxlTest {

// The expected statement log in expected/<type folder>/<name>: one "{VX_EOS}" line
// end per statement.
inline std::string GoldenLog(const std::string& typeFolder, const std::string& name) {
    std::ifstream file(std::string(VXL_TARGET_EXPECTED_DIR) + "/" + typeFolder + "/" + name);
    EXPECT_TRUE(file.good()) << typeFolder << "/" << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The statement log as the golden files hold it.
inline std::string LogAsLines(CString log) {
    log.Replace("{VX_EOS}", "{VX_EOS}\n");
    return std::string(log);
}

}  // namespace VxlTest

// Comparing a statement log with a golden file of the statements expected for one database type.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Platform/Mfc/CString.h"

namespace VxlTest {

// The expected statement log in expected/<folder>/<name>: one "{VX_EOS}" line end per statement.
inline std::string GoldenLog(const std::string& folder, const std::string& name) {
    std::ifstream file(std::string(VXL_TARGET_EXPECTED_DIR) + "/" + folder + "/" + name);
    EXPECT_TRUE(file.good()) << folder << "/" << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The statement log with a line end after each separator, as the golden files hold it.
inline std::string LogAsLines(CString log) {
    log.Replace("{VX_EOS}", "{VX_EOS}\n");
    return std::string(log);
}

}  // namespace VxlTest

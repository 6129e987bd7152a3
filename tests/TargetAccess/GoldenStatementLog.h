// Golden texts of statement logs: the expected files under expected/ and the log laid out as they are.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Platform/Mfc/CString.h"

namespace VxlTest {

// The expected file at path below expected/ (the database type's folder, then the name).
inline std::string GoldenText(const std::string& path) {
    std::ifstream file(std::string(VXL_TARGET_EXPECTED_DIR) + "/" + path);
    EXPECT_TRUE(file.good()) << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The statement log with a line end after each "{VX_EOS}", as the golden files keep it.
inline std::string LogAsLines(CString log) {
    log.Replace("{VX_EOS}", "{VX_EOS}\n");
    return std::string(log);
}

}  // namespace VxlTest

// Golden texts: what a target database type is sent, kept in one folder per type
// under tests/TargetAccess/expected and reviewed as text.
//
// VXL_UPDATE_GOLDEN=1 in the environment writes what the tests produce into the
// golden files before comparing, so that a wanted change of text is taken over and
// shows in the diff for review.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Mfc/CString.h"

namespace VxlTest {

// The folder of a database type's golden texts ("SqlServer", "Oracle", ...).
std::string GoldenFolder(int dbType);

// A statement log with a line end after each "{VX_EOS}", one statement a line, as
// golden files hold it.
std::string LogAsLines(CString log);

// Whether text equals the type's golden file name.
::testing::AssertionResult MatchesGolden(int dbType, const std::string& name, const std::string& text);
// Whether the lines equal the golden file's lines (each ended by a line end there).
::testing::AssertionResult MatchesGoldenLines(int dbType, const std::string& name,
                                              const std::vector<std::string>& lines);
// The golden file's text, for a test that answers with it; a missing file fails the
// test and reads as empty.
std::string GoldenText(int dbType, const std::string& name);

}  // namespace VxlTest

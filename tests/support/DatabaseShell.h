// DatabaseShell: a test database read by its own command-line shell, outside ODBC.
#pragma once

#include <string>

#include "TestDatabases.h"

namespace VxlTest {

// The rows of a one-column query as sqlite3 or psql prints them: each value as its
// bytes, followed by "\n", no headers and no alignment. Throws std::runtime_error
// with the shell's error output when the shell fails.
std::string QueryWithDatabaseShell(const TestDataSource& source, const std::string& sql);

}  // namespace VxlTest

// The test repository: a direct connection for arranging and reading rows, and the
// process-wide settings that point the repository core at a test database.
#pragma once

#include <sql.h>

#include <optional>
#include <string>
#include <vector>

#include "KeyRange.h"
#include "TestDatabases.h"

namespace VxlTest {

using Row = std::vector<std::optional<std::string>>;

// One connection of its own to a test database (architecture "64"), apart from the
// repository core's pool. Execute and Query throw std::runtime_error with the
// driver's diagnostic when a statement fails. Statements name the suite's keys as
// "@<n>", key n of its range (KeyRange::Fill); one that names a key beyond the
// range, or any key on a connection without one, throws std::out_of_range.
class DirectConnection {
public:
    explicit DirectConnection(const TestDataSource& source, const KeyRange& keys = kNoKeys);
    ~DirectConnection();
    DirectConnection(const DirectConnection&) = delete;
    DirectConnection& operator=(const DirectConnection&) = delete;

    void Execute(const std::string& sql);
    // Every row with every column as text; NULL as no value.
    std::vector<Row> Query(const std::string& sql);
    // The first column of the first row; throws when there is none.
    std::optional<std::string> Scalar(const std::string& sql);

private:
    SQLHENV environment_ = nullptr;
    SQLHDBC connection_ = nullptr;
    KeyRange keys_;
};

// Points the repository core at the test database: the process-wide settings as
// the executor sets them after connecting (empty schema prefix, architecture "64",
// the database type the executor detects for it: 4).
void UseTestRepository(const TestDataSource& source);

}  // namespace VxlTest

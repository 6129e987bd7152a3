// TableAway: a repository table renamed for a while, so that statements on it fail.
#pragma once

#include <string>
#include <utility>

#include "TestRepository.h"

namespace VxlTest {

// Renames the table on construction and back on destruction.
class TableAway {
public:
    TableAway(DirectConnection& db, std::string table) : db_(db), table_(std::move(table)) {
        db_.Execute("ALTER TABLE " + table_ + " RENAME TO " + table_ + "_away");
    }
    ~TableAway() { db_.Execute("ALTER TABLE " + table_ + "_away RENAME TO " + table_); }
    TableAway(const TableAway&) = delete;
    TableAway& operator=(const TableAway&) = delete;

private:
    DirectConnection& db_;
    std::string table_;
};

}  // namespace VxlTest

// TableChange: one difference between a table in the repository and in the database.
#pragma once

#include <cpprest/json.h>

#include <optional>
#include <variant>
#include <vector>

#include "MetadataModelLib/ValidateTableNodes/TableInformation.h"

namespace Orlevant {

// Fields named actual... hold the database's side, the others the repository's.
struct TableCreation {
    bool operator==(const TableCreation&) const = default;
};

struct TableAdditionalInformationChange {
    utility::string_t changedKey;
    utility::string_t changedDescription;
    utility::string_t expectedValue;
    utility::string_t actualValue;
    bool operator==(const TableAdditionalInformationChange&) const = default;
};

struct ColumnOrderChange {
    bool operator==(const ColumnOrderChange&) const = default;
};

struct ColumnDeletion {
    utility::string_t columnName;
    bool operator==(const ColumnDeletion&) const = default;
};

struct ColumnAddition {
    utility::string_t columnName;
    bool operator==(const ColumnAddition&) const = default;
};

struct ColumnNameChange {
    utility::string_t columnName;
    utility::string_t actualColumnName;
    bool operator==(const ColumnNameChange&) const = default;
};

struct ColumnDataTypeChange {
    utility::string_t columnName;
    utility::string_t dataType;
    utility::string_t actualDataType;
    bool operator==(const ColumnDataTypeChange&) const = default;
};

struct ColumnAdditionalInformationChange {
    utility::string_t columnName;
    utility::string_t changedKey;
    utility::string_t changedDescription;
    utility::string_t expectedValue;
    utility::string_t actualValue;
    bool operator==(const ColumnAdditionalInformationChange&) const = default;
};

// The alternatives in the order of the change types: the held alternative's
// index is the position of its change type.
using TableChange = std::variant<TableCreation, TableAdditionalInformationChange, ColumnOrderChange, ColumnDeletion,
                                 ColumnAddition, ColumnNameChange, ColumnDataTypeChange,
                                 ColumnAdditionalInformationChange>;

// What the alter-DDL generation is given: the table in the database (none when it
// does not exist) and the differences, in the producer's order.
struct TableInformationCompareResult {
    std::optional<TableInformation> actualTable;
    std::vector<TableChange> changes;
    bool operator==(const TableInformationCompareResult&) const = default;
};

}  // namespace Orlevant

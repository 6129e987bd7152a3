// TableInformation: a table as the repository describes it or as it stands in the database.
#pragma once

#include <cpprest/json.h>

#include <vector>

namespace Orlevant {

// A named setting of a table or column with its description and value.
struct AdditionalInformationItem {
    utility::string_t key;
    utility::string_t description;
    utility::string_t value;
    bool operator==(const AdditionalInformationItem&) const = default;
};

struct ColumnInformation {
    utility::string_t name;
    utility::string_t dataType;
    std::vector<AdditionalInformationItem> additionalInformation;
    bool operator==(const ColumnInformation&) const = default;
};

struct TableInformation {
    utility::string_t catalog;
    utility::string_t schema;
    utility::string_t name;
    std::vector<AdditionalInformationItem> additionalInformation;
    // In column order.
    std::vector<ColumnInformation> columns;
    bool operator==(const TableInformation&) const = default;
};

}  // namespace Orlevant

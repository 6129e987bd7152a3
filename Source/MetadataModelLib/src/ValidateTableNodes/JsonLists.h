// JsonLists: lists of records as JSON arrays, element by element in order.
#pragma once

#include <cpprest/json.h>

#include <vector>

namespace Orlevant {

template <typename Record, typename Writer>
web::json::value ListToJson(const std::vector<Record>& records, Writer write) {
    web::json::value array = web::json::value::array(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        array[i] = write(records[i]);
    }
    return array;
}

// Throws web::json::json_exception when json is no array, and what read throws.
template <typename Reader>
auto ListFromJson(const web::json::value& json, Reader read) {
    std::vector<decltype(read(json))> records;
    for (const web::json::value& element : json.as_array()) {
        records.push_back(read(element));
    }
    return records;
}

}  // namespace Orlevant

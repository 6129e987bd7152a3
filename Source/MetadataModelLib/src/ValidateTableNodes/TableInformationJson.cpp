// TableInformationJson: the JSON forms of tables, their columns and additional information.
#include "MetadataModelLib/ValidateTableNodes/TableNodesJson.h"

#include "JsonLists.h"

namespace Orlevant {

// Converts table descriptions and compare results to JSON objects and back. The functions nest as
// the data does: a compare result holds a table and its changes, a table holds columns, and both
// tables and columns hold lists of additional information, which keep their order. A missing
// member or one of the wrong type throws on reading, so a caller never gets a partly filled value.
web::json::value AdditionalInformationItemToJson(const AdditionalInformationItem& item) {
    web::json::value json = web::json::value::object();
    json["key"] = web::json::value::string(item.key);
    json["description"] = web::json::value::string(item.description);
    json["value"] = web::json::value::string(item.value);
    return json;
}

AdditionalInformationItem AdditionalInformationItemFromJson(const web::json::value& json) {
    return {json.at("key").as_string(), json.at("description").as_string(), json.at("value").as_string()};
}

web::json::value ColumnInformationToJson(const ColumnInformation& column) {
    web::json::value json = web::json::value::object();
    json["name"] = web::json::value::string(column.name);
    json["dataType"] = web::json::value::string(column.dataType);
    json["additionalInformation"] = ListToJson(column.additionalInformation, AdditionalInformationItemToJson);
    return json;
}

ColumnInformation ColumnInformationFromJson(const web::json::value& json) {
    // Filled by position: name and dataType are both strings, so swapping them would still
    // compile.
    return {json.at("name").as_string(), json.at("dataType").as_string(),
            ListFromJson(json.at("additionalInformation"), AdditionalInformationItemFromJson)};
}

web::json::value TableInformationToJson(const TableInformation& table) {
    web::json::value json = web::json::value::object();
    json["catalog"] = web::json::value::string(table.catalog);
    json["schema"] = web::json::value::string(table.schema);
    json["name"] = web::json::value::string(table.name);
    json["additionalInformation"] = ListToJson(table.additionalInformation, AdditionalInformationItemToJson);
    json["columns"] = ListToJson(table.columns, ColumnInformationToJson);
    return json;
}

TableInformation TableInformationFromJson(const web::json::value& json) {
    // The three leading strings are matched by position too; their order must stay that of the
    // struct's fields.
    return {json.at("catalog").as_string(), json.at("schema").as_string(), json.at("name").as_string(),
            ListFromJson(json.at("additionalInformation"), AdditionalInformationItemFromJson),
            ListFromJson(json.at("columns"), ColumnInformationFromJson)};
}

web::json::value CompareResultToJson(const TableInformationCompareResult& result) {
    web::json::value json = web::json::value::object();
    // Without a table the member is still written, as null, because CompareResultFromJson throws
    // when it is absent.
    json["actualTable"] =
        result.actualTable ? TableInformationToJson(*result.actualTable) : web::json::value::null();
    json["changes"] = TableChangesToJson(result.changes);
    return json;
}

TableInformationCompareResult CompareResultFromJson(const web::json::value& json) {
    TableInformationCompareResult result;
    const web::json::value& actualTable = json.at("actualTable");
    // Null means that there is no table and leaves actualTable unset; an absent member has already
    // thrown in at().
    if (!actualTable.is_null()) {
        result.actualTable = TableInformationFromJson(actualTable);
    }
    result.changes = TableChangesFromJson(json.at("changes"));
    return result;
}

}  // namespace Orlevant

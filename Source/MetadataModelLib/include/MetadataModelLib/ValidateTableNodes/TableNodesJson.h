// TableNodesJson: the JSON forms of tables, table changes and compare results.
#pragma once

#include <cpprest/json.h>

#include <vector>

#include "CommonBaseLib/Contract.h"
#include "MetadataModelLib/ValidateTableNodes/ChangeTypes.h"
#include "MetadataModelLib/ValidateTableNodes/TableChange.h"
#include "MetadataModelLib/ValidateTableNodes/TableInformation.h"

namespace Orlevant {

// Writers never fail. Readers take every member of the form as required and
// throw web::json::json_exception unchanged for a missing member or one of the
// wrong JSON type; the change readers also throw the enumeration's and
// GetLinkPath's std::runtime_error for a change type that is no valid link. A
// failed read returns nothing.

web::json::value AdditionalInformationItemToJson(const AdditionalInformationItem& item);
AdditionalInformationItem AdditionalInformationItemFromJson(const web::json::value& json);

web::json::value ColumnInformationToJson(const ColumnInformation& column);
ColumnInformation ColumnInformationFromJson(const web::json::value& json);

web::json::value TableInformationToJson(const TableInformation& table);
TableInformation TableInformationFromJson(const web::json::value& json);

// {"changeType": link to the kind, "data": the payload's members}.
web::json::value TableChangeToJson(const TableChange& change);
// "data" must be present, also for kinds without payload (then it is not read).
TableChange TableChangeFromJson(const web::json::value& json);

web::json::value TableChangesToJson(const std::vector<TableChange>& changes);
std::vector<TableChange> TableChangesFromJson(const web::json::value& json);

// "actualTable" is null when there is no actual table; reading requires the member.
web::json::value CompareResultToJson(const TableInformationCompareResult& result);
TableInformationCompareResult CompareResultFromJson(const web::json::value& json);

// {discriminatorFieldName: enumeration's link to value, "data": data}. The field
// name must not be "data" (std::logic_error "Precondition failed at ...").
template <typename Value, typename Code>
web::json::value MakeDiscriminatedNode(const utility::string_t& discriminatorFieldName,
                                       const Enumeration<Value, Code>& enumeration, const Value& value,
                                       const web::json::value& data) {
    ExpectPrecondition(discriminatorFieldName != "data");
    web::json::value node = web::json::value::object();
    node[discriminatorFieldName] = enumeration.ToLinkNode(value);
    node["data"] = data;
    return node;
}

}  // namespace Orlevant

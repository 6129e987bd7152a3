// TableChangeJson: the JSON form of table changes, {"changeType": link, "data": payload}.
#include "MetadataModelLib/ValidateTableNodes/TableNodesJson.h"

#include <stdexcept>

#include "JsonLists.h"
#include "MetadataModelLib/MergeJson.h"

namespace Orlevant {

namespace {

// Converts table changes to JSON and back, with the change type deciding the payload's shape.
// Writing takes the variant's index to an identifier and, through std::visit, the alternative to a
// payload; MakeDiscriminatedNode joins the two. Reading resolves the link to an identifier first,
// and a chain of comparisons then picks the alternative to build from the data member. Both
// directions must agree on the member names and on the identifiers of ChangeTypeEnum.
constexpr auto kChangeTypeField = "changeType";

// Joins the call operators of the lambdas into one overload set, from which std::visit picks by
// the alternative's type. An alternative that no handler accepts does not compile.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

web::json::value ColumnNameObject(const utility::string_t& columnName) {
    web::json::value json = web::json::value::object();
    json["columnName"] = web::json::value::string(columnName);
    return json;
}

web::json::value InformationChangeObject(const utility::string_t& changedKey, const utility::string_t& description,
                                         const utility::string_t& expectedValue, const utility::string_t& actualValue) {
    web::json::value json = web::json::value::object();
    json["changedKey"] = web::json::value::string(changedKey);
    json["changedDescription"] = web::json::value::string(description);
    json["expectedValue"] = web::json::value::string(expectedValue);
    json["actualValue"] = web::json::value::string(actualValue);
    return json;
}

// The two kinds without details give an empty object rather than null.
web::json::value Payload(const TableChange& change) {
    return std::visit(
        Overloaded{
            [](const TableCreation&) { return web::json::value::object(); },
            [](const ColumnOrderChange&) { return web::json::value::object(); },
            [](const TableAdditionalInformationChange& c) {
                return InformationChangeObject(c.changedKey, c.changedDescription, c.expectedValue, c.actualValue);
            },
            [](const ColumnDeletion& c) { return ColumnNameObject(c.columnName); },
            [](const ColumnAddition& c) { return ColumnNameObject(c.columnName); },
            [](const ColumnNameChange& c) {
                web::json::value json = ColumnNameObject(c.columnName);
                json["actualColumnName"] = web::json::value::string(c.actualColumnName);
                return json;
            },
            [](const ColumnDataTypeChange& c) {
                web::json::value json = ColumnNameObject(c.columnName);
                json["dataType"] = web::json::value::string(c.dataType);
                json["actualDataType"] = web::json::value::string(c.actualDataType);
                return json;
            },
            [](const ColumnAdditionalInformationChange& c) {
                // The two objects share no member name, so the merge is a plain union: columnName
                // and the four members of the information change.
                return MergeJson(ColumnNameObject(c.columnName), InformationChangeObject(c.changedKey,
                                                                                           c.changedDescription,
                                                                                           c.expectedValue,
                                                                                           c.actualValue));
            },
        },
        change);
}

// Throws web::json::json_exception when the member is missing or is no string.
utility::string_t Text(const web::json::value& data, const utility::string_t& member) {
    return data.at(member).as_string();
}

// Braced initializers are evaluated from left to right, so with several members missing changedKey
// is reported first.
TableAdditionalInformationChange InformationChangeFrom(const web::json::value& data) {
    return {Text(data, "changedKey"), Text(data, "changedDescription"), Text(data, "expectedValue"),
            Text(data, "actualValue")};
}

}  // namespace

web::json::value TableChangeToJson(const TableChange& change) {
    // The index selects the name, which is why kChangeTypes has to follow the order of the
    // alternatives.
    return MakeDiscriminatedNode(kChangeTypeField, ChangeTypeEnum(), ChangeTypeIdentifier(change.index()),
                                 Payload(change));
}

TableChange TableChangeFromJson(const web::json::value& json) {
    const web::json::value& link = json.at(kChangeTypeField);
    // Required for every kind, also for those that read nothing from it: at() throws when the
    // member is absent, before the link is resolved.
    const web::json::value& data = json.at("data");
    const utility::string_t type = ChangeTypeEnum().FromLinkNode(link);
    // Members are read in this order, which decides the missing member reported.
    if (type == "TableCreation") {
        return TableCreation{};
    }
    if (type == "TableAdditionalInformationChange") {
        return InformationChangeFrom(data);
    }
    if (type == "ColumnOrderChange") {
        return ColumnOrderChange{};
    }
    if (type == "ColumnDeletion") {
        return ColumnDeletion{Text(data, "columnName")};
    }
    if (type == "ColumnAddition") {
        return ColumnAddition{Text(data, "columnName")};
    }
    if (type == "ColumnNameChange") {
        // Read ahead of columnName, so that with both missing actualColumnName is the one
        // reported.
        utility::string_t actualColumnName = Text(data, "actualColumnName");
        return ColumnNameChange{Text(data, "columnName"), std::move(actualColumnName)};
    }
    if (type == "ColumnDataTypeChange") {
        // The locals fix the order actualDataType, dataType, columnName; reading inside the
        // initializer would follow the order of the fields instead.
        utility::string_t actualDataType = Text(data, "actualDataType");
        utility::string_t dataType = Text(data, "dataType");
        return ColumnDataTypeChange{Text(data, "columnName"), std::move(dataType), std::move(actualDataType)};
    }
    if (type == "ColumnAdditionalInformationChange") {
        // The four information members are read before columnName, then moved field by field into
        // the column's own type.
        TableAdditionalInformationChange information = InformationChangeFrom(data);
        return ColumnAdditionalInformationChange{Text(data, "columnName"), std::move(information.changedKey),
                                                 std::move(information.changedDescription),
                                                 std::move(information.expectedValue),
                                                 std::move(information.actualValue)};
    }
    // Reached by an identifier that the enumeration resolves but no branch above names, as after
    // adding a kind without its branch.
    throw std::runtime_error("Unhandled changeType: " + type);
}

web::json::value TableChangesToJson(const std::vector<TableChange>& changes) {
    return ListToJson(changes, TableChangeToJson);
}

std::vector<TableChange> TableChangesFromJson(const web::json::value& json) {
    // One malformed element throws and the whole list is lost; no element is skipped.
    return ListFromJson(json, TableChangeFromJson);
}

}  // namespace Orlevant

// ChangeTypes: the enumeration of the eight kinds of table change.
#include "MetadataModelLib/ValidateTableNodes/ChangeTypes.h"

#include <array>
#include <variant>

#include "MetadataModelLib/ValidateTableNodes/TableChange.h"

namespace Orlevant {

namespace {

// In the order of TableChange's alternatives.
const std::array<utility::string_t, 8> kChangeTypes = {
    "TableCreation",  "TableAdditionalInformationChange", "ColumnOrderChange",    "ColumnDeletion",
    "ColumnAddition", "ColumnNameChange",                 "ColumnDataTypeChange", "ColumnAdditionalInformationChange",
};
// ChangeTypeIdentifier is called with a variant's index, so a new alternative without a name here
// stops the build. The check covers the count, not the order.
static_assert(std::tuple_size_v<decltype(kChangeTypes)> == std::variant_size_v<TableChange>);

utility::string_t Unchanged(const utility::string_t& text) { return text; }

}  // namespace

const ChangeTypeEnumeration& ChangeTypeEnum() {
    // Built on the first call and kept for the program's life; the language runs this initializer
    // once even when threads race to it.
    static const ChangeTypeEnumeration changeTypes = [] {
        std::vector<std::pair<utility::string_t, utility::string_t>> entries;
        for (const utility::string_t& type : kChangeTypes) {
            // The same name serves as both halves of the pair.
            entries.emplace_back(type, type);
        }
        return ChangeTypeEnumeration("ChangeType", Unchanged, Unchanged, entries);
    }();
    return changeTypes;
}

web::json::value ChangeTypesNode() {
    web::json::value types = web::json::value::object();
    ChangeTypeEnum().AddTypeNode(types);
    return types;
}

// at() throws std::out_of_range for an index above 7, which includes the variant_npos of a
// valueless variant.
const utility::string_t& ChangeTypeIdentifier(size_t index) { return kChangeTypes.at(index); }

}  // namespace Orlevant

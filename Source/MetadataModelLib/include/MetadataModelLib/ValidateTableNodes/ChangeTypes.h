// ChangeTypes: the enumeration of the eight kinds of table change.
#pragma once

#include <cpprest/json.h>

#include "MetadataModelLib/ValidateTableNodes/Enumeration.h"

namespace Orlevant {

using ChangeTypeEnumeration = Enumeration<utility::string_t, utility::string_t>;

// "ChangeType": each change kind's name is its value, identifier, code and name.
// Built on the first call, once, on any thread. Never fails.
const ChangeTypeEnumeration& ChangeTypeEnum();

// {"ChangeType": {...}}: the types node of the change kinds. Never fails.
web::json::value ChangeTypesNode();

// The identifier of the change kind at a TableChange alternative's index.
const utility::string_t& ChangeTypeIdentifier(size_t index);

}  // namespace Orlevant

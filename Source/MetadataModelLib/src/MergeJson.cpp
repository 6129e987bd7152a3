// MergeJson: lays one JSON document over another.
#include "MetadataModelLib/MergeJson.h"

namespace Orlevant {

// Overlays right on left recursively: objects merge field by field and anything else is replaced
// whole, so {"a":{"x":1}} under {"a":{"y":2}} keeps both x and y, while an array gives way
// entirely.
web::json::value MergeJson(const web::json::value& left, const web::json::value& right) {
    if (!left.is_object() || !right.is_object()) {
        return right;
    }
    web::json::value result = left;
    for (const auto& [key, value] : right.as_object()) {
        const web::json::value current = result.has_field(key) ? result.at(key) : web::json::value::null();
        result[key] = MergeJson(current, value);
    }
    return result;
}

}  // namespace Orlevant

// MergeJson: lays one JSON document over another.
#pragma once

#include <cpprest/json.h>

namespace Orlevant {

// The deep merge of right over left: objects merge member by member (a member that
// left lacks is taken from right, one that right lacks stays); anything else on
// either side gives right, so arrays, nulls and scalars of right replace left's
// value whole. Neither argument changes. Fails only when memory runs out.
web::json::value MergeJson(const web::json::value& left, const web::json::value& right);

}  // namespace Orlevant

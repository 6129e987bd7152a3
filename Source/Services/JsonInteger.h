// JsonInteger: an integer field of a service's JSON reply, read without undefined conversions.
#pragma once

#include <cpprest/json.h>

#include <cmath>
#include <limits>

namespace Orlevant::HttpClient {

// A fraction is cut toward zero; a value the field cannot hold would be undefined
// in the conversion, so it is refused.
// Throws web::json::json_exception for a missing field, a field that is no number
// and "Number out of range".
template <typename Integer>
Integer ReadInteger(const web::json::value& object, const utility::string_t& name) {
    const web::json::number& number = object.at(name).as_number();
    if (number.is_integral()) {
        if (number.is_int64() && number.to_int64() >= std::numeric_limits<Integer>::min() &&
            number.to_int64() <= std::numeric_limits<Integer>::max()) {
            return static_cast<Integer>(number.to_int64());
        }
    } else {
        const double value = std::trunc(number.to_double());
        // The upper bound is a power of two, so the comparison is exact.
        if (value >= static_cast<double>(std::numeric_limits<Integer>::min()) &&
            value < -static_cast<double>(std::numeric_limits<Integer>::min())) {
            return static_cast<Integer>(value);
        }
    }
    throw web::json::json_exception("Number out of range");
}

}  // namespace Orlevant::HttpClient

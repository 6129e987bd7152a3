// The error body a service sends with an error status.
#pragma once

#include "Services/HttpTransport.h"

#include <cpprest/json.h>

#include <cstdint>
#include <string>

namespace Orlevant::HttpClient {

struct ErrorResponse {
    std::int32_t status = 0;
    std::string message;
    std::string developerMessage;

    // A reply of content type exactly "application/json" is read as an error body (a
    // body that cannot be read gives status 500 and "Unable to parse JSON response
    // (...)"); any other reply gives its own status, reason phrase and body. Never throws
    // for the reply's content.
    static ErrorResponse FromResponseData(const ResponseData& response);
    // Throws web::json::json_exception when a member is missing or of another type.
    static ErrorResponse FromJson(const web::json::value& value);
    web::json::value ToJson() const;
};

}  // namespace Orlevant::HttpClient

// Reading and writing the error body of a service.
#include "Services/ErrorResponse.h"

#include "JsonInteger.h"

namespace Orlevant::HttpClient {

ErrorResponse ErrorResponse::FromResponseData(const ResponseData& response) {
    // Only the exact type: a charset parameter marks a reply that is not our error body.
    if (response.contentType == JsonContentType) {
        try {
            return FromJson(web::json::value::parse(response.body));
        } catch (const web::json::json_exception& error) {
            return {500, std::string("Unable to parse JSON response (") + error.what() + ")", {}};
        }
    }
    return {response.status, response.reason, response.body};
}

ErrorResponse ErrorResponse::FromJson(const web::json::value& value) {
    ErrorResponse error;
    error.message = value.at("message").as_string();
    error.developerMessage = value.at("developerMessage").as_string();
    error.status = ReadInteger<int>(value, "status");
    return error;
}

web::json::value ErrorResponse::ToJson() const {
    web::json::value value = web::json::value::object();
    value["message"] = web::json::value::string(message);
    value["developerMessage"] = web::json::value::string(developerMessage);
    value["status"] = web::json::value::number(status);
    return value;
}

}  // namespace Orlevant::HttpClient

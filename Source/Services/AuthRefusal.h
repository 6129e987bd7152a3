// What both authentication checks share: the refusal reply and the timing-safe comparison.
#pragma once

#include <cpprest/http_msg.h>

#include <string>

namespace Orlevant::HttpClient {

// Status 401, WWW-Authenticate set to scheme and message as a plain-text body.
void FillRefusal(web::http::http_response& response, const utility::string_t& scheme, const std::string& message);

// Equal texts; the time taken depends on the lengths only, never on where they differ.
bool EqualInConstantTime(const std::string& left, const std::string& right);

}  // namespace Orlevant::HttpClient

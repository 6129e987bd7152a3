// The bearer-token authorization of the services the program starts itself.
#include "Services/BearerTokenAuthMechanism.h"

#include "AuthRefusal.h"
#include "CommonBaseLib/OdbcArchitecture.h"
#include "CommonBaseLib/Utf8Conversion.h"

#include <utility>

namespace Orlevant::HttpClient {

namespace {

utility::string_t BearerScheme() {
    return Utf16ToUtf8(BearerSchemeW);
}

}  // namespace

BearerTokenAuthMechanism::BearerTokenAuthMechanism(utility::string_t bearerToken) : token(std::move(bearerToken)) {}

// The header becomes the scheme, one blank and the token, which is the form Validate splits again.
// An Authorization header already on the request is replaced.
void BearerTokenAuthMechanism::Apply(web::http::http_request& request, const web::uri&, const std::string&) const {
    request.headers()[web::http::header_names::authorization] = BearerScheme() + " " + token;
}

// Checks run from the service's own setup to the caller's header, and the first that fails fills
// the response and returns false. On success the response is left untouched.
bool BearerTokenAuthMechanism::Validate(web::http::http_request& request, web::http::http_response& response) const {
    const utility::string_t scheme = BearerScheme();
    auto refuse = [&](const std::string& message) {
        FillRefusal(response, scheme, message);
        return false;
    };
    // Without a token every caller would pass: a service must not run open.
    if (token.empty()) {
        return refuse("No Authorization token configured");
    }
    const auto header = request.headers().find(web::http::header_names::authorization);
    if (header == request.headers().end()) {
        return refuse("Missing Authorization header");
    }
    const utility::string_t& value = header->second;
    if (value.empty()) {
        return refuse("Missing Authorization scheme");
    }
    // The first blank parts scheme from token. For "X abc" blank is 1 and the token starts at 2;
    // for "X " blank + 1 equals the size 2, so the token counts as missing.
    const auto blank = value.find(' ');
    if (blank == utility::string_t::npos || blank + 1 == value.size()) {
        return refuse("Missing Authorization token");
    }
    const utility::string_t rest = value.substr(blank + 1);
    // The token ends at the first line feed. Without one, find gives npos and substr keeps the
    // whole rest.
    const utility::string_t presented = rest.substr(0, rest.find('\n'));
    // The text before the blank must equal the whole scheme, upper and lower case included, so a
    // mere prefix of it is refused.
    if (value.compare(0, blank, scheme) != 0) {
        return refuse("Incorrect Authorization scheme");
    }
    if (!EqualInConstantTime(presented, token)) {
        return refuse("Incorrect Authorization token");
    }
    return true;
}

}  // namespace Orlevant::HttpClient

// Requests carrying the bearer token a service child handed out at start-up.
#pragma once

#include "Services/AuthMechanism.h"

namespace Orlevant::HttpClient {

class BearerTokenAuthMechanism : public AuthMechanism {
public:
    explicit BearerTokenAuthMechanism(utility::string_t token);

    // Sets "Authorization" to "Bearer <token>", replacing any value. Never throws for the token.
    void Apply(web::http::http_request& request, const web::uri& baseUri, const std::string& bodyText) const override;
    // Accepts only "Bearer <token>" with this mechanism's token, compared in constant
    // time; refuses every request while no token is configured.
    bool Validate(web::http::http_request& request, web::http::http_response& response) const override;

private:
    utility::string_t token;
};

}  // namespace Orlevant::HttpClient

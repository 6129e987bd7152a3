// How a request to a service is authenticated, on the client side and on the service side.
#pragma once

#include <cpprest/http_msg.h>

#include <string>

namespace Orlevant::HttpClient {

class AuthMechanism {
public:
    virtual ~AuthMechanism() = default;

    // Adds the authentication to an outgoing request. bodyText is the body exactly as it
    // will be sent (empty for none), so that a signature covers the bytes on the wire.
    // Throws LocalException when the authentication cannot be made.
    virtual void Apply(web::http::http_request& request, const web::uri& baseUri,
                       const std::string& bodyText) const = 0;
    // Checks an incoming request; false means refused, and response then holds the
    // refusal (status 401). May read the request's body and put it back.
    virtual bool Validate(web::http::http_request& request, web::http::http_response& response) const = 0;

protected:
    AuthMechanism() = default;
    AuthMechanism(const AuthMechanism&) = default;
    AuthMechanism& operator=(const AuthMechanism&) = default;
};

}  // namespace Orlevant::HttpClient

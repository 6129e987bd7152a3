// The real transport of HTTP service calls.
#include "Services/HttpTransport.h"

#include "BoundedExchange.h"

#include <stdexcept>
#include <utility>

namespace Orlevant::HttpClient {

// Of the configuration only the timeout is kept, in whole milliseconds; its other settings have no
// effect on the requests.
RealHttpClient::RealHttpClient(const web::uri& serviceUri, const web::http::client::http_client_config& configuration)
    : baseUri(serviceUri), timeout(configuration.timeout<std::chrono::milliseconds>()) {
    // SendBoundedExchange relies on an http URI with a host, so anything else is refused here,
    // before a request can be made.
    if (baseUri.scheme() != "http" || baseUri.host().empty()) {
        throw std::invalid_argument("A service is reached over http with a host, not at '" + baseUri.to_string() + "'");
    }
}

// Each call is an exchange of its own, and the timeout bounds it as a whole, from connecting to
// the last byte read.
pplx::task<web::http::http_response> RealHttpClient::Request(web::http::http_request request,
                                                             const pplx::cancellation_token& token) {
    return SendBoundedExchange(baseUri, timeout, std::move(request), token);
}

std::unique_ptr<detail::HttpClient> CreateDefaultHttpClient(const web::uri& baseUri) {
    web::http::client::http_client_config configuration;
    configuration.set_timeout(DefaultRequestTimeout);
    return CreateRealHttpClient(baseUri, configuration);
}

// The constructor's std::invalid_argument for an unsuitable URI passes through to the caller, so
// no null pointer is returned.
std::unique_ptr<detail::HttpClient> CreateRealHttpClient(const web::uri& baseUri,
                                                         const web::http::client::http_client_config& configuration) {
    return std::make_unique<RealHttpClient>(baseUri, configuration);
}

}  // namespace Orlevant::HttpClient

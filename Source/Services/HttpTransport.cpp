// The cpprestsdk transport of HTTP service calls.
#include "Services/HttpTransport.h"

#include <utility>

namespace Orlevant::HttpClient {

RealHttpClient::RealHttpClient(const web::uri& baseUri, const web::http::client::http_client_config& configuration)
    : client(baseUri, configuration) {}

pplx::task<web::http::http_response> RealHttpClient::Request(web::http::http_request request,
                                                             const pplx::cancellation_token& token) {
    return client.request(std::move(request), token);
}

std::unique_ptr<detail::HttpClient> CreateDefaultHttpClient(const web::uri& baseUri) {
    web::http::client::http_client_config configuration;
    configuration.set_timeout(DefaultRequestTimeout);
    return CreateRealHttpClient(baseUri, configuration);
}

std::unique_ptr<detail::HttpClient> CreateRealHttpClient(const web::uri& baseUri,
                                                         const web::http::client::http_client_config& configuration) {
    return std::make_unique<RealHttpClient>(baseUri, configuration);
}

}  // namespace Orlevant::HttpClient

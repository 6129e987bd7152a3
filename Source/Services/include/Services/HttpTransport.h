// The transport of HTTP service calls: one response record, the replaceable client and its factory.
#pragma once

#include <cpprest/http_client.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace Orlevant::HttpClient {

// The content type of the services' request bodies and of their error bodies.
inline const utility::string_t JsonContentType = "application/json";

// One response as the clients read it; the texts are UTF-8.
struct ResponseData {
    std::int32_t status = 0;
    utility::string_t reason;
    utility::string_t contentType;  // empty when the reply has no Content-Type
    utility::string_t body;
};

namespace detail {

// Sends one request; tests put a scripted transport in its place.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual pplx::task<web::http::http_response> Request(web::http::http_request request,
                                                         const pplx::cancellation_token& token) = 0;
};

}  // namespace detail

// The transport over one cpprestsdk client made for a base URI.
class RealHttpClient : public detail::HttpClient {
public:
    RealHttpClient(const web::uri& baseUri, const web::http::client::http_client_config& configuration);

    pplx::task<web::http::http_response> Request(web::http::http_request request,
                                                 const pplx::cancellation_token& token) override;

private:
    web::http::client::http_client client;
};

// Makes the transport of one request for a base URI.
using ClientFactory = std::function<std::unique_ptr<detail::HttpClient>(const web::uri& baseUri)>;

// A service may take long to produce DDL or run a task: 15 minutes, not the library's 30 s.
inline constexpr std::chrono::seconds DefaultRequestTimeout{900};

// The program's transport: library defaults with DefaultRequestTimeout. Throws what
// cpprestsdk throws for a base URI it refuses.
std::unique_ptr<detail::HttpClient> CreateDefaultHttpClient(const web::uri& baseUri);
// The same with a configuration of the caller's. Throws as CreateDefaultHttpClient.
std::unique_ptr<detail::HttpClient> CreateRealHttpClient(const web::uri& baseUri,
                                                         const web::http::client::http_client_config& configuration);

}  // namespace Orlevant::HttpClient

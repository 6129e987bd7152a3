// The transport of HTTP service calls: one response record, the replaceable client and its factory.
#pragma once

#include <cpprest/http_client.h>

#include <chrono>
#include <cstddef>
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

// Bounds on a service's reply, far above any real one (DDL, task states, template
// texts): a reply that passes one fails instead of filling the memory. The header
// bound takes the status lines and fields of the reply and of any interim replies
// before it, and the chunk extensions and trailers of a chunked body.
inline constexpr std::size_t MaxReplyHeaderBytes = std::size_t{1} << 20;
inline constexpr std::size_t MaxReplyBodyBytes = std::size_t{64} << 20;

// At most this many host-name lookups run at once in the process. A lookup that
// hangs holds one of them for as long as the system's resolver takes; calls to the
// same name share it, calls to other names go on through the rest, and once every
// one hangs, a name waits for a free one until its call's deadline, which then
// fails naming the host. Numeric hosts and localhost need no lookup.
inline constexpr std::size_t MaxConcurrentLookups = 4;

// The transport to the host and port of one base URI. Of the configuration it takes
// the time-out, which bounds the whole request: connecting, sending and the reply
// read to its end. Only the configured host and port are ever asked: a redirect
// comes back as the reply it is. Interim (1xx) replies are skipped; a 101, never
// asked for, fails. A reply beyond the bounds above, shorter than its framing says,
// or one the memory cannot hold, fails in the task as web::http::http_exception with
// what was wrong with it.
class RealHttpClient : public detail::HttpClient {
public:
    // Throws std::invalid_argument for a base URI other than http with a host.
    RealHttpClient(const web::uri& baseUri, const web::http::client::http_client_config& configuration);

    pplx::task<web::http::http_response> Request(web::http::http_request request,
                                                 const pplx::cancellation_token& token) override;

private:
    web::uri baseUri;
    std::chrono::milliseconds timeout;
};

// Makes the transport of one request for a base URI.
using ClientFactory = std::function<std::unique_ptr<detail::HttpClient>(const web::uri& baseUri)>;

// A service may take long to produce DDL or run a task: 15 minutes, not the library's 30 s.
inline constexpr std::chrono::seconds DefaultRequestTimeout{900};

// The program's transport: library defaults with DefaultRequestTimeout. Throws as
// RealHttpClient's constructor.
std::unique_ptr<detail::HttpClient> CreateDefaultHttpClient(const web::uri& baseUri);
// The same with a configuration of the caller's. Throws as CreateDefaultHttpClient.
std::unique_ptr<detail::HttpClient> CreateRealHttpClient(const web::uri& baseUri,
                                                         const web::http::client::http_client_config& configuration);

}  // namespace Orlevant::HttpClient

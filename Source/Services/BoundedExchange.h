// One HTTP exchange with a service, bounded in time and in the size of the reply.
#pragma once

#include <cpprest/http_msg.h>

#include <chrono>

namespace Orlevant::HttpClient {

// Sends request to the host and port of baseUri (scheme http), its URI resolved
// against baseUri's path, and yields the whole reply, its body read. Connecting,
// sending and reading together end at timeout; a reply whose headers or body pass
// the bounds of HttpTransport.h fails; a redirect is never followed. Failures travel
// in the task as web::http::http_exception. baseUri is http with a host.
pplx::task<web::http::http_response> SendBoundedExchange(const web::uri& baseUri, std::chrono::milliseconds timeout,
                                                         web::http::http_request request,
                                                         const pplx::cancellation_token& token);

}  // namespace Orlevant::HttpClient

// One HTTP exchange over Boost.Beast: the whole request under one deadline, the reply under fixed bounds.
#include "BoundedExchange.h"

#include "Services/HttpTransport.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cpprest/uri_builder.h>
#include <pplx/threadpool.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Orlevant::HttpClient {

namespace {

namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

std::string HostHeader(const web::uri& baseUri) {
    return baseUri.port() > 0 ? baseUri.host() + ":" + std::to_string(baseUri.port()) : baseUri.host();
}

// The resolver takes an IPv6 address without the brackets the URI writes around it.
std::string ResolvableHost(const std::string& host) {
    return host.size() > 2 && host.front() == '[' && host.back() == ']' ? host.substr(1, host.size() - 2) : host;
}

http::request<http::string_body> WireRequest(const web::uri& baseUri, web::http::http_request& request) {
    http::request<http::string_body> message;
    message.version(11);
    message.method_string(request.method());
    std::string target = web::uri_builder(baseUri).append(request.request_uri()).to_uri().resource().to_string();
    message.target(target.empty() ? "/" : target);
    for (const auto& [name, value] : request.headers()) {
        message.set(name, value);
    }
    message.set(http::field::host, HostHeader(baseUri));
    // One exchange per connection: nothing of a reply can be left over for another request.
    message.set(http::field::connection, "close");
    if (request.body()) {
        const std::vector<unsigned char> bytes = request.extract_vector().get();
        message.body().assign(bytes.begin(), bytes.end());
    }
    message.prepare_payload();
    return message;
}

// The reply with the headers exactly as they came: no Content-Type is added where it had none.
web::http::http_response LibraryResponse(http::response<http::string_body>&& reply) {
    web::http::http_response response(static_cast<web::http::status_code>(reply.result_int()));
    response.set_reason_phrase(std::string(reply.reason()));
    const auto size = static_cast<utility::size64_t>(reply.body().size());
    response.set_body(concurrency::streams::bytestream::open_istream(std::move(reply.body())), size);
    response.headers().clear();
    for (const auto& field : reply) {
        response.headers().add(std::string(field.name_string()), std::string(field.value()));
    }
    return response;
}

class Exchange : public std::enable_shared_from_this<Exchange> {
public:
    Exchange(boost::asio::io_context& context, std::chrono::milliseconds requestTimeout,
             http::request<http::string_body> message)
        : strand(boost::asio::make_strand(context)),
          resolver(strand),
          resolveTimer(strand),
          stream(strand),
          request(std::move(message)),
          timeout(requestTimeout),
          deadline(std::chrono::steady_clock::now() + requestTimeout) {
        parser.header_limit(static_cast<std::uint32_t>(MaxReplyHeaderBytes));
        parser.body_limit(MaxReplyBodyBytes);
    }

    pplx::task<web::http::http_response> Start(const std::string& host, const std::string& port,
                                               const pplx::cancellation_token& token) {
        auto self = shared_from_this();
        if (token.is_cancelable()) {
            cancellation = token;
            registration = token.register_callback([self] {
                boost::asio::post(self->strand, [self] { self->Fail("Request canceled by the caller", {}); });
            });
        }
        boost::asio::post(strand, [self, host, port] {
            self->resolveTimer.expires_at(self->deadline);
            self->resolveTimer.async_wait([self](const beast::error_code& error) {
                if (!error) {
                    self->resolver.cancel();
                }
            });
            self->resolver.async_resolve(host, port,
                                         [self](const beast::error_code& error, const tcp::resolver::results_type& found) {
                                             self->OnResolved(error, found);
                                         });
        });
        return pplx::create_task(done);
    }

private:
    void OnResolved(const beast::error_code& error, const tcp::resolver::results_type& found) {
        if (finished) {
            return;
        }
        resolveTimer.cancel();
        if (error) {
            return Fail("Failed to resolve the host", error);
        }
        stream.expires_at(deadline);
        auto self = shared_from_this();
        stream.async_connect(found, [self](const beast::error_code& connectError, const tcp::endpoint&) {
            if (connectError) {
                return self->Fail("Failed to connect", connectError);
            }
            http::async_write(self->stream, self->request, [self](const beast::error_code& writeError, std::size_t) {
                if (writeError) {
                    return self->Fail("Failed to send the request", writeError);
                }
                // The header alone first: read eagerly with the body, a Content-Length
                // past the bound would pass its check and be reserved whole.
                http::async_read_header(self->stream, self->buffer, self->parser,
                                        [self](const beast::error_code& headerError, std::size_t) {
                                            if (headerError) {
                                                return self->Fail("Failed to read the reply", headerError);
                                            }
                                            http::async_read(self->stream, self->buffer, self->parser,
                                                             [self](const beast::error_code& readError, std::size_t) {
                                                                 self->OnRead(readError);
                                                             });
                                        });
            });
        });
    }

    void OnRead(const beast::error_code& error) {
        if (finished) {
            return;
        }
        if (error) {
            return Fail("Failed to read the reply", error);
        }
        Finish();
        done.set(LibraryResponse(parser.release()));
    }

    void Fail(const std::string& stage, const beast::error_code& error) {
        if (finished) {
            return;
        }
        Finish();
        done.set_exception(web::http::http_exception(FailureText(stage, error)));
    }

    std::string FailureText(const std::string& stage, const beast::error_code& error) const {
        if (error == beast::error::timeout || std::chrono::steady_clock::now() >= deadline) {
            return "Request timed out: no complete reply within " + TimeoutText();
        }
        if (error == http::error::header_limit || error == http::error::buffer_overflow) {
            return "The reply's headers exceed " + std::to_string(MaxReplyHeaderBytes) + " bytes";
        }
        if (error == http::error::body_limit) {
            return "The reply's body exceeds " + std::to_string(MaxReplyBodyBytes) + " bytes";
        }
        return error ? stage + ": " + error.message() : stage;
    }

    std::string TimeoutText() const {
        return timeout.count() % 1000 == 0 ? std::to_string(timeout.count() / 1000) + " s"
                                           : std::to_string(timeout.count()) + " ms";
    }

    void Finish() {
        finished = true;
        resolveTimer.cancel();
        resolver.cancel();
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream.close();
        if (cancellation.is_cancelable()) {
            cancellation.deregister_callback(registration);
        }
    }

    boost::asio::strand<boost::asio::io_context::executor_type> strand;
    tcp::resolver resolver;
    boost::asio::steady_timer resolveTimer;
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::response_parser<http::string_body> parser;
    std::chrono::milliseconds timeout;
    std::chrono::steady_clock::time_point deadline;
    pplx::task_completion_event<web::http::http_response> done;
    pplx::cancellation_token cancellation = pplx::cancellation_token::none();
    pplx::cancellation_token_registration registration;
    bool finished = false;
};

}  // namespace

pplx::task<web::http::http_response> SendBoundedExchange(const web::uri& baseUri, std::chrono::milliseconds timeout,
                                                         web::http::http_request request,
                                                         const pplx::cancellation_token& token) {
    const std::string port = std::to_string(baseUri.port() > 0 ? baseUri.port() : 80);
    auto exchange = std::make_shared<Exchange>(crossplat::threadpool::shared_instance().service(), timeout,
                                               WireRequest(baseUri, request));
    return exchange->Start(ResolvableHost(baseUri.host()), port, token);
}

}  // namespace Orlevant::HttpClient

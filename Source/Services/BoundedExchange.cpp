// One HTTP exchange over Asio: the whole request under one deadline, the reply read within fixed bounds.
#include "BoundedExchange.h"

#include <cpprest/uri_builder.h>
#include <pplx/threadpool.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http.hpp>
#include <exception>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "HostLookup.h"
#include "ReplyReader.h"
#include "Services/HttpTransport.h"

namespace Orlevant::HttpClient {

namespace {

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
web::http::http_response LibraryResponse(Reply&& reply) {
    web::http::http_response response(static_cast<web::http::status_code>(reply.status));
    response.set_reason_phrase(reply.reason);
    const auto size = static_cast<utility::size64_t>(reply.body.size());
    response.set_body(concurrency::streams::bytestream::open_istream(std::move(reply.body)), size);
    response.headers().clear();
    for (const auto& [name, value] : reply.fields) {
        response.headers().add(name, value);
    }
    return response;
}

// What one read of the connection asks for at most.
constexpr std::size_t ReadBytes = 64 * 1024;

const char* const OutOfMemoryText = "Failed to read the reply: not enough memory to hold it";

// Every handler of an exchange runs on a pool thread of the task library, where an
// exception would end the process: each one fails the call instead.
class Exchange final : public std::enable_shared_from_this<Exchange>, public HostLookupWaiter {
public:
    Exchange(boost::asio::io_context& context, std::chrono::milliseconds requestTimeout, std::string wireRequest)
        : strand(boost::asio::make_strand(context)),
          deadlineTimer(strand),
          socket(strand),
          request(std::move(wireRequest)),
          incoming(ReadBytes),
          reader(std::in_place, MaxReplyHeaderBytes, MaxReplyBodyBytes),
          timeout(requestTimeout),
          deadline(std::chrono::steady_clock::now() + requestTimeout),
          outOfMemory(std::make_exception_ptr(web::http::http_exception(OutOfMemoryText))) {}

private:
    // handler with every exception it raises turned into the failure of the call.
    template <typename... Arguments, typename Handler>
    auto Guarded(const char* stage, Handler handler) {
        return
            [self = shared_from_this(), stage, handler = std::move(handler)](Arguments... arguments) mutable noexcept {
                try {
                    handler(arguments...);
                } catch (const ReplyError& error) {
                    self->Fail(error.what(), {});
                } catch (const std::bad_alloc&) {
                    self->Fail(OutOfMemoryText, {});
                } catch (const std::exception& error) {
                    self->Fail(stage, error.what());
                } catch (...) {
                    self->Fail(stage, "an unknown failure");
                }
            };
    }

public:
    pplx::task<web::http::http_response> Start(const std::string& host, const std::string& port,
                                               const pplx::cancellation_token& token) {
        auto self = shared_from_this();
        if (token.is_cancelable()) {
            cancellation = token;
            registration = token.register_callback([self] {
                try {
                    boost::asio::post(self->strand, self->Guarded("Request canceled", [self] {
                        self->Fail("Request canceled by the caller", {});
                    }));
                } catch (...) {
                    // Nothing could be queued: the deadline still ends the exchange.
                }
            });
        }
        boost::asio::post(strand, Guarded("Failed to resolve the host", [self, host, port] {
                              self->deadlineTimer.expires_at(self->deadline);
                              self->deadlineTimer.async_wait(self->Guarded<const boost::system::error_code&>(
                                  "Request timed out", [self](const boost::system::error_code& error) {
                                      if (!error) {
                                          self->Fail(self->TimeoutText(), {});
                                      }
                                  }));
                              self->Resolve(host, port);
                          }));
        return pplx::create_task(done);
    }

private:
    // A numeric host or localhost needs no resolver. A name is looked up on the
    // process's few resolver threads, which the deadline does not wait for: a
    // resolver cannot be stopped.
    void Resolve(const std::string& name, const std::string& port) {
        hostName = name;
        if (auto endpoints = EndpointsWithoutLookup(name, static_cast<unsigned short>(std::stoul(port)))) {
            Connect(*endpoints);
            return;
        }
        resolving = true;
        try {
            LookUpHost(name, port, std::weak_ptr<HostLookupWaiter>(shared_from_this()));
        } catch (const std::system_error& error) {
            Fail(ResolveFailureText(), error.what());
        }
    }

    void OnHostLookedUp(const HostLookupResult& result) noexcept override {
        try {
            auto self = shared_from_this();
            boost::asio::post(strand, Guarded("Failed to resolve the host", [self, result] {
                                  self->resolving = false;
                                  if (!result.failure.empty()) {
                                      return self->Fail(self->ResolveFailureText(), result.failure);
                                  }
                                  self->Connect(result.endpoints);
                              }));
        } catch (...) {
            // Nothing could be queued: the deadline ends the exchange.
        }
    }

    std::string ResolveFailureText() const { return "Failed to resolve the host '" + hostName + "'"; }

    void Connect(const std::vector<tcp::endpoint>& endpoints) {
        if (finished) {
            return;
        }
        auto self = shared_from_this();
        boost::asio::async_connect(
            socket, endpoints,
            Guarded<const boost::system::error_code&, const tcp::endpoint&>(
                "Failed to connect", [self](const boost::system::error_code& error, const tcp::endpoint&) {
                    if (error) {
                        return self->Fail("Failed to connect", error.message());
                    }
                    self->Send();
                }));
    }

    void Send() {
        auto self = shared_from_this();
        boost::asio::async_write(
            socket, boost::asio::buffer(request),
            Guarded<const boost::system::error_code&, std::size_t>(
                "Failed to send the request", [self](const boost::system::error_code& error, std::size_t) {
                    if (error) {
                        return self->Fail("Failed to send the request", error.message());
                    }
                    self->ReadMore();
                }));
    }

    void ReadMore() {
        if (finished) {
            return;
        }
        auto self = shared_from_this();
        socket.async_read_some(
            boost::asio::buffer(incoming),
            Guarded<const boost::system::error_code&, std::size_t>(
                "Failed to read the reply",
                [self](const boost::system::error_code& error, std::size_t count) { self->OnReceived(error, count); }));
    }

    void OnReceived(const boost::system::error_code& error, std::size_t count) {
        if (finished) {
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return Fail(TimeoutText(), {});
        }
        if (error && error != boost::asio::error::eof) {
            return Fail("Failed to read the reply", error.message());
        }
        const bool whole = error ? reader->FeedEnd() : reader->Feed(std::string_view(incoming.data(), count));
        if (!whole) {
            return ReadMore();
        }
        // Finished only once the reply is handed on: a failure to hand it on fails the call.
        done.set(LibraryResponse(reader->Take()));
        Finish();
    }

    // The failure of the call: stage alone, or stage, ": " and what. Never throws.
    void Fail(std::string_view stage, std::string_view what) noexcept {
        if (finished) {
            return;
        }
        Finish();
        try {
            std::string text(stage);
            if (std::chrono::steady_clock::now() >= deadline) {
                text = TimeoutText();
            }
            if (!what.empty() && text == stage) {
                text.append(": ").append(what);
            }
            done.set_exception(web::http::http_exception(text));
        } catch (...) {
            try {
                done.set_exception(outOfMemory);
            } catch (...) {
                // Without memory for even that, nothing more can be told.
            }
        }
    }

    std::string TimeoutText() const {
        const std::string within = timeout.count() % 1000 == 0 ? std::to_string(timeout.count() / 1000) + " s"
                                                                : std::to_string(timeout.count()) + " ms";
        if (resolving) {
            return "Request timed out: the host '" + hostName + "' was not resolved within " + within;
        }
        return "Request timed out: no complete reply within " + within;
    }

    // Ends the exchange and gives back what the reply held. Never throws.
    void Finish() noexcept {
        finished = true;
        reader.reset();
        boost::system::error_code ignored;
        deadlineTimer.cancel(ignored);
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        if (cancellation.is_cancelable()) {
            try {
                cancellation.deregister_callback(registration);
            } catch (...) {
                // The callback finds the exchange finished.
            }
        }
    }

    boost::asio::strand<boost::asio::io_context::executor_type> strand;
    boost::asio::steady_timer deadlineTimer;
    tcp::socket socket;
    std::string request;
    std::vector<char> incoming;
    std::optional<ReplyReader> reader;
    std::chrono::milliseconds timeout;
    std::chrono::steady_clock::time_point deadline;
    std::exception_ptr outOfMemory;
    pplx::task_completion_event<web::http::http_response> done;
    pplx::cancellation_token cancellation = pplx::cancellation_token::none();
    pplx::cancellation_token_registration registration;
    bool finished = false;
    std::string hostName;
    bool resolving = false;  // its lookup has been asked for and has not answered
};

}  // namespace

pplx::task<web::http::http_response> SendBoundedExchange(const web::uri& baseUri, std::chrono::milliseconds timeout,
                                                         web::http::http_request request,
                                                         const pplx::cancellation_token& token) {
    const std::string port = std::to_string(baseUri.port() > 0 ? baseUri.port() : 80);
    std::ostringstream wire;
    wire << WireRequest(baseUri, request);
    auto exchange = std::make_shared<Exchange>(crossplat::threadpool::shared_instance().service(), timeout, wire.str());
    return exchange->Start(ResolvableHost(baseUri.host()), port, token);
}

}  // namespace Orlevant::HttpClient

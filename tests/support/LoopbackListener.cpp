// Opening the test services' listeners on a free loopback port.
#include "LoopbackListener.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <string>

namespace Orlevant::Testing {

namespace {

// Opens an HTTP listener on a loopback port that the system picked. A short-lived acceptor bound
// to port 0 learns the number and frees it on return, because the listener must bind the port
// itself.
std::int32_t FreeLoopbackPort() {
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor acceptor(
        context, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

}  // namespace

std::int32_t OpenOnLoopback(web::http::experimental::listener::http_listener& listener,
                            const std::function<void(web::http::http_request)>& handler) {
    for (int attempt = 0;; ++attempt) {
        const std::int32_t port = FreeLoopbackPort();
        // The address is fixed at construction, so each new port needs a new listener.
        listener = web::http::experimental::listener::http_listener(
            web::uri("http://127.0.0.1:" + std::to_string(port)));
        listener.support(handler);
        try {
            // wait() rethrows a failed open, which leads to the next attempt.
            listener.open().wait();
            return port;
        } catch (const std::exception&) {
            // Attempts count from 0, so the fifth failure leaves.
            if (attempt == 4) {
                throw;
            }
        }
    }
}

}  // namespace Orlevant::Testing

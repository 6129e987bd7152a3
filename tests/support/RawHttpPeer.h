// A TCP peer on a loopback address that answers in raw bytes, to play a misbehaving HTTP service.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace Orlevant::Testing {

// One accepted connection, its request already read.
class RawHttpConnection {
public:
    RawHttpConnection(boost::asio::ip::tcp::socket& connected, const std::atomic<bool>& peerStopping,
                      std::string received)
        : socket(connected), stopping(peerStopping), request(std::move(received)) {}

    // The request's head and body as received.
    const std::string& Request() const { return request; }

    // False once the client has gone or the peer is stopping.
    bool Write(std::string_view bytes);
    // Writes one byte at a time with pause before each; false as Write.
    bool Trickle(std::string_view bytes, std::chrono::milliseconds pause);

private:
    boost::asio::ip::tcp::socket& socket;
    const std::atomic<bool>& stopping;
    std::string request;
};

class RawHttpPeer {
public:
    // What the peer does on each connection once it has read the request's head and body.
    using Script = std::function<void(RawHttpConnection&)>;

    // Listens on address (a loopback address) at a port the system chooses.
    explicit RawHttpPeer(Script script, const std::string& address = "127.0.0.1");
    RawHttpPeer(const RawHttpPeer&) = delete;
    RawHttpPeer& operator=(const RawHttpPeer&) = delete;
    // Waits for every connection's script to end.
    ~RawHttpPeer();

    std::int32_t Port() const { return port; }
    // "http://<address>:<port>"
    std::string Url() const;
    // Every request received, head and body as sent.
    std::vector<std::string> Requests() const;

private:
    void Accept();
    void Serve(std::shared_ptr<boost::asio::ip::tcp::socket> socket);

    Script script;
    std::string address;
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor acceptor;
    std::int32_t port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::vector<std::string> requests;
    std::vector<std::thread> connections;
    std::thread acceptorThread;
};

}  // namespace Orlevant::Testing

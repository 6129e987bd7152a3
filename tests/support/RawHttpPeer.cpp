// A loopback TCP peer that reads each request and then runs a script of raw bytes on its connection.
#include "RawHttpPeer.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cctype>

namespace Orlevant::Testing {

namespace {

using boost::asio::ip::tcp;

// Far above the heads and bodies the clients under test send.
constexpr std::size_t RequestLimit = 1 << 20;

// Finds the body length by searching a lower-cased copy of the head, so the client's spelling of
// the field name does not matter. The leading line break in the pattern makes it match only at the
// start of a line. A head without the field counts as having no body.
std::size_t ContentLength(const std::string& head) {
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto field = lower.find("\r\ncontent-length:");
    // The pattern is 17 characters long, and stoul skips the blank after it and stops at the
    // line's end: "Content-Length: 12" gives 12.
    return field == std::string::npos ? 0 : std::stoul(lower.substr(field + 17));
}

// The head and body of one request; empty when the client sent none.
std::string ReadRequest(tcp::socket& socket) {
    std::string received;
    char chunk[4096];
    boost::system::error_code error;
    std::size_t headEnd = std::string::npos;
    while ((headEnd = received.find("\r\n\r\n")) == std::string::npos && received.size() < RequestLimit) {
        const std::size_t count = socket.read_some(boost::asio::buffer(chunk), error);
        if (error) {
            return received;
        }
        received.append(chunk, count);
    }
    if (headEnd == std::string::npos) {
        return received;
    }
    // The 4 is the blank line that ends the head: with headEnd at 100 and a length of 12, reading
    // goes on until 116 bytes are there. Body bytes that came along with the head already count.
    const std::size_t wanted = std::min(headEnd + 4 + ContentLength(received.substr(0, headEnd + 2)), RequestLimit);
    while (received.size() < wanted) {
        const std::size_t count = socket.read_some(boost::asio::buffer(chunk), error);
        if (error) {
            break;
        }
        received.append(chunk, count);
    }
    return received;
}

}  // namespace

bool RawHttpConnection::Write(std::string_view bytes) {
    boost::system::error_code error;
    // Once the peer stops nothing more is sent, so a script that heeds the result ends soon and
    // the destructor can join its thread.
    if (!stopping) {
        boost::asio::write(socket, boost::asio::buffer(bytes.data(), bytes.size()), error);
    }
    return !stopping && !error;
}

bool RawHttpConnection::Trickle(std::string_view bytes, std::chrono::milliseconds pause) {
    for (const char byte : bytes) {
        // Sleeping before each byte makes 10 bytes at 50 ms take at least half a second, and a
        // stop is noticed after the current pause.
        std::this_thread::sleep_for(pause);
        if (!Write(std::string_view(&byte, 1))) {
            return false;
        }
    }
    return true;
}

RawHttpPeer::RawHttpPeer(Script connectionScript, const std::string& listenAddress)
    : script(std::move(connectionScript)),
      address(listenAddress),
      acceptor(context, tcp::endpoint(boost::asio::ip::make_address(listenAddress), 0)) {
    // Port 0 let the system choose, so the real number is known only from the bound acceptor.
    port = acceptor.local_endpoint().port();
    // Started last, since the thread uses the other members. The acceptor already listens, so
    // clients may connect as soon as the constructor returns.
    acceptorThread = std::thread([this] { Accept(); });
}

RawHttpPeer::~RawHttpPeer() {
    // Must be set before the waking connection, or Accept would serve that connection as a client
    // and block again.
    stopping = true;
    // A connection of our own wakes the blocked accept, which then sees the stop.
    try {
        tcp::socket waker(context);
        waker.connect(acceptor.local_endpoint());
    } catch (const boost::system::system_error&) {
    }
    // Joined before the connection threads: after this nothing adds to connections, so the loop
    // below needs no lock.
    acceptorThread.join();
    for (std::thread& connection : connections) {
        connection.join();
    }
}

std::string RawHttpPeer::Url() const {
    return "http://" + address + ":" + std::to_string(port);
}

std::vector<std::string> RawHttpPeer::Requests() const {
    // Returns a copy made under the lock, as connection threads may still be adding requests.
    std::lock_guard lock(mutex);
    return requests;
}

void RawHttpPeer::Accept() {
    while (!stopping) {
        auto socket = std::make_shared<tcp::socket>(context);
        boost::system::error_code error;
        acceptor.accept(*socket, error);
        if (error || stopping) {
            break;
        }
        std::lock_guard lock(mutex);
        // Each connection gets its own thread, so a slow script does not hold up the next client.
        // Scripts can therefore run at the same time and must guard what they share.
        connections.emplace_back([this, socket] { Serve(socket); });
    }
}

void RawHttpPeer::Serve(std::shared_ptr<tcp::socket> socket) {
    const std::string request = ReadRequest(*socket);
    {
        std::lock_guard lock(mutex);
        // Recorded before the script runs, so a client that has its answer finds its request in
        // Requests(). A connection that sent nothing adds an empty entry.
        requests.push_back(request);
    }
    RawHttpConnection connection(*socket, stopping, request);
    script(connection);
    boost::system::error_code ignored;
    socket->shutdown(tcp::socket::shutdown_both, ignored);
    socket->close(ignored);
}

}  // namespace Orlevant::Testing

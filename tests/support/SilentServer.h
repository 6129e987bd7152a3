// SilentServer: a database server on a loopback port that takes connections and never answers them.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace VxlTest {

// A socket that listens and answers nothing: the system completes the connections
// to it on its own, as a server whose process stopped, or a pooler that stalls,
// takes a login and never answers it.
class SilentServer {
public:
    SilentServer() {
        listening_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listening_ < 0 || ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listening_, 8) != 0 ||
            ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("the silent server cannot listen");
        }
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { Close(); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int Port() const { return port_; }

    // The lines of a PostgreSQL data source (for the test drivers' odbc.ini) that
    // reach this server.
    std::string PostgresSettings() const {
        return "Driver=VxlTest PostgreSQL Unicode\nServername=127.0.0.1\nPort=" + std::to_string(port_) +
               "\nDatabase=silent\nSSLMode=disable\npqopt=gssencmode=disable\n";
    }

    // True once a client has connected; its connection stays open and unanswered.
    bool Connected() {
        pollfd waiting{listening_, POLLIN, 0};
        if (listening_ >= 0 && ::poll(&waiting, 1, 0) == 1) {
            if (const int connection = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC); connection >= 0) {
                accepted_.push_back(connection);
            }
        }
        return !accepted_.empty();
    }

    // Refuses the connections it kept waiting, which ends their logins.
    void Close() {
        for (const int connection : accepted_) {
            ::close(connection);
        }
        accepted_.clear();
        if (listening_ >= 0) {
            ::close(listening_);
            listening_ = -1;
        }
    }

private:
    int listening_ = -1;
    int port_ = 0;
    std::vector<int> accepted_;
};

}  // namespace VxlTest

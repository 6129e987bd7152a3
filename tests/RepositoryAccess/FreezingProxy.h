// FreezingProxy: a loopback TCP proxy process before a server, which a test can make stop passing bytes or count exchanges.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace VxlTest {

// Passes the bytes of each connection it accepts to the server's port and back,
// until told to stop passing them: its kernel still takes and acknowledges them,
// as a network whose far end froze does. A connection made after a freeze passes,
// unless the proxy was told to refuse new ones.
// It runs in a process of its own, as a proxy does, so that no socket of it is
// among the test's own; the child uses no allocation, which a fork of a process
// with threads must not.
class FreezingProxy {
public:
    explicit FreezingProxy(int serverPort) {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        int control[2] = {-1, -1};
        int status[2] = {-1, -1};
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 16) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe(control) != 0 ||
            ::pipe(status) != 0) {
            throw std::runtime_error("no proxy");
        }
        port_ = ntohs(address.sin_port);
        child_ = ::fork();
        if (child_ == 0) {
            ::close(control[1]);
            ::close(status[0]);
            Run(listener, control[0], status[1], serverPort);
            ::_exit(0);
        }
        ::close(listener);
        ::close(control[0]);
        ::close(status[1]);
        control_ = control[1];
        status_ = status[0];
        ::fcntl(status_, F_SETFL, O_NONBLOCK);
    }
    ~FreezingProxy() {
        ::close(control_);
        ::close(status_);
        int ended = 0;
        ::waitpid(child_, &ended, 0);
    }
    FreezingProxy(const FreezingProxy&) = delete;
    FreezingProxy& operator=(const FreezingProxy&) = delete;

    int Port() const { return port_; }
    // The connections open now stop passing bytes either way; returns once they have.
    void Freeze() {
        Tell('F');
        AwaitAnswer('f', "the proxy did not freeze");
    }
    // The first connection whose client sends text (up to 63 bytes) passes it on
    // and then no more of the server's bytes.
    void FreezeRepliesAfter(const char* text) {
        RepliesFrozen();
        repliesFrozen_ = false;
        Tell('C');
        for (const char* at = text; *at != '\0' && at - text < 63; ++at) {
            Tell(*at);
        }
        Tell('\0');
    }
    // Closes every connection it passes, frozen or not, as a network that gave up
    // does: a client waiting on one sees it end. Returns once they are closed.
    void Cut() {
        Tell('K');
        AwaitAnswer('k', "the proxy did not cut its connections");
    }
    // Connections made from now on are refused (taken and closed at once, as by a
    // server that is gone) or, told false, passed again; those open now pass on.
    void RefuseNewConnections(bool refuse) {
        Tell(refuse ? 'X' : 'A');
        AwaitAnswer('x', "the proxy did not answer");
    }
    // The exchanges are counted from now on: the times a client sent after its
    // server had answered, or first.
    void CountExchanges() {
        Tell('Z');
        AwaitAnswer('z', "the proxy did not start counting");
    }
    // The exchanges of all connections since CountExchanges.
    int Exchanges() {
        Tell('N');
        AwaitAnswer('n', "the proxy did not count");
        int count = -1;
        ::fcntl(status_, F_SETFL, 0);
        const bool heard = ::read(status_, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
        ::fcntl(status_, F_SETFL, O_NONBLOCK);
        if (!heard) {
            throw std::runtime_error("the proxy did not tell its count");
        }
        return count;
    }
    // Connections made from now on are taken and never answered, as by a server
    // that stalls logins, or, told false, passed again; those open now pass on.
    void StallNewConnections(bool stall) {
        Tell(stall ? 'H' : 'A');
        AwaitAnswer('x', "the proxy did not answer");
    }
    // Whether a connection stopped passing the server's bytes after the text.
    bool RepliesFrozen() {
        char answer = 0;
        while (::read(status_, &answer, 1) == 1) {
            repliesFrozen_ = repliesFrozen_ || answer == 'R';
        }
        return repliesFrozen_;
    }

private:
    static constexpr int kLinks = 32;
    struct Link {
        int client = -1;
        int server = -1;
        bool frozen = false;
        bool repliesFrozen = false;
        // Whether the server sent last, so that the client's next bytes open an exchange.
        bool answered = true;
    };

    static sockaddr_in Loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        return address;
    }

    void Tell(char command) {
        if (::write(control_, &command, 1) != 1) {
            throw std::runtime_error("the proxy is gone");
        }
    }

    // Waits for the child to tell that it carried out a command.
    void AwaitAnswer(char expected, const char* failure) {
        char answer = 0;
        ::fcntl(status_, F_SETFL, 0);
        const bool heard = ::read(status_, &answer, 1) == 1;
        ::fcntl(status_, F_SETFL, O_NONBLOCK);
        if (!heard || answer != expected) {
            throw std::runtime_error(failure);
        }
    }

    static void Close(Link& link) {
        for (int* end : {&link.client, &link.server}) {
            if (*end >= 0) {
                ::close(*end);
                *end = -1;
            }
        }
    }

    static bool Pass(int from, int to) {
        char buffer[65536];
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got <= 0) {
            ::shutdown(to, SHUT_WR);
            return false;
        }
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t wrote = ::write(to, buffer + sent, static_cast<size_t>(got - sent));
            if (wrote <= 0) {
                return false;
            }
            sent += wrote;
        }
        return true;
    }

    // The child's loop: commands first, then new connections, then bytes.
    static void Run(int listener, int control, int status, int serverPort) {
        Link links[kLinks];
        int count = 0;
        char trigger[64] = {};
        size_t triggerLength = 0;
        bool refusing = false;
        bool stalling = false;
        int exchanges = 0;
        while (true) {
            pollfd entries[2 + 2 * kLinks];
            int used = 0;
            entries[used++] = {control, POLLIN, 0};
            entries[used++] = {listener, POLLIN, 0};
            for (int i = 0; i < count; ++i) {
                entries[used++] = {links[i].frozen || links[i].client < 0 ? -1 : links[i].client, POLLIN, 0};
                entries[used++] = {links[i].frozen || links[i].repliesFrozen || links[i].server < 0 ? -1
                                                                                                   : links[i].server,
                                   POLLIN, 0};
            }
            if (::poll(entries, static_cast<nfds_t>(used), -1) < 0) {
                continue;
            }
            if (entries[0].revents != 0) {
                char command = 0;
                if (::read(control, &command, 1) != 1) {
                    return;
                }
                if (command == 'F') {
                    for (int i = 0; i < count; ++i) {
                        links[i].frozen = true;
                    }
                    const char done = 'f';
                    (void)!::write(status, &done, 1);
                } else if (command == 'K') {
                    for (int i = 0; i < count; ++i) {
                        Close(links[i]);
                    }
                    count = 0;
                    const char done = 'k';
                    (void)!::write(status, &done, 1);
                } else if (command == 'X' || command == 'A' || command == 'H') {
                    refusing = command == 'X';
                    stalling = command == 'H';
                    const char done = 'x';
                    (void)!::write(status, &done, 1);
                } else if (command == 'Z') {
                    exchanges = 0;
                    const char done = 'z';
                    (void)!::write(status, &done, 1);
                } else if (command == 'N') {
                    const char done = 'n';
                    (void)!::write(status, &done, 1);
                    (void)!::write(status, &exchanges, sizeof exchanges);
                } else if (command == 'C') {
                    triggerLength = 0;
                    while (::read(control, &command, 1) == 1 && command != '\0' && triggerLength < 63) {
                        trigger[triggerLength++] = command;
                    }
                }
                continue;
            }
            if (entries[1].revents != 0 && count < kLinks) {
                const int client = ::accept(listener, nullptr, nullptr);
                if (refusing) {
                    ::close(client);
                    continue;
                }
                if (stalling) {
                    links[count++] = {client, -1, true, false, true};
                    continue;
                }
                const int server = ::socket(AF_INET, SOCK_STREAM, 0);
                const sockaddr_in address = Loopback(serverPort);
                if (client >= 0 && server >= 0 &&
                    ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                    links[count++] = {client, server, false, false, true};
                }
                continue;
            }
            for (int i = 0; i < count; ++i) {
                Link& link = links[i];
                if (entries[2 + 2 * i].revents != 0) {
                    char peek[65536];
                    const ssize_t seen = ::recv(link.client, peek, sizeof peek, MSG_PEEK);
                    if (triggerLength > 0 && seen > 0 &&
                        ::memmem(peek, static_cast<size_t>(seen), trigger, triggerLength) != nullptr) {
                        triggerLength = 0;
                        link.repliesFrozen = true;
                        const char frozen = 'R';
                        (void)!::write(status, &frozen, 1);
                    }
                    exchanges += link.answered ? 1 : 0;
                    link.answered = false;
                    if (!Pass(link.client, link.server)) {
                        link.client = -1;
                    }
                }
                if (entries[3 + 2 * i].revents != 0) {
                    link.answered = true;
                    if (!Pass(link.server, link.client)) {
                        link.server = -1;
                    }
                }
            }
        }
    }

    int port_ = 0;
    pid_t child_ = -1;
    int control_ = -1;
    int status_ = -1;
    bool repliesFrozen_ = false;
};

}  // namespace VxlTest

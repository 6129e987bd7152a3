// AnswerDeadline: a repository call on a connection whose server stops answering ends at its bound.
#pragma once

#include <chrono>
#include <cstdint>

// A server that stopped without closing its connection (a stopped process, a host
// whose network is gone while its peer's kernel still acknowledges) leaves a
// driver waiting for its answer for ever: neither the server's own statement
// timeout nor keepalives end that wait, and a cancel request goes to the same
// stopped server. While armed, the deadline cuts the connection's socket off once
// the bound has passed, so the driver's blocked call returns with the connection
// lost. A socket below 0 (not known) arms nothing.
class AnswerDeadline {
public:
    AnswerDeadline(int socket, std::chrono::milliseconds bound);
    ~AnswerDeadline();
    AnswerDeadline(const AnswerDeadline&) = delete;
    AnswerDeadline& operator=(const AnswerDeadline&) = delete;

    // True when the bound passed and the socket was cut off.
    bool Expired() const;

private:
    std::uint64_t id_ = 0;
    bool armed_ = false;
};

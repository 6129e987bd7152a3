// AnswerDeadline: a repository call on a connection whose server stops answering ends at its bound.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "OdbcClientLib/BridgeAnswerBound.h"

// Where a connection's answers come from: the driver's socket in this process
// (below 0: not known), or the bridge's ODBC server, in which the driver runs.
struct AnswerRoad {
    int socket = -1;
    bool bridged = false;
};

// A server that stopped without closing its connection (a stopped process, a host
// whose network is gone while its peer's kernel still acknowledges) leaves a
// driver waiting for its answer for ever: neither the server's own statement
// timeout nor keepalives end that wait, and a cancel request goes to the same
// stopped server. While armed, the deadline cuts the connection's socket off once
// the bound has passed, so the driver's blocked call returns with the connection
// lost. Through the bridge the socket is the ODBC server's: the deadline bounds
// this thread's waits for the server's replies instead (BridgeAnswerBound), and
// past the bound the call fails and the server that owes the answer is ended,
// its connections with it. A road with neither arms nothing.
class AnswerDeadline {
public:
    AnswerDeadline(AnswerRoad road, std::chrono::milliseconds bound);
    ~AnswerDeadline();
    AnswerDeadline(const AnswerDeadline&) = delete;
    AnswerDeadline& operator=(const AnswerDeadline&) = delete;

    // True when the bound passed and the socket was cut off, or the ODBC server
    // that owed an answer was ended.
    bool Expired() const;

private:
    std::uint64_t id_ = 0;
    bool armed_ = false;
    std::optional<Orlevant::BridgeAnswerBound> bridge_;
};

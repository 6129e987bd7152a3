// BridgeAnswerBound: a bound on the ODBC server's answers to the calls of one thread.
#pragma once

#include <chrono>
#include <optional>

namespace Orlevant {

// Through the bridge the driver runs in the ODBC server process, so its socket
// is not this process's to cut off when the database stops answering: the wait
// for the server's reply is bounded on this side instead. While a bound lives,
// every reply to the calls of its thread must come within it, counted from the
// bound's start; a reply that does not fails the call's wait, and the server
// that owes it is ended, its connections with it (ShmServerConnection), and
// started afresh by the next call. Calls without a bound wait as long as the
// server takes. Bounds nest: the innermost one counts.
class BridgeAnswerBound {
public:
    struct Deadline {
        std::chrono::steady_clock::time_point until;
        std::chrono::milliseconds bound;
    };

    explicit BridgeAnswerBound(std::chrono::milliseconds bound) noexcept;
    ~BridgeAnswerBound();
    BridgeAnswerBound(const BridgeAnswerBound&) = delete;
    BridgeAnswerBound& operator=(const BridgeAnswerBound&) = delete;

    // True once a reply awaited under this bound did not come within it.
    bool Expired() const noexcept { return expired_; }

    // The innermost bound of the calling thread; none without one.
    static std::optional<Deadline> OfThisThread() noexcept;
    // Marks the innermost bound of the calling thread expired.
    static void NoteExpired() noexcept;

private:
    Deadline deadline_;
    BridgeAnswerBound* outer_;
    bool expired_ = false;
};

}  // namespace Orlevant

// Host names looked up on a few threads that the whole process shares.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orlevant::HttpClient {

// The outcome of one lookup: the host's endpoints, or the resolver's failure.
struct HostLookupResult {
    std::vector<boost::asio::ip::tcp::endpoint> endpoints;
    std::string failure;
};

// Told the outcome of its lookup, on a resolver thread: it must hand it on and
// return, never block.
class HostLookupWaiter {
public:
    virtual void OnHostLookedUp(const HostLookupResult& result) noexcept = 0;

protected:
    ~HostLookupWaiter() = default;
};

// The endpoints of a numeric host, or of localhost (its loopback addresses, which
// no hosts file may move elsewhere); no value for a name to look up. Never fails.
std::optional<std::vector<boost::asio::ip::tcp::endpoint>> EndpointsWithoutLookup(const std::string& host,
                                                                                  unsigned short port);

// Queues a lookup of host and port for waiter (at most MaxConcurrentLookups of
// HttpTransport.h run at once), which the queue holds weakly: a
// waiter that is gone is never told, and its place in the queue is given up.
// Waiters of the same host and port share one lookup. Throws std::system_error
// when no resolver thread runs and none can be started, std::bad_alloc.
void LookUpHost(const std::string& host, const std::string& port, const std::weak_ptr<HostLookupWaiter>& waiter);

}  // namespace Orlevant::HttpClient

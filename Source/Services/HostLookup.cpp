// A fixed pool of resolver threads with one queue: hung lookups cannot grow the process.
#include "HostLookup.h"

#include "Platform/Threads/SmallStackThread.h"
#include "Services/HttpTransport.h"

#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace Orlevant::HttpClient {

namespace {

using tcp = boost::asio::ip::tcp;

// A lookup runs the system's resolver, whose modules keep answers on the stack.
constexpr std::size_t kLookupStackBytes = 1024 * 1024;

// One host and port to look up, and the calls that wait for it.
struct PendingLookup {
    std::string host;
    std::string port;
    std::vector<std::weak_ptr<HostLookupWaiter>> waiters;

    void ForgetGoneWaiters() {
        waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                     [](const std::weak_ptr<HostLookupWaiter>& waiter) { return waiter.expired(); }),
                      waiters.end());
    }
};

HostLookupResult Resolve(const std::string& host, const std::string& port) {
    HostLookupResult result;
    try {
        boost::asio::io_context own;
        tcp::resolver resolver(own);
        boost::system::error_code error;
        for (const auto& found : resolver.resolve(host, port, error)) {
            result.endpoints.push_back(found.endpoint());
        }
        if (error) {
            result.failure = error.message();
        }
    } catch (const std::exception& error) {
        result.failure = error.what();
    }
    if (result.failure.empty() && result.endpoints.empty()) {
        result.failure = "no address";
    }
    return result;
}

// The threads are detached and the pool is never destroyed: a lookup that hangs
// cannot be stopped, and must not hold up the end of the process.
class ResolverPool {
public:
    void Queue(const std::string& host, const std::string& port, const std::weak_ptr<HostLookupWaiter>& waiter) {
        std::lock_guard lock(mutex);
        ForgetGoneWaiters();
        for (const auto* lookups : {&running, &queued}) {
            for (const auto& lookup : *lookups) {
                if (lookup->host == host && lookup->port == port) {
                    lookup->waiters.push_back(waiter);
                    return;
                }
            }
        }
        auto lookup = std::make_shared<PendingLookup>(PendingLookup{host, port, {waiter}});
        queued.push_back(lookup);
        if (idle < queued.size() && threads < MaxConcurrentLookups) {
            try {
                Platform::Threads::SmallStackThread([this] { Work(); }, kLookupStackBytes).Detach();
                ++threads;
            } catch (const std::system_error&) {
                // The threads that run take the lookup in turn; without any it cannot be made.
                if (threads == 0) {
                    queued.pop_back();
                    throw;
                }
            }
        }
        wake.notify_one();
    }

private:
    // Calls whose deadline has passed are gone: their lookups that have not begun
    // are dropped, so the queue holds no more than the calls that still wait.
    void ForgetGoneWaiters() {
        for (const auto& lookup : running) {
            lookup->ForgetGoneWaiters();
        }
        for (const auto& lookup : queued) {
            lookup->ForgetGoneWaiters();
        }
        queued.erase(std::remove_if(queued.begin(), queued.end(),
                                    [](const std::shared_ptr<PendingLookup>& lookup) { return lookup->waiters.empty(); }),
                     queued.end());
    }

    // A failure here (memory, say) loses at most the one lookup, whose calls then end
    // at their deadlines; the thread goes on.
    void Work() noexcept {
        for (;;) {
            try {
                std::shared_ptr<PendingLookup> lookup = Next();
                const HostLookupResult result = Resolve(lookup->host, lookup->port);
                std::vector<std::weak_ptr<HostLookupWaiter>> waiters;
                {
                    std::lock_guard lock(mutex);
                    running.erase(std::find(running.begin(), running.end(), lookup));
                    waiters = std::move(lookup->waiters);
                }
                for (const auto& waiting : waiters) {
                    if (const auto waiter = waiting.lock()) {
                        waiter->OnHostLookedUp(result);
                    }
                }
            } catch (...) {
                std::this_thread::yield();
            }
        }
    }

    std::shared_ptr<PendingLookup> Next() {
        std::unique_lock lock(mutex);
        ++idle;
        // A lookup whose calls have all ended is not begun.
        wake.wait(lock, [this] {
            ForgetGoneWaiters();
            return !queued.empty();
        });
        --idle;
        std::shared_ptr<PendingLookup> lookup = queued.front();
        running.push_back(lookup);
        queued.pop_front();
        return lookup;
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<PendingLookup>> queued;
    std::deque<std::shared_ptr<PendingLookup>> running;
    std::size_t threads = 0;
    std::size_t idle = 0;
};

ResolverPool& Pool() {
    static ResolverPool* const pool = new ResolverPool;
    return *pool;
}

bool IsLocalhost(std::string host) {
    if (!host.empty() && host.back() == '.') {
        host.pop_back();
    }
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    return host == "localhost";
}

}  // namespace

std::optional<std::vector<tcp::endpoint>> EndpointsWithoutLookup(const std::string& host, unsigned short port) {
    boost::system::error_code notNumeric;
    const boost::asio::ip::address address = boost::asio::ip::make_address(host, notNumeric);
    if (!notNumeric) {
        return std::vector<tcp::endpoint>{tcp::endpoint(address, port)};
    }
    // localhost is the loopback interface whatever a resolver says (RFC 6761), and
    // the service connection sends its bearer token there on that understanding.
    if (IsLocalhost(host)) {
        return std::vector<tcp::endpoint>{tcp::endpoint(boost::asio::ip::address_v4::loopback(), port),
                                          tcp::endpoint(boost::asio::ip::address_v6::loopback(), port)};
    }
    return std::nullopt;
}

void LookUpHost(const std::string& host, const std::string& port, const std::weak_ptr<HostLookupWaiter>& waiter) {
    Pool().Queue(host, port, waiter);
}

}  // namespace Orlevant::HttpClient

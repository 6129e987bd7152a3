// The one watcher thread that cuts off the sockets of repository calls past their deadline.
#include "AnswerDeadline.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

#include "Platform/Net/TcpSockets.h"
#include "Platform/Threads/SmallStackThread.h"

namespace {

using Clock = std::chrono::steady_clock;

// The watcher takes a lock, looks through a map and shuts sockets down: a few
// kilobytes of stack. The default 8 MiB would count against a run's address-space
// limit (ulimit -v) and fail runs that fit it without the watcher.
constexpr std::size_t kWatcherStackBytes = 64 * 1024;

class DeadlineWatcher {
public:
    static DeadlineWatcher& Instance() {
        static DeadlineWatcher watcher;
        return watcher;
    }

    std::uint64_t Arm(int socket, Clock::time_point deadline) {
        const std::lock_guard lock(mutex_);
        if (!thread_.Joinable()) {
            thread_ = Platform::Threads::SmallStackThread([this] { Watch(); }, kWatcherStackBytes);
        }
        const std::uint64_t id = ++lastId_;
        armed_.emplace(id, Entry{deadline, socket});
        // The watcher wakes by its next deadline all the same: it is woken only for
        // an earlier one, not for every call, which would cost each call a switch
        // to it and back.
        if (deadline < wakeAt_) {
            wakeAt_ = deadline;
            changed_.notify_all();
        }
        return id;
    }

    // True when the deadline had passed and the socket was cut off.
    bool Disarm(std::uint64_t id) {
        const std::lock_guard lock(mutex_);
        armed_.erase(id);
        return expired_.erase(id) > 0;
    }

    bool Expired(std::uint64_t id) {
        const std::lock_guard lock(mutex_);
        return expired_.contains(id);
    }

    ~DeadlineWatcher() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            changed_.notify_all();
        }
        thread_.Join();
    }

private:
    struct Entry {
        Clock::time_point deadline;
        int socket;
    };

    DeadlineWatcher() = default;

    // Nothing in the loop throws but the lock, which would end the process as any
    // exception leaving a thread does; it is caught and the watching ends instead.
    void Watch() noexcept {
        try {
            std::unique_lock lock(mutex_);
            while (!stopping_) {
                const Clock::time_point now = Clock::now();
                Clock::time_point next = Clock::time_point::max();
                for (auto entry = armed_.begin(); entry != armed_.end();) {
                    if (entry->second.deadline <= now) {
                        Platform::Net::ShutDownSocket(entry->second.socket);
                        expired_.insert(entry->first);
                        entry = armed_.erase(entry);
                    } else {
                        next = std::min(next, entry->second.deadline);
                        ++entry;
                    }
                }
                wakeAt_ = next;
                if (next == Clock::time_point::max()) {
                    changed_.wait(lock);
                } else {
                    changed_.wait_until(lock, next);
                }
            }
        } catch (...) {
            // The calls still armed wait as they would without a watcher.
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::uint64_t, Entry> armed_;
    std::set<std::uint64_t> expired_;
    std::uint64_t lastId_ = 0;
    // When the watcher wakes next unless woken: its earliest deadline when it looked.
    Clock::time_point wakeAt_ = Clock::time_point::max();
    bool stopping_ = false;
    Platform::Threads::SmallStackThread thread_;
};

}  // namespace

AnswerDeadline::AnswerDeadline(AnswerRoad road, std::chrono::milliseconds bound) {
    if (road.bridged) {
        bridge_.emplace(bound);
    } else if (road.socket >= 0) {
        id_ = DeadlineWatcher::Instance().Arm(road.socket, Clock::now() + bound);
        armed_ = true;
    }
}

AnswerDeadline::~AnswerDeadline() {
    if (armed_) {
        DeadlineWatcher::Instance().Disarm(id_);
    }
}

bool AnswerDeadline::Expired() const {
    if (bridge_) {
        return bridge_->Expired();
    }
    return armed_ && DeadlineWatcher::Instance().Expired(id_);
}

// A mutex with a wait bounded on the steady clock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Orlevant {

// std::timed_mutex waits through pthread_mutex_clocklock on the steady clock,
// a lock the thread checker of our compiler does not see, so it takes every
// unlock after such a wait for the unlock of a free mutex. This one is held by a
// flag under a plain mutex and waits on a condition variable, which every checker
// sees, on the same steady clock; a change of the wall clock moves no bound.
class SteadyTimedMutex {
public:
    void lock() {
        std::unique_lock guard(state_);
        freed_.wait(guard, [this] { return !held_; });
        held_ = true;
    }
    bool try_lock() {
        const std::lock_guard guard(state_);
        if (held_) {
            return false;
        }
        held_ = true;
        return true;
    }
    bool try_lock_until(std::chrono::steady_clock::time_point until) {
        std::unique_lock guard(state_);
        if (!freed_.wait_until(guard, until, [this] { return !held_; })) {
            return false;
        }
        held_ = true;
        return true;
    }
    void unlock() {
        {
            const std::lock_guard guard(state_);
            held_ = false;
        }
        freed_.notify_one();
    }

private:
    std::mutex state_;
    std::condition_variable freed_;
    bool held_ = false;
};

}  // namespace Orlevant

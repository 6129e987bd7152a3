// SmallStackThread: a thread of the program's own whose stack takes little of the process's address space.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace Platform::Threads {

// A thread started with std::thread reserves the system's default stack, as much
// as "ulimit -s" gives the main thread (8 MiB by default, often far more), which
// counts against an address-space limit (ulimit -v) as soon as it starts: every
// thread of the program is one of these, with a stack of its own size.
// A watcher that only waits and takes a lock needs a fraction of it: this one
// reserves stackBytes. Joined by Join or at destruction.
class SmallStackThread {
public:
    SmallStackThread();
    // Starts body on the new thread. body must not throw: an exception leaving it
    // ends the process, as one leaving a std::thread does. Throws std::system_error
    // when the thread cannot be started.
    SmallStackThread(std::function<void()> body, std::size_t stackBytes);
    ~SmallStackThread();
    SmallStackThread(SmallStackThread&& other) noexcept;
    SmallStackThread& operator=(SmallStackThread&& other) noexcept;
    SmallStackThread(const SmallStackThread&) = delete;
    SmallStackThread& operator=(const SmallStackThread&) = delete;

    bool Joinable() const { return started_ != nullptr; }
    // Waits for the thread to end; does nothing when none runs.
    void Join();
    // Lets the thread run on unjoined: it owns its body, and its resources go
    // when it ends. Does nothing when none runs.
    void Detach();

private:
    struct Started;
    std::unique_ptr<Started> started_;
};

}  // namespace Platform::Threads

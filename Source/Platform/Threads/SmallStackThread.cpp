// A thread with a stack of a given size, through pthread attributes.
#include "Platform/Threads/SmallStackThread.h"

#include <limits.h>
#include <pthread.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

namespace Platform::Threads {

// Runs a body on one pthread with a chosen stack size. started_ is non-null exactly while a thread
// is left to join or detach. The constructor hands the heap-allocated body to RunBody, and Join
// and Detach reset started_, so a later call, or the destructor, does nothing.
struct SmallStackThread::Started {
    pthread_t thread{};
};

namespace {

// The thread owns its body, so that a detached one outlives its handle.
void* RunBody(void* body) {
    const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
    (*owned)();
    return nullptr;
}

}  // namespace

SmallStackThread::SmallStackThread(std::function<void()> body, std::size_t stackBytes)
    : started_(std::make_unique<Started>()) {
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    pthread_attr_t attributes;
    int error = ::pthread_attr_init(&attributes);
    if (error == 0) {
        // pthread_attr_setstacksize refuses a size below PTHREAD_STACK_MIN, so a stackBytes of 0
        // is raised to that minimum.
        error = ::pthread_attr_setstacksize(&attributes, std::max<std::size_t>(stackBytes, PTHREAD_STACK_MIN));
        if (error == 0) {
            error = ::pthread_create(&started_->thread, &attributes, RunBody, owned.get());
        }
        ::pthread_attr_destroy(&attributes);
    }
    if (error != 0) {
        started_.reset();
        throw std::system_error(error, std::generic_category(), "pthread_create");
    }
    // After a successful start RunBody deletes the body, perhaps already by now, so the pointer is
    // only dropped here. On the throw above, owned still deletes it.
    owned.release();
}

SmallStackThread::SmallStackThread() = default;

SmallStackThread::~SmallStackThread() { Join(); }

SmallStackThread::SmallStackThread(SmallStackThread&& other) noexcept : started_(std::move(other.started_)) {}

SmallStackThread& SmallStackThread::operator=(SmallStackThread&& other) noexcept {
    if (this != &other) {
        // Blocks until the thread held so far ends; overwriting its handle would leave it neither
        // joined nor detached.
        Join();
        started_ = std::move(other.started_);
    }
    return *this;
}

void SmallStackThread::Detach() {
    if (started_ != nullptr) {
        ::pthread_detach(started_->thread);
        started_.reset();
    }
}

void SmallStackThread::Join() {
    if (started_ != nullptr) {
        ::pthread_join(started_->thread, nullptr);
        started_.reset();
    }
}

}  // namespace Platform::Threads

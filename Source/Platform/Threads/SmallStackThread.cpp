// A thread with a stack of a given size, through pthread attributes.
#include "Platform/Threads/SmallStackThread.h"

#include <limits.h>
#include <pthread.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace Platform::Threads {

struct SmallStackThread::Started {
    pthread_t thread{};
    std::function<void()> body;
};

namespace {

void* RunBody(void* started) {
    static_cast<std::function<void()>*>(started)->operator()();
    return nullptr;
}

}  // namespace

SmallStackThread::SmallStackThread(std::function<void()> body, std::size_t stackBytes)
    : started_(std::make_unique<Started>()) {
    started_->body = std::move(body);
    pthread_attr_t attributes;
    int error = ::pthread_attr_init(&attributes);
    if (error == 0) {
        error = ::pthread_attr_setstacksize(&attributes, std::max<std::size_t>(stackBytes, PTHREAD_STACK_MIN));
        if (error == 0) {
            error = ::pthread_create(&started_->thread, &attributes, RunBody, &started_->body);
        }
        ::pthread_attr_destroy(&attributes);
    }
    if (error != 0) {
        started_.reset();
        throw std::system_error(error, std::generic_category(), "pthread_create");
    }
}

SmallStackThread::SmallStackThread() = default;

SmallStackThread::~SmallStackThread() { Join(); }

SmallStackThread::SmallStackThread(SmallStackThread&& other) noexcept : started_(std::move(other.started_)) {}

SmallStackThread& SmallStackThread::operator=(SmallStackThread&& other) noexcept {
    if (this != &other) {
        Join();
        started_ = std::move(other.started_);
    }
    return *this;
}

void SmallStackThread::Join() {
    if (started_ != nullptr) {
        ::pthread_join(started_->thread, nullptr);
        started_.reset();
    }
}

}  // namespace Platform::Threads

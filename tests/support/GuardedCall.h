// GuardedCall: a call that waits on what the test holds, run on a thread of its own that never outlives the test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <type_traits>
#include <utility>

namespace VxlTest {

// A test that holds what a call needs (a stopped server, a frozen proxy, a lock)
// runs the call here and waits for it within a bound. A call still running past
// its bound, or when the test ends on any path (an ASSERT's return, an exception),
// is let go: letGo ends what it waits for (ends the stopped server, cuts the
// proxy's connections, gives the lock up), so that the call returns, and the test
// fails naming what waited, in seconds instead of at ctest's limit. A plain future
// would wait for the call in its destructor, for ever while the test's hold stands.
template <typename Result>
class GuardedCall {
public:
    // what names the call in failures ("the write"); letGo must make it return.
    GuardedCall(std::string what, std::function<Result()> call, std::function<void()> letGo)
        : what_(std::move(what)), letGo_(std::move(letGo)), call_(std::async(std::launch::async, std::move(call))) {}
    ~GuardedCall() {
        if (EndedWithin(std::chrono::seconds(0))) {
            return;
        }
        ADD_FAILURE() << what_ << " still waited when the test ended; the guard let it go";
        LetGo();
    }
    GuardedCall(const GuardedCall&) = delete;
    GuardedCall& operator=(const GuardedCall&) = delete;

    // Success once the call has ended within bound; past it the call is let go and
    // the failure says what waited how long.
    ::testing::AssertionResult EndsWithin(std::chrono::milliseconds bound) {
        if (EndedWithin(bound)) {
            return ::testing::AssertionSuccess();
        }
        LetGo();
        return ::testing::AssertionFailure()
               << what_ << " waited on past " << bound.count() << " ms, until the guard let it go";
    }
    // Whether the call still runs after for: it waits, as the test means it to.
    bool StillWaitsAfter(std::chrono::milliseconds wait) { return !EndedWithin(wait); }
    // The call's outcome; waits for its end, so to be asked once EndsWithin succeeded.
    Result Get() { return call_.get(); }

private:
    // The bound on the call's return once what it waited for has ended: far more
    // than a call needs to see its connection closed, on a busy machine too.
    static constexpr std::chrono::seconds kReturnAfterLetGo{60};

    bool EndedWithin(std::chrono::milliseconds wait) {
        return !call_.valid() || call_.wait_for(wait) == std::future_status::ready;
    }
    void LetGo() noexcept {
        try {
            letGo_();
        } catch (...) {
            // The wait below tells whether the call returned all the same.
        }
        if (!EndedWithin(kReturnAfterLetGo)) {
            // Nothing is left that would end the call: the test program stops, for its
            // next tests would wait behind it.
            std::fprintf(stderr, "%s did not return even after the guard let it go; the test program stops.\n",
                         what_.c_str());
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
    }

    std::string what_;
    std::function<void()> letGo_;
    std::future<Result> call_;
};

template <typename Call>
GuardedCall(std::string, Call, std::function<void()>) -> GuardedCall<std::invoke_result_t<Call>>;

}  // namespace VxlTest

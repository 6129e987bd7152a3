// The calling thread's bound on the ODBC server's answers.
#include "OdbcClientLib/BridgeAnswerBound.h"

namespace Orlevant {

namespace {

// Keeps the thread's bounds as a stack linked through the objects themselves: a new bound hides
// the one before it and its destructor puts that one back, so bounds must end in reverse order on
// their own thread.
thread_local BridgeAnswerBound* innermostBound = nullptr;

}  // namespace

BridgeAnswerBound::BridgeAnswerBound(std::chrono::milliseconds bound) noexcept
    : deadline_{std::chrono::steady_clock::now() + bound, bound}, outer_(innermostBound) {
    innermostBound = this;
}

BridgeAnswerBound::~BridgeAnswerBound() { innermostBound = outer_; }

std::optional<BridgeAnswerBound::Deadline> BridgeAnswerBound::OfThisThread() noexcept {
    if (innermostBound == nullptr) {
        return std::nullopt;
    }
    return innermostBound->deadline_;
}

// Marks the innermost bound alone; the bounds it hides are not told.
void BridgeAnswerBound::NoteExpired() noexcept {
    if (innermostBound != nullptr) {
        innermostBound->expired_ = true;
    }
}

}  // namespace Orlevant

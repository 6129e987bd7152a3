// A stop signal during a run cancels the running statement; the run then ends with its report.
#include "Executor/StopSignals.h"

#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "Executor/RunLog.h"
#include "Platform/Signals/StopSignals.h"

namespace {

// A cancel that reaches the database before the statement has started there
// cancels nothing, so it is repeated at this pace until the statement has ended.
constexpr std::chrono::milliseconds kCancelRepeat{250};

// Shared by the road and the watching thread. The mutex is held across the
// cancel, so the road cannot free a statement while it is being cancelled.
struct StopState {
    std::mutex mutex;
    std::condition_variable statementEnded;
    bool stopRequestsAccepted = false;
    SQLHSTMT running = nullptr;
    // Written under the mutex, in the same hold as the look at the running
    // statement: a statement published after it sees the signal, one published
    // before is cancelled. Read without the mutex, as the output loop looks at it
    // for every row.
    std::atomic<int> signalNumber = 0;
};

// Never destroyed: the watching thread may still hold it while the process ends.
StopState& State() {
    static StopState* const state = new StopState;
    return *state;
}

bool TakeStopSignal(int signalNumber) {
    StopState& state = State();
    std::unique_lock lock(state.mutex);
    if (!state.stopRequestsAccepted) {
        return false;
    }
    state.signalNumber = signalNumber;
    while (state.running != nullptr) {
        const SQLHSTMT statement = state.running;
        SQLCancel(statement);
        state.statementEnded.wait_for(lock, kCancelRepeat, [&] { return state.running != statement; });
    }
    return true;
}

}  // namespace

void WatchStopSignals() {
    try {
        Platform::Signals::WatchStopSignals(TakeStopSignal);
    } catch (const std::exception& error) {
        LogFormat(LogLevel::Warning, "Stop signals are not watched: %s", error.what());
    }
}

void AcceptStopRequests() {
    const std::lock_guard lock(State().mutex);
    State().stopRequestsAccepted = true;
}

RunningStatement::RunningStatement(SQLHSTMT statement) {
    const std::lock_guard lock(State().mutex);
    State().running = statement;
}

RunningStatement::~RunningStatement() {
    {
        const std::lock_guard lock(State().mutex);
        State().running = nullptr;
    }
    State().statementEnded.notify_all();
}

bool StopRequested() { return State().signalNumber != 0; }

void LogStopSignal() {
    if (const int signalNumber = State().signalNumber; signalNumber != 0) {
        LogFormat(LogLevel::Error, "Run stopped by signal %s.", Platform::Signals::SignalName(signalNumber).c_str());
    }
}

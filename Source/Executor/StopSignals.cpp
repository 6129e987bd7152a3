// A stop signal during a run cancels the running statement; the run then ends with its report.
#include "Executor/StopSignals.h"

#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>

#include "Executor/ExecutorRunState.h"
#include "Executor/OutputFile.h"
#include "Executor/Report.h"
#include "Executor/RunLog.h"
#include "Platform/Signals/StopSignals.h"
#include "Platform/Threads/SmallStackThread.h"

namespace {

// A cancel that reaches the database before the statement has started there
// cancels nothing, so it is repeated until the statement has ended: this long
// after the one before returned, as a cancel that finds the statement completed
// closes it, and the driver's reason for its failure with it.
constexpr std::chrono::milliseconds kCancelRepeat{250};
// A statement that completes this soon after the stop is let complete, with its row
// count, and none runs after it: a cancel that reaches the driver just as the
// statement completes finds it idle and closes it (ODBC 2), and its count with it.
constexpr std::chrono::milliseconds kCancelGrace{100};

// Shared by the road, the watching thread and the cancel's own thread. The road
// does not withdraw a statement while a cancel of it is under way, so it cannot
// free the statement nor leave the call that is cancelled: a fatal stop that the
// cancel meets (a dead 32-bit server) closes the output file while the road is
// held inside that call.
struct StopState {
    std::mutex mutex;
    std::condition_variable changed;
    bool statementsCancelled = false;
    SQLHSTMT running = nullptr;
    RunningCall runningCall = RunningCall::Execution;
    bool cancelSent = false;  // to the running statement
    bool cancelUnderWay = false;
    bool furtherSignals = false;  // came after the first: the grace ends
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

// Nothing runs that a stop would need to roll back: the run ends here, with its
// report unless that is out already. The report's guard stays held, so that no
// other thread writes the log or a second report before the process is gone.
[[noreturn]] void EndRunAtOnce() {
    const ReportGuard guard;
    if (const std::optional<int> status = ReportedExitStatus()) {
        std::_Exit(*status);
    }
    LogStopSignal();
    AbortRun();
    std::_Exit(ReportRun(1));
}

// The threads of a stop: the driver's cancel opens a connection to the server at most.
constexpr std::size_t kCancelStackBytes = 256 * 1024;

// Starts body on a thread of its own that is never joined; throws
// std::system_error when it cannot be started.
void StartCancel(std::function<void()> body) {
    Platform::Threads::SmallStackThread(std::move(body), kCancelStackBytes).Detach();
}

// Cancels the running statement of a stopped run, on a thread of its own so that
// the watch takes further stop signals meanwhile: each one ends the grace at once.
// No stop signal ends the program before the statement is cancelled, since the
// statement's work would then be committed by the database after the program has
// ended.
void CancelRunningStatement() {
    StopState& state = State();
    std::unique_lock lock(state.mutex);
    SQLHSTMT graced = nullptr;
    while (state.running != nullptr) {
        const SQLHSTMT statement = state.running;
        if (statement != graced) {
            graced = statement;
            const auto graceStarted = std::chrono::steady_clock::now();
            state.changed.wait_for(lock, kCancelGrace,
                                   [&] { return state.running != statement || state.furtherSignals; });
            if (state.running != statement) {
                continue;
            }
            // How the grace ended, for whoever follows a stop at the trace level.
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - graceStarted);
            LogFormat(LogLevel::Trace, "The running statement is cancelled %lld ms after the stop signal: %s.",
                      static_cast<long long>(waited.count()),
                      state.furtherSignals ? "a further stop signal came" : "it has not completed by then");
        }
        state.cancelSent = true;
        state.cancelUnderWay = true;
        // On a thread of its own: a cancel may wait for the very fetch it cancels
        // (the bridge's client discards the fetched rows once the fetch lets go).
        StartCancel([statement] {
            SQLCancel(statement);
            {
                const std::lock_guard cancelled(State().mutex);
                State().cancelUnderWay = false;
            }
            State().changed.notify_all();
        });
        const bool ended = state.changed.wait_for(lock, kCancelRepeat, [&] { return state.running != statement; });
        if (!ended && state.runningCall == RunningCall::Fetch) {
            // psqlODBC's cancel reaches only an execution, not a fetch that waits
            // for its cursor's next rows. The fetch has changed nothing, and the
            // transaction of its cursor ends with the connection. The road cannot
            // withdraw the fetch while the mutex is held, so no row is being written.
            CloseOutputAfterFailure();
            EndRunAtOnce();
        }
        state.changed.wait(lock, [&] { return !state.cancelUnderWay; });
        state.changed.wait_for(lock, kCancelRepeat, [&] { return state.running != statement; });
    }
}

bool TakeStopSignal(int signalNumber) {
    StopState& state = State();
    std::unique_lock lock(state.mutex);
    if (state.signalNumber != 0) {
        state.furtherSignals = true;
        lock.unlock();
        state.changed.notify_all();
        return true;
    }
    state.signalNumber = signalNumber;
    if (!state.statementsCancelled) {
        // The mutex stays held as well: no statement starts while the run ends.
        EndRunAtOnce();
    }
    lock.unlock();
    try {
        StartCancel(CancelRunningStatement);
    } catch (const std::system_error&) {
        // Without a thread of its own the grace runs out in full.
        CancelRunningStatement();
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

StopsCancelStatements::StopsCancelStatements() {
    const std::lock_guard lock(State().mutex);
    State().statementsCancelled = true;
}

StopsCancelStatements::~StopsCancelStatements() {
    const std::lock_guard lock(State().mutex);
    State().statementsCancelled = false;
}

RunningStatement::RunningStatement(SQLHSTMT statement, RunningCall call) {
    const std::lock_guard lock(State().mutex);
    State().running = statement;
    State().runningCall = call;
    State().cancelSent = false;
}

RunningStatement::~RunningStatement() { Withdraw(); }

bool RunningStatement::Withdraw() {
    if (!withdrawn_) {
        withdrawn_ = true;
        {
            std::unique_lock lock(State().mutex);
            State().changed.wait(lock, [] { return !State().cancelUnderWay; });
            State().running = nullptr;
            cancelSent_ = State().cancelSent;
        }
        State().changed.notify_all();
    }
    return cancelSent_;
}

bool StopRequested() { return State().signalNumber != 0; }

bool StopArrived() {
    Platform::Signals::TakeArrivedStopSignals();
    return StopRequested();
}

void FailRunOnArrivedStop() {
    if (StopArrived() && RunState.resultCode == ResultSuccess) {
        LogStopSignal();
        AbortRun();
    }
}

void LogStopSignal() {
    if (const int signalNumber = State().signalNumber; signalNumber != 0) {
        LogFormat(LogLevel::Error, "Run stopped by signal %s.", Platform::Signals::SignalName(signalNumber).c_str());
    }
}

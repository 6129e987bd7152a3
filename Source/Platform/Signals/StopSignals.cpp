// The stop signals over sigwait on a thread that every other thread leaves them to.
#include "Platform/Signals/StopSignals.h"

#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#include <utility>

namespace Platform::Signals {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

bool StartedIgnoring(int signalNumber) {
    struct sigaction current {};
    return ::sigaction(signalNumber, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
           current.sa_handler == SIG_IGN;
}

// From the first signal on, the watching thread lets the stop signals in with
// their default action. Every other thread blocks them, so the next one is
// delivered here and ends the process, whatever the handler is waiting for.
void LetStopSignalsThrough(const sigset_t& signals) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (const int signalNumber : kStopSignals) {
        if (sigismember(&signals, signalNumber) == 1) {
            ::sigaction(signalNumber, &byDefault, nullptr);
        }
    }
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

[[noreturn]] void Watch(sigset_t signals, StopHandler handler) {
    int received = 0;
    while (::sigwait(&signals, &received) != 0) {
    }
    LetStopSignalsThrough(signals);
    bool taken = false;
    try {
        taken = handler(received);
    } catch (...) {
        // A handler that cannot take the signal leaves it its ordinary effect.
    }
    if (!taken) {
        ::raise(received);
    }
    // The thread stays, as the one that a further stop signal is delivered to.
    for (;;) {
        ::pause();
    }
}

}  // namespace

void WatchStopSignals(StopHandler handler) {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signalNumber : kStopSignals) {
        if (!StartedIgnoring(signalNumber)) {
            sigaddset(&signals, signalNumber);
        }
    }
    sigset_t previous;
    if (const int error = ::pthread_sigmask(SIG_BLOCK, &signals, &previous); error != 0) {
        throw std::system_error(error, std::generic_category(), "pthread_sigmask");
    }
    try {
        // The watching thread starts with the signals blocked too, as sigwait needs.
        std::thread(Watch, signals, std::move(handler)).detach();
    } catch (...) {
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
}

std::string SignalName(int signalNumber) {
    if (const char* name = ::sigabbrev_np(signalNumber)) {
        return std::string("SIG") + name;
    }
    return "signal " + std::to_string(signalNumber);
}

}  // namespace Platform::Signals

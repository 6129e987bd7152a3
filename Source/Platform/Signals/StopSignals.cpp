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

// A handler that cannot take a signal leaves it, and every later one, the effect it
// has by default: the stop signals are let in here, and every other thread blocks
// them, so the signal raised here ends the process.
[[noreturn]] void EndAsByDefault(const sigset_t& signals, int received) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (const int signalNumber : kStopSignals) {
        if (sigismember(&signals, signalNumber) == 1) {
            ::sigaction(signalNumber, &byDefault, nullptr);
        }
    }
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    ::raise(received);
    for (;;) {
        ::pause();
    }
}

[[noreturn]] void Watch(sigset_t signals, StopHandler handler) {
    for (;;) {
        int received = 0;
        if (::sigwait(&signals, &received) != 0) {
            continue;
        }
        bool taken = false;
        try {
            taken = handler(received);
        } catch (...) {
            // Not taken: the signal has its ordinary effect.
        }
        if (!taken) {
            EndAsByDefault(signals, received);
        }
    }
}

// The stop signals held back from the start of the process until the watch takes
// them, and the mask the process had before. Initialised before any code runs, as
// the hold comes before every static initialiser.
struct HeldSignals {
    sigset_t signals{};
    sigset_t previous{};
    int error = 0;
    bool held = false;
};

constinit HeldSignals heldSignals{};

}  // namespace

void HoldStopSignals() noexcept {
    if (heldSignals.held) {
        return;
    }
    sigemptyset(&heldSignals.signals);
    for (const int signalNumber : kStopSignals) {
        if (!StartedIgnoring(signalNumber)) {
            sigaddset(&heldSignals.signals, signalNumber);
        }
    }
    heldSignals.error = ::pthread_sigmask(SIG_BLOCK, &heldSignals.signals, &heldSignals.previous);
    heldSignals.held = true;
}

void WatchStopSignals(StopHandler handler) {
    HoldStopSignals();
    if (heldSignals.error != 0) {
        throw std::system_error(heldSignals.error, std::generic_category(), "pthread_sigmask");
    }
    try {
        // The watching thread starts with the signals blocked too, as sigwait needs.
        // A signal that came while they were held is waiting for it.
        std::thread(Watch, heldSignals.signals, std::move(handler)).detach();
    } catch (...) {
        // Unwatched, a held signal takes its ordinary effect, at once if it came already.
        ::pthread_sigmask(SIG_SETMASK, &heldSignals.previous, nullptr);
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

// The stop signals, blocked in every thread, read from a signalfd by a thread of their own.
#include "Platform/Signals/StopSignals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <utility>

#include "Platform/Threads/SmallStackThread.h"

namespace Platform::Signals {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler ends the run on the watching thread, through the drivers (a rollback)
// and the report: more than a waiting thread needs, but far from the system's
// default stack, which would count against a run's address-space limit (ulimit -v)
// and leave a run near that limit unwatched.
constexpr std::size_t kWatcherStackBytes = 1024 * 1024;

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

// A stop signal leaves the pending set and reaches the handler in one hold of the
// mutex, whichever thread takes it: a thread that finds no signal pending then
// knows that every one that came before has been handled.
struct Watch {
    int descriptor = -1;  // a signalfd of the held signals, read without waiting
    StopHandler handler;
    std::mutex taking;
    Platform::Threads::SmallStackThread thread;
};

// Never destroyed: the watching thread uses it until the process ends.
Watch* watch = nullptr;

// Hands one pending stop signal to the handler; false when none was pending.
bool TakeOne() {
    const std::lock_guard lock(watch->taking);
    signalfd_siginfo info{};
    if (::read(watch->descriptor, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
        return false;
    }
    const int received = static_cast<int>(info.ssi_signo);
    bool taken = false;
    try {
        taken = watch->handler(received);
    } catch (...) {
        // Not taken: the signal has its ordinary effect.
    }
    if (!taken) {
        EndAsByDefault(heldSignals.signals, received);
    }
    return true;
}

[[noreturn]] void WatchForSignals() {
    for (;;) {
        pollfd waiting{watch->descriptor, POLLIN, 0};
        if (::poll(&waiting, 1, -1) > 0) {
            TakeOne();
        }
    }
}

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
    const int descriptor = ::signalfd(-1, &heldSignals.signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        ::pthread_sigmask(SIG_SETMASK, &heldSignals.previous, nullptr);
        throw std::system_error(error, std::generic_category(), "signalfd");
    }
    watch = new Watch{descriptor, std::move(handler), {}, {}};
    try {
        // The watching thread starts with the signals blocked too, as the signalfd
        // needs. A signal that came while they were held is waiting for it.
        watch->thread = Platform::Threads::SmallStackThread(WatchForSignals, kWatcherStackBytes);
    } catch (...) {
        // Unwatched, a held signal takes its ordinary effect, at once if it came already.
        ::close(descriptor);
        delete watch;
        watch = nullptr;
        ::pthread_sigmask(SIG_SETMASK, &heldSignals.previous, nullptr);
        throw;
    }
}

void TakeArrivedStopSignals() {
    if (watch != nullptr) {
        while (TakeOne()) {
        }
    }
}

std::string SignalName(int signalNumber) {
    if (const char* name = ::sigabbrev_np(signalNumber)) {
        return std::string("SIG") + name;
    }
    return "signal " + std::to_string(signalNumber);
}

}  // namespace Platform::Signals

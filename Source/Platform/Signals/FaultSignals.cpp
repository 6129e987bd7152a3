// The fault signals' handler: the writer's last word, then the signal's own effect.
#include "Platform/Signals/FaultSignals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace Platform::Signals {
namespace {

// The handler's stack: a fault that comes from an overrun stack finds none left of
// its own. Taken with the program, so that no allocation is needed when memory has
// run out.
constexpr std::size_t kHandlerStackBytes = 64 * 1024;
alignas(16) char handlerStack[kHandlerStackBytes];

std::atomic<FaultWriter> faultWriter = nullptr;
std::atomic<bool> written = false;

void EndByFault(int signalNumber, siginfo_t*, void*) {
    // Only the first fault writes; SA_RESETHAND has already given this signal its
    // default effect back.
    if (!written.exchange(true)) {
        if (const FaultWriter writer = faultWriter.load()) {
            writer(signalNumber);
        }
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (const int fault : kFaultSignals) {
        ::sigaction(fault, &byDefault, nullptr);
    }
    // A fault of an instruction repeats when the handler returns, and ends the
    // process where it happened; a signal sent or raised is raised again here.
    ::raise(signalNumber);
}

}  // namespace

void WriteOnFaultSignals(FaultWriter writer) {
    faultWriter = writer;
    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    if (::sigaltstack(&stack, nullptr) != 0) {
        throw std::system_error(errno, std::generic_category(), "sigaltstack");
    }
    struct sigaction handling {};
    handling.sa_sigaction = EndByFault;
    handling.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&handling.sa_mask);
    for (const int signalNumber : kFaultSignals) {
        if (::sigaction(signalNumber, &handling, nullptr) != 0) {
            throw std::system_error(errno, std::generic_category(), "sigaction");
        }
    }
}

bool WriteAllSafely(int descriptor, const char* bytes, std::size_t length) noexcept {
    while (length > 0) {
        const ssize_t wrote = ::write(descriptor, bytes, length);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        bytes += wrote;
        length -= static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace Platform::Signals

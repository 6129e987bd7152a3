// The fault signals (a bad access, an illegal instruction, an arithmetic fault, an abort): a last word before the core.
#pragma once

#include <csignal>
#include <cstddef>

namespace Platform::Signals {

// Runs inside the handler of a fault signal with its number, on a stack of its own,
// whatever the process was doing (inside malloc, holding any lock): it may only use
// async-signal-safe calls and memory prepared beforehand.
using FaultWriter = void (*)(int signalNumber) noexcept;

// The signals a fault raises, abort() among them.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// On a fault signal in any thread, writer runs once, then the signal ends the process
// with its default effect (a core dump where the system keeps cores), as it would
// have without the handler. A second fault, in writer or in another thread
// meanwhile, ends the process the same way without running writer again. Call once,
// early. Throws std::system_error when a handler cannot be installed; the signals
// installed before it stay.
void WriteOnFaultSignals(FaultWriter writer);

// Writes all of the length bytes at bytes to descriptor, going on after a partial
// write or an interrupted one; async-signal-safe. False when the descriptor takes
// no more.
bool WriteAllSafely(int descriptor, const char* bytes, std::size_t length) noexcept;

}  // namespace Platform::Signals

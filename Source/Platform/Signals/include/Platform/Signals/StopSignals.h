// The stop signals (termination, interrupt, hang-up), taken on a thread of their own.
#pragma once

#include <functional>
#include <string>

namespace Platform::Signals {

// Runs with the number of each stop signal, one signal at a time, on the watching
// thread or on one that calls TakeArrivedStopSignals, so it must not wait long: a
// signal that comes meanwhile waits for it.
// Returns true when the program takes the signal; false (or an exception) lets
// the signal, and every later one, end the process as it would have without the
// watch.
using StopHandler = std::function<bool(int signalNumber)>;

// Blocks the stop signals in the calling thread, and so in every thread started
// from it later, until WatchStopSignals takes them: a signal that comes meanwhile
// waits for the watch instead of ending the process. Meant for the first moment of
// the process, before the loader runs any static initialiser; async-signal-safe
// and never fails (a failure is reported by WatchStopSignals). Children started
// through Platform::Process begin with no signal blocked all the same. A signal the
// process was started ignoring is left alone. Later calls do nothing.
void HoldStopSignals() noexcept;

// Takes the stop signals over for the rest of the process: they are blocked in
// the calling thread, and so in every thread started from it later, and a thread
// of their own waits for them, so that no handler runs inside a driver call. Each
// one goes to the handler. A signal the process was started ignoring stays ignored.
// Call once, before the process starts any other thread (holding them first when
// HoldStopSignals was not called). Throws std::system_error when the watch cannot
// be set up; the signals then keep their ordinary effect, and one held meanwhile
// takes it then.
void WatchStopSignals(StopHandler handler);

// Hands every stop signal that has come but that the watching thread has not taken
// yet (it may not have run since) to the handler on the calling thread, and waits
// for the handling of one the watching thread has taken: afterwards every stop
// signal that came before the call has been handled. The caller must not hold
// anything that the handler waits for. Does nothing without a watch.
void TakeArrivedStopSignals();

// The signal's short name, such as "SIGTERM"; "signal <n>" for one without a name.
std::string SignalName(int signalNumber);

}  // namespace Platform::Signals

// The stop signals (termination, interrupt, hang-up), taken on a thread of their own.
#pragma once

#include <functional>
#include <string>

namespace Platform::Signals {

// Runs on the watching thread with the number of the first stop signal. Returns
// true when the program takes the signal as a request to stop; false lets the
// signal end the process as it would have without the watch.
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
// of their own waits for them, so that no handler runs inside a driver call. The
// first one goes to the handler; from its arrival on, a further stop signal ends
// the process at once, as the signal does by default, even while the handler is
// still busy. A signal the process was started ignoring stays ignored.
// Call once, before the process starts any other thread (holding them first when
// HoldStopSignals was not called). Throws std::system_error when the watch cannot
// be set up; the signals then keep their ordinary effect, and one held meanwhile
// takes it then.
void WatchStopSignals(StopHandler handler);

// The signal's short name, such as "SIGTERM"; "signal <n>" for one without a name.
std::string SignalName(int signalNumber);

}  // namespace Platform::Signals

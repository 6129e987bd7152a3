// A pipe or socket whose reader has gone: a write to it is a failure to report, not an end.
#pragma once

namespace Platform::Env {

// From now on a write to a pipe or socket that nobody reads any more fails with
// EPIPE ("Broken pipe") instead of ending the process with SIGPIPE, so that the
// failure reaches the caller (a report the scheduler stopped reading fails the run
// instead of killing it). Children started through the process layer get the
// signal's ordinary effect back. Never fails.
void FailWritesToClosedPipes();

}  // namespace Platform::Env

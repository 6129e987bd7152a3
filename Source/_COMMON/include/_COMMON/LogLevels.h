// The levels of the executor's run log, from fatal input errors to trace.
#pragma once

// A message reaches the detail log and the console when its level is at most the
// run's event level, so a higher event level shows more of the run.
namespace LogLevel {
constexpr int FatalInput = 1;          // the run's own inputs cannot be used
constexpr int Error = 2;               // a step of the run failed
constexpr int Warning = 3;             // the run goes on, but something was cut or refused
constexpr int ConnectionProgress = 4;  // connecting to a data source
constexpr int Trace = 9;               // step starts, settings, driver and database names
}  // namespace LogLevel

// The report of a run that the ODBC layer or an exception stops.
#pragma once

#include <exception>

// Makes the ODBC layer's fatal stop (a dead or missing 32-bit server, a broken
// protocol) end the run with its report: the output file is flushed, the "-2"
// report carries the fatal text with its reason on one line as its message, the
// whole text also goes to standard error, and the process exits with status 1.
// After the report (the repository pool torn down through a dead server) only the
// text goes to standard error, and the exit status is the report's. When the ODBC layer cannot be set up at all nothing is installed; the first ODBC
// call then meets the same failure.
void InstallFatalStopReport();

// Fails the run that the exception stopped, so that its report still follows: the
// output file is closed with the rows written so far, and the fatal text with the
// exception's reason on one line ("Out of memory" for a failed allocation) is
// logged and becomes the "-2" message. Returns the failed run's exit status, 1.
int FailRunOnException(const std::exception_ptr& exception) noexcept;

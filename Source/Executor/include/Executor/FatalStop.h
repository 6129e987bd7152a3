// The report of a run that the ODBC layer stops.
#pragma once

// Makes the ODBC layer's fatal stop (a dead or missing 32-bit server, a broken
// protocol) end the run with its report: the output file is flushed, the "-2"
// report carries the fatal text as its message, the text also goes to standard
// error, and the process exits with status 1. When the ODBC layer cannot be set up
// at all nothing is installed; the first ODBC call then meets the same failure.
void InstallFatalStopReport();

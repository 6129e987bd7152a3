// The report that the scheduler reads from standard output.
#pragma once

// Writes the result-code line, the message and the detail log; in interactive mode
// waits for one character afterwards. Returns false when standard output did not
// take all of it (a full device, a closed descriptor): the scheduler has not read
// the run's outcome.
bool PrintReport();

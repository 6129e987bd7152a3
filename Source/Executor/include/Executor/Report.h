// The report that the scheduler reads from standard output.
#pragma once

// Writes the result-code line, the message and the detail log; in interactive mode
// waits for one character afterwards.
void PrintReport();

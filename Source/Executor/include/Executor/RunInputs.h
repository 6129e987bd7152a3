// Filling the run state from the command line or the console prompts.
#pragma once

#include "Platform/Mfc/CString.h"

// Parses the command line into the run state; every failure is logged and ends in
// AbortRun, the help request in a skipped run with the usage text in the log.
void ReadCommandLine(int argc, const char* const* argv);
// Asks for the run's values on the console and sets interactive mode.
void ReadPrompts();
// Reads one prompt's input into field up to the end of input, a TAB, a line end (LF,
// CR or CR LF) or a NUL: true when the input ended so, false when a character
// arrived with capacity characters already in the field.
bool ReadConsoleToken(CString& field, int capacity);

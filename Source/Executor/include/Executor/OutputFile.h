// The run's output file: created and locked once, reopened for appending around each statement.
#pragma once

// Names the output file when the run has none, takes an exclusive lock on it that
// lasts as long as the process, and creates it empty. False (logged at level 2)
// when there is no work directory, the name is too long, the path is a symbolic
// link or not a regular file, another run holds the file, or it cannot be made.
bool CreateOutputFile();
// Opens the output file again for appending; false (logged, naming the file and
// the system's reason) when it cannot be opened, its name no longer leads to the
// file the run created (removed, or replaced by another program), or another
// program has written to it since the run closed it (as ConfirmOutputFile says).
bool OpenOutputForAppend();
// True when the output file's name still leads to the file the run created and the
// file holds just what the run has written and closed; false (logged at level 2,
// naming the file and why: the system's reason the name leads nowhere, "Replaced by
// another file", the file's length against what the run wrote when another
// program has cut it short or written to it, or that its times changed after the
// run's last close with its length kept) when what was written to it is lost.
bool ConfirmOutputFile();
// Writes text to the open output file; false (logged likewise) when the write failed,
// the file then closed and cut back to its last whole line.
bool WriteOutput(const char* text);
// Closes the output file, writing out what is buffered; false (logged likewise)
// when that failed, the file then cut back to its last whole line. Closing a closed
// file succeeds.
bool CloseOutput();
// Closes the output file after a failure that has been logged already: what is
// buffered is still written out, so the rows written stay whole (a close the disk
// refuses cuts the file back to its last whole line), but a failing close is not
// logged over the failure that ended the writing.
void CloseOutputAfterFailure();

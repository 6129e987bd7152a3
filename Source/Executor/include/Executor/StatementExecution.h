// Running one statement of the SQL block and writing its rows to the output file.
#pragma once

// Names the output file when the run has none and creates it empty; false (with
// the run aborted) when there is no work directory or the file cannot be made.
bool CreateOutputFile();
// Runs the run state's statement text on the source connection and appends its
// rows and row-count line to the output file; false (logged) on any failure.
bool ExecuteODBCStatement();

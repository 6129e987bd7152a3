// Running one statement of the SQL block and writing its rows to the output file.
#pragma once

// Runs the run state's statement text on the source connection and appends its
// rows and row-count line to the output file; false (logged) on any failure.
bool ExecuteODBCStatement();

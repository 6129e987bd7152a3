// Running one statement of the SQL block and writing its rows to the output file.
#pragma once

#include "Executor/ProcedureBlock.h"

// Runs statement on the source connection and appends its
// rows and row-count line to the output file; false (logged) on any failure.
// The output file is closed while the statement runs and, on success, left open
// after the row-count line: the block's next lines follow it without another
// open, and the caller closes the file before the next statement runs.
bool ExecuteODBCStatement(const SentStatement& statement);

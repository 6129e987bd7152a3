// The SQL block's lines: reading, substitution, cleaning and splitting into statements.
#pragma once

#include <functional>
#include <vector>

#include "Platform/Mfc/CString.h"

// Reads the run's object and the procedure's lines and substitutes the object's
// variables into them; false, with the reason logged, when a repository read failed
// or a name would change the statement it is put into, read as the split loop reads
// it at separator.
bool LoadProcedureLines(const CString& separator);
// Whether the cleaning keeps line: not empty and no "--" comment line once its
// leading white space is stripped.
bool IsStatementLine(const CString& line);
// Strips leading white space and drops the lines IsStatementLine does not keep.
void CleanProcedureLines(std::vector<CString>& lines);

// What the split loop does with the block: each line is written as it comes, each
// complete statement is executed (false from either ends the loop).
struct StatementSink {
    std::function<bool(const CString& line)> writeLine;
    std::function<bool()> executeStatement;
};

// Cuts the cleaned lines into statements at separator (not inside single quotes,
// not after "--"), collecting each in RunState.statementText with its verb. False
// when a line could not be written or a statement inside the block failed.
bool SplitAndExecute(const std::vector<CString>& lines, const CString& separator, const StatementSink& sink);

// Reading the SQL block's lines.
#include "Executor/ProcedureText.h"

#include "Executor/ExecutorRunState.h"

bool LoadProcedureLines() {
    if (!RunState.meta->GetVxlProcedureCode(RunState.procedureKey, RunState.procedureLines)) {
        return false;
    }
    for (CString& line : RunState.procedureLines) {
        line.Replace("$JOB_SEQ$", RunState.sequenceText);
    }
    return true;
}

// RunProcedure: the steps of one run, in order, each failure ending it.
#include "Executor/RunProcedure.h"

#include "Executor/ExecutorRunState.h"
#include "Executor/FatalStop.h"
#include "Executor/OutputFile.h"
#include "Executor/ProcedureLookup.h"
#include "Executor/ProcedureText.h"
#include "Executor/RepositoryConnection.h"
#include "Executor/RunLog.h"
#include "Executor/SourceConnection.h"
#include "Executor/StatementExecution.h"

namespace {

int Abort() {
    AbortRun();
    DisconnectODBCDW();
    return 1;
}

int AbortWithSource() {
    AbortRun();
    DisconnectODBCDW();
    DisconnectODBCSource();
    return 1;
}

// Runs the collected statement with the output file closed around it; the lines
// written before it must have reached the file, and the file must open again.
bool ExecuteCollectedStatement() {
    if (!CloseOutput() || !ExecuteODBCStatement() || !OpenOutputForAppend()) {
        return false;
    }
    RunState.statementText.Empty();
    return true;
}

}  // namespace

int RunProcedure() {
    InstallFatalStopReport();
    if (!ConnectODBCDW()) {
        AbortRun();
        return 1;
    }
    RunState.objectKeyText.Format("%d", RunState.objectKey);
    RunState.sequenceText.Format("%d", RunState.sequence);
    if (RunState.updateMode || RunState.customMode) {
        if (!LookupProcedure()) {
            return Abort();
        }
        if (RunState.objectType == 0 || RunState.objectKey == 0) {
            LogFormat(2, "Unable to locate the object %s", "");
            return Abort();
        }
    }
    if (!ReadSourceConnection() || !ConnectODBCSource()) {
        return Abort();
    }
    if (!LoadProcedureLines() || !CreateOutputFile()) {
        return AbortWithSource();
    }

    const CString separator = RunState.meta->GetStatementSeparator();
    CleanProcedureLines(RunState.procedureLines);
    const StatementSink sink{[](const CString& line) { return WriteOutput(line); }, ExecuteCollectedStatement};
    if (!SplitAndExecute(RunState.procedureLines, separator, sink) || !CloseOutput()) {
        return AbortWithSource();
    }
    RunState.statementText.Trim();
    if (!RunState.statementText.IsEmpty() && !ExecuteODBCStatement()) {
        AbortRun();
    }
    DisconnectODBCSource();
    DisconnectODBCDW();
    return 0;
}

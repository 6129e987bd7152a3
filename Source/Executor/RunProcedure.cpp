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
#include "Executor/StopSignals.h"

namespace {

// Whatever the run connected is closed when it ends, on every path: the source
// connection first, since it was opened last.
class RunConnections {
public:
    RunConnections() = default;
    ~RunConnections() {
        DisconnectODBCSource();
        DisconnectODBCDW();
    }
    RunConnections(const RunConnections&) = delete;
    RunConnections& operator=(const RunConnections&) = delete;
};

// A failed step ends the run; its last logged message is the run's message, or
// the stop signal that made it fail.
int Stop() {
    LogStopSignal();
    AbortRun();
    return 1;
}

// Runs the collected statement with the output file closed around it; the lines
// written before it, and the rows of the statements before, must have reached the
// file under its name. The statement leaves the file open for the lines after it.
bool ExecuteCollectedStatement() {
    if (!CloseOutput() || !ConfirmOutputFile() || !ExecuteODBCStatement()) {
        return false;
    }
    RunState.statementText.Empty();
    return true;
}

}  // namespace

int RunProcedure() {
    InstallFatalStopReport();
    const RunConnections connections;
    if (!ConnectODBCDW()) {
        return Stop();
    }
    RunState.objectKeyText.Format("%d", RunState.objectKey);
    RunState.sequenceText.Format("%d", RunState.sequence);
    if (RunState.updateMode || RunState.customMode) {
        if (!LookupProcedure()) {
            return Stop();
        }
        if (RunState.objectType == 0 || RunState.objectKey == 0) {
            LogFormat(LogLevel::Error, "Unable to locate the object %s", "");
            return Stop();
        }
    }
    // The separator is known before the lines are substituted: no name may hold it.
    const CString separator = RunState.meta->GetStatementSeparator();
    if (!ReadSourceConnection() || !ConnectODBCSource() || !LoadProcedureLines(separator) || !CreateOutputFile()) {
        return Stop();
    }

    CleanProcedureLines(RunState.procedureLines);
    const StatementSink sink{[](const CString& line) { return WriteOutput(line); }, ExecuteCollectedStatement};
    // Ends before the connections are closed: from then on nothing runs that a stop
    // would need to roll back.
    const StopsCancelStatements stopsCancelStatements;
    if (!SplitAndExecute(RunState.procedureLines, separator, sink) || !CloseOutput() || !ConfirmOutputFile()) {
        return Stop();
    }
    RunState.statementText.Trim();
    if (RunState.statementText.IsEmpty()) {
        return 0;
    }
    // A failing last statement is reported, yet the run counts as processed; an
    // output lost with its rows is not a statement's failure but the run's.
    if (!ExecuteODBCStatement() || !CloseOutput()) {
        LogStopSignal();
        AbortRun();
    } else if (!ConfirmOutputFile()) {
        return Stop();
    }
    return 0;
}

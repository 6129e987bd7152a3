// RunProcedure: the steps of one run, in order, each failure ending it.
#include "Executor/RunProcedure.h"

#include "Executor/ExecutorRunState.h"
#include "Executor/FatalStop.h"
#include "Executor/OutputFile.h"
#include "Executor/ProcedureBlock.h"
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

// Runs a statement with the output file closed around it; the lines written before
// it, and the rows of the statements before, must have reached the file under its
// name. The statement leaves the file open for the lines after it.
bool ExecuteStatementOfTheBlock(const SentStatement& statement) {
    return CloseOutput() && ConfirmOutputFile() && ExecuteODBCStatement(statement);
}

// Writes each line of the block and runs the statements it completes; false when a
// line could not be written or a statement failed.
bool RunBlockLines(const ProcedureBlock& block) {
    for (const BlockLine& line : block.lines) {
        if (!WriteOutput(line.text)) {
            return false;
        }
        for (const SentStatement& statement : line.statements) {
            if (!ExecuteStatementOfTheBlock(statement)) {
                return false;
            }
        }
    }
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
    if (!ReadSourceConnection() || !ConnectODBCSource()) {
        return Stop();
    }
    const std::optional<ProcedureBlock> block = LoadProcedureBlock(separator);
    if (!block || !CreateOutputFile()) {
        return Stop();
    }
    // Ends before the connections are closed: from then on nothing runs that a stop
    // would need to roll back.
    const StopsCancelStatements stopsCancelStatements;
    if (!RunBlockLines(*block) || !CloseOutput() || !ConfirmOutputFile()) {
        return Stop();
    }
    if (!block->last) {
        return 0;
    }
    // A failing last statement is reported, yet the run counts as processed; an
    // output lost with its rows is not a statement's failure but the run's.
    if (!ExecuteODBCStatement(*block->last) || !CloseOutput()) {
        LogStopSignal();
        AbortRun();
    } else if (!ConfirmOutputFile()) {
        return Stop();
    }
    return 0;
}

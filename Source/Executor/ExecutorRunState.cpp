// The run state instance and the one way a step reports failure.
#include "Executor/ExecutorRunState.h"

#include "Executor/Report.h"

ExecutorRunState RunState;

void AbortRun() {
    const ReportGuard guard;
    RunState.resultCode = ResultFailure;
    RunState.skip = true;
    RunState.resultMessage = RunState.lastMessage;
}

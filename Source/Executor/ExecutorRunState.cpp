// The run state instance and the one way a step reports failure.
#include "Executor/ExecutorRunState.h"

ExecutorRunState RunState;

void AbortRun() {
    RunState.resultCode = ResultFailure;
    RunState.skip = true;
    RunState.resultMessage = RunState.lastMessage;
}

// RunProcedure: the steps of one run, in order, each failure ending it.
#include "Executor/RunProcedure.h"

#include "Executor/ExecutorRunState.h"
#include "Executor/RepositoryConnection.h"

int RunProcedure() {
    if (!ConnectODBCDW()) {
        AbortRun();
        return 1;
    }
    RunState.objectKeyText.Format("%d", RunState.objectKey);
    RunState.sequenceText.Format("%d", RunState.sequence);
    DisconnectODBCDW();
    return 0;
}

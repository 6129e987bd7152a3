// VxlSQL: runs the SQL block of one repository object and reports to the scheduler.
#include "Executor/ExecutorRunState.h"
#include "Platform/Env/Environment.h"
#include "Executor/Report.h"
#include "Executor/RunInputs.h"
#include "Executor/RunProcedure.h"
#include "Executor/StopSignals.h"

int main(int argc, char** argv) {
    Platform::Env::EnsureUtf8Locale();
    RunState.eventLevel = LogLevel::Warning;
    RunState.resultCode = ResultSuccess;
    RunState.online = false;
    WatchStopSignals();

    if (argc < 2) {
        ReadPrompts();
    } else {
        ReadCommandLine(argc, argv);
    }
    int exitStatus = RunState.skip ? 0 : RunProcedure();
    PrintReport();
    // The repository objects end with the run, before the ODBC layer they use.
    RunState.targetOperations.reset();
    RunState.meta.reset();
    // A failed run never ends with status 0; the help request is no failure.
    if (RunState.resultCode != ResultSuccess && !RunState.helpRequested) {
        exitStatus = 1;
    }
    return exitStatus;
}

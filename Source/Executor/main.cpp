// VxlSQL: runs the SQL block of one repository object and reports to the scheduler.
#include <exception>
#include <string>

#include "Executor/ExecutorRunState.h"
#include "Executor/FatalStop.h"
#include "Executor/FaultReport.h"
#include "Platform/Env/ClosedPipe.h"
#include "Platform/Env/Environment.h"
#include "Platform/Env/FileSizeLimit.h"
#include "Platform/Env/StandardDescriptors.h"
#include "Executor/Report.h"
#include "Executor/RunInputs.h"
#include "Executor/RunLog.h"
#include "Executor/RunProcedure.h"
#include "Executor/StopSignals.h"
#include "Platform/Signals/StopSignals.h"

namespace {

// The loader calls this before any static initialiser, ours or a library's. Start-up
// can take a while on a busy machine; a stop signal that comes meanwhile waits for
// the watch that main sets up, and so ends in the report like any other.
void HoldStopSignalsAtLoad(int, char**, char**) { Platform::Signals::HoldStopSignals(); }
[[gnu::used, gnu::section(".preinit_array")]] void (*holdStopSignalsAtLoad)(int, char**, char**) =
    HoldStopSignalsAtLoad;

}  // namespace

int main(int argc, char** argv) {
    // A fault inside a library (a driver manager that does not survive its own failed
    // allocation) still ends the run with its report, before the core.
    if (const std::string unreported = ReportFaultSignals(); !unreported.empty()) {
        LogFormat(LogLevel::Warning, "A fault does not end in the report: %s", unreported.c_str());
    }
    // An output file or a driver's file that outgrows the user's file-size limit
    // fails the run with its report instead of ending it without one.
    Platform::Env::FailWritesBeyondFileSizeLimit();
    // A report that the scheduler no longer reads fails the run (exit status 1)
    // instead of ending the program without a status of its own.
    Platform::Env::FailWritesToClosedPipes();
    Platform::Env::HoldClosedStandardDescriptors();
    Platform::Env::EnsureUtf8Locale();
    RunState.eventLevel = LogLevel::Warning;
    RunState.resultCode = ResultSuccess;
    RunState.online = false;
    WatchStopSignals();

    int exitStatus = 0;
    try {
        if (argc < 2) {
            ReadPrompts();
        } else {
            ReadCommandLine(argc, argv);
        }
        exitStatus = RunState.skip ? 0 : RunProcedure();
    } catch (...) {
        // No failure may end a run without its report.
        exitStatus = FailRunOnException(std::current_exception());
    }
    FailRunOnArrivedStop();
    exitStatus = ReportRun(exitStatus);
    WaitForKeyWhenOnline();
    // The repository objects end with the run, before the ODBC layer they use.
    RunState.targetOperations.reset();
    RunState.meta.reset();
    return exitStatus;
}

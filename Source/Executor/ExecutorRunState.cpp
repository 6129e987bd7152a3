// The run state instance and the one way a step reports failure.
#include "Executor/ExecutorRunState.h"

#include <optional>

#include "Executor/Report.h"
#include "Executor/RunLog.h"
#include "Platform/Env/OpenFileLimit.h"

ExecutorRunState RunState;

namespace {

// A failure that met the process's limit of open files names the limit and how to
// raise it, which neither the system's text nor a driver's says; the note becomes
// the run's message, the failure itself stays in the detail log before it.
void NoteOpenFileLimit() {
    static bool noted = false;
    if (noted || !Platform::Env::TellsOfOpenFileLimit(RunState.lastMessage.GetString())) {
        return;
    }
    noted = true;
    if (const std::optional<long> limit = Platform::Env::OpenFileLimit()) {
        LogFormat(LogLevel::Error,
                  "The run has reached the process's limit of %ld open files (Too many open files); ulimit -n "
                  "raises it.",
                  *limit);
    }
}

}  // namespace

void AbortRun() {
    const ReportGuard guard;
    RunState.resultCode = ResultFailure;
    RunState.skip = true;
    NoteOpenFileLimit();
    RunState.resultMessage = RunState.lastMessage;
}

// The report on standard output.
#include "Executor/Report.h"

#include <cstdio>

#include "Executor/ExecutorRunState.h"
#include "Executor/FaultReport.h"

namespace {

std::recursive_mutex& ReportMutex() {
    // Never destroyed: a thread ending the process may still hold it.
    static std::recursive_mutex* const mutex = new std::recursive_mutex;
    return *mutex;
}

std::optional<int> reportedExitStatus;

// True when standard output took all of it.
bool WriteReport() {
    if (RunState.resultCode == ResultSuccess) {
        std::fputs("1\r\n", stdout);
        std::printf("Procedure SQL Block(%s) completed successfully.\r\n", RunState.procedureName.GetString());
    } else {
        std::printf("%d\r\n", RunState.resultCode);
        std::fputs(RunState.resultMessage, stdout);
    }
    std::fputs(RunState.detailLog, stdout);
    // The error flag stays set from the first write that failed.
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

}  // namespace

ReportGuard::ReportGuard() : lock_(ReportMutex()) {}

int ReportRun(int runStatus) {
    const ReportGuard guard;
    if (!reportedExitStatus) {
        NoteReportStarted();
        const bool reported = WriteReport();
        const bool failed = RunState.resultCode != ResultSuccess && !RunState.helpRequested;
        reportedExitStatus = failed || !reported ? 1 : runStatus;
    }
    return *reportedExitStatus;
}

std::optional<int> ReportedExitStatus() {
    const ReportGuard guard;
    return reportedExitStatus;
}

void WaitForKeyWhenOnline() {
    if (RunState.online) {
        std::fputs("All Done. any key to continue!\r\n", stdout);
        std::fflush(stdout);
        std::getchar();
    }
}

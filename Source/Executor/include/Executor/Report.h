// The report on standard output, given once per process whichever thread ends the run.
#pragma once

#include <mutex>
#include <optional>

// Held while the run log, the run's result or the report is written: a stop signal
// or a fatal stop may end the run from another thread than the road's. A thread
// that ends the process with the report keeps it held until the process is gone.
class ReportGuard {
public:
    ReportGuard();
    ReportGuard(const ReportGuard&) = delete;
    ReportGuard& operator=(const ReportGuard&) = delete;

private:
    std::unique_lock<std::recursive_mutex> lock_;
};

// Writes the result-code line, the message and the detail log, and returns the
// process's exit status for it: runStatus, or 1 for a failed run (the help request
// is no failure) and for a report that standard output did not take whole (a full
// device, a closed descriptor: the scheduler has not read the run's outcome). Only
// the first call writes; a later one returns the first one's status.
int ReportRun(int runStatus);

// The exit status of the report once it is written; empty before.
std::optional<int> ReportedExitStatus();

// In interactive mode, says so and waits for one character; does nothing otherwise.
void WaitForKeyWhenOnline();

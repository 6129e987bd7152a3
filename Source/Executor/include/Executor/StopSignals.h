// The run's answer to a stop signal: its running statement is cancelled and it ends with its report.
#pragma once

#include <sql.h>

// Starts the watch of the stop signals (termination, interrupt, hang-up) for the
// rest of the process; call it before anything starts a thread. From then on the
// first stop signal ends the run with its "-2" report naming the signal and exit
// status 1, at once where nothing runs that would need rolling back (at the
// prompts, while the run connects, at "All Done"); once the report is out, it ends
// the process with the report's status. While statements run
// (StopsCancelStatements) it cancels the running statement instead, unless that
// completes within a tenth of a second, and the road ends the run. A further stop
// signal ends that tenth of a second at once; none ends the process before the
// running statement is cancelled, as its work would then be committed after the
// program has ended. When the watch
// cannot be set up the signals keep that ordinary effect and a warning goes to the
// detail log.
void WatchStopSignals();

// While it lives, a stop signal cancels the running statement and asks the run to
// stop; the road then ends the run with its report.
class StopsCancelStatements {
public:
    StopsCancelStatements();
    ~StopsCancelStatements();
    StopsCancelStatements(const StopsCancelStatements&) = delete;
    StopsCancelStatements& operator=(const StopsCancelStatements&) = delete;
};

// What a running statement waits for: its execution, or a fetch of its rows.
enum class RunningCall { Execution, Fetch };

// Makes the statement the one that a stop signal cancels, until it is withdrawn;
// it must be withdrawn before the statement is freed. A fetch that the cancel does
// not end soon (a driver whose cancel reaches only an execution) is not waited
// for: a fetch has changed nothing, so the run ends at once with the rows written
// so far and its report.
class RunningStatement {
public:
    RunningStatement(SQLHSTMT statement, RunningCall call);
    ~RunningStatement();
    RunningStatement(const RunningStatement&) = delete;
    RunningStatement& operator=(const RunningStatement&) = delete;

    // Withdraws the statement; later calls do nothing. True when a stop's cancel was
    // sent to it: the call it made may have completed all the same, and the driver
    // may then have closed the statement (ODBC 2 cancels an idle statement so).
    bool Withdraw();

private:
    bool withdrawn_ = false;
    bool cancelSent_ = false;
};

// True once a stop signal came during the run: no further statement may start.
bool StopRequested();

// StopRequested, after every stop signal that has come by now has been taken as
// the watch takes it, though the watching thread may not have run since: a run
// that looks here before each statement starts none after a stop signal, however
// busy the machine. Call it on the road, with the report's guard not held.
bool StopArrived();

// Before the report: a stop signal that has come by now fails a run that would be
// reported a success ("-2", the signal's message); outside the statements it ends
// the run at once with that report. Call it with the report's guard not held.
void FailRunOnArrivedStop();

// When a stop signal came, logs the message that names it, so that it becomes the
// run's message; does nothing otherwise.
void LogStopSignal();

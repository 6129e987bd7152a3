// The run's answer to a stop signal: its running statement is cancelled and it ends with its report.
#pragma once

#include <sql.h>

// Starts the watch of the stop signals (termination, interrupt, hang-up) for the
// rest of the process; call it before anything starts a thread. Once the run has
// begun (AcceptStopRequests) the first stop signal cancels the running statement
// and asks the run to stop; before that, and from the second on, a stop signal
// ends the process at once as it always did. When the watch cannot be set up the
// signals keep that ordinary effect and a warning goes to the detail log.
void WatchStopSignals();

// From now until the process ends, the first stop signal is a request to stop the
// run, so that the run, once begun, always ends with its report.
void AcceptStopRequests();

// Makes the statement the one that a stop signal cancels, until the holder ends;
// it must end before the statement is freed.
class RunningStatement {
public:
    explicit RunningStatement(SQLHSTMT statement);
    ~RunningStatement();
    RunningStatement(const RunningStatement&) = delete;
    RunningStatement& operator=(const RunningStatement&) = delete;
};

// True once a stop signal came during the run: no further statement may start.
bool StopRequested();

// When a stop signal came, logs the message that names it, so that it becomes the
// run's message; does nothing otherwise.
void LogStopSignal();

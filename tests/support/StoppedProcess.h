// StoppedProcess: a server process a test stopped, let go on again whatever way the test ends.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace VxlTest {

// A process the test stopped (SIGSTOP) to play a server that no longer answers: a
// PostgreSQL backend, the bridge's ODBC server. It is continued by Continue or on
// destruction at the latest, so that no test leaves it standing with its locks for
// the next test of its lane, and End ends it for a call that would otherwise wait
// for it for ever.
class StoppedProcess {
public:
    StoppedProcess() = default;
    ~StoppedProcess() { Continue(); }
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;

    // Stops the process; false when there is none of that pid (empty text included).
    bool Stop(pid_t pid) {
        Continue();
        pid_ = pid;
        stopped_ = pid > 0 && ::kill(pid, SIGSTOP) == 0;
        return stopped_;
    }
    bool Stop(const std::string& pid) { return !pid.empty() && Stop(static_cast<pid_t>(std::stol(pid))); }

    // Lets the process go on; nothing when it stands no more.
    void Continue() noexcept {
        if (stopped_) {
            ::kill(pid_, SIGCONT);
            stopped_ = false;
        }
    }

    // Ends the process last stopped, stopped or gone on: its SIGTERM is handled as it
    // goes on. SIGTERM is how PostgreSQL itself ends one session (pg_terminate_backend);
    // a SIGKILL would make the server restart every session of the cluster.
    void End() noexcept {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            stopped_ = true;
            Continue();
        }
    }

private:
    pid_t pid_ = 0;
    bool stopped_ = false;
};

}  // namespace VxlTest

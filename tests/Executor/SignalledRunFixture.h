// VxlSQL on the road, signalled from another thread at a moment the test chooses.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "RoadFixture.h"

namespace VxlTest {

// Waits, looking every 20 ms, until condition holds; false when limit passed first.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit);

// The first child of parent whose command line holds name; 0 when none.
pid_t FindChild(pid_t parent, const std::string& name);

// The process has ended (it is a zombie until its parent reaps it, or gone).
bool Ended(pid_t pid);

// The process is stopped (by SIGSTOP or the like).
bool Stopped(pid_t pid);

// Options that load `library` into the program, with `variables` to steer it,
// beside what the memory-checked runs preload already (their checker wants its
// runtime first among the libraries, as it then is not).
ProcessOptions Preloading(const std::string& library, const std::map<std::string, std::string>& variables);

class SignalledRunFixture : public RoadFixture {
protected:
    // Runs `run` (by default: the procedure of the stage table) and, once `ready`
    // holds, hands the executor's pid to `signaller` on another thread.
    ProcessResult RunAndSignal(const std::function<void(pid_t executor)>& signaller, const std::function<bool()>& ready,
                               std::function<ProcessResult()> run = {});

    // When the last RunAndSignal handed the executor to its signaller: a run's time
    // to its end is taken from there, as the program's start takes a time of its
    // own on a busy machine.
    std::chrono::steady_clock::time_point signalled{};
};

}  // namespace VxlTest

// VxlSQL on the road, signalled from another thread at a moment the test chooses.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

#include "RoadFixture.h"

namespace VxlTest {

// Waits, looking every 20 ms, until condition holds; false when limit passed first.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit);

// The first child of parent whose command line holds name; 0 when none.
pid_t FindChild(pid_t parent, const std::string& name);

// The process has ended (it is a zombie until its parent reaps it, or gone).
bool Ended(pid_t pid);

class SignalledRunFixture : public RoadFixture {
protected:
    // Runs `run` (by default: the procedure of the stage table) and, once `ready`
    // holds, hands the executor's pid to `signaller` on another thread.
    ProcessResult RunAndSignal(const std::function<void(pid_t executor)>& signaller, const std::function<bool()>& ready,
                               std::function<ProcessResult()> run = {});
};

}  // namespace VxlTest

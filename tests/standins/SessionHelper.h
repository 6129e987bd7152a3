// A helper process that leaves its parent's process group for a session of its own.
#pragma once

#include <unistd.h>

namespace VxlStandIn {

// Forks a helper that moves to a new session and keeps every descriptor it
// inherited open for 30 s, out of reach of any signal to its parent's group.
// Returns the helper's pid. Call it before the program starts a thread.
inline pid_t LeaveSessionHelper() {
    const pid_t helper = ::fork();
    if (helper == 0) {
        ::setsid();
        ::sleep(30);
        ::_exit(0);
    }
    return helper;
}

}  // namespace VxlStandIn

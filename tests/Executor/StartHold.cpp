// Loaded into VxlSQL ahead of its own code: holds the program at start, as a slow load
// or static initialisation on a busy machine does, so that a test can signal it there.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {

// Runs while the loader initialises the libraries, before VxlSQL's own static
// initialisation and main. Only VxlSQL is held: a shell that starts it, and the
// programs it starts, inherit the preload too.
[[gnu::constructor]] void HoldStart() {
    const char* marker = ::getenv("VXL_TEST_START_MARKER");
    const char* hold = ::getenv("VXL_TEST_START_HOLD_MS");
    if (marker == nullptr || hold == nullptr || ::strcmp(program_invocation_short_name, "VxlSQL") != 0) {
        return;
    }
    const int created = ::open(marker, O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (created >= 0) {
        ::close(created);
    }
    const long milliseconds = ::strtol(hold, nullptr, 10);
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace

// The broken-pipe signal ignored, so that a write to a pipe nobody reads fails with EPIPE.
#include "Platform/Env/ClosedPipe.h"

#include <signal.h>

namespace Platform::Env {

void FailWritesToClosedPipes() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace Platform::Env

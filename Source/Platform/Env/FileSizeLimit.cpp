// The file-size limit's signal ignored, so that what exceeds the limit fails with EFBIG.
#include "Platform/Env/FileSizeLimit.h"

#include <signal.h>

namespace Platform::Env {

void FailWritesBeyondFileSizeLimit() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace Platform::Env

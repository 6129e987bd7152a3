// The process's file-size limit (ulimit -f): a write beyond it is a failure to report, not an end.
#pragma once

namespace Platform::Env {

// From now on a write or a size beyond the file-size limit set for the process
// fails with EFBIG ("File too large"), as a full disk fails with its own error,
// instead of ending the process with SIGXFSZ, so that the failure reaches the
// caller and its report. Children started through the process layer get the
// signal's ordinary effect back. Never fails.
void FailWritesBeyondFileSizeLimit();

}  // namespace Platform::Env

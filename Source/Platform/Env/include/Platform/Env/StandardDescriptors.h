// The standard descriptors that a process may be started without.
#pragma once

namespace Platform::Env {

// A standard descriptor (input, output, error) that the process was started
// without is taken by /dev/null opened for reading only. The next file, socket or
// mapping would otherwise get its number, and text meant for standard output
// would land in a database connection or a data file; writing there still fails,
// as it did on the closed descriptor. Never fails: a descriptor that cannot be
// taken stays closed.
void HoldClosedStandardDescriptors();

}  // namespace Platform::Env

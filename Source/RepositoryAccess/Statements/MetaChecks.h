// Named sets of central-check flags that several repository readers and writers share.
#pragma once

#include "RepositoryAccess/MetaStatement.h"

// The driver's text appended to the message, and native code 100 not a failure.
inline constexpr MetaCheck FullMetaCheck{.appendDriverText = true, .ignoreNative100 = true};

// The stop of the service-child reader that runs on this thread, for a sink that may wait.
#pragma once

#include "Platform/Ipc/SharedChannel.h"

namespace Orlevant::detail {

// The stop signal of the reader of a service child's output that calls the sink on
// this thread; -1 on any other thread. A sink that waits on something outside the
// child (the program's own standard error) gives up once it is raised, so that the
// stop, which joins the reader, cannot be held by it. Never fails.
Platform::Ipc::WaitHandle ReaderStopOfThisThread() noexcept;

// Makes stop the reader stop of this thread while it lives.
class ReaderStopScope {
public:
    explicit ReaderStopScope(Platform::Ipc::WaitHandle stop) noexcept;
    ~ReaderStopScope();
    ReaderStopScope(const ReaderStopScope&) = delete;
    ReaderStopScope& operator=(const ReaderStopScope&) = delete;
};

}  // namespace Orlevant::detail

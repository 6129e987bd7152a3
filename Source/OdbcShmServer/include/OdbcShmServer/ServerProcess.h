// The ODBC server process: its management channel and one server thread per client thread.
#pragma once

#include "OdbcShmServer/SharedMemoryBufferServer.h"
#include "OdbcShmServer/ServerRequests.h"

#include "Platform/Ipc/SharedChannel.h"
#include "Platform/Threads/SmallStackThread.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>

namespace Orlevant {

// One server thread serving one per-thread channel until its client hangs up or
// the server stops it. Its end of the doorbell closes when it ends, which is how
// the client sees its end.
class ServerThread {
public:
    // Takes the channel's descriptors and starts the thread, which answers each
    // request with the handler; returns once the thread runs. Throws
    // std::system_error when the channel (of that size) or the thread cannot be had.
    ServerThread(std::uint32_t channelSize, Platform::Ipc::Descriptor memory, Platform::Ipc::Descriptor doorbell,
                 const CallHandler& handler);
    // Stops the thread and joins it.
    ~ServerThread();
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    std::uint32_t ThreadId() const noexcept { return threadId_; }
    bool HasEnded() const noexcept { return ended_.load(); }

private:
    void Serve(std::unique_ptr<SharedMemoryBufferServer> channel, const CallHandler& handler);

    Platform::Ipc::CancelSignal stop_;
    std::atomic<std::uint32_t> threadId_{0};
    std::atomic<bool> ended_{false};
    Platform::Threads::SmallStackThread thread_;
};

class ServerProcess {
public:
    // The handler answers the calls of every server thread; it must outlive Run.
    // Every thread channel has the size the client started the server with: a
    // channel of another size is refused (EINVAL) as a malformed one is.
    ServerProcess(std::unique_ptr<SharedMemoryBufferServer> management, CallHandler handler,
                  std::uint32_t threadChannelSize);
    // Answers the management channel until the client hangs up, then stops every
    // server thread. Returns the process's exit status.
    int Run();

private:
    std::uint32_t StartThread(const CreateServerThreadRequest& request, Platform::Ipc::Descriptor memory,
                              Platform::Ipc::Descriptor doorbell);

    std::unique_ptr<SharedMemoryBufferServer> management_;
    CallHandler handler_;
    std::uint32_t threadChannelSize_;
    std::list<std::unique_ptr<ServerThread>> threads_;
};

}  // namespace Orlevant

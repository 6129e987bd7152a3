// SharedMemoryBufferServer: the server's end of one channel, opened from the descriptors it was handed.
#pragma once

#include "OdbcShmServer/ServerRequests.h"

#include "OdbcBridgeCommonLib/BufferView.h"
#include "OdbcBridgeCommonLib/ChannelControl.h"
#include "Platform/Ipc/SharedChannel.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Orlevant {

// The channel's reply as the client may read it while it grows.
class PublishedReply : public ReplyProgress {
public:
    PublishedReply(std::uint32_t size, ChannelControl* control, int doorbell) noexcept
        : size_(size), control_(control), doorbell_(doorbell) {}
    // A new reply publishes from nothing.
    void Restart() noexcept { published_ = 0; }
    void Publish(const BufferView& payload) noexcept override;
    std::uint32_t Published() const noexcept override { return published_; }

private:
    std::uint32_t size_;
    ChannelControl* control_;
    int doorbell_;
    std::uint32_t published_ = 0;
};

class SharedMemoryBufferServer {
public:
    // Checks that size is a channel's size (IsChannelSize), that memory is a
    // sealed memory file of the channel's memory size for a buffer of size bytes
    // and that doorbell is a doorbell socket, then maps the
    // memory. Returns null and sets error to a system code when any of it fails;
    // the descriptors are closed then.
    static std::unique_ptr<SharedMemoryBufferServer> Open(std::uint32_t size, Platform::Ipc::Descriptor memory,
                                                          Platform::Ipc::Descriptor doorbell, int& error);
    SharedMemoryBufferServer(const SharedMemoryBufferServer&) = delete;
    SharedMemoryBufferServer& operator=(const SharedMemoryBufferServer&) = delete;

    // Handles whose readiness ends a wait for a request.
    void SetExtraWaitHandles(std::span<const Platform::Ipc::WaitHandle> handles);

    // Waits for the next request. False when the client hung up, a watched handle
    // fired or the wait failed: the channel is done. Descriptors that came with the
    // request (at most maxReceived) are placed in received.
    bool WaitForRequest(std::size_t maxReceived, std::vector<Platform::Ipc::Descriptor>& received);
    // Announces the reply that has been written into the view.
    void SignalReply();

    std::uint8_t* Data() const noexcept { return view_.Data(); }
    std::uint32_t Size() const noexcept { return size_; }
    // The progress of the reply being written, from nothing at each request.
    ReplyProgress& Progress() noexcept { return progress_; }

private:
    SharedMemoryBufferServer(std::uint32_t size, Platform::Ipc::Descriptor memory, Platform::Ipc::MappedView view,
                             Platform::Ipc::Descriptor doorbell);

    std::uint32_t size_;
    Platform::Ipc::Descriptor memory_;
    Platform::Ipc::MappedView view_;
    Platform::Ipc::Descriptor doorbell_;
    std::vector<Platform::Ipc::WaitHandle> extraWaitHandles_;
    PublishedReply progress_;
};

}  // namespace Orlevant

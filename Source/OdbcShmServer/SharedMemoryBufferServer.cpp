// The server's channel end: checked descriptors, request waits and reply signals.
#include "OdbcShmServer/SharedMemoryBufferServer.h"

#include "OdbcBridgeCommonLib/WireFrame.h"

#include <cerrno>

namespace Orlevant {

void PublishedReply::Publish(const BufferView& payload) noexcept {
    published_ = static_cast<std::uint32_t>(size_ - ReplyHeaderSize - payload.Remaining());
    PublishedBytes(*control_).store(published_, std::memory_order_seq_cst);
    // Only a client that sleeps is rung, once, when what it waits for is there.
    const std::uint32_t wakeAt = ClientWaiting(*control_).load(std::memory_order_seq_cst);
    if (wakeAt != 0 && published_ >= wakeAt && ClientWaiting(*control_).exchange(0, std::memory_order_seq_cst) != 0) {
        Platform::Ipc::RingIfRoom(doorbell_, ProgressRingMark);
    }
}

SharedMemoryBufferServer::SharedMemoryBufferServer(std::uint32_t size, Platform::Ipc::Descriptor memory,
                                                   Platform::Ipc::MappedView view,
                                                   Platform::Ipc::Descriptor doorbell)
    : size_(size),
      memory_(std::move(memory)),
      view_(std::move(view)),
      doorbell_(std::move(doorbell)),
      progress_(size_, ControlOfChannel(view_.Data(), size_), doorbell_.Get()) {}

std::unique_ptr<SharedMemoryBufferServer> SharedMemoryBufferServer::Open(std::uint32_t size,
                                                                         Platform::Ipc::Descriptor memory,
                                                                         Platform::Ipc::Descriptor doorbell,
                                                                         int& error) {
    if (!IsChannelSize(size)) {
        error = EINVAL;
        return nullptr;
    }
    if (!Platform::Ipc::IsDoorbell(doorbell.Get())) {
        error = ENOTSOCK;
        return nullptr;
    }
    // A memory file the client could still shrink would fault the server's reads.
    if (!Platform::Ipc::IsSealedMemoryOfSize(memory.Get(), ChannelMemorySize(size), error)) {
        return nullptr;
    }
    Platform::Ipc::MappedView view = Platform::Ipc::MappedView::Map(memory.Get(), ChannelMemorySize(size), error);
    if (!view.IsMapped()) {
        return nullptr;
    }
    return std::unique_ptr<SharedMemoryBufferServer>(
        new SharedMemoryBufferServer(size, std::move(memory), std::move(view), std::move(doorbell)));
}

void SharedMemoryBufferServer::SetExtraWaitHandles(std::span<const Platform::Ipc::WaitHandle> handles) {
    extraWaitHandles_.assign(handles.begin(), handles.end());
}

bool SharedMemoryBufferServer::WaitForRequest(std::size_t maxReceived,
                                              std::vector<Platform::Ipc::Descriptor>& received) {
    Platform::Ipc::WaitResult waited = Platform::Ipc::WaitForRing(doorbell_.Get(), extraWaitHandles_, maxReceived);
    received = std::move(waited.received);
    progress_.Restart();
    // A ring that carried more descriptors than a request may is still a
    // request; it is answered, and its descriptors are gone.
    return waited.outcome == Platform::Ipc::WaitOutcome::Rung ||
           (waited.outcome == Platform::Ipc::WaitOutcome::Failed && waited.error == EMSGSIZE);
}

void SharedMemoryBufferServer::SignalReply() {
    int error = 0;
    // A client that is gone needs no reply; the next wait sees its hang-up.
    Platform::Ipc::Ring(doorbell_.Get(), {}, error);
}

}  // namespace Orlevant

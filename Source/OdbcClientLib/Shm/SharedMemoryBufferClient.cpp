// Channel creation, the request and reply exchange and its cancellation.
#include "OdbcClientLib/SharedMemoryBufferClient.h"

#include "OdbcClientLib/ShmReplyStream.h"

#include <cerrno>

#include "CommonNonMfcLib/Contract.h"
#include "CommonNonMfcLib/WideString.h"
#include "OdbcBridgeCommonLib/WireFrame.h"

namespace Orlevant {
namespace {

// Exchanges requests and replies with the ODBC server through one block of shared memory, with a
// doorbell to tell either side that the other is done writing. Request and reply use the same
// memory, so a channel carries one exchange at a time, and a reply still being streamed has to be
// settled before the next request. A wait that outlasts the thread's bound marks the channel
// abandoned, and it stays so until the doorbell is renewed.
constexpr const char* TimeoutExpiredState = "S1T00";

}  // namespace

SharedMemoryBufferClient::SendCanceledException::SendCanceledException(Platform::Ipc::WaitHandle handle)
    : std::runtime_error("Send canceled by handle " + std::to_string(static_cast<unsigned>(handle))),
      handle_(handle) {}

SharedMemoryBufferClient::AnswerOverdueException::AnswerOverdueException(std::chrono::milliseconds bound)
    : RefusedCallException(TimeoutExpiredState,
                           "The ODBC server did not answer within " + std::to_string(bound.count()) + " ms"),
      bound_(bound) {}

SharedMemoryBufferClient::SharedMemoryBufferClient(std::uint32_t size, const std::wstring& baseName)
    : size_(size) {
    ExpectPrecondition(IsChannelSize(size));
    RenewDoorbell();
    int error = 0;
    memory_ = Platform::Ipc::CreateSealedMemory(Utf16ToUtf8(baseName + L"_Mapping"), ChannelMemorySize(size), error);
    if (!memory_.IsOpen()) {
        std::string text = "Unable to create/open file mapping object for thread: " +
                           std::to_string(static_cast<unsigned>(error));
        // The code alone does not tell that the limit in the way is the one set for files.
        if (error == EFBIG) {
            text += ": File too large: the channel's " + std::to_string(ChannelMemorySize(size)) +
                    " bytes of shared memory exceed the process's file-size limit";
        }
        throw std::runtime_error(text);
    }
    view_ = Platform::Ipc::MappedView::Map(memory_.Get(), ChannelMemorySize(size), error);
    if (!view_.IsMapped()) {
        throw std::runtime_error("Unable to map view of file mapping object for thread: " +
                                 std::to_string(static_cast<unsigned>(error)));
    }
}

// A stream the caller still holds reads straight from view_. Settling waits for the reply's end
// and copies the unread bytes out, so the stream outlives the mapping.
SharedMemoryBufferClient::~SharedMemoryBufferClient() { SettleOpenStream(); }

// Replaces both ends of the pair. A server holding the old end does not hear the new one, so the
// new server end has to be handed over before the next request.
void SharedMemoryBufferClient::RenewDoorbell() {
    // A reply abandoned on the old doorbell can no longer come on the new one.
    abandoned_.store(false);
    int error = 0;
    if (!Platform::Ipc::CreateDoorbellPair(doorbell_, serverEnd_, error)) {
        throw std::runtime_error("Unable to create/open thread management request event: " +
                                 std::to_string(static_cast<unsigned>(error)));
    }
}

void SharedMemoryBufferClient::SetExtraWaitHandles(std::span<const Platform::Ipc::WaitHandle> handles) {
    extraWaitHandles_.assign(handles.begin(), handles.end());
}

std::array<int, 2> SharedMemoryBufferClient::ServerDescriptors() const noexcept {
    return {memory_.Get(), serverEnd_.Get()};
}

void SharedMemoryBufferClient::RingRequest(std::span<const int> handOver) {
    int error = 0;
    if (!Platform::Ipc::Ring(doorbell_.Get(), handOver, error)) {
        throw std::runtime_error("Error waiting for response: " + std::to_string(static_cast<unsigned>(error)));
    }
}

// Sleeps until the doorbell rings, an extra handle fires, the other end hangs up or the thread's
// BridgeAnswerBound runs out. Without a bound, until stays empty and the wait has no time limit.
Platform::Ipc::RingMark SharedMemoryBufferClient::AwaitRing() {
    const std::optional<BridgeAnswerBound::Deadline> deadline = BridgeAnswerBound::OfThisThread();
    std::optional<std::chrono::steady_clock::time_point> until;
    if (deadline) {
        until = deadline->until;
    }
    const Platform::Ipc::WaitResult waited = Platform::Ipc::WaitForRing(doorbell_.Get(), extraWaitHandles_, 0, until);
    switch (waited.outcome) {
    case Platform::Ipc::WaitOutcome::Rung:
        return waited.mark;
    case Platform::Ipc::WaitOutcome::Cancelled:
        // cancelIndex counts in the order given to SetExtraWaitHandles. The exception carries the
        // handle, which tells a catcher what ended the wait.
        throw SendCanceledException(extraWaitHandles_[waited.cancelIndex]);
    case Platform::Ipc::WaitOutcome::HungUp:
        // A hang-up has no extra handle to name, so the doorbell's own handle stands for it.
        throw SendCanceledException(doorbell_.Get());
    case Platform::Ipc::WaitOutcome::TimedOut:
        // The reply may still be written and rung for later.
        abandoned_.store(true);
        // A wait can time out only when it was given an until, so deadline holds a value here.
        throw AnswerOverdueException(deadline->bound);
    case Platform::Ipc::WaitOutcome::Failed:
        break;
    }
    throw std::runtime_error("Error waiting for response: " + std::to_string(static_cast<unsigned>(waited.error)));
}

// Checks the frame's length and type and returns a view that stands at the start of the payload. A
// refusal by the server leaves as ServerException, any unknown type as a logic_error.
BufferView SharedMemoryBufferClient::ReplyFrame(std::uint32_t published) {
    BufferView reply = BufferView::OpenLengthPrefixed(view_.Data(), size_);
    const auto responseType = reply.Read<std::int32_t>();
    if (responseType == ToWire(ResponseType::Result)) {
        return reply;
    }
    if (responseType == ToWire(ResponseType::ServerException)) {
        // In a streamed reply the server may have published result bytes before it failed, and its
        // message follows them. With 100 bytes published, the message's count starts 100 bytes
        // into the payload; a reply read whole passes 0 and skips nothing.
        reply.ReadSpan(published);
        throw ServerException(reply.Read<std::string>());
    }
    throw std::logic_error("Unexpected response type: " + std::to_string(responseType));
}

BufferView SharedMemoryBufferClient::AwaitReply(std::span<const int> handOver) {
    RingRequest(handOver);
    // Progress rings belong to replies read as they grow; a late one may still come.
    while (AwaitRing() != Platform::Ipc::DefaultRingMark) {
    }
    return ReplyFrame(0);
}

std::shared_ptr<ShmReplyStream> SharedMemoryBufferClient::OpenStream() {
    // Nothing of an earlier reply counts as published for this one.
    PublishedBytes(Control()).store(0, std::memory_order_release);
    ClientWaiting(Control()).store(0, std::memory_order_release);
    // The ring must follow both stores: the server may publish as soon as it hears it, and a later
    // reset would wipe out its count.
    RingRequest({});
    // The channel keeps a share of the stream so that it can settle it before the memory is used
    // again, even while the caller is still reading.
    openStream_ = std::make_shared<ShmReplyStream>(*this);
    return openStream_;
}

// After a timeout the server may still write its late reply over a new request, or ring for it and
// have that ring taken as the new answer. The channel is therefore refused just as if the server
// had hung up.
void SharedMemoryBufferClient::ExpectNotAbandoned() const {
    if (abandoned_.load()) {
        throw SendCanceledException(doorbell_.Get());
    }
}

// Once settled, the stream no longer points into this channel, and the memory is free for the next
// request.
void SharedMemoryBufferClient::SettleOpenStream() noexcept {
    if (openStream_ != nullptr) {
        openStream_->Settle();
        openStream_.reset();
    }
}

CreateServerThreadResult SharedMemoryBufferClient::SendCreateThread(std::uint32_t clientThreadId,
                                                                    const std::wstring& channelName,
                                                                    std::span<const int> handOver) {
    // Channel names are built by the server connection from digits and ASCII letters.
    std::vector<std::uint16_t> units;
    for (const wchar_t unit : channelName) {
        // wchar_t may be wider than the 16-bit units on the wire; with ASCII alone the cast below
        // loses nothing.
        ExpectPrecondition(static_cast<std::uint32_t>(unit) < 0x80);
        units.push_back(static_cast<std::uint16_t>(unit));
    }
    auto writer = [&](BufferView& request) { request.WriteAll(clientThreadId, units); };
    auto reader = [](BufferView& payload) { return ReadCreateServerThreadResult(payload); };
    // The new channel's descriptors travel with the ring, as the server cannot reach its memory or
    // doorbell by name.
    return Exchange(CreateServerThreadRequestKind, handOver, writer, reader);
}

}  // namespace Orlevant

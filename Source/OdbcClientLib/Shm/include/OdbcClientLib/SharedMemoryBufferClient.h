// SharedMemoryBufferClient: the client's end of one shared-memory channel to the ODBC server.
#pragma once

#include "OdbcBridgeCommonLib/BufferView.h"
#include "OdbcBridgeCommonLib/ChannelControl.h"
#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"
#include "OdbcClientLib/BridgeAnswerBound.h"
#include "OdbcClientLib/RefusedCallException.h"
#include "Platform/Ipc/SharedChannel.h"

#include <array>
#include <atomic>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orlevant {

class ShmReplyStream;

// A channel is a sealed memory file of a fixed size, whose whole view holds the
// one request or reply in flight, and a doorbell socket pair that announces each
// of them. The server receives both as descriptors, never by name.
class SharedMemoryBufferClient {
public:
    // The server answered with response type 1; the message is the server's text.
    class ServerException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // A watched handle ended the wait before the reply came: the server process,
    // the server thread (seen as the hang-up of the channel's doorbell), or the
    // owner's closing signal.
    class SendCanceledException : public std::runtime_error {
    public:
        explicit SendCanceledException(Platform::Ipc::WaitHandle handle);
        Platform::Ipc::WaitHandle Handle() const noexcept { return handle_; }

    private:
        Platform::Ipc::WaitHandle handle_;
    };

    // The reply did not come within the bound its caller gave (BridgeAnswerBound):
    // the server is stopped or cut off from its database and may never answer.
    // The call it ends fails as a driver's call fails at its own time-out, with
    // ODBC 2.x's S1T00 "Timeout expired" record and the bound in its message.
    class AnswerOverdueException : public RefusedCallException {
    public:
        explicit AnswerOverdueException(std::chrono::milliseconds bound);
        std::chrono::milliseconds Bound() const noexcept { return bound_; }

    private:
        std::chrono::milliseconds bound_;
    };

    // Creates the doorbell and the memory and maps it. A size that is no channel's
    // size (IsChannelSize) fails the precondition. Throws std::runtime_error
    // "Unable to create/open thread management request event: ", "Unable to
    // create/open file mapping object for thread: " or "Unable to map view of
    // file mapping object for thread: " with the system's code.
    SharedMemoryBufferClient(std::uint32_t size, const std::wstring& baseName);
    // Settles a reply still being read (ShmReplyStream::Settle).
    ~SharedMemoryBufferClient();
    SharedMemoryBufferClient(const SharedMemoryBufferClient&) = delete;
    SharedMemoryBufferClient& operator=(const SharedMemoryBufferClient&) = delete;

    // The handles watched besides the doorbell, in order.
    void SetExtraWaitHandles(std::span<const Platform::Ipc::WaitHandle> handles);

    // Copying form: writes the request of the call code and its arguments, waits
    // and returns the reply's payload. Throws BufferViewOverflowException (nothing
    // sent), the out-of-range error of a string count, std::runtime_error "Error
    // waiting for response: ", SendCanceledException, ServerException, or
    // std::logic_error for a malformed reply.
    template <class... Args>
        requires(!std::invocable<Args, BufferView&> && ...)
    std::vector<std::uint8_t> Send(std::uint32_t code, const Args&... arguments) {
        return Exchange(code, {}, [&](BufferView& request) { request.WriteAll(arguments...); },
                        [](BufferView& payload) { return payload.ReadRemaining(); });
    }

    // In-place form: the writer writes the arguments into the channel, the reader
    // reads the payload where it lies; returns what the reader returns. Fails as
    // the copying form.
    template <class Writer, class Reader>
        requires std::invocable<Writer&, BufferView&> && std::invocable<Reader&, BufferView&>
    auto Send(std::uint32_t code, Writer&& writer, Reader&& reader) {
        return Exchange(code, {}, writer, reader);
    }

    // Streamed form: writes the request and returns at once with the reply as a
    // stream, read while the server still writes it. The channel carries no other
    // exchange until the stream has been settled, which the next exchange does
    // first. Throws BufferViewOverflowException (nothing sent) and "Error waiting
    // for response: " when the request cannot be announced.
    template <class Writer>
        requires std::invocable<Writer&, BufferView&>
    std::shared_ptr<ShmReplyStream> SendStreamed(std::uint32_t code, Writer&& writer) {
        SettleOpenStream();
        ExpectNotAbandoned();
        {
            LengthPrefixedWriter request(view_.Data(), size_);
            request.Write(code);
            writer(static_cast<BufferView&>(request));
        }
        return OpenStream();
    }

    // Asks the server for a server thread for a per-thread channel, handing over
    // that channel's descriptors with the request. Fails as Send.
    CreateServerThreadResult SendCreateThread(std::uint32_t clientThreadId, const std::wstring& channelName,
                                              std::span<const int> handOver);

    // The descriptors a server needs for this channel: its memory and the
    // server's end of the doorbell (closed once handed over).
    std::array<int, 2> ServerDescriptors() const noexcept;
    bool HasServerEnd() const noexcept { return serverEnd_.IsOpen(); }
    // Once the server holds its end, only the server's end keeps the doorbell
    // alive, so its end shows here as a hang-up.
    void CloseServerEnd() noexcept { serverEnd_.Close(); }
    // A fresh doorbell for a new server, the memory unchanged. Throws as construction.
    void RenewDoorbell();

private:
    friend class ShmReplyStream;

    template <class Writer, class Reader>
    auto Exchange(std::uint32_t code, std::span<const int> handOver, Writer&& writer, Reader&& reader) {
        SettleOpenStream();
        ExpectNotAbandoned();
        {
            LengthPrefixedWriter request(view_.Data(), size_);
            request.Write(code);
            writer(static_cast<BufferView&>(request));
        }
        BufferView payload = AwaitReply(handOver);
        return reader(payload);
    }

    // Rings, waits and checks the reply frame; returns a view over a result's payload.
    BufferView AwaitReply(std::span<const int> handOver);
    // Announces the request written into the buffer.
    void RingRequest(std::span<const int> handOver);
    // Waits for the next ring and returns its mark; throws SendCanceledException
    // for a watched handle or the hang-up, AnswerOverdueException past the
    // calling thread's BridgeAnswerBound (the channel is abandoned then),
    // "Error waiting for response: " for a failed wait.
    Platform::Ipc::RingMark AwaitRing();
    // The reply's frame once its ring came: a view over its result's payload,
    // whose first published bytes the server did not write over. Throws
    // ServerException with the reason that follows them, or std::logic_error for a
    // malformed frame.
    BufferView ReplyFrame(std::uint32_t published);
    // Announces a request whose reply is read as it grows.
    std::shared_ptr<ShmReplyStream> OpenStream();
    // Waits until the reply being read as it grows has ended, if there is one.
    void SettleOpenStream() noexcept;
    // A reply whose wait failed before its end may still be written and rung
    // for: the channel carries no other exchange. Throws SendCanceledException
    // for the doorbell then, so that its owner drops it as after a cancel.
    void ExpectNotAbandoned() const;
    ChannelControl& Control() const noexcept { return *ControlOfChannel(view_.Data(), size_); }

    std::uint32_t size_;
    Platform::Ipc::Descriptor doorbell_;
    Platform::Ipc::Descriptor serverEnd_;
    Platform::Ipc::Descriptor memory_;
    Platform::Ipc::MappedView view_;
    std::vector<Platform::Ipc::WaitHandle> extraWaitHandles_;
    std::shared_ptr<ShmReplyStream> openStream_;
    // Set by a stream read on any thread; read by the owner's next exchange.
    std::atomic<bool> abandoned_{false};
};

}  // namespace Orlevant

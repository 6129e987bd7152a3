// SharedMemoryBufferClient: the client's end of one shared-memory channel to the ODBC server.
#pragma once

#include "OdbcBridgeCommonLib/BufferView.h"
#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"
#include "Platform/Ipc/SharedChannel.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orlevant {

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

    // Creates the doorbell and the memory and maps it. Throws std::runtime_error
    // "Unable to create/open thread management request event: ", "Unable to
    // create/open file mapping object for thread: " or "Unable to map view of
    // file mapping object for thread: " with the system's code.
    SharedMemoryBufferClient(std::uint32_t size, const std::wstring& baseName);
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
    template <class Writer, class Reader>
    auto Exchange(std::uint32_t code, std::span<const int> handOver, Writer&& writer, Reader&& reader) {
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

    std::uint32_t size_;
    Platform::Ipc::Descriptor doorbell_;
    Platform::Ipc::Descriptor serverEnd_;
    Platform::Ipc::Descriptor memory_;
    Platform::Ipc::MappedView view_;
    std::vector<Platform::Ipc::WaitHandle> extraWaitHandles_;
};

}  // namespace Orlevant

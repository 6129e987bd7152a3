// ShmReplyStream: a reply that the client reads while the server still writes it into the channel.
#pragma once

#include "OdbcBridgeCommonLib/BufferView.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Orlevant {

class SharedMemoryBufferClient;

// A fetch batch read as it grows: the rows that the server has published are
// read straight from the channel's buffer, the next ones wait for the server.
// The channel settles the stream before it carries another exchange: the
// stream then waits for the reply's end and keeps the bytes not read yet, so it
// outlives its place in the channel and the thread that asked for it. Any
// thread may read it; one at a time, under the stream's own lock.
class ShmReplyStream {
public:
    explicit ShmReplyStream(SharedMemoryBufferClient& channel) noexcept : channel_(&channel) {}
    ShmReplyStream(const ShmReplyStream&) = delete;
    ShmReplyStream& operator=(const ShmReplyStream&) = delete;

    // Hands reader a view over the bytes that can be read now, waiting for the
    // server while there are none; what the reader takes from the view counts as
    // read, also when it throws. The view is empty once the reply has ended and
    // all of it was read. Throws, once every row before it was read, the
    // SharedMemoryBufferClient::ServerException of a reply that the server
    // refused (the next view is then empty), and SendCanceledException or "Error
    // waiting for response: " when the wait fails, again at every later read.
    template <class Reader>
    auto Read(Reader&& reader) {
        std::lock_guard lock(mutex_);
        BufferView readable = Readable();
        const std::uint64_t offered = readable.Remaining();
        try {
            auto result = reader(readable);
            read_ += offered - readable.Remaining();
            return result;
        } catch (...) {
            read_ += offered - readable.Remaining();
            throw;
        }
    }

    // Waits for the reply's end; true when every byte of it has been read. Throws
    // as Read when the wait fails.
    bool ReadToTheEnd();
    // Waits for the reply's end, so that the server has done with the statement.
    // Throws as Read when the wait fails.
    void AwaitEnd();
    // Waits for the reply's end and returns the i16 that the next read begins
    // with, which stays unread; none when every byte has been read. Throws as
    // Read when the wait fails.
    std::optional<std::int16_t> PeekAfterTheEnd();
    // The rows are not wanted any more; the server is done with the statement when
    // it returns. Never throws: a wait that fails leaves nothing to read.
    void Discard() noexcept;
    // Waits for the reply's end and keeps the bytes not yet read (none when
    // discarded); the channel is free afterwards. Never throws: a wait that fails
    // is thrown by the next Read.
    void Settle() noexcept;
    // What a wait does whose reply is overdue by the reading thread's
    // BridgeAnswerBound, before it fails: end the server that owes the rows.
    void EndServerWhenOverdue(std::function<void()> endServer) { endServer_ = std::move(endServer); }

private:
    BufferView Readable();
    // The bytes published and not read yet; under the lock.
    BufferView Unread();
    // Waits until more bytes are published or the reply ends; under the lock.
    void WaitForMore();
    // WaitForMore, whose failure is kept (Fail) and thrown on; an overdue reply
    // ends the server first.
    void WaitForMoreOrFail();
    void WaitForTheEnd();
    // Stores the wait's failure and lets go of the channel; a channel whose reply
    // had not ended yet carries no other exchange (its owner drops it).
    void Fail(std::exception_ptr failure) noexcept;

    std::mutex mutex_;
    SharedMemoryBufferClient* channel_;  // while the reply lies in its buffer
    std::uint64_t read_ = 0;             // bytes read from the payload's start
    std::uint64_t available_ = 0;        // bytes that may be read: published, all once ended
    bool ended_ = false;
    bool discarded_ = false;
    std::vector<std::uint8_t> kept_;  // once settled: the payload's bytes from keptFrom_ on
    std::uint64_t keptFrom_ = 0;
    std::optional<std::string> refusal_;  // the server's reason, after the published rows
    std::exception_ptr failure_;
    std::function<void()> endServer_;
};

}  // namespace Orlevant

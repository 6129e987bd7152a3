// Answering one request frame: decode, act, write the reply, or an error reply for anything malformed.
#pragma once

#include "OdbcBridgeCommonLib/BufferView.h"
#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"
#include "Platform/Ipc/SharedChannel.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Orlevant {

// Where a reply that the client may read while it grows tells how far it has
// grown. A channel without such a reader ignores it.
class ReplyProgress {
public:
    virtual ~ReplyProgress() = default;
    // The payload's bytes before the cursor of payload are whole and final.
    virtual void Publish(const BufferView& payload) noexcept = 0;
    // How many of the payload's bytes have been published in this reply.
    virtual std::uint32_t Published() const noexcept = 0;
};

// Writes a result's fields after its response type; a writer that takes the
// progress may publish what it has written so far.
class ReplyWriter {
public:
    ReplyWriter() = default;
    template <class Write>
        requires std::invocable<Write&, BufferView&>
    ReplyWriter(Write write)  // NOLINT(google-explicit-constructor): every handler returns a lambda
        : write_([write = std::move(write)](BufferView& payload, ReplyProgress&) mutable { write(payload); }) {}
    template <class Write>
        requires std::invocable<Write&, BufferView&, ReplyProgress&>
    ReplyWriter(Write write)  // NOLINT(google-explicit-constructor)
        : write_(std::move(write)) {}

    void operator()(BufferView& payload, ReplyProgress& progress) const { write_(payload, progress); }

private:
    std::function<void(BufferView&, ReplyProgress&)> write_;
};
// Reads a request's arguments completely (the reply is written over them) and
// returns how to write its result; throws to have the request refused.
using CallHandler = std::function<ReplyWriter(std::uint32_t code, BufferView& arguments)>;

// Answers the request frame at data[0..size) in place: response type 0 with the
// handler's result, or response type 1 with the reason when the frame cannot be
// read or the handler throws. The reason goes behind the bytes that were
// published already (which a reader may still be reading), at the start of the
// payload when none were. Never throws.
void AnswerRequest(std::uint8_t* data, std::uint32_t size, const CallHandler& handler,
                   ReplyProgress& progress) noexcept;
// The same for a channel on which nothing is read before the reply is whole.
void AnswerRequest(std::uint8_t* data, std::uint32_t size, const CallHandler& handler) noexcept;

// Starts a server thread for a client thread on the handed-over channel; returns
// the new thread's id or throws std::system_error with the reason.
using ThreadStarter = std::function<std::uint32_t(const CreateServerThreadRequest& request,
                                                  Platform::Ipc::Descriptor memory,
                                                  Platform::Ipc::Descriptor doorbell)>;

// The handler of the management channel: a create-thread request with exactly
// the channel's memory and doorbell handed over. A start that fails is answered
// with its error code (alternative 1); anything else malformed is refused.
CallHandler ManagementHandler(std::vector<Platform::Ipc::Descriptor>& received, const ThreadStarter& start);

}  // namespace Orlevant

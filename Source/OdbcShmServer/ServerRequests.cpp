// Request frames of both kinds of channel, read without trusting a byte of them.
#include "OdbcShmServer/ServerRequests.h"

#include "OdbcBridgeCommonLib/WireFrame.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <stdexcept>
#include <system_error>

namespace Orlevant {
namespace {

void WriteErrorReply(std::uint8_t* data, std::uint32_t size, std::uint32_t published, std::string message) noexcept {
    // A message that does not fit is cut; a channel without room for the frame
    // cannot carry a reply at all.
    if (size < ServerExceptionHeaderSize || published > size - ServerExceptionHeaderSize) {
        // The first test guards the subtraction in the second: with a header of, say, 12 bytes and
        // a size of 4, the unsigned difference would wrap to 4294967288 and let the write through.
        return;
    }
    // This can only shorten the text, so it does not allocate or throw inside a noexcept function.
    message.resize(std::min<std::size_t>(message.size(), size - ServerExceptionHeaderSize - published));
    LengthPrefixedWriter reply(data, size);
    reply.Write(ToWire(ResponseType::ServerException));
    // Published bytes may be in the client's hands: the reason goes behind them.
    reply.ReadSpan(published);
    reply.Write(message);
}

// Stands in where a reply is not handed out in parts; an error text then follows its header
// directly.
class NothingPublished : public ReplyProgress {
public:
    void Publish(const BufferView&) noexcept override {}
    std::uint32_t Published() const noexcept override { return 0; }
};

}  // namespace

void AnswerRequest(std::uint8_t* data, std::uint32_t size, const CallHandler& handler,
                   ReplyProgress& progress) noexcept {
    try {
        // The writer outlives the request's view, and the reply is written over the same bytes. A
        // handler must therefore copy what its writer needs out of the arguments before it
        // returns.
        ReplyWriter writeResult;
        {
            BufferView request = BufferView::OpenLengthPrefixed(data, size);
            const auto code = request.Read<std::uint32_t>();
            writeResult = handler(code, request);
        }
        LengthPrefixedWriter reply(data, size);
        reply.Write(ToWire(ResponseType::Result));
        // If this throws halfway, the catch blocks start the frame again from the front as an
        // exception, leaving the published bytes in place.
        writeResult(reply, progress);
    } catch (const std::exception& failure) {
        WriteErrorReply(data, size, progress.Published(), failure.what());
    } catch (...) {
        WriteErrorReply(data, size, progress.Published(), "Unknown exception");
    }
}

void AnswerRequest(std::uint8_t* data, std::uint32_t size, const CallHandler& handler) noexcept {
    NothingPublished nothing;
    AnswerRequest(data, size, handler, nothing);
}

// The handler keeps references to both parameters, so they must outlive it; received is refilled
// for each request.
CallHandler ManagementHandler(std::vector<Platform::Ipc::Descriptor>& received, const ThreadStarter& start) {
    return [&received, &start](std::uint32_t code, BufferView& arguments) -> ReplyWriter {
        // A throw here becomes an error reply in AnswerRequest, and the management loop goes on.
        if (code != CreateServerThreadRequestKind) {
            throw std::runtime_error("Unknown management request: " + std::to_string(code));
        }
        const auto request = arguments.Read<CreateServerThreadRequest>();
        if (received.size() != 2) {
            throw std::runtime_error("Create-thread request without its channel");
        }
        CreateServerThreadResult result;
        try {
            // The order counts: the memory's descriptor comes first, then the doorbell's. A system
            // error is sent as a result with its code, while other exceptions leave as error
            // replies.
            result.emplace<0>(start(request, std::move(received[0]), std::move(received[1])));
        } catch (const std::system_error& failure) {
            result.emplace<1>(static_cast<std::uint32_t>(failure.code().value()));
        }
        // Captured by value, because the writer runs after this handler has returned.
        return [result](BufferView& payload) { WriteCreateServerThreadResult(payload, result); };
    };
}

}  // namespace Orlevant

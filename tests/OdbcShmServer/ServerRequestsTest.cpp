// Request frames the server cannot trust: every malformed one gets an error reply.
#include "OdbcShmServer/ServerCalls.h"
#include "OdbcShmServer/ServerRequests.h"

#include "WireBytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <system_error>

using namespace Orlevant;
using WireTest::Bytes;

namespace {

// The reply that the management handler writes over the request, as text.
std::string Answer(Bytes frame, std::size_t handedOver, std::uint32_t size = ManagementChannelSize) {
    // Cuts or zero-fills the frame to the channel's size; at a size of 16 only the four leading
    // fields stay.
    frame.resize(size);
    std::vector<Platform::Ipc::Descriptor> received;
    for (std::size_t i = 0; i < handedOver; ++i) {
        received.emplace_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    }
    const ThreadStarter start = [](const CreateServerThreadRequest& request, Platform::Ipc::Descriptor,
                                   Platform::Ipc::Descriptor) -> std::uint32_t {
        // A zero thread id stands for a start that fails; EINVAL is the 22 in the expected text.
        if (request.clientThreadId == 0) {
            throw std::system_error(EINVAL, std::generic_category());
        }
        // The offset tells the started thread's id from the request's own, so 5 comes back as
        // 1005.
        return request.clientThreadId + 1000;
    };
    AnswerRequest(frame.data(), size, ManagementHandler(received, start));
    // The reply lies in the buffer that held the request, so it is read from there, within its own
    // length prefix.
    BufferView reply = BufferView::OpenLengthPrefixed(frame.data(), size);
    const auto type = reply.Read<std::int32_t>();
    if (type == 1) {
        return "error: " + reply.Read<std::string>();
    }
    const auto result = ReadCreateServerThreadResult(reply);
    // The first alternative holds the new thread's id, the second the error code of a failed
    // start.
    return (result.index() == 0 ? "thread " : "failed ") + std::to_string(result.index() == 0 ? std::get<0>(result)
                                                                                              : std::get<1>(result));
}

// A management frame whose name units, as many as the channel holds, are all 'n'.
// The counts are claims for the server to check, not the frame's size.
Bytes Request(std::uint32_t length, std::uint32_t kind, std::uint32_t threadId, std::uint32_t nameUnits) {
    Bytes frame(ManagementChannelSize, 'n');
    // The length counts the bytes after itself: 16 is three fields of 4 bytes and a name of two
    // 2-byte units.
    std::memcpy(frame.data(), &length, 4);
    std::memcpy(frame.data() + 4, &kind, 4);
    std::memcpy(frame.data() + 8, &threadId, 4);
    std::memcpy(frame.data() + 12, &nameUnits, 4);
    return frame;
}

TEST(ManagementRequestTest, AnswersEveryFrameWithAReplyOfItsOwn) {
    EXPECT_EQ(Answer(Request(16, 0, 5, 2), 2), "thread 1005");
    EXPECT_EQ(Answer(Request(16, 0, 0, 2), 2), "failed 22");  // the start failed: its error code
    EXPECT_EQ(Answer(Request(16, 0, 5, 2), 0), "error: Create-thread request without its channel");
    EXPECT_EQ(Answer(Request(16, 0, 5, 2), 1), "error: Create-thread request without its channel");
    EXPECT_EQ(Answer(Request(16, 7, 5, 2), 2), "error: Unknown management request: 7");
    // Lengths that the frame does not hold.
    EXPECT_EQ(Answer(Request(1021, 0, 5, 2), 2), "error: " + WireTest::LimitFailure());
    // Two bytes cannot hold even the request kind.
    EXPECT_EQ(Answer(Request(2, 0, 5, 2), 2), "error: " + WireTest::ShortReadFailure());
    // Three units need 6 bytes, but a length of 16 leaves 4 after the fields.
    EXPECT_EQ(Answer(Request(16, 0, 5, 3), 2), "error: " + WireTest::ShortReadFailure());
    // A length of 1020 still passes the limit that 1021 breaks, so here the huge unit count itself
    // has to be refused.
    EXPECT_EQ(Answer(Request(1020, 0, 5, 0x7FFFFFFF), 2), "error: " + WireTest::ShortReadFailure());
}

TEST(ManagementRequestTest, CutsAnErrorTextToTheChannel) {
    // Of the 16 bytes, the reply's length, type and text length take 12, which leaves four
    // characters of the text.
    EXPECT_EQ(Answer(Request(12, 12345, 5, 0), 0, 16), "error: Unkn");
}

TEST(ThreadChannelRequestTest, RefusesCallsItDoesNotServe) {
    // A payload of 4 bytes: call code 11 in little-endian order, without arguments.
    Bytes frame = {4, 0, 0, 0, 11, 0, 0, 0};
    frame.resize(64);
    // The factory throws, so the expected text also shows that the refusal comes without a back
    // end being made.
    ServerCalls calls([]() -> std::unique_ptr<IVxOdbcBackEnd> { throw std::logic_error("no driver manager wanted"); });
    AnswerRequest(frame.data(), 64, [&calls](std::uint32_t code, BufferView& arguments) {
        return calls.Answer(code, arguments);
    });
    BufferView reply = BufferView::OpenLengthPrefixed(frame.data(), 64);
    EXPECT_EQ(reply.Read<std::int32_t>(), 1);
    EXPECT_EQ(reply.Read<std::string>(), "Unsupported call code: 11");
}

}  // namespace

// The client's channel against a fake server thread that scripts raw replies.
#include "OdbcClientLib/SharedMemoryBufferClient.h"

#include "OdbcBridgeCommonLib/ChannelControl.h"
#include "OdbcBridgeCommonLib/WireFrame.h"
#include "OdbcClientLib/ShmReplyStream.h"
#include "OdbcShmServer/SharedMemoryBufferServer.h"
#include "WireBytes.h"

#include "Platform/Process/ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <signal.h>
#include <sys/pidfd.h>
#include <thread>

using namespace Orlevant;
using WireTest::Bytes;

namespace {

// The whole buffer, including the 4-byte length in front. A frame can be 60 bytes long, so a reply
// carries at most 56 bytes after its 4-byte response type.
constexpr std::uint32_t Size = 64;

// Reply rings the client; Ignore leaves it waiting; HangUp leaves the loop without a ring, which
// closes the server's end; ReplyAndHangUp rings first and then closes.
enum class Act { Reply, Ignore, HangUp, ReplyAndHangUp };

// The other end of a channel on a thread of the test. For each request it
// records the request's bytes and lets the script write the raw reply.
class FakeServerThread {
public:
    using Script = std::function<Act(SharedMemoryBufferServer& channel)>;

    // Client and fake share one process, so the fake duplicates the server's descriptors before
    // CloseServerEnd gives up the client's own. The stop handle is registered before the thread
    // starts, since its first wait must already be stoppable.
    FakeServerThread(SharedMemoryBufferClient& client, Script script, std::uint32_t size = Size) {
        const auto descriptors = client.ServerDescriptors();
        int error = 0;
        stop_ = Platform::Ipc::CancelSignal::Create(error);
        channel_ = SharedMemoryBufferServer::Open(
            size, Platform::Ipc::Descriptor(::fcntl(descriptors[0], F_DUPFD_CLOEXEC, 0)),
            Platform::Ipc::Descriptor(::fcntl(descriptors[1], F_DUPFD_CLOEXEC, 0)), error);
        client.CloseServerEnd();
        const Platform::Ipc::WaitHandle stop = stop_.Handle();
        channel_->SetExtraWaitHandles({&stop, 1});
        thread_ = std::thread([this, script = std::move(script)] {
            std::vector<Platform::Ipc::Descriptor> received;
            while (channel_->WaitForRequest(0, received)) {
                std::uint32_t length = 0;
                std::memcpy(&length, channel_->Data(), 4);
                {
                    std::lock_guard lock(requestsMutex_);
                    // Takes the length prefix and the bytes it counts. The cap is the constant
                    // Size, not the size argument, so a larger channel has at most its first 64
                    // bytes recorded.
                    requests_.emplace_back(channel_->Data(), channel_->Data() + 4 + std::min(length, Size - 4));
                }
                // Runs outside the lock, so a script that sleeps does not hold up Requests().
                const Act act = script(*channel_);
                if (act == Act::Reply || act == Act::ReplyAndHangUp) {
                    channel_->SignalReply();
                }
                if (act == Act::HangUp || act == Act::ReplyAndHangUp) {
                    break;
                }
            }
            // Closed on the thread itself, so the client sees the hang-up while the test still
            // holds the fake.
            channel_.reset();
        });
    }
    ~FakeServerThread() {
        // Raised before the join, which would otherwise wait on a thread that is itself waiting
        // for a request.
        stop_.Raise();
        thread_.join();
    }

    // Read once the client has its reply; the doorbell orders it after the
    // request was recorded, which ThreadSanitizer cannot see.
    std::vector<Bytes> Requests() {
        std::lock_guard lock(requestsMutex_);
        return requests_;
    }

private:
    Platform::Ipc::CancelSignal stop_;
    std::unique_ptr<SharedMemoryBufferServer> channel_;
    std::mutex requestsMutex_;
    std::vector<Bytes> requests_;
    std::thread thread_;
};

// The same raw bytes, length prefix included, answer each request. The script holds them by value
// because it outlives this call; they must not be longer than the channel's buffer.
FakeServerThread::Script Replying(Bytes reply, Act act = Act::Reply) {
    return [reply, act](SharedMemoryBufferServer& channel) {
        std::memcpy(channel.Data(), reply.data(), reply.size());
        return act;
    };
}

// What Send made of the reply: the payload, or the kind and text of its failure.
std::string Outcome(SharedMemoryBufferClient& client) {
    // Only these three kinds become text; another, such as the runtime_error of a failed wait,
    // passes through and fails the test.
    try {
        const Bytes payload = client.Send(1);
        return "payload of " + std::to_string(payload.size());
    } catch (const SharedMemoryBufferClient::ServerException& failure) {
        return std::string("server: ") + failure.what();
    } catch (const SharedMemoryBufferClient::SendCanceledException& failure) {
        return std::string("canceled: ") + failure.what();
    } catch (const std::logic_error& failure) {
        return std::string("logic: ") + failure.what();
    }
}

// The length counts what follows it: 4 for a code alone, 8 for a code and a 4-byte argument. The
// scripted reply's 6 covers the response type and two payload bytes, and Send returns just those
// two.
TEST(SharedMemoryBufferClientTest, FramesRequestsAsCodeAndArguments) {
    SharedMemoryBufferClient client(Size, L"ClientTest_Frames");
    FakeServerThread server(client, Replying({6, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(client.Send(6), (Bytes{0, 0}));
    EXPECT_EQ(client.Send(4, std::int32_t{5}), (Bytes{0, 0}));
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[0], (Bytes{4, 0, 0, 0, 6, 0, 0, 0}));
    EXPECT_EQ(server.Requests()[1], (Bytes{8, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0}));
}

struct ReplyCase {
    const char* name;
    Bytes reply;
    std::string outcome;
};

class ReplyFrameTest : public testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyFrameTest, IsReadAsItsResponseTypeSays) {
    SharedMemoryBufferClient client(Size, L"ClientTest_Replies");
    FakeServerThread server(client, Replying(GetParam().reply));
    EXPECT_EQ(Outcome(client), GetParam().outcome);
}

// Writes the 8 header bytes alone. The length may claim more than that, and the payload is then
// whatever the buffer already holds.
Bytes Frame(std::uint32_t length, std::int32_t type) {
    Bytes frame(8);
    std::memcpy(frame.data(), &length, 4);
    std::memcpy(frame.data() + 4, &type, 4);
    return frame;
}

// A length of 60 less the type's 4 gives 56; 61 would need 65 bytes of a 64-byte channel. A length
// of 3 cannot hold the type. ServerText's 11 is type, count and three letters, while
// ShortServerText's 6 leaves 2 bytes for a 4-byte count.
INSTANTIATE_TEST_SUITE_P(
    Frames, ReplyFrameTest,
    testing::Values(ReplyCase{"Result", {6, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "payload of 2"},
                    ReplyCase{"EmptyResult", Frame(4, 0), "payload of 0"},
                    ReplyCase{"LargestFrame", Frame(Size - 4, 0), "payload of 56"},
                    ReplyCase{"FrameLongerThanChannel", Frame(Size - 3, 0), "logic: " + WireTest::LimitFailure()},
                    ReplyCase{"NoRoomForResponseType", Frame(3, 0), "logic: " + WireTest::ShortReadFailure()},
                    ReplyCase{"ServerText", {11, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'}, "server: abc"},
                    ReplyCase{"EmptyServerText", {8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, "server: "},
                    ReplyCase{"ShortServerText", {6, 0, 0, 0, 1, 0, 0, 0, 0, 0}, "logic: " + WireTest::ShortReadFailure()},
                    ReplyCase{"TypeTwo", Frame(4, 2), "logic: Unexpected response type: 2"},
                    ReplyCase{"TypeMinusOne", Frame(4, -1), "logic: Unexpected response type: -1"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SharedMemoryBufferClientTest, ARequestThatDoesNotFitIsNeverSignalled) {
    SharedMemoryBufferClient client(Size, L"ClientTest_Overflow");
    FakeServerThread server(client, Replying({6, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Length, code and the string's count take 12 bytes; the rest is the string's.
    EXPECT_NO_THROW(client.Send(3, std::string(Size - 12, 'x')));
    // 53 characters make 65 bytes. The exception comes before the doorbell rings, so the fake
    // records two requests, not three, and the channel still serves the next Send.
    EXPECT_THROW(client.Send(3, std::string(Size - 11, 'x')), BufferViewOverflowException);
    EXPECT_EQ(client.Send(6), (Bytes{0, 0}));
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[0].size(), Size);
    EXPECT_EQ(server.Requests()[1], (Bytes{4, 0, 0, 0, 6, 0, 0, 0}));
}

// The fake never answers, so it takes the helper's end to finish the wait. The exception must name
// the helper's handle, which tells the caller which of its watched handles ended the call.
TEST(SharedMemoryBufferClientTest, AKilledWatchedProcessCancelsTheWait) {
    Platform::Process::ChildLauncher launcher;
    int error = 0;
    Platform::Process::ChildProcess helper = launcher.Launch({"/bin/sleep", {"sleep", "30"}, {}, {}, {}}, error);
    ASSERT_GT(helper.Pid(), 0) << error;
    SharedMemoryBufferClient client(Size, L"ClientTest_Killed");
    const Platform::Ipc::WaitHandle watched = helper.WaitHandle();
    client.SetExtraWaitHandles({&watched, 1});
    FakeServerThread server(client, [](SharedMemoryBufferServer&) { return Act::Ignore; });
    std::thread killer([&] {
        // Gives Send time to be waiting. An earlier kill would cancel it too, since the handle of
        // an ended process stays signalled.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::pidfd_send_signal(watched, SIGKILL, nullptr, 0);
    });
    try {
        client.Send(6);
        ADD_FAILURE() << "the send was not cancelled";
    } catch (const SharedMemoryBufferClient::SendCanceledException& cancelled) {
        EXPECT_EQ(cancelled.Handle(), watched);
        EXPECT_EQ(std::string(cancelled.what()), "Send canceled by handle " + std::to_string(watched));
    }
    killer.join();
}

TEST(SharedMemoryBufferClientTest, APeerThatHangsUpCancelsButAReplyBeforeItStillCounts) {
    {
        SharedMemoryBufferClient client(Size, L"ClientTest_HangUp");
        FakeServerThread server(client, [](SharedMemoryBufferServer&) { return Act::HangUp; });
        // rfind from position 0 tests for a prefix, as the handle's number varies from run to run.
        EXPECT_EQ(Outcome(client).rfind("canceled: Send canceled by handle ", 0), 0u) << Outcome(client);
    }
    SharedMemoryBufferClient client(Size, L"ClientTest_ReplyThenHangUp");
    // The client may find the ring and the hang-up pending together; the reply has to win, or a
    // finished answer would be lost.
    FakeServerThread server(client, Replying({6, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Act::ReplyAndHangUp));
    EXPECT_EQ(Outcome(client), "payload of 2");
}

// A channel's control words lie behind its buffer, aligned only by a buffer size
// that is a multiple of 64.
TEST(SharedMemoryBufferClientTest, RefusesASizeThatWouldMisalignItsControlWords) {
    // 68 and 124 are both multiples of 4 but not of 64: word alignment alone is not enough.
    EXPECT_THROW(SharedMemoryBufferClient(Size + 4, L"ClientTest_Misaligned"), std::logic_error);
    EXPECT_THROW(SharedMemoryBufferClient(Size + 60, L"ClientTest_Misaligned"), std::logic_error);
}

// A stream whose wait failed before its reply ended leaves the server writing it
// and ringing for its end: the channel carries no other exchange, and its owner
// drops it as after a cancel.
TEST(SharedMemoryBufferClientTest, AStreamAbandonedByAFailedWaitEndsTheChannel) {
    SharedMemoryBufferClient client(Size, L"ClientTest_Abandoned");
    // A second hold on the server's end of the doorbell, to ring with a descriptor,
    // which the client refuses as no ring of this channel.
    const Platform::Ipc::Descriptor ringer(::fcntl(client.ServerDescriptors()[1], F_DUPFD_CLOEXEC, 0));
    // The stray ring makes the client's wait fail; the proper reply follows 100 ms later, when the
    // reader has already given up.
    FakeServerThread server(client, [&](SharedMemoryBufferServer& channel) {
        const int handedOver = ringer.Get();
        int error = 0;
        Platform::Ipc::Ring(ringer.Get(), {&handedOver, 1}, error);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Bytes reply = {6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        std::memcpy(channel.Data(), reply.data(), reply.size());
        return Act::Reply;
    });
    const std::shared_ptr<ShmReplyStream> stream = client.SendStreamed(7, [](BufferView&) {});
    try {
        stream->Read([](BufferView& rows) { return rows.ReadRemaining().size(); });
        ADD_FAILURE() << "the wait did not fail";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), ("Error waiting for response: " + std::to_string(EMSGSIZE)).c_str());
    }
    // Without this refusal, the late ring for the abandoned stream could pass for the answer to
    // this new request.
    const std::string next = Outcome(client);
    EXPECT_EQ(next.rfind("canceled: Send canceled by handle ", 0), 0u) << next;
}

// A reader waiting for fetched rows sleeps through a few published bytes, is
// woken once a run of rows is there, and at the reply's end whatever is published.
TEST(SharedMemoryBufferClientTest, AStreamedReaderIsWokenByARunOfRowsOrTheRepliesEnd) {
    constexpr std::uint32_t StreamSize = 256 * 1024;
    constexpr std::uint32_t Few = 100;
    constexpr std::uint32_t Run = 64 * 1024;
    // Set once the reader's first read has returned, so a value other than 0 tells the script that
    // the few bytes woke it too early.
    std::atomic<std::uint64_t> firstOffered{0};
    SharedMemoryBufferClient client(StreamSize, L"ClientTest_Streamed");
    FakeServerThread server(
        client,
        [&](SharedMemoryBufferServer& channel) {
            ChannelControl& control = *ControlOfChannel(channel.Data(), StreamSize);
            BufferView payload(channel.Data() + ReplyHeaderSize, StreamSize - ReplyHeaderSize);
            // Write puts the vector's count in front of its bytes, so taking StringCountSize off
            // makes the published amount exactly count bytes.
            const auto publish = [&](std::uint32_t count) {
                payload.Write(std::vector<std::uint8_t>(count - StringCountSize, 'r'));
                channel.Progress().Publish(payload);
            };
            // Polls for the client's waiting mark for 5000 tries of 1 ms, then gives up, so a
            // reader that never sleeps fails the test instead of hanging it.
            const auto asleep = [&] {
                for (int tries = 0; tries < 5000 && ClientWaiting(control).load() == 0; ++tries) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return ClientWaiting(control).load() != 0;
            };
            if (asleep()) {
                publish(Few);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // A reader woken by the 100 bytes alone gets no run, and its first read then fails
                // the check for Few + Run.
                if (firstOffered.load() == 0) {
                    publish(Run);
                }
            }
            // The reply ends after one more row, published or not.
            payload.Write(std::vector<std::uint8_t>(Few - StringCountSize, 'e'));
            // 4 + 100 + 65536 + 100 = 65740, the length itself not counted. The zeroed response
            // type marks a result.
            const auto length = static_cast<std::uint32_t>(ResponseTypeSize + Few + Run + Few);
            std::memcpy(channel.Data(), &length, sizeof length);
            std::memset(channel.Data() + FrameLengthSize, 0, ResponseTypeSize);
            return Act::Reply;
        },
        StreamSize);
    const std::shared_ptr<ShmReplyStream> stream = client.SendStreamed(7, [](BufferView&) {});
    const auto take = [&] {
        return stream->Read([](BufferView& rows) { return rows.ReadRemaining().size(); });
    };
    firstOffered = take();
    EXPECT_EQ(firstOffered.load(), Few + Run);
    // The last row was never published on its own; the reply's end is what hands it over. The read
    // after it gets 0 bytes, which marks the end of the stream.
    EXPECT_EQ(take(), Few);
    EXPECT_EQ(take(), 0u);
}

}  // namespace

// The real server programs of both architectures against a management channel that misbehaves.
#include "OdbcClientLib/SharedMemoryBufferClient.h"

#include "ProcessRunner.h"
#include "ShmTestServers.h"

#include "CommonNonMfcLib/WideString.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

using namespace Orlevant;

namespace {

// googletest builds a new fixture for every test and parameter value, so no test inherits a server
// or management channel that an earlier one has upset.
class ServerProcessTest : public testing::TestWithParam<OdbcArchitecture> {
protected:
    ServerProcessTest() : management(ManagementChannelSize, L"ServerProcessTest") {
        const auto descriptors = management.ServerDescriptors();
        server = factory.CreateServer(GetParam(), L"ServerProcessTest", ThreadChannelSize, {descriptors[0], descriptors[1]});
        // The descriptors come from management, so this end may be closed only once CreateServer
        // has handed them over.
        management.CloseServerEnd();
        // The server's own handles join those the channel waits on, which is possible only once
        // the server exists.
        management.SetExtraWaitHandles(server->GetWaitHandles());
    }

    // A create-thread request that hands over another channel's descriptors.
    CreateServerThreadResult CreateThreadFor(SharedMemoryBufferClient& channel, bool swapped = false) {
        auto descriptors = channel.ServerDescriptors();
        if (swapped) {
            // The order matters to the server: the same two descriptors in reverse are refused
            // with ENOTSOCK.
            std::swap(descriptors[0], descriptors[1]);
        }
        return management.SendCreateThread(7, L"VxOdbcShmThreadEvent_test", descriptors);
    }

    // Members are destroyed in reverse order, so server goes first, while the factory that made it
    // and its management channel still exist.
    SharedMemoryBufferClient management;
    ShmTest::RecordingFactory factory;
    std::unique_ptr<IShmServer> server;
};

TEST_P(ServerProcessTest, RefusesMalformedRequestsAndKeepsServing) {
    try {
        // A refusal reaches the client as an exception carrying the server's text, so the line
        // after Send runs only if the request was accepted.
        management.Send(7);
        ADD_FAILURE() << "an unknown request was accepted";
    } catch (const SharedMemoryBufferClient::ServerException& refused) {
        EXPECT_STREQ(refused.what(), "Unknown management request: 7");
    }
    // This request kind is known, but a lone 32-bit value follows it instead of what
    // SendCreateThread passes. The refusal must leave the channel usable, since the requests below
    // go over it too.
    EXPECT_THROW(management.Send(CreateServerThreadRequestKind, std::uint32_t{1}), SharedMemoryBufferClient::ServerException);

    SharedMemoryBufferClient wrongSize(4096, L"WrongSize");
    // A well-formed request that can't be met returns a value instead of throwing: alternative 1
    // holds the errno code, alternative 0 the positive result of a success.
    EXPECT_EQ(CreateThreadFor(wrongSize), CreateServerThreadResult(std::in_place_index<1>, EINVAL));
    // The size is the accepted one here, so the order of the descriptors is the only thing wrong.
    SharedMemoryBufferClient swapped(ThreadChannelSize, L"Swapped");
    EXPECT_EQ(CreateThreadFor(swapped, true), CreateServerThreadResult(std::in_place_index<1>, ENOTSOCK));

    SharedMemoryBufferClient good(ThreadChannelSize, L"Good");
    const CreateServerThreadResult created = CreateThreadFor(good);
    // This must be an ASSERT: after a refusal, std::get<0> would throw std::bad_variant_access.
    ASSERT_EQ(created.index(), 0u);
    EXPECT_GT(std::get<0>(created), 0u);
    good.CloseServerEnd();
    try {
        good.Send(11);
        ADD_FAILURE() << "an unknown call was accepted";
    } catch (const SharedMemoryBufferClient::ServerException& refused) {
        EXPECT_STREQ(refused.what(), "Unsupported call code: 11");
    }
    // The largest request a per-thread channel holds still gets its reply.
    EXPECT_THROW(good.Send(11, std::string(ThreadChannelSize - 12, 'x')), SharedMemoryBufferClient::ServerException);
}

// The server serves channels of the size it was started with, and only those:
// it never falls back on the default that the client did not choose.
TEST_P(ServerProcessTest, ServesTheThreadChannelSizeItWasStartedWith) {
    // 262144 bytes is 4096 times 64 and lies within the permitted range. The test depends on it
    // differing from ThreadChannelSize.
    constexpr std::uint32_t Small = 256 * 1024;
    SharedMemoryBufferClient smallManagement(ManagementChannelSize, L"ServerProcessTestSmall");
    const auto descriptors = smallManagement.ServerDescriptors();
    const std::unique_ptr<IShmServer> small =
        factory.CreateServer(GetParam(), L"ServerProcessTestSmall", Small, {descriptors[0], descriptors[1]});
    smallManagement.CloseServerEnd();
    smallManagement.SetExtraWaitHandles(small->GetWaitHandles());

    SharedMemoryBufferClient defaultSized(ThreadChannelSize, L"DefaultSized");
    // The accepted request below repeats the 7 and the event name, so a refusal must not leave
    // either of them taken.
    EXPECT_EQ(smallManagement.SendCreateThread(7, L"VxOdbcShmThreadEvent_test", defaultSized.ServerDescriptors()),
              CreateServerThreadResult(std::in_place_index<1>, EINVAL));
    SharedMemoryBufferClient good(Small, L"Good");
    const CreateServerThreadResult created =
        smallManagement.SendCreateThread(7, L"VxOdbcShmThreadEvent_test", good.ServerDescriptors());
    ASSERT_EQ(created.index(), 0u);
    good.CloseServerEnd();
    // The largest request the small channel holds still gets its reply.
    try {
        // The string has 262144 - 12 = 262132 characters. Checking the text shows that the server
        // read the call code and did not fail on the length.
        good.Send(11, std::string(Small - 12, 'x'));
        ADD_FAILURE() << "an unknown call was accepted";
    } catch (const SharedMemoryBufferClient::ServerException& refused) {
        EXPECT_STREQ(refused.what(), "Unsupported call code: 11");
    }
}

// Started without what it needs, the server exits with status 2 and says why
// on standard error alone.
TEST_P(ServerProcessTest, ExitsWithoutAManagementChannelAndWritesNothingToStandardOutput) {
    const std::string rule = "expected a multiple of 64 bytes from 65536 to 1073741824\n";
    // Each row breaks one rule: 32768 is a multiple of 64 but too small, and "262144 " would pass
    // without its trailing space. The first row has a usable size, so the check gets as far as the
    // channel name.
    const struct {
        std::vector<std::string> arguments;
        std::string reason;
    } cases[] = {
        {{"ThreadManagementChannel_1_2", std::to_string(ThreadChannelSize)},
         "VxOdbcShmServer: management channel ThreadManagementChannel_1_2 unusable"},
        {{"ThreadManagementChannel_1_2"},
         "VxOdbcShmServer: expected the management channel's name and the thread channels' size as the arguments\n"},
        // Not a multiple of 64, below the range, above it, not a number alone.
        {{"ThreadManagementChannel_1_2", "262145"}, "VxOdbcShmServer: thread channel size 262145 unusable: " + rule},
        {{"ThreadManagementChannel_1_2", "32768"}, "VxOdbcShmServer: thread channel size 32768 unusable: " + rule},
        {{"ThreadManagementChannel_1_2", "2147483648"},
         "VxOdbcShmServer: thread channel size 2147483648 unusable: " + rule},
        {{"ThreadManagementChannel_1_2", "262144 "}, "VxOdbcShmServer: thread channel size 262144  unusable: " + rule},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::string program = Utf16ToUtf8(GetShmServerPath(GetParam()));
        std::vector<std::string> arguments = c.arguments;
        const std::string runner = VXL_I386_RUNNER;
        // With a runner set, the runner is started and the server's path becomes its first
        // argument, ahead of the case's own. An empty runner means the 32-bit program is started
        // directly.
        if (GetParam() == OdbcArchitecture::Bits32 && !runner.empty()) {
            arguments.insert(arguments.begin(), program);
            program = runner;
        }
        const VxlTest::ProcessResult result = VxlTest::RunProcess(program, arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.standardOutput, "");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Further text may follow, as the first reason, which has no line end, allows.
        EXPECT_EQ(result.standardError.rfind(c.reason, 0), 0u) << result.standardError;
    }
}

// The lambda replaces the numeric suffixes, so a failure names the architecture, as in Server32.
INSTANTIATE_TEST_SUITE_P(BothServers, ServerProcessTest,
                         testing::Values(OdbcArchitecture::Bits64, OdbcArchitecture::Bits32),
                         [](const auto& row) { return row.param == OdbcArchitecture::Bits64 ? "Server64" : "Server32"; });

}  // namespace

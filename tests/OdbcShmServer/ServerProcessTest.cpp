// The real server programs of both architectures against a management channel that misbehaves.
#include "OdbcClientLib/SharedMemoryBufferClient.h"

#include "ProcessRunner.h"
#include "ShmTestServers.h"

#include "CommonNonMfcLib/WideString.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace Orlevant;

namespace {

class ServerProcessTest : public testing::TestWithParam<OdbcArchitecture> {
protected:
    ServerProcessTest() : management(ManagementChannelSize, L"ServerProcessTest") {
        const auto descriptors = management.ServerDescriptors();
        server = factory.CreateServer(GetParam(), L"ServerProcessTest", {descriptors[0], descriptors[1]});
        management.CloseServerEnd();
        management.SetExtraWaitHandles(server->GetWaitHandles());
    }

    // A create-thread request that hands over another channel's descriptors.
    CreateServerThreadResult CreateThreadFor(SharedMemoryBufferClient& channel, bool swapped = false) {
        auto descriptors = channel.ServerDescriptors();
        if (swapped) {
            std::swap(descriptors[0], descriptors[1]);
        }
        return management.SendCreateThread(7, L"VxOdbcShmThreadEvent_test", descriptors);
    }

    SharedMemoryBufferClient management;
    ShmTest::RecordingFactory factory;
    std::unique_ptr<IShmServer> server;
};

TEST_P(ServerProcessTest, RefusesMalformedRequestsAndKeepsServing) {
    try {
        management.Send(7);
        ADD_FAILURE() << "an unknown request was accepted";
    } catch (const SharedMemoryBufferClient::ServerException& refused) {
        EXPECT_STREQ(refused.what(), "Unknown management request: 7");
    }
    EXPECT_THROW(management.Send(CreateServerThreadRequestKind, std::uint32_t{1}), SharedMemoryBufferClient::ServerException);

    SharedMemoryBufferClient wrongSize(4096, L"WrongSize");
    EXPECT_EQ(CreateThreadFor(wrongSize), CreateServerThreadResult(std::in_place_index<1>, EINVAL));
    SharedMemoryBufferClient swapped(ThreadChannelSize, L"Swapped");
    EXPECT_EQ(CreateThreadFor(swapped, true), CreateServerThreadResult(std::in_place_index<1>, ENOTSOCK));

    SharedMemoryBufferClient good(ThreadChannelSize, L"Good");
    const CreateServerThreadResult created = CreateThreadFor(good);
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

TEST_P(ServerProcessTest, ExitsWithoutAManagementChannelAndWritesNothingToStandardOutput) {
    std::string program = Utf16ToUtf8(GetShmServerPath(GetParam()));
    std::vector<std::string> arguments = {"ThreadManagementChannel_1_2"};
    const std::string runner = VXL_I386_RUNNER;
    if (GetParam() == OdbcArchitecture::Bits32 && !runner.empty()) {
        arguments.insert(arguments.begin(), program);
        program = runner;
    }
    const VxlTest::ProcessResult result = VxlTest::RunProcess(program, arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_NE(result.standardError.find("VxOdbcShmServer: management channel"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothServers, ServerProcessTest,
                         testing::Values(OdbcArchitecture::Bits64, OdbcArchitecture::Bits32),
                         [](const auto& row) { return row.param == OdbcArchitecture::Bits64 ? "Server64" : "Server32"; });

}  // namespace

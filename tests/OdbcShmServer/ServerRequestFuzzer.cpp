// Fuzz target: any bytes as a request frame of either channel, and the value decoders behind them.
#include "ServerCalls.h"
#include "ServerRequests.h"

#include "OdbcBridgeCommonLib/VxOdbcTypes.h"

#include <fcntl.h>

#include <cstring>
#include <system_error>

using namespace Orlevant;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The management channel, once with and once without descriptors handed over.
    for (int handOver = 0; handOver < 2; ++handOver) {
        std::vector<std::uint8_t> channel(ManagementChannelSize);
        std::memcpy(channel.data(), data, std::min<std::size_t>(size, channel.size()));
        std::vector<Platform::Ipc::Descriptor> received;
        if (handOver == 1) {
            received.emplace_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            received.emplace_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        }
        const ThreadStarter start = [](const CreateServerThreadRequest& request, Platform::Ipc::Descriptor,
                                       Platform::Ipc::Descriptor) -> std::uint32_t {
            if (request.channelName.empty()) {
                throw std::system_error(EINVAL, std::generic_category());
            }
            return request.clientThreadId;
        };
        AnswerRequest(channel.data(), static_cast<std::uint32_t>(channel.size()), ManagementHandler(received, start));
    }

    // A per-thread channel as small as the input, answered by the call decoders
    // (no driver manager: a request that decodes is refused at the first driver call).
    static ServerCalls calls([]() -> std::unique_ptr<IVxOdbcBackEnd> { throw std::runtime_error("no driver manager"); });
    std::vector<std::uint8_t> frame(data, data + size);
    AnswerRequest(frame.data(), static_cast<std::uint32_t>(frame.size()),
                  [](std::uint32_t code, BufferView& arguments) { return calls.Answer(code, arguments); });

    // The values the server will read from call arguments.
    std::vector<std::uint8_t> bytes(data, data + size);
    BufferView values(bytes.data(), bytes.size());
    char buffers[2][16];
    std::int64_t indicators[2];
    const ShmColumnBinding targets[2] = {{1, buffers[0], 16, &indicators[0]}, {1, buffers[1], 16, &indicators[1]}};
    try {
        ReadOdbcValue(values);
        ReadBoundValues(values, targets);
    } catch (const std::exception&) {
    }
    return 0;
}

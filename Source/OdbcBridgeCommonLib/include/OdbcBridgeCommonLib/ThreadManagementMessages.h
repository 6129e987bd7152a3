// The create-server-thread request and reply of a server connection's management channel.
#pragma once

#include "OdbcBridgeCommonLib/BufferView.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace Orlevant {

// Sizes of the two kinds of channel: a thread channel's by default, which a
// user may change (BridgeChannelSize); the server serves the size it is given.
constexpr std::uint32_t ManagementChannelSize = 1024;
constexpr std::uint32_t ThreadChannelSize = 16777216;

// Where a server finds its management channel when it starts: the server's end
// of the channel's doorbell and the channel's memory, under these numbers.
constexpr int ManagementDoorbellDescriptor = 3;
constexpr int ManagementMemoryDescriptor = 4;

// The request kind in the call-code position of a management request; the
// management channel knows no other.
constexpr std::uint32_t CreateServerThreadRequestKind = 0;

struct CreateServerThreadRequest {
    std::uint32_t clientThreadId = 0;
    std::vector<std::uint16_t> channelName;  // UTF-16 units of the per-thread channel's base name

    template <class Self>
    static auto WireFields(Self& self) {
        return std::tie(self.clientThreadId, self.channelName);
    }
};

// Alternative 0: the new server thread's id; alternative 1: the server's error code.
using CreateServerThreadResult = std::variant<std::uint32_t, std::uint32_t>;

// Reads the reply after its response type. An alternative other than 0 or 1
// throws std::runtime_error "Invalid index <n> for variant of size 2"; missing
// bytes fail the read precondition.
CreateServerThreadResult ReadCreateServerThreadResult(BufferView& view);
// Throws BufferViewOverflowException when the reply does not fit.
void WriteCreateServerThreadResult(BufferView& view, const CreateServerThreadResult& result);

}  // namespace Orlevant

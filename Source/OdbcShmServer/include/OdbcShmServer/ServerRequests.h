// Answering one request frame: decode, act, write the reply, or an error reply for anything malformed.
#pragma once

#include "OdbcBridgeCommonLib/BufferView.h"
#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"
#include "Platform/Ipc/SharedChannel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Orlevant {

// Writes a result's fields after its response type.
using ReplyWriter = std::function<void(BufferView& payload)>;
// Reads a request's arguments completely (the reply is written over them) and
// returns how to write its result; throws to have the request refused.
using CallHandler = std::function<ReplyWriter(std::uint32_t code, BufferView& arguments)>;

// Answers the request frame at data[0..size) in place: response type 0 with the
// handler's result, or response type 1 with the reason when the frame cannot be
// read or the handler throws. Never throws.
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

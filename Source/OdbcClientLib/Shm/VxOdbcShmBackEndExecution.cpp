// VxOdbcShmBackEnd: an execution's parameter values of any size, in and out.
#include "VxOdbcShmBackEndImpl.h"

#include "CommonNonMfcLib/Contract.h"
#include "OdbcBridgeCommonLib/WireFrame.h"

#include <sqlext.h>

namespace Orlevant {
namespace {

// What an execution's request holds beside its statement text and values
// block: the frame's length, the call code and the statement.
constexpr std::uint64_t ExecutionRequestFrameSize = FrameLengthSize + sizeof(std::uint32_t) + sizeof(std::int32_t);

}  // namespace

SQLRETURN VxOdbcShmBackEnd::Impl::SendLargeValuesAhead(std::int32_t statement, std::vector<BoundValue>& values,
                                                       std::uint64_t textBytes) {
    const std::uint64_t carried = ExecutionRequestFrameSize + StringCountSize + textBytes;
    const std::uint32_t channelSize = server.ChannelSize();
    const std::uint64_t room = channelSize > carried ? channelSize - carried : 0;
    const std::uint64_t pieceBytes = StatementTextPieceBytes(channelSize);
    for (const std::size_t item : ValuesToSendAhead(values, room)) {
        BoundValue& value = values[item];
        const auto* bytes = static_cast<const std::uint8_t*>(value.buffer);
        const std::uint64_t size = BoundValueByteCount(value);
        for (std::uint64_t offset = 0; offset < size; offset += pieceBytes) {
            const std::uint64_t piece = std::min<std::uint64_t>(pieceBytes, size - offset);
            const SQLRETURN result =
                CallForReturnCode(VxOdbcCallCode::ParameterValuePiece, statement, value.index,
                                  std::uint8_t{offset == 0}, ByteRange{bytes + offset, bytes + offset + piece});
            if (result != SQL_SUCCESS) {
                return result;
            }
        }
        // The request carries the value's length and none of its bytes.
        value.whole = true;
        value.bufferLength = 0;
    }
    return SQL_SUCCESS;
}

SQLRETURN VxOdbcShmBackEnd::Impl::ReadExecutionReply(BufferView& reply, std::int32_t statement, bool& nullsTold,
                                                     std::optional<std::uint64_t>& inPieces) {
    const auto result = reply.Read<std::int16_t>();
    if (result == RowInPiecesMark) {
        inPieces = reply.Read<std::uint64_t>();
        return SQL_SUCCESS;
    }
    try {
        nullsTold = CopyOutputParameterValues(reply, *LockedState(*this, statement));
    } catch (const StatementWithoutStateException&) {
        // Freed meanwhile: no buffers are left to take the output values.
    }
    return static_cast<SQLRETURN>(result);
}

}  // namespace Orlevant

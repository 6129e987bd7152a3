// RowInPieces: the pieces of a row too large for one reply, in order.
#include "OdbcShmServer/RowInPieces.h"

#include "OdbcBridgeCommonLib/WireFrame.h"

#include <algorithm>
#include <utility>

namespace Orlevant {

void RowInPieces::Hold(std::vector<std::uint8_t> row) noexcept {
    bytes_ = std::move(row);
    handedOut_ = 0;
}

void RowInPieces::WriteNextPiece(BufferView& payload) {
    const std::uint64_t room = payload.Remaining() > StringCountSize ? payload.Remaining() - StringCountSize : 0;
    // A payload without room for one byte fails the write.
    const auto piece = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(room, 1, std::max<std::size_t>(bytes_.size() - handedOut_, 1)));
    const std::uint8_t* first = bytes_.data() + handedOut_;
    payload.Write(ByteRange{first, first + piece});
    handedOut_ += piece;
    if (handedOut_ == bytes_.size()) {
        Drop();
    }
}

void RowInPieces::Drop() noexcept {
    // The memory goes too: such a row may take tens of megabytes.
    std::vector<std::uint8_t>().swap(bytes_);
    handedOut_ = 0;
}

}  // namespace Orlevant

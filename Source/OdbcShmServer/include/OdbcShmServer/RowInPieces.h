// RowInPieces: a fetched row too large for one reply, kept whole and handed out piece by piece.
#pragma once

#include "OdbcBridgeCommonLib/BufferView.h"

#include <cstdint>
#include <vector>

namespace Orlevant {

// The row's bytes exactly as a fetch batch would carry them, so that the client
// reads the row the same way once it has every piece (RowInPiecesMark,
// VxOdbcCallCode::FetchRowPiece).
class RowInPieces {
public:
    // Whether a row waits for its pieces to be asked for.
    bool Waiting() const noexcept { return !bytes_.empty(); }
    // Keeps the row (never empty: a row has its return code at least),
    // replacing any row that waited.
    void Hold(std::vector<std::uint8_t> row) noexcept;
    // Writes the next piece as a byte string, as much of the rest of the row as
    // the payload takes beside its count; the row is let go once all of it went.
    // Throws BufferViewOverflowException when not even one byte fits.
    void WriteNextPiece(BufferView& payload);
    // The result the row belongs to is over.
    void Drop() noexcept;

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t handedOut_ = 0;
};

}  // namespace Orlevant

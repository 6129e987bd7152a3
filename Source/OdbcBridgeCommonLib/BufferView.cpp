// Bounds of BufferView: overflow on writes, preconditions on reads and limits.
#include "OdbcBridgeCommonLib/BufferView.h"

#include "CommonBaseLib/Contract.h"
#include "Platform/Ipc/SharedChannel.h"

#include <algorithm>

#include <cstring>

namespace Orlevant {

// Moves bytes through a bounded stretch of memory, where the cursor advances and the remaining
// count shrinks by the same amount. Reads check the count first as a precondition, while
// ThrowOverflow reports a write larger than the room left. LengthPrefixedWriter reserves a 32-bit
// length and fills it in on destruction; OpenLengthPrefixed reads such a length and narrows the
// view to the payload.
void BufferView::ThrowOverflow(std::uint64_t wanted, std::uint64_t room) {
    throw BufferViewOverflowException("attempted to write " + std::to_string(wanted) +
                                      " bytes to a buffer with room for only " + std::to_string(room));
}

BufferView::BufferView(BufferView&& other) noexcept
    : begin_(other.begin_), cursor_(other.cursor_), remaining_(other.remaining_) {
    // The source keeps its pointers but has no room left, so only one of the two views can go on
    // over these bytes.
    other.remaining_ = 0;
}

BufferView& BufferView::operator=(BufferView&& other) noexcept {
    if (this != &other) {
        begin_ = other.begin_;
        cursor_ = other.cursor_;
        remaining_ = other.remaining_;
        other.remaining_ = 0;
    }
    return *this;
}

void BufferView::RequireReadable(std::uint64_t count) const { ExpectPrecondition(remaining_ >= count); }

void BufferView::ReadBytes(void* destination, std::uint64_t count) {
    // Leaves before memcpy, which must not be given a null pointer even for zero bytes.
    if (count == 0) {
        return;
    }
    RequireReadable(count);
    std::memcpy(destination, cursor_, static_cast<std::size_t>(count));
    cursor_ += count;
    remaining_ -= count;
}

// Copies nothing: the pointers lie in the view's own memory and are good only as long as that
// memory is.
std::pair<const std::uint8_t*, const std::uint8_t*> BufferView::ReadSpan(std::uint64_t count) {
    RequireReadable(count);
    const std::uint8_t* first = cursor_;
    cursor_ += count;
    remaining_ -= count;
    return {first, cursor_};
}

std::vector<std::uint8_t> BufferView::ReadRemaining() {
    // A large reply's copy takes its pages, on both sides, in one call each.
    constexpr std::uint64_t LargeCopy = std::uint64_t{1} << 20;
    std::vector<std::uint8_t> bytes;
    if (remaining_ >= LargeCopy) {
        // Reserving gives the block without filling it, so its pages can be prepared before assign
        // writes them; assign then needs no second block.
        bytes.reserve(static_cast<std::size_t>(remaining_));
        Platform::Ipc::PreparePagesForWriting(bytes.data(), remaining_);
        Platform::Ipc::PreparePagesForReading(cursor_, remaining_);
    }
    bytes.assign(cursor_, cursor_ + remaining_);
    cursor_ += remaining_;
    remaining_ = 0;
    return bytes;
}

void BufferView::PrepareToWrite(std::uint64_t count) noexcept {
    // Capped at the room left, so a large count does not reach pages past the view.
    Platform::Ipc::PreparePagesForWriting(cursor_, std::min(count, remaining_));
}

void BufferView::Limit(std::uint64_t count) {
    ExpectPrecondition(count <= remaining_);
    remaining_ = count;
}

BufferView BufferView::OpenLengthPrefixed(std::uint8_t* data, std::uint64_t size) {
    BufferView view(data, size);
    const std::uint32_t length = view.Read<std::uint32_t>();
    // With 100 bytes and a prefix of 40, the read leaves 96 and the limit 40; a prefix of 97 fails
    // the precondition.
    view.Limit(length);
    return view;
}

void BufferView::Write(const OptionalInt32& value) {
    Write(static_cast<std::uint8_t>(value.present ? 1 : 0));
    if (value.present) {
        Write(value.value);
    }
}

void BufferView::Write(ByteRange bytes) {
    const auto count = static_cast<std::uint64_t>(bytes.last - bytes.first);
    Write(CheckedCastToUInt32(count));
    WriteBytes(bytes.first, count);
}

void BufferView::Write(Utf16Range units) {
    const auto count = static_cast<std::uint64_t>(units.last - units.first);
    // The prefix counts units, not bytes: three units are written as 3 and then 6 bytes.
    Write(CheckedCastToUInt32(count));
    WriteBytes(units.first, count * sizeof(std::uint16_t));
}

LengthPrefixedWriter::LengthPrefixedWriter(std::uint8_t* data, std::uint64_t size) : BufferView(data, size) {
    // Holds the place of the length, which the destructor writes over.
    Write(std::uint32_t{0});
    payloadStart_ = cursor_;
}

LengthPrefixedWriter::~LengthPrefixedWriter() {
    if (payloadStart_ == nullptr) {
        return;
    }
    // Every view the bridge writes is far below 4 GiB, so the length always fits.
    const auto length = static_cast<std::uint32_t>(cursor_ - payloadStart_);
    std::memcpy(begin_, &length, sizeof(length));
    cursor_ = payloadStart_;
    remaining_ = 0;
}

}  // namespace Orlevant

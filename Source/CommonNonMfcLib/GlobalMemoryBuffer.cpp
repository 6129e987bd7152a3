// Owning, locking and handing on movable memory blocks.
#include "CommonNonMfcLib/GlobalMemoryBuffer.h"

#include <limits>
#include <new>

#include "CommonNonMfcLib/Contract.h"

namespace Orlevant {

namespace Clip = Platform::Clipboard;

// Owns a movable memory block from allocation until it is freed or released, and lends its address
// through a lock that undoes itself. This helper turns an element count into a byte size and
// refuses counts that are zero or too large.
std::size_t CheckedBufferBytes(std::size_t count, std::size_t elementSize, std::size_t maxElements) {
    // Checked before allocating, so a huge count never takes memory only to be refused.
    ExpectPrecondition(count <= maxElements);
    // Dividing the limit instead of multiplying the count keeps the product below from wrapping.
    ExpectPrecondition(count > 0 && count <= std::numeric_limits<std::ptrdiff_t>::max() / elementSize);
    return count * elementSize;
}

GlobalMemoryBuffer<void>::GlobalMemoryBuffer(std::size_t bytes) {
    ExpectPrecondition(bytes > 0 && bytes <= static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()));
    block_ = Clip::AllocateMemory(bytes);
    if (block_ == nullptr) {
        throw std::bad_alloc();
    }
}

GlobalMemoryBuffer<void>::~GlobalMemoryBuffer() { Clip::FreeMemory(block_); }

LockedMemory GlobalMemoryBuffer<void>::GetBuffer(Clip::MemoryHandle block) {
    void* pointer = Clip::LockMemory(block);
    ExpectPostcondition(pointer != nullptr);
    // The deleter only unlocks and does not own the block, so the block must outlive the returned
    // lock.
    return LockedMemory(pointer, [block](void*) { Clip::UnlockMemory(block); });
}

std::size_t GlobalMemoryBuffer<void>::SizeInBytes() const { return Clip::MemorySize(block_); }

Clip::MemoryHandle GlobalMemoryBuffer<void>::Release() {
    Clip::MemoryHandle block = block_;
    // Forgetting the handle keeps the destructor from freeing a block that now belongs to the
    // caller.
    block_ = nullptr;
    return block;
}

}  // namespace Orlevant

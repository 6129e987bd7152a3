// An owned movable memory block, lent out locked and handed on to the clipboard.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "Platform/Clipboard/ProcessClipboard.h"

namespace Orlevant {

// The locked pointer of a block; unlocks the block when it goes away.
using LockedMemory = std::unique_ptr<void, std::function<void(void*)>>;

template <typename T>
class GlobalMemoryBuffer;

// Owns one block and frees it unless it has been passed on with Release.
template <>
class GlobalMemoryBuffer<void> {
public:
    // Throws std::logic_error (precondition) for a size of 0 and std::bad_alloc
    // when no block can be had.
    explicit GlobalMemoryBuffer(std::size_t bytes);
    GlobalMemoryBuffer(const GlobalMemoryBuffer&) = delete;
    GlobalMemoryBuffer& operator=(const GlobalMemoryBuffer&) = delete;
    ~GlobalMemoryBuffer();

    // Locks the block; throws std::logic_error (postcondition) when the lock
    // gives no pointer.
    static LockedMemory GetBuffer(Platform::Clipboard::MemoryHandle block);
    Platform::Clipboard::MemoryHandle Handle() const { return block_; }
    std::size_t SizeInBytes() const;
    // Gives the block to a new owner; this object no longer frees it.
    Platform::Clipboard::MemoryHandle Release();

private:
    Platform::Clipboard::MemoryHandle block_ = nullptr;
};

// A block of `count` elements of T.
template <typename T>
class GlobalMemoryBuffer : public GlobalMemoryBuffer<void> {
public:
    // The most elements one buffer may hold: a quarter of the 32-bit range.
    static constexpr std::size_t MaxElements = 1073741823;

    // Throws std::logic_error (precondition) when the count is over MaxElements or
    // its size in bytes overflows, std::bad_alloc when no block can be had.
    explicit GlobalMemoryBuffer(std::size_t count)
        : GlobalMemoryBuffer<void>(CheckedBytes(count)) {}
    std::size_t SizeInElements() const { return SizeInBytes() / sizeof(T); }

private:
    static std::size_t CheckedBytes(std::size_t count);
};

// Throws the precondition errors of GlobalMemoryBuffer<T>: a count over the most
// elements, or a size in bytes that is 0 or overflows.
std::size_t CheckedBufferBytes(std::size_t count, std::size_t elementSize, std::size_t maxElements);

template <typename T>
std::size_t GlobalMemoryBuffer<T>::CheckedBytes(std::size_t count) {
    return CheckedBufferBytes(count, sizeof(T), MaxElements);
}

}  // namespace Orlevant

// The process-local clipboard and the movable memory blocks handed to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Platform::Clipboard {

// A movable memory block: a handle that owns bytes, locked to get at them.
using MemoryHandle = struct MemoryBlock*;
// The window that owns the clipboard while it is open; any non-zero value.
using OwnerWindow = std::uintptr_t;

inline constexpr unsigned FormatUnicodeText = 13;

// A zero-filled block of the size, or null when the size is 0 or memory runs out.
MemoryHandle AllocateMemory(std::size_t bytes);
// The block's bytes, or null for a null handle.
void* LockMemory(MemoryHandle block);
void UnlockMemory(MemoryHandle block);
std::size_t MemorySize(MemoryHandle block);
// Frees a block nobody else owns; a null handle is ignored.
void FreeMemory(MemoryHandle block);

// False when another owner holds the clipboard open (one owner at a time, as on
// the desktop); opening twice by the same owner succeeds.
bool OpenClipboard(OwnerWindow owner);
// False when the clipboard is not open.
bool CloseClipboard();
// Drops every format; false when the clipboard is not open.
bool EmptyClipboard();
// The clipboard takes the block over on success (it frees the one it replaces);
// false, the block still the caller's, when the clipboard is not open or the
// block is null.
bool SetClipboardData(unsigned format, MemoryHandle block);
// A copy of the bytes held in the format, or no value when there are none.
std::optional<std::vector<std::byte>> GetClipboardData(unsigned format);

}  // namespace Platform::Clipboard

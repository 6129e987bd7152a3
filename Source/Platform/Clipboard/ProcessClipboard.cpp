// The process-local clipboard: one mutex-guarded table of formats and one owner.
#include "Platform/Clipboard/ProcessClipboard.h"

#include <map>
#include <memory>
#include <mutex>

// Holds clipboard data within the process. A caller allocates a block, fills it through
// LockMemory, opens the clipboard and hands the block to SetClipboardData, after which the format
// table owns it. The clipboard functions share one state and hold its mutex for the whole call,
// while the block functions touch just the block they are given and take no lock. Emptying and
// setting need the clipboard open; reading does not.
struct Platform::Clipboard::MemoryBlock {
    std::vector<std::byte> bytes;
};

namespace Platform::Clipboard {
namespace {

struct ClipboardState {
    std::mutex mutex;
    OwnerWindow owner = 0;
    bool open = false;
    std::map<unsigned, std::unique_ptr<MemoryBlock>> formats;
};

// Built on the first call, which the language makes thread-safe, and shared by every clipboard
// function.
ClipboardState& State() {
    static ClipboardState state;
    return state;
}

}  // namespace

MemoryHandle AllocateMemory(std::size_t bytes) {
    if (bytes == 0) {
        return nullptr;
    }
    try {
        // The unique_ptr frees the block if resize throws; release passes ownership to the caller
        // once the bytes exist.
        auto block = std::make_unique<MemoryBlock>();
        block->bytes.resize(bytes);
        return block.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* LockMemory(MemoryHandle block) { return block == nullptr ? nullptr : block->bytes.data(); }

// Blocks never move here, so unlocking has nothing to do.
void UnlockMemory(MemoryHandle) {}

std::size_t MemorySize(MemoryHandle block) { return block == nullptr ? 0 : block->bytes.size(); }

void FreeMemory(MemoryHandle block) { delete block; }

bool OpenClipboard(OwnerWindow owner) {
    ClipboardState& state = State();
    const std::lock_guard lock(state.mutex);
    if (state.open && state.owner != owner) {
        return false;
    }
    state.open = true;
    state.owner = owner;
    return true;
}

bool CloseClipboard() {
    ClipboardState& state = State();
    const std::lock_guard lock(state.mutex);
    if (!state.open) {
        return false;
    }
    state.open = false;
    state.owner = 0;
    return true;
}

bool EmptyClipboard() {
    ClipboardState& state = State();
    const std::lock_guard lock(state.mutex);
    if (!state.open) {
        return false;
    }
    state.formats.clear();
    return true;
}

bool SetClipboardData(unsigned format, MemoryHandle block) {
    ClipboardState& state = State();
    const std::lock_guard lock(state.mutex);
    if (!state.open || block == nullptr) {
        return false;
    }
    // A new format gets its entry here; for one already present, reset frees the block it held.
    state.formats[format].reset(block);
    return true;
}

std::optional<std::vector<std::byte>> GetClipboardData(unsigned format) {
    ClipboardState& state = State();
    const std::lock_guard lock(state.mutex);
    const auto found = state.formats.find(format);
    if (found == state.formats.end()) {
        return std::nullopt;
    }
    // The copy is made before the lock is released, so a later replacement or emptying cannot
    // touch what the caller got.
    return found->second->bytes;
}

}  // namespace Platform::Clipboard

// The words behind a channel's buffer through which the client reads a reply while the server still writes it.
#pragma once

#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"

#include <atomic>
#include <cstdint>

namespace Orlevant {

// A channel's memory is its buffer of the channel's size followed by these
// words, so that a reply still has the whole buffer. Both the x86-64 client and
// the i386 server see the same layout: two u32 words at fixed offsets, each
// changed only through lock-free atomics, which work across processes.
//
// A fetch batch is published while it grows: the server stores how many of the
// payload's bytes hold whole rows (release) and the client reads no byte beyond
// that count (acquire). A client that has read everything published stores in
// the waiting word the count it waits for (never 0) before it sleeps on the
// doorbell; a server that publishes that much takes the word back and rings
// with ProgressRingMark. Both sides make the store and the load that follows it
// sequentially consistent, so either the client sees that count published or
// the server sees the client waiting for it. The reply's own ring (the default
// mark) still ends the exchange: its frame then lies at the start of the buffer
// as in every exchange, and the published rows are the start of its payload.
struct ChannelControl {
    std::uint32_t publishedBytes;
    std::uint32_t clientWaiting;
};

constexpr std::uint32_t ChannelControlSize = 64;
static_assert(sizeof(ChannelControl) <= ChannelControlSize);
static_assert(std::atomic_ref<std::uint32_t>::is_always_lock_free);
static_assert(std::atomic_ref<std::uint32_t>::required_alignment <= alignof(std::uint32_t));

constexpr std::uint8_t ProgressRingMark = 2;

// The control words lie right behind the buffer: only a buffer size that is a
// multiple of 64 keeps them aligned for the atomics (and on a cache line of
// their own). Each end refuses a channel of any other size.
constexpr bool IsChannelSize(std::uint32_t bufferSize) { return bufferSize % ChannelControlSize == 0; }
static_assert(IsChannelSize(ManagementChannelSize) && IsChannelSize(ThreadChannelSize));

// A channel's memory: the buffer, then the control words.
constexpr std::uint64_t ChannelMemorySize(std::uint32_t bufferSize) {
    return std::uint64_t{bufferSize} + ChannelControlSize;
}

inline ChannelControl* ControlOfChannel(std::uint8_t* buffer, std::uint32_t bufferSize) {
    return reinterpret_cast<ChannelControl*>(buffer + bufferSize);
}

inline std::atomic_ref<std::uint32_t> PublishedBytes(ChannelControl& control) {
    return std::atomic_ref<std::uint32_t>(control.publishedBytes);
}

inline std::atomic_ref<std::uint32_t> ClientWaiting(ChannelControl& control) {
    return std::atomic_ref<std::uint32_t>(control.clientWaiting);
}

}  // namespace Orlevant

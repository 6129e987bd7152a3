// Descriptors, sealed shared memory, doorbell sockets and cancellable waits between processes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Platform::Ipc {

// What a wait watches besides its doorbell: a descriptor that becomes readable
// when the wait must end (a process descriptor, a cancellation signal).
using WaitHandle = int;

// Owns one file descriptor; move-only, closed on destruction.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int Get() const noexcept { return fd_; }
    bool IsOpen() const noexcept { return fd_ >= 0; }
    // Idempotent.
    void Close() noexcept;

private:
    int fd_ = -1;
};

// Makes the pages under [first, first + count) present now, in one call, instead
// of one page fault each at first touch (costly where faults are, as in virtual
// machines). Best effort and never fails: a kernel without the advice leaves the
// pages to fault as before.
void PreparePagesForWriting(void* first, std::uint64_t count) noexcept;
void PreparePagesForReading(const void* first, std::uint64_t count) noexcept;

// A shared view of a memory file; unmapped on destruction.
class MappedView {
public:
    MappedView() = default;
    MappedView(MappedView&& other) noexcept;
    MappedView& operator=(MappedView&& other) noexcept;
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;
    ~MappedView();

    std::uint8_t* Data() const noexcept { return data_; }
    std::uint64_t Size() const noexcept { return size_; }
    bool IsMapped() const noexcept { return data_ != nullptr; }

    // Maps the whole memory file read-write and shared. Returns an unmapped view
    // and sets error to the system's code on failure.
    static MappedView Map(int memoryFile, std::uint64_t size, int& error);

private:
    MappedView(std::uint8_t* data, std::uint64_t size) noexcept : data_(data), size_(size) {}
    std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
};

// An anonymous memory file of exactly size bytes, sealed so that neither side
// can shrink or grow it once it is shared. The label only names it in /proc.
// Returns a closed descriptor and sets error on failure: EFBIG, without the
// signal the kernel would send, when size exceeds the process's file-size limit.
Descriptor CreateSealedMemory(const std::string& label, std::uint64_t size, int& error);
// True when the descriptor is a memory file of exactly size bytes that can no
// longer shrink or grow, so mapping it cannot fault later; else sets error.
bool IsSealedMemoryOfSize(int memoryFile, std::uint64_t size, int& error);

// A connected pair of packet sockets: a doorbell between two processes. Each
// ring is one packet and is consumed by exactly one receive. Returns false and
// sets error on failure.
bool CreateDoorbellPair(Descriptor& first, Descriptor& second, int& error);
// True when the descriptor is one end of such a pair.
bool IsDoorbell(int socket);

// What a ring tells its receiver; a ring of the default kind is the one that
// every exchange has, the others are the owner's own.
using RingMark = std::uint8_t;
constexpr RingMark DefaultRingMark = 1;

// Rings once with the default mark, handing over copies of the given descriptors
// with the ring. A peer that is gone is not an error here: the next wait sees its
// hang-up. Returns false and sets error when the ring could not be sent for
// another reason.
bool Ring(int doorbell, std::span<const int> handOver, int& error);
// Rings once unless that would have to wait for room (the peer has rings it has
// not received yet) or the peer is gone; never fails.
void RingIfRoom(int doorbell, RingMark mark) noexcept;

enum class WaitOutcome { Rung, Cancelled, HungUp, Failed, TimedOut };

struct WaitResult {
    WaitOutcome outcome = WaitOutcome::Failed;
    std::size_t cancelIndex = 0;   // for Cancelled: the index into the cancel handles
    int error = 0;                 // for Failed: the system's code
    RingMark mark = DefaultRingMark;   // for Rung: what the ring tells
    std::vector<Descriptor> received;  // descriptors handed over with the ring
};

// Waits until the doorbell rings, its peer hangs up, one of the cancel handles
// becomes readable, or until passes (TimedOut; no time-out without it). A ring that has arrived wins over a
// cancellation that arrives with it, and a cancellation over a hang-up. A ring
// is consumed; up to maxReceived descriptors that came with it are kept, and a
// ring that carried more than that closes them all and reports Failed with
// EMSGSIZE. Interrupted waits are resumed.
WaitResult WaitForRing(int doorbell, std::span<const WaitHandle> cancelHandles,
                       std::size_t maxReceived = 0,
                       std::optional<std::chrono::steady_clock::time_point> until = std::nullopt);

// A cancellation signal that stays raised once raised; readable when raised.
class CancelSignal {
public:
    CancelSignal() = default;
    // Returns an unusable signal (IsValid false) and sets error when the system refuses.
    static CancelSignal Create(int& error);
    bool IsValid() const noexcept { return descriptor_.IsOpen(); }
    void Raise() noexcept;
    WaitHandle Handle() const noexcept { return descriptor_.Get(); }

private:
    explicit CancelSignal(Descriptor descriptor) noexcept : descriptor_(std::move(descriptor)) {}
    Descriptor descriptor_;
};

}  // namespace Platform::Ipc

// Linux channel primitives: memfd, SOCK_SEQPACKET socket pairs with SCM_RIGHTS, poll and eventfd.
#include "Platform/Ipc/SharedChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Platform::Ipc {
namespace {

// Older C libraries lack the names; kernels before 5.14 refuse the advice.
#ifndef MADV_POPULATE_READ
constexpr int MADV_POPULATE_READ = 22;
#endif
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

// Asks the kernel to fault the pages in ahead of use. The result is dropped because this is only a
// speed-up: where the advice is refused, each page is faulted in at its first access.
void PreparePages(const void* first, std::uint64_t count, int advice) noexcept {
    if (count == 0 || count > SIZE_MAX) {
        return;
    }
    // Whole pages around the range: the first and last belong to the same mapping.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // madvise demands a page-aligned start, while the kernel rounds the length up itself. With
    // 4096-byte pages, 0x20 bytes at 0x5010 give start 0x5000, end 0x5030 and length 0x30.
    const auto start = reinterpret_cast<std::uintptr_t>(first) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(first) + static_cast<std::uintptr_t>(count);
    static_cast<void>(::madvise(reinterpret_cast<void*>(start), end - start, advice));
}

}  // namespace

void PreparePagesForWriting(void* first, std::uint64_t count) noexcept {
    PreparePages(first, count, MADV_POPULATE_WRITE);
}

void PreparePagesForReading(const void* first, std::uint64_t count) noexcept {
    PreparePages(first, count, MADV_POPULATE_READ);
}

// The source is left at -1, which Close passes over, so the number has one owner and is closed
// once.
Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Descriptor::~Descriptor() { Close(); }

void Descriptor::Close() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

MappedView::MappedView(MappedView&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

MappedView& MappedView::operator=(MappedView&& other) noexcept {
    if (this != &other) {
        // The old mapping must go while data_ and size_ still describe it; the self-assignment
        // check keeps a view from unmapping itself.
        if (data_ != nullptr) {
            ::munmap(data_, size_);
        }
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

MappedView::~MappedView() {
    if (data_ != nullptr) {
        ::munmap(data_, size_);
    }
}

// Maps the file shared, so that writes reach every other mapping of it. The view does not depend
// on memoryFile staying open, and error is set only on failure.
MappedView MappedView::Map(int memoryFile, std::uint64_t size, int& error) {
    if (size == 0 || size > SIZE_MAX) {
        error = EINVAL;
        return {};
    }
    void* data = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED,
                        memoryFile, 0);
    if (data == MAP_FAILED) {
        error = errno;
        return {};
    }
    return MappedView(static_cast<std::uint8_t*>(data), size);
}

namespace {

// With the size fixed, a mapping cannot lose its pages to a truncation by the other side, which
// would turn an access into SIGBUS.
constexpr int RequiredSeals = F_SEAL_SHRINK | F_SEAL_GROW;

}  // namespace

Descriptor CreateSealedMemory(const std::string& label, std::uint64_t size, int& error) {
    // The kernel holds a memory file to the file-size limit too, and sizing one
    // beyond it would end the process with SIGXFSZ: refuse it as the sizing would.
    rlimit fileSizeLimit{};
    if (::getrlimit(RLIMIT_FSIZE, &fileSizeLimit) == 0 && fileSizeLimit.rlim_cur != RLIM_INFINITY &&
        size > fileSizeLimit.rlim_cur) {
        error = EFBIG;
        return {};
    }
    // Owned from here on, so each failure return below closes the memory file.
    Descriptor memory(::memfd_create(label.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!memory.IsOpen()) {
        error = errno;
        return {};
    }
    // The order matters: the size is set first, because the grow seal would refuse it afterwards.
    // F_SEAL_SEAL then freezes the set of seals. The range check precedes the cast to the signed
    // off_t.
    if (size > static_cast<std::uint64_t>(INT64_MAX) ||
        ::ftruncate(memory.Get(), static_cast<off_t>(size)) != 0 ||
        ::fcntl(memory.Get(), F_ADD_SEALS, RequiredSeals | F_SEAL_SEAL) != 0) {
        // An oversized request stops before any system call, so errno would say nothing about it.
        error = size > static_cast<std::uint64_t>(INT64_MAX) ? EINVAL : errno;
        return {};
    }
    return memory;
}

// Checks that a descriptor is a regular file of exactly this size that can neither shrink nor
// grow. Further seals are accepted.
bool IsSealedMemoryOfSize(int memoryFile, std::uint64_t size, int& error) {
    struct stat status {};
    if (::fstat(memoryFile, &status) != 0) {
        error = errno;
        return false;
    }
    const int seals = ::fcntl(memoryFile, F_GET_SEALS);
    // A failed F_GET_SEALS needs its own test: -1 has every bit set and would pass the mask
    // comparison.
    if (!S_ISREG(status.st_mode) || status.st_size < 0 ||
        static_cast<std::uint64_t>(status.st_size) != size || seals < 0 ||
        (seals & RequiredSeals) != RequiredSeals) {
        error = EINVAL;
        return false;
    }
    return true;
}

// SOCK_SEQPACKET keeps message boundaries, so one send is one ring, and it reports a closed peer.
// On failure both outputs stay as they were.
bool CreateDoorbellPair(Descriptor& first, Descriptor& second, int& error) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        error = errno;
        return false;
    }
    first = Descriptor(ends[0]);
    second = Descriptor(ends[1]);
    return true;
}

// Both properties count: the type keeps rings apart, and only AF_UNIX sockets can carry
// descriptors. Anything that is not a socket fails the first getsockopt and gives false.
bool IsDoorbell(int socket) {
    int type = 0;
    socklen_t length = sizeof(type);
    int domain = 0;
    socklen_t domainLength = sizeof(domain);
    return ::getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_SEQPACKET &&
           ::getsockopt(socket, SOL_SOCKET, SO_DOMAIN, &domain, &domainLength) == 0 &&
           domain == AF_UNIX;
}

namespace {

// Room for the descriptors of one ring; a channel hands over two at most.
constexpr std::size_t MaxHandOver = 8;

}  // namespace

// Sends one byte, with any descriptors attached to the same message so that ring and hand-over
// arrive together. The kernel passes duplicates; the caller's own descriptors stay open and remain
// the caller's to close.
bool Ring(int doorbell, std::span<const int> handOver, int& error) {
    if (handOver.size() > MaxHandOver) {
        error = EINVAL;
        return false;
    }
    // The message must carry a byte, since Receive takes a zero-length read for a hang-up.
    auto byte = static_cast<char>(DefaultRingMark);
    iovec part{&byte, 1};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MaxHandOver)] = {};
    if (!handOver.empty()) {
        const std::size_t bytes = sizeof(int) * handOver.size();
        message.msg_control = control;
        // The buffer length includes the trailing padding and cmsg_len does not: for one
        // descriptor on 64-bit Linux they are 24 and 20.
        message.msg_controllen = CMSG_SPACE(bytes);
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(bytes);
        std::memcpy(CMSG_DATA(header), handOver.data(), bytes);
    }
    for (;;) {
        // MSG_NOSIGNAL turns a vanished peer into EPIPE, handled below, instead of a SIGPIPE that
        // could end the process.
        if (::sendmsg(doorbell, &message, MSG_NOSIGNAL) == 1) {
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        // A peer that is gone shows as a hang-up to the wait that follows.
        if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN) {
            return true;
        }
        error = errno;
        return false;
    }
}

// Never waits for room and reports nothing. When the queue is full this ring and its mark are
// dropped, but the rings already queued still wake the receiver.
void RingIfRoom(int doorbell, RingMark mark) noexcept {
    auto byte = static_cast<char>(mark);
    ssize_t sent = 0;
    do {
        sent = ::send(doorbell, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
}

namespace {

// Consumes one ring and keeps the descriptors that came with it.
WaitResult Receive(int doorbell, std::size_t maxReceived) {
    WaitResult result;
    char byte = 0;
    iovec part{&byte, 1};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MaxHandOver)] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    ssize_t got = 0;
    do {
        // MSG_DONTWAIT matters because the readiness poll saw may be gone by now; MSG_CMSG_CLOEXEC
        // keeps received descriptors from leaking into programs started meanwhile.
        got = ::recvmsg(doorbell, &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && errno == EAGAIN) {
        // Another receiver took the ring; nothing arrived for us after all.
        result.outcome = WaitOutcome::Failed;
        result.error = EAGAIN;
        return result;
    }
    if (got < 0) {
        // A reset means the peer closed its end, so it counts as a hang-up rather than a failure.
        result.outcome = (errno == ECONNRESET) ? WaitOutcome::HungUp : WaitOutcome::Failed;
        result.error = errno;
        return result;
    }
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
            // The payload is what follows the aligned header: on 64-bit Linux two descriptors give
            // (24 - 16) / 4 = 2.
            const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
                result.received.emplace_back(fd);
            }
        }
    }
    if (got == 0) {
        result.received.clear();
        result.outcome = WaitOutcome::HungUp;
        return result;
    }
    // MSG_CTRUNC means some descriptors did not fit and were lost. A partial or oversized
    // hand-over is refused as a whole, and its ring is already consumed.
    if ((message.msg_flags & MSG_CTRUNC) != 0 || result.received.size() > maxReceived) {
        result.received.clear();
        result.outcome = WaitOutcome::Failed;
        result.error = EMSGSIZE;
        return result;
    }
    result.outcome = WaitOutcome::Rung;
    result.mark = static_cast<RingMark>(byte);
    return result;
}

}  // namespace

// Waits for a ring, a cancel handle, a hang-up or the deadline; without a deadline it waits
// indefinitely. A queued ring is looked at before the cancel handles, so it is delivered even when
// a cancel is raised too.
WaitResult WaitForRing(int doorbell, std::span<const WaitHandle> cancelHandles,
                       std::size_t maxReceived, std::optional<std::chrono::steady_clock::time_point> until) {
    std::vector<pollfd> watched;
    watched.reserve(cancelHandles.size() + 1);
    // The doorbell takes slot 0, so cancel handle n sits in slot n + 1; cancelIndex undoes that
    // shift.
    watched.push_back(pollfd{doorbell, POLLIN, 0});
    for (const WaitHandle handle : cancelHandles) {
        watched.push_back(pollfd{handle, POLLIN, 0});
    }
    for (;;) {
        int timeout = -1;
        if (until) {
            // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning on a zero timeout.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now());
            // A passed deadline gives 0, which still polls once and finds a ring already queued.
            // The upper bound fits an int and splits long waits: 1,800,000 ms left polls for
            // 1,000,000 first, then for about 800,000.
            timeout = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1'000'000));
        }
        const int ready = ::poll(watched.data(), watched.size(), timeout);
        // A zero before the deadline comes from a capped wait: no revents are set, so the checks
        // below fall through and the loop polls again.
        if (ready == 0 && until && std::chrono::steady_clock::now() >= *until) {
            WaitResult timedOut;
            timedOut.outcome = WaitOutcome::TimedOut;
            return timedOut;
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            WaitResult failed;
            failed.error = errno;
            return failed;
        }
        if ((watched[0].revents & POLLIN) != 0) {
            WaitResult rung = Receive(doorbell, maxReceived);
            if (rung.outcome == WaitOutcome::Failed && rung.error == EAGAIN) {
                // The next round recomputes its timeout from the fixed deadline, so lost races do
                // not lengthen the wait.
                continue;
            }
            return rung;
        }
        for (std::size_t i = 1; i < watched.size(); ++i) {
            // A closed or broken handle counts as cancelled too; poll would report it at once
            // every time, and ignoring it would make the loop spin.
            if ((watched[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
                WaitResult cancelled;
                cancelled.outcome = WaitOutcome::Cancelled;
                cancelled.cancelIndex = i - 1;
                return cancelled;
            }
        }
        if ((watched[0].revents & (POLLHUP | POLLERR)) != 0) {
            WaitResult hungUp;
            hungUp.outcome = WaitOutcome::HungUp;
            return hungUp;
        }
        // poll flags a descriptor that is not open without waiting, so this has to end the loop.
        if ((watched[0].revents & POLLNVAL) != 0) {
            WaitResult failed;
            failed.error = EBADF;
            return failed;
        }
    }
}

CancelSignal CancelSignal::Create(int& error) {
    Descriptor descriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!descriptor.IsOpen()) {
        error = errno;
        return {};
    }
    return CancelSignal(std::move(descriptor));
}

// Adds one to the eventfd's counter, which makes it readable. WaitForRing polls it without reading
// it, so a raised signal also ends later waits that watch it.
void CancelSignal::Raise() noexcept {
    const std::uint64_t one = 1;
    // The counter cannot overflow from raises alone; a full counter is raised already.
    [[maybe_unused]] const auto written = ::write(descriptor_.Get(), &one, sizeof(one));
}

}  // namespace Platform::Ipc

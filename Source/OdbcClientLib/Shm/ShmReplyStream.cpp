// Reading a reply as it grows: published bytes, waits on the doorbell and the reply's own end.
#include "OdbcClientLib/ShmReplyStream.h"

#include "CommonNonMfcLib/Contract.h"
#include "OdbcBridgeCommonLib/ChannelControl.h"
#include "OdbcBridgeCommonLib/WireFrame.h"
#include "OdbcClientLib/SharedMemoryBufferClient.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Orlevant {
namespace {

// A sleeping client is woken by a run of rows rather than by each one: a ring
// costs both sides more than handing out that many rows, and the client would
// otherwise wake, hand out the one row and sleep again. The reply's end wakes
// it in any case.
constexpr std::uint32_t WakeAfterBytes = 64 * 1024;

}  // namespace

BufferView ShmReplyStream::Readable() {
    for (;;) {
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        if (read_ < available_) {
            return Unread();
        }
        if (ended_) {
            if (refusal_) {
                const std::string reason = std::exchange(refusal_, std::nullopt).value();
                throw SharedMemoryBufferClient::ServerException(reason);
            }
            return BufferView();
        }
        WaitForMoreOrFail();
    }
}

void ShmReplyStream::WaitForMoreOrFail() {
    try {
        WaitForMore();
    } catch (const SharedMemoryBufferClient::AnswerOverdueException&) {
        Fail(std::current_exception());
        if (endServer_) {
            endServer_();
        }
        throw;
    } catch (...) {
        Fail(std::current_exception());
        throw;
    }
}

BufferView ShmReplyStream::Unread() {
    if (read_ >= available_) {
        return BufferView();
    }
    std::uint8_t* next = channel_ != nullptr ? channel_->view_.Data() + ReplyHeaderSize + read_
                                             : kept_.data() + (read_ - keptFrom_);
    return BufferView(next, available_ - read_);
}

void ShmReplyStream::WaitForMore() {
    ChannelControl& control = channel_->Control();
    const std::uint32_t published = PublishedBytes(control).load(std::memory_order_acquire);
    if (published > available_) {
        available_ = published;
        return;
    }
    const auto wakeAt = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(available_ + WakeAfterBytes, std::numeric_limits<std::uint32_t>::max()));
    ClientWaiting(control).store(wakeAt, std::memory_order_seq_cst);
    const std::uint32_t publishedMeanwhile = PublishedBytes(control).load(std::memory_order_seq_cst);
    if (publishedMeanwhile >= wakeAt) {
        // The server may have taken the word and rung already: that ring wakes a
        // later wait, which then looks again.
        ClientWaiting(control).store(0, std::memory_order_relaxed);
        available_ = publishedMeanwhile;
        return;
    }
    if (channel_->AwaitRing() == ProgressRingMark) {
        available_ = std::max<std::uint64_t>(available_, PublishedBytes(control).load(std::memory_order_acquire));
        return;
    }
    // The reply's own ring: the frame is whole.
    ClientWaiting(control).store(0, std::memory_order_relaxed);
    const std::uint32_t publishedInAll = PublishedBytes(control).load(std::memory_order_acquire);
    ended_ = true;
    try {
        const BufferView payload = channel_->ReplyFrame(publishedInAll);
        ExpectPrecondition(payload.Remaining() >= std::max<std::uint64_t>(available_, publishedInAll));
        available_ = payload.Remaining();
    } catch (const SharedMemoryBufferClient::ServerException& refused) {
        available_ = std::max<std::uint64_t>(available_, publishedInAll);
        refusal_ = refused.what();
    }
}

void ShmReplyStream::WaitForTheEnd() {
    while (!ended_ && !failure_) {
        try {
            WaitForMoreOrFail();
        } catch (...) {
            // Kept as the failure, thrown below.
        }
    }
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void ShmReplyStream::Fail(std::exception_ptr failure) noexcept {
    failure_ = std::move(failure);
    if (channel_ != nullptr && !ended_) {
        // The server may still write the reply and ring for its end.
        channel_->abandoned_.store(true);
    }
    channel_ = nullptr;
    kept_.clear();
    available_ = read_;
}

bool ShmReplyStream::ReadToTheEnd() {
    std::lock_guard lock(mutex_);
    WaitForTheEnd();
    return read_ == available_;
}

void ShmReplyStream::AwaitEnd() {
    std::lock_guard lock(mutex_);
    WaitForTheEnd();
}

std::optional<std::int16_t> ShmReplyStream::PeekAfterTheEnd() {
    std::lock_guard lock(mutex_);
    WaitForTheEnd();
    BufferView unread = Unread();
    if (unread.Remaining() == 0) {
        return std::nullopt;
    }
    return unread.Read<std::int16_t>();
}

void ShmReplyStream::Discard() noexcept {
    std::lock_guard lock(mutex_);
    discarded_ = true;
    try {
        WaitForTheEnd();
    } catch (...) {
        // Nothing is left to read either way.
    }
    read_ = available_;
    refusal_.reset();
    kept_.clear();
}

void ShmReplyStream::Settle() noexcept {
    std::lock_guard lock(mutex_);
    if (channel_ == nullptr) {
        return;
    }
    try {
        WaitForTheEnd();
    } catch (...) {
        return;
    }
    if (!discarded_) {
        const std::uint8_t* payload = channel_->view_.Data() + ReplyHeaderSize;
        kept_.assign(payload + read_, payload + available_);
        keptFrom_ = read_;
    }
    channel_ = nullptr;
}

}  // namespace Orlevant

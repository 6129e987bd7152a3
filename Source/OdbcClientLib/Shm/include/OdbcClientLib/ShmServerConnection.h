// ShmServerConnection: one ODBC server process with a management channel and a channel per client thread.
#pragma once

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"
#include "OdbcClientLib/SharedMemoryBufferClient.h"
#include "OdbcClientLib/ShmReplyStream.h"
#include "OdbcClientLib/ShmServerProcess.h"
#include "OdbcClientLib/SteadyTimedMutex.h"
#include "Platform/Ipc/SharedChannel.h"
#include "Platform/Process/ChildProcess.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace Orlevant {

class ShmServerConnection;

// One client thread's channel and the server thread that serves it. The server
// thread holds the other end of the channel's doorbell, so its end (or the
// server's) shows as the doorbell's hang-up.
struct ShmThreadChannel {
    ShmThreadChannel(std::wstring name, std::uint32_t size, ShmServerConnection& connection)
        : baseName(std::move(name)), channel(size, baseName), owner(&connection) {}

    std::wstring baseName;
    SharedMemoryBufferClient channel;
    std::uint32_t serverThreadId = 0;
    std::uint64_t generation = 0;  // the server start that this channel belongs to
    ShmServerConnection* owner;
};

// Destroys a thread's channel when its thread ends.
void DestroyThreadChannel(void* record);

class ShmServerConnection {
public:
    // Creates the management channel; starts no server. Throws std::runtime_error
    // "Error calling FlsAlloc: " or the channel's creation errors.
    ShmServerConnection(OdbcArchitecture architecture, std::unique_ptr<IShmServerFactory> factory);
    // Closes, then destroys every channel.
    ~ShmServerConnection();
    ShmServerConnection(const ShmServerConnection&) = delete;
    ShmServerConnection& operator=(const ShmServerConnection&) = delete;

    // Counts a call in flight, so that closing waits until it has left. Once the
    // connection is closing it throws the closing error instead
    // (SharedMemoryBufferClient::SendCanceledException for the closing signal, what
    // the exchanges in flight get): a call that comes late never starts a server
    // nor touches what closing frees.
    class CallScope {
    public:
        explicit CallScope(ShmServerConnection& connection);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        ShmServerConnection& connection_;
    };

    // Cancels the exchanges in flight, waits until every call has left and ends
    // the server; later calls get the closing error. Idempotent; never throws.
    void Close() noexcept;

    // The calling thread's channel; its first call creates the channel, asks the
    // server (started on first use) for a server thread and may throw what that
    // does: the channel's and the server's start errors, the exchange errors of the
    // management channel, "Server failed to create thread: " with the code.
    SharedMemoryBufferClient& GetThreadChannel();
    // Destroys the calling thread's channel, if it has one.
    void DropThreadChannel();

    // Sends on the calling thread's channel. A cancelled send drops the thread's
    // channel and is thrown on; so is a reply overdue by the thread's
    // BridgeAnswerBound, which marks the bound expired and ends the server that
    // owes it: its other threads' calls are cancelled, and the next call starts a
    // new server. Every other exception passes through.
    template <class... Args>
    auto Call(std::uint32_t code, Args&&... arguments) {
        return OnThreadChannel([&](SharedMemoryBufferClient& channel) {
            return channel.Send(code, std::forward<Args>(arguments)...);
        });
    }
    // The same with a reply read as it grows (SharedMemoryBufferClient::SendStreamed);
    // a read of it that the reading thread's bound ends ends the server too.
    template <class Writer>
    std::shared_ptr<ShmReplyStream> CallStreamed(std::uint32_t code, Writer&& writer) {
        const std::uint64_t generation = generation_.load();
        std::shared_ptr<ShmReplyStream> stream =
            OnThreadChannel([&](SharedMemoryBufferClient& channel) { return channel.SendStreamed(code, writer); });
        stream->EndServerWhenOverdue([this, generation] { EndServer(generation); });
        return stream;
    }

    // Under the connection mutex: starts the server when there is none and sends
    // the create-thread request. Any failure of the exchange restarts the server
    // before it is thrown on.
    CreateServerThreadResult RequestServerThread(std::uint32_t clientThreadId, ShmThreadChannel& record);
    bool ServerExists() const;
    OdbcArchitecture Architecture() const noexcept { return architecture_; }
    // The start of the server that the next call reaches; raised each time a
    // server is ended or replaced.
    std::uint64_t Generation() const noexcept { return generation_.load(); }

    // The size of this connection's thread channels, which its servers are
    // started with: BridgeChannelSize, read at the first call that asks and
    // kept from then on. Throws what BridgeChannelSize throws, at every call
    // until a read succeeds.
    std::uint32_t ChannelSize() const;

    std::wstring GetManagementChannelName() const;
    std::wstring GetThreadChannelName(std::uint32_t clientThreadId) const;

private:
    friend void DestroyThreadChannel(void* record);

    template <class Send>
    auto OnThreadChannel(Send&& send) {
        CallScope scope(*this);
        const std::uint64_t generation = generation_.load();
        try {
            return send(GetThreadChannel());
        } catch (const SharedMemoryBufferClient::SendCanceledException&) {
            DropThreadChannel();
            throw;
        } catch (const SharedMemoryBufferClient::AnswerOverdueException&) {
            EndServer(generation);
            DropThreadChannel();
            throw;
        }
    }

    // A reply of that start came too late for the calling thread's bound, which
    // is marked expired. Ends the server of that start unless another has
    // replaced it meanwhile, or a thread holds the connection in an exchange of
    // its own (which its own bound ends); the next thread channel starts a new
    // one. Never waits.
    void EndServer(std::uint64_t generation) noexcept;
    // Takes the connection mutex, within the calling thread's BridgeAnswerBound
    // if it has one: past it throws SharedMemoryBufferClient::AnswerOverdueException.
    std::unique_lock<SteadyTimedMutex> LockConnection();

    std::unique_ptr<ShmThreadChannel> CreateThreadChannel();
    void Forget(ShmThreadChannel* record);
    void StartServer();
    void RestartServer();

    OdbcArchitecture architecture_;
    std::unique_ptr<IShmServerFactory> factory_;
    // Held across the create-thread exchange with the server.
    SteadyTimedMutex connectionMutex_;
    std::mutex registryMutex_;
    // Every thread's channel, so that none outlives the connection; each is
    // destroyed only by its own thread or by the connection's destruction.
    std::unordered_map<ShmThreadChannel*, std::unique_ptr<ShmThreadChannel>> registry_;
    Platform::Process::ThreadKey threadKey_;
    // Raised by a restart: a thread whose channel belongs to an older server
    // replaces its own channel at its next call.
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<int> callsInFlight_{0};
    std::atomic<bool> closing_{false};
    Platform::Ipc::CancelSignal closingSignal_;
    SharedMemoryBufferClient managementChannel_;
    // Read at the first call rather than at construction: the program builds
    // its bridges before any call, and only a call can report a bad setting.
    mutable std::once_flag threadChannelSizeRead_;
    mutable std::uint32_t threadChannelSize_ = 0;
    std::unique_ptr<IShmServer> server_;
};

}  // namespace Orlevant

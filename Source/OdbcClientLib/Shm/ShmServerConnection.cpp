// Server start and restart, create-thread exchanges and the lifetime of per-thread channels.
#include "OdbcClientLib/ShmServerConnection.h"

#include "OdbcClientLib/BridgeChannelSetting.h"

#include <array>
#include <stdexcept>
#include <vector>

namespace Orlevant {

// Gives each client thread its own channel to one shared server and replaces the channels when
// that server is replaced. A thread's record is found through the thread key; if it is missing or
// of an older generation, a new channel is made and its descriptors go to the server over the
// management channel, under connectionMutex_. The registry owns the records and the key holds bare
// pointers, so at thread exit the key's callback only asks the owner to forget the record. Calls
// are counted so that closing can wait for them before the server goes.
void DestroyThreadChannel(void* record) {
    if (record != nullptr) {
        auto* channel = static_cast<ShmThreadChannel*>(record);
        channel->owner->Forget(channel);
    }
}

namespace {

Platform::Ipc::CancelSignal MakeClosingSignal() {
    int error = 0;
    Platform::Ipc::CancelSignal signal = Platform::Ipc::CancelSignal::Create(error);
    if (!signal.IsValid()) {
        throw std::runtime_error("Unable to create thread management cancellation event: " +
                                 std::to_string(static_cast<unsigned>(error)));
    }
    return signal;
}

}  // namespace

// The management channel's name needs only the process id and this object's address, so it can be
// built while the members are still being initialized.
ShmServerConnection::ShmServerConnection(OdbcArchitecture architecture, std::unique_ptr<IShmServerFactory> factory)
    : architecture_(architecture),
      factory_(std::move(factory)),
      closingSignal_(MakeClosingSignal()),
      managementChannel_(ManagementChannelSize, GetManagementChannelName()) {
    int error = 0;
    if (!threadKey_.Create(&DestroyThreadChannel, error)) {
        throw std::runtime_error("Error calling FlsAlloc: " + std::to_string(static_cast<unsigned>(error)));
    }
}

ShmServerConnection::~ShmServerConnection() {
    Close();
    // The members end in reverse order: the thread key is deleted before the
    // channels in the registry are destroyed.
}

ShmServerConnection::CallScope::CallScope(ShmServerConnection& connection) : connection_(connection) {
    // Counted before closing is looked at, and closing is raised before the count
    // is read (both sequentially consistent): either Close waits for this call or
    // this call sees that it is closing.
    connection_.callsInFlight_.fetch_add(1);
    if (connection_.closing_.load()) {
        connection_.callsInFlight_.fetch_sub(1);
        // Close may have seen the raised count and gone to sleep on it, so taking the call back
        // must wake it too. The destructor does not run when the constructor throws.
        connection_.callsInFlight_.notify_all();
        throw SharedMemoryBufferClient::SendCanceledException(connection_.closingSignal_.Handle());
    }
}

ShmServerConnection::CallScope::~CallScope() {
    connection_.callsInFlight_.fetch_sub(1);
    connection_.callsInFlight_.notify_all();
}

void ShmServerConnection::Close() noexcept {
    // Every exchange in flight watches the closing signal and ends at once; the
    // calls then leave before the server and their channels go.
    closing_.store(true);
    closingSignal_.Raise();
    // wait returns once the count differs from inFlight, which need not mean zero: with two calls
    // it may wake at 1, load that and sleep again until 0.
    for (int inFlight = callsInFlight_.load(); inFlight != 0; inFlight = callsInFlight_.load()) {
        callsInFlight_.wait(inFlight);
    }
    std::lock_guard lock(connectionMutex_);
    server_.reset();
}

// Waiting for the mutex counts against the thread's bound as well, since another thread may hold
// it through a slow server start. Running out here reports the same exception as an overdue
// answer, though nothing was sent.
std::unique_lock<SteadyTimedMutex> ShmServerConnection::LockConnection() {
    const std::optional<BridgeAnswerBound::Deadline> deadline = BridgeAnswerBound::OfThisThread();
    if (!deadline) {
        return std::unique_lock(connectionMutex_);
    }
    std::unique_lock lock(connectionMutex_, deadline->until);
    if (!lock.owns_lock()) {
        throw SharedMemoryBufferClient::AnswerOverdueException(deadline->bound);
    }
    return lock;
}

std::uint32_t ShmServerConnection::ChannelSize() const {
    // The setting is read once, so the server and the thread channels agree on the size. If
    // reading throws, call_once does not count as done and the next call tries again.
    std::call_once(threadChannelSizeRead_, [this] { threadChannelSize_ = BridgeChannelSize(); });
    return threadChannelSize_;
}

std::wstring ShmServerConnection::GetManagementChannelName() const {
    return L"ThreadManagementChannel_" + std::to_wstring(Platform::Process::CurrentProcessId()) + L"_" +
           std::to_wstring(reinterpret_cast<std::uintptr_t>(this));
}

std::wstring ShmServerConnection::GetThreadChannelName(std::uint32_t clientThreadId) const {
    return L"VxOdbcShmThreadEvent_" + std::to_wstring(Platform::Process::CurrentProcessId()) + L"_" +
           std::to_wstring(reinterpret_cast<std::uintptr_t>(this)) + L"_" + std::to_wstring(clientThreadId);
}

SharedMemoryBufferClient& ShmServerConnection::GetThreadChannel() {
    auto* record = static_cast<ShmThreadChannel*>(threadKey_.Get());
    // The common path takes no lock: the record belongs to this thread, and generation_ is atomic.
    if (record != nullptr && record->generation == generation_.load()) {
        return record->channel;
    }
    if (record != nullptr) {
        // Its server was replaced; only this thread uses this channel, so it may go.
        DropThreadChannel();
    }
    std::unique_ptr<ShmThreadChannel> created = CreateThreadChannel();
    ShmThreadChannel* stored = created.get();
    {
        std::lock_guard lock(registryMutex_);
        // The registry must own the record before the key points to it, so that the thread's exit
        // finds it there. The pointer was taken earlier because the move empties created.
        registry_.emplace(stored, std::move(created));
    }
    threadKey_.Set(stored);
    return stored->channel;
}

void ShmServerConnection::DropThreadChannel() {
    auto* record = static_cast<ShmThreadChannel*>(threadKey_.Get());
    // Cleared before the record is destroyed, so the key never holds a dangling pointer.
    threadKey_.Set(nullptr);
    if (record != nullptr) {
        Forget(record);
    }
}

void ShmServerConnection::Forget(ShmThreadChannel* record) {
    // Declared ahead of the lock and so destroyed after it is released: a channel's destructor may
    // wait for an open reply, which must not hold up other threads at the registry.
    std::unique_ptr<ShmThreadChannel> removed;
    std::lock_guard lock(registryMutex_);
    const auto found = registry_.find(record);
    if (found != registry_.end()) {
        removed = std::move(found->second);
        registry_.erase(found);
    }
}

std::unique_ptr<ShmThreadChannel> ShmServerConnection::CreateThreadChannel() {
    const std::uint32_t threadId = Platform::Process::CurrentThreadId();
    auto record = std::make_unique<ShmThreadChannel>(GetThreadChannelName(threadId), ChannelSize(), *this);
    const CreateServerThreadResult result = RequestServerThread(threadId, *record);
    // The second alternative holds the server's error code. Throwing destroys the record, which is
    // not yet in the registry or the key.
    if (result.index() == 1) {
        throw std::runtime_error("Server failed to create thread: " + std::to_string(std::get<1>(result)));
    }
    record->serverThreadId = std::get<0>(result);
    const Platform::Ipc::WaitHandle closing = closingSignal_.Handle();
    // From here on, raising the closing signal ends this channel's waits. The handles are copied,
    // so a span over the local is enough.
    record->channel.SetExtraWaitHandles({&closing, 1});
    return record;
}

CreateServerThreadResult ShmServerConnection::RequestServerThread(std::uint32_t clientThreadId,
                                                                  ShmThreadChannel& record) {
    // Held through the whole exchange: the management channel is shared by all threads and carries
    // one request at a time.
    const std::unique_lock lock = LockConnection();
    if (server_ == nullptr) {
        StartServer();
    }
    try {
        const std::array<int, 2> handOver = record.channel.ServerDescriptors();
        CreateServerThreadResult result = managementChannel_.SendCreateThread(clientThreadId, record.baseName, handOver);
        // The server has its own copy by now. While ours stayed open, the doorbell would not hang
        // up when the server ends.
        record.channel.CloseServerEnd();
        // Read under the connection mutex, so no restart can come between the answer and the
        // generation recorded for it.
        record.generation = generation_.load();
        return result;
    } catch (...) {
        // After a failed exchange the state of the management channel is unknown, so the server is
        // replaced for later calls while this call still fails. During closing a new server would
        // only have to be ended again.
        if (!closing_.load()) {
            RestartServer();
        }
        throw;
    }
}

void ShmServerConnection::StartServer() {
    // The first start uses the server end made by the constructor. Later starts find it closed and
    // need a new pair.
    if (!managementChannel_.HasServerEnd()) {
        managementChannel_.RenewDoorbell();
    }
    const std::array<int, 2> management = managementChannel_.ServerDescriptors();
    server_ = factory_->CreateServer(architecture_, GetManagementChannelName(), ChannelSize(),
                                     ShmServerDescriptors{management[0], management[1]});
    managementChannel_.CloseServerEnd();
    std::vector<Platform::Ipc::WaitHandle> waits = server_->GetWaitHandles();
    // Management requests end on any of the server's own handles as well as on closing.
    waits.push_back(closingSignal_.Handle());
    managementChannel_.SetExtraWaitHandles(waits);
}

// Does not wait for the mutex: if another thread is busy with the connection, the server is left
// alone. The generation must match too, so a timeout under generation 3 cannot end the server of
// generation 4. The next thread to ask for a channel starts a new server.
void ShmServerConnection::EndServer(std::uint64_t generation) noexcept {
    BridgeAnswerBound::NoteExpired();
    const std::unique_lock lock(connectionMutex_, std::try_to_lock);
    if (!lock.owns_lock() || generation_.load() != generation || server_ == nullptr) {
        return;
    }
    // Channels of the ended server are replaced at their threads' next calls.
    generation_.fetch_add(1);
    server_.reset();
}

// The caller holds connectionMutex_. Raising the generation first makes existing thread channels
// stale even if the start fails.
void ShmServerConnection::RestartServer() {
    generation_.fetch_add(1);
    StartServer();
}

bool ShmServerConnection::ServerExists() const { return factory_->ServerExists(architecture_); }

}  // namespace Orlevant

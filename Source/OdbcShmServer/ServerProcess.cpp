// The management loop and the channel loop of each server thread.
#include "OdbcShmServer/ServerProcess.h"

#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"
#include "Platform/Process/ChildProcess.h"

#include <future>
#include <system_error>

namespace Orlevant {

namespace {

// The driver's calls run on a server thread: it takes the stack the system gives a
// thread by default, whatever "ulimit -s" the client was started with.
constexpr std::size_t kServerThreadStackBytes = 8 * 1024 * 1024;

}  // namespace

ServerThread::ServerThread(std::uint32_t channelSize, Platform::Ipc::Descriptor memory,
                           Platform::Ipc::Descriptor doorbell, const CallHandler& handler) {
    int error = 0;
    stop_ = Platform::Ipc::CancelSignal::Create(error);
    if (!stop_.IsValid()) {
        throw std::system_error(error, std::generic_category());
    }
    std::unique_ptr<SharedMemoryBufferServer> channel =
        SharedMemoryBufferServer::Open(channelSize, std::move(memory), std::move(doorbell), error);
    if (channel == nullptr) {
        throw std::system_error(error, std::generic_category());
    }
    const Platform::Ipc::WaitHandle stop = stop_.Handle();
    channel->SetExtraWaitHandles({&stop, 1});
    auto started = std::make_shared<std::promise<std::uint32_t>>();
    std::future<std::uint32_t> threadId = started->get_future();
    auto served = std::make_shared<std::unique_ptr<SharedMemoryBufferServer>>(std::move(channel));
    thread_ = Platform::Threads::SmallStackThread(
        [this, &handler, started, served] {
            started->set_value(Platform::Process::CurrentThreadId());
            Serve(std::move(*served), handler);
        },
        kServerThreadStackBytes);
    threadId_ = threadId.get();
}

ServerThread::~ServerThread() {
    stop_.Raise();
    thread_.Join();
}

void ServerThread::Serve(std::unique_ptr<SharedMemoryBufferServer> channel, const CallHandler& handler) {
    std::vector<Platform::Ipc::Descriptor> received;
    while (channel->WaitForRequest(0, received)) {
        AnswerRequest(channel->Data(), channel->Size(), handler, channel->Progress());
        channel->SignalReply();
    }
    // The channel closes here, before the thread is joined, so the client sees
    // the end of its server thread at once.
    channel.reset();
    ended_.store(true);
}

ServerProcess::ServerProcess(std::unique_ptr<SharedMemoryBufferServer> management, CallHandler handler,
                             std::uint32_t threadChannelSize)
    : management_(std::move(management)), handler_(std::move(handler)), threadChannelSize_(threadChannelSize) {}

std::uint32_t ServerProcess::StartThread(const CreateServerThreadRequest&, Platform::Ipc::Descriptor memory,
                                         Platform::Ipc::Descriptor doorbell) {
    threads_.remove_if([](const std::unique_ptr<ServerThread>& thread) { return thread->HasEnded(); });
    threads_.push_back(std::make_unique<ServerThread>(threadChannelSize_, std::move(memory), std::move(doorbell), handler_));
    return threads_.back()->ThreadId();
}

int ServerProcess::Run() {
    std::vector<Platform::Ipc::Descriptor> received;
    const ThreadStarter start = [this](const CreateServerThreadRequest& request, Platform::Ipc::Descriptor memory,
                                       Platform::Ipc::Descriptor doorbell) {
        return StartThread(request, std::move(memory), std::move(doorbell));
    };
    const CallHandler handler = ManagementHandler(received, start);
    // The management channel carries a channel's two descriptors with a request.
    while (management_->WaitForRequest(2, received)) {
        AnswerRequest(management_->Data(), management_->Size(), handler);
        received.clear();
        management_->SignalReply();
    }
    threads_.clear();
    return 0;
}

}  // namespace Orlevant

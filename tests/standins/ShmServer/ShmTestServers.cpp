// Real and scripted servers for the transport tests.
#include "ShmTestServers.h"

#include "OdbcShmServer/ServerProcess.h"
#include "OdbcShmServer/SharedMemoryBufferServer.h"
#include "OdbcShmServer/ServerRequests.h"

#include "CommonNonMfcLib/WideString.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace Orlevant;

namespace ShmTest {
namespace {

int PidOfProcessHandle(int handle) {
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(handle));
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("Pid:", 0) == 0) {
            return std::stoi(line.substr(4));
        }
    }
    return -1;
}

class RecordedServer : public IShmServer {
public:
    explicit RecordedServer(std::unique_ptr<Process> process) : process_(std::move(process)) {}
    std::vector<Platform::Ipc::WaitHandle> GetWaitHandles() const override { return process_->GetWaitHandles(); }

private:
    std::unique_ptr<Process> process_;
};

// A management channel answered on a thread of the test; stopped through the
// channel's extra wait handle, joined when the server ends.
class ThreadedServer : public IShmServer {
public:
    ~ThreadedServer() override { Stop(); }
    std::vector<Platform::Ipc::WaitHandle> GetWaitHandles() const override { return {never_.Handle()}; }

protected:
    std::unique_ptr<SharedMemoryBufferServer> OpenManagementChannel(const ShmServerDescriptors& descriptors) {
        int error = 0;
        never_ = Platform::Ipc::CancelSignal::Create(error);
        stop_ = Platform::Ipc::CancelSignal::Create(error);
        auto channel = SharedMemoryBufferServer::Open(
            ManagementChannelSize, Platform::Ipc::Descriptor(::fcntl(descriptors.managementMemory, F_DUPFD_CLOEXEC, 0)),
            Platform::Ipc::Descriptor(::fcntl(descriptors.managementDoorbell, F_DUPFD_CLOEXEC, 0)), error);
        const Platform::Ipc::WaitHandle stop = stop_.Handle();
        channel->SetExtraWaitHandles({&stop, 1});
        return channel;
    }
    void Stop() {
        if (thread_.joinable()) {
            stop_.Raise();
            thread_.join();
        }
    }

    std::thread thread_;

private:
    Platform::Ipc::CancelSignal never_;
    Platform::Ipc::CancelSignal stop_;
};

// Answers every create-thread request with the scripted result and ignores the
// per-thread channels.
class ScriptedServer : public ThreadedServer {
public:
    ScriptedServer(const ShmServerDescriptors& descriptors, std::function<CreateServerThreadResult()> answer)
        : channel_(OpenManagementChannel(descriptors)) {
        thread_ = std::thread([this, answer = std::move(answer)] {
            std::vector<Platform::Ipc::Descriptor> received;
            while (channel_->WaitForRequest(2, received)) {
                AnswerRequest(channel_->Data(), channel_->Size(), [&](std::uint32_t, BufferView&) -> ReplyWriter {
                    kept_.insert(kept_.end(), std::make_move_iterator(received.begin()),
                                 std::make_move_iterator(received.end()));
                    const CreateServerThreadResult result = answer();
                    return [result](BufferView& payload) { WriteCreateServerThreadResult(payload, result); };
                });
                received.clear();
                channel_->SignalReply();
            }
        });
    }
    // The thread answers on this object's channel: it stops before the members go.
    ~ScriptedServer() override { Stop(); }

private:
    std::unique_ptr<SharedMemoryBufferServer> channel_;
    // The per-thread channels stay open, unanswered, as long as the server lives.
    std::vector<Platform::Ipc::Descriptor> kept_;
};

// ServerProcess on a thread.
class InProcessServer : public ThreadedServer {
public:
    InProcessServer(const ShmServerDescriptors& descriptors, const CallHandler& handler,
                    std::uint32_t threadChannelSize) {
        thread_ = std::thread([channel = OpenManagementChannel(descriptors), handler, threadChannelSize]() mutable {
            ServerProcess(std::move(channel), handler, threadChannelSize).Run();
        });
    }
};

}  // namespace

std::unique_ptr<IShmServer> InProcessFactory::CreateServer(OdbcArchitecture, const std::wstring&,
                                                           std::uint32_t threadChannelSize,
                                                           const ShmServerDescriptors& descriptors) {
    ++started_;
    return std::make_unique<InProcessServer>(descriptors, handler_, threadChannelSize);
}

bool RecordingFactory::ServerExists(OdbcArchitecture architecture) const {
    return std::filesystem::is_regular_file(Utf16ToUtf8(GetShmServerPath(architecture)));
}

std::unique_ptr<IShmServer> RecordingFactory::CreateServer(OdbcArchitecture architecture, const std::wstring& argument,
                                                           std::uint32_t threadChannelSize,
                                                           const ShmServerDescriptors& descriptors) {
    // The i386 server runs as the program would start it: through qemu-i386
    // where the kernel cannot run it.
    const Platform::Process::ChildLaunch launch =
        MakeShmServerLaunch(architecture, argument, threadChannelSize, descriptors);
    auto process = std::make_unique<Process>(launcher_, launch);
    lastPid_ = PidOfProcessHandle(process->GetWaitHandles().at(0));
    ++started_;
    return std::make_unique<RecordedServer>(std::move(process));
}

std::unique_ptr<IShmServer> ScriptedFactory::CreateServer(OdbcArchitecture, const std::wstring&, std::uint32_t,
                                                          const ShmServerDescriptors& descriptors) {
    return std::make_unique<ScriptedServer>(descriptors, answer_);
}

bool IsRunning(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) {
        return false;
    }
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

bool EndsSoon(int pid) {
    for (int i = 0; i < 500; ++i) {
        if (!IsRunning(pid)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int ThreadCount(int pid) {
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

bool ReachesThreadCount(int pid, int expected) {
    for (int i = 0; i < 500; ++i) {
        if (ThreadCount(pid) == expected) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace ShmTest

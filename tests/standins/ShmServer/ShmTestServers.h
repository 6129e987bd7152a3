// Servers for the transport tests: the real programs (the i386 one emulated where the
// kernel cannot run it) and an in-process stand-in whose management replies are scripted.
#pragma once

#include "OdbcClientLib/ShmServerProcess.h"
#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"
#include "OdbcShmServer/ServerRequests.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ShmTest {

// Starts the real server programs and remembers the last one it started.
class RecordingFactory : public Orlevant::IShmServerFactory {
public:
    bool ServerExists(Orlevant::OdbcArchitecture architecture) const override;
    std::unique_ptr<Orlevant::IShmServer> CreateServer(Orlevant::OdbcArchitecture architecture,
                                                       const std::wstring& argument, std::uint32_t threadChannelSize,
                                                       const Orlevant::ShmServerDescriptors& descriptors) override;

    int ServersStarted() const { return started_.load(); }
    int LastServerPid() const { return lastPid_.load(); }

private:
    Platform::Process::ChildLauncher launcher_;
    std::atomic<int> started_{0};
    std::atomic<int> lastPid_{0};
};

// Answers create-thread requests as told and never answers on per-thread channels.
class ScriptedFactory : public Orlevant::IShmServerFactory {
public:
    explicit ScriptedFactory(std::function<Orlevant::CreateServerThreadResult()> answer)
        : answer_(std::move(answer)) {}
    bool ServerExists(Orlevant::OdbcArchitecture) const override { return true; }
    std::unique_ptr<Orlevant::IShmServer> CreateServer(Orlevant::OdbcArchitecture architecture,
                                                       const std::wstring& argument, std::uint32_t threadChannelSize,
                                                       const Orlevant::ShmServerDescriptors& descriptors) override;

private:
    std::function<Orlevant::CreateServerThreadResult()> answer_;
};

// The real server's management and thread loops on threads of the test, each
// per-thread request answered by the given handler.
class InProcessFactory : public Orlevant::IShmServerFactory {
public:
    explicit InProcessFactory(Orlevant::CallHandler handler) : handler_(std::move(handler)) {}
    bool ServerExists(Orlevant::OdbcArchitecture) const override { return true; }
    std::unique_ptr<Orlevant::IShmServer> CreateServer(Orlevant::OdbcArchitecture architecture,
                                                       const std::wstring& argument, std::uint32_t threadChannelSize,
                                                       const Orlevant::ShmServerDescriptors& descriptors) override;
    int ServersStarted() const { return started_.load(); }

private:
    Orlevant::CallHandler handler_;
    std::atomic<int> started_{0};
};

// Process state of a pid: true while it runs (a zombie counts as ended).
bool IsRunning(int pid);
// Polls for up to five seconds until the pid no longer runs.
bool EndsSoon(int pid);
// The number of threads of a process; polls up to five seconds for the expected count.
bool ReachesThreadCount(int pid, int expected);
int ThreadCount(int pid);

}  // namespace ShmTest

// VxlSQL on the road, signalled from another thread.
#include "SignalledRunFixture.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "ChildProcesses.h"

namespace VxlTest {

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

pid_t FindChild(pid_t parent, const std::string& name) {
    const std::vector<pid_t> children = ChildProcesses(parent, name);
    return children.empty() ? 0 : children.front();
}

bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    return !(stat >> pidText >> name >> state) || state == "Z";
}

ProcessResult SignalledRunFixture::RunAndSignal(const std::function<void(pid_t executor)>& signaller,
                                                const std::function<bool()>& ready,
                                                std::function<ProcessResult()> run) {
    if (!run) {
        run = [this] { return RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath()); };
    }
    std::atomic<bool> finished = false;
    std::thread watcher([&] {
        if (WaitFor([&] { return finished || ready(); }, std::chrono::seconds(30)) && !finished) {
            if (const pid_t executor = FindChild(::getpid(), "VxlSQL")) {
                signaller(executor);
            }
        }
    });
    const ProcessResult result = run();
    finished = true;
    watcher.join();
    return result;
}

}  // namespace VxlTest

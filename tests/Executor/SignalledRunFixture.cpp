// VxlSQL on the road, signalled from another thread.
#include "SignalledRunFixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "ChildProcesses.h"

namespace VxlTest {

// The condition is tried before the clock is read, so it runs at least once, and one that comes
// true during the last sleep still counts.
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
    // No child has pid 0, so a caller can test the result as a condition; it must not be passed to
    // kill(), where 0 means the caller's own process group.
    return children.empty() ? 0 : children.front();
}

namespace {

// The state letter of /proc/<pid>/stat; empty when the process is gone.
std::string ProcessState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    // The third word is the state: "42 (VxlSQL) S ..." gives "S". This holds while the command
    // name has no blank in it.
    return stat >> pidText >> name >> state ? state : "";
}

}  // namespace

bool Ended(pid_t pid) {
    const std::string state = ProcessState(pid);
    return state.empty() || state == "Z";
}

bool Stopped(pid_t pid) { return ProcessState(pid) == "T"; }

ProcessOptions Preloading(const std::string& library, const std::map<std::string, std::string>& variables) {
    const char* preloaded = std::getenv("LD_PRELOAD");
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    ProcessOptions options;
    // A preload already set stays in front, parted by a blank; the added sanitizer option comes
    // last, after a colon.
    options.environment = {
        {"LD_PRELOAD", std::string(preloaded == nullptr ? "" : std::string(preloaded) + " ") + library},
        {"ASAN_OPTIONS", std::string(sanitizerOptions == nullptr ? "" : sanitizerOptions) + ":verify_asan_link_order=0"}};
    options.environment.insert(variables.begin(), variables.end());
    return options;
}

ProcessResult SignalledRunFixture::RunAndSignal(const std::function<void(pid_t executor)>& signaller,
                                                const std::function<bool()>& ready,
                                                std::function<ProcessResult()> run) {
    if (!run) {
        run = [this] { return RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath()); };
    }
    std::atomic<bool> finished = false;
    std::thread watcher([&] {
        // As long as a run may take: a run held until it is signalled must get its signal.
        const auto runLimit = std::chrono::duration_cast<std::chrono::seconds>(ProcessOptions{}.deadline);
        // A run that ends before ready holds also ends the wait, and the second look at finished
        // then keeps the signaller from being called.
        if (WaitFor([&] { return finished || ready(); }, runLimit) && !finished) {
            if (const pid_t executor = FindChild(::getpid(), "VxlSQL")) {
                // Taken before the signaller is called, so time spent inside it counts too.
                signalled = std::chrono::steady_clock::now();
                signaller(executor);
            }
        }
    });
    const ProcessResult result = run();
    finished = true;
    // The watcher uses this call's locals by reference, so it must end before they go; the join
    // also makes signalled readable by the test.
    watcher.join();
    return result;
}

}  // namespace VxlTest

// StoppedBackend: a PostgreSQL server process stopped by a test and watched while it stands still.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "RepositoryAccess/MetaStatement.h"
#include "TestRepository.h"

namespace VxlTest {

// The server process of the statement's connection, asked on it.
inline std::string BackendOf(MetaStatement& statement) {
    TextColumn pid(32);
    statement.Bind(1, pid);
    if (!statement.Execute("SELECT pg_backend_pid()", "Attempt to read the server process has failed!\n") ||
        statement.Fetch("Attempt to read the server process has failed!\n") != FetchResult::Row) {
        return {};
    }
    statement.Reset();
    return pid.Value().str();
}

// Whether signal waits, sent and not yet handled, for the stopped process.
inline bool SignalPending(const std::string& pid, int signal) {
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0) {
            const std::uint64_t mask = std::stoull(line.substr(7), nullptr, 16);
            if ((mask >> (signal - 1)) & 1U) {
                return true;
            }
        }
    }
    return false;
}

// Polls until holds or within passes; whether it held. The program's own progress
// is what is waited for: within only ends a test that would otherwise wait for ever.
inline bool WaitUntil(const std::function<bool()>& holds, std::chrono::seconds within = std::chrono::seconds(90)) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A server process that the test stopped, continued on destruction at the latest.
class StoppedBackend {
public:
    StoppedBackend() = default;
    ~StoppedBackend() { Continue(); }
    StoppedBackend(const StoppedBackend&) = delete;
    StoppedBackend& operator=(const StoppedBackend&) = delete;

    bool Stop(const std::string& pid) {
        pid_ = pid;
        return !pid.empty() && kill(std::stoi(pid), SIGSTOP) == 0;
    }
    void Continue() {
        if (!pid_.empty()) {
            kill(std::stoi(pid_), SIGCONT);
            pid_.clear();
        }
    }

private:
    std::string pid_;
};

// Whether the server still runs a session in the process pid.
inline bool SessionRuns(DirectConnection& db, const std::string& pid) {
    return db.Scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + pid) != "0";
}

}  // namespace VxlTest

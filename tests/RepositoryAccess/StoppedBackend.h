// StoppedBackend: finding the PostgreSQL server process a test stops, and watching it while it stands still.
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
#include "StoppedProcess.h"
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
// is what is waited for: within only ends a test that would otherwise wait for ever,
// as a call still running after its bound of 9000 ms at most and as much again.
inline bool WaitUntil(const std::function<bool()>& holds, std::chrono::seconds within = std::chrono::seconds(40)) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Whether the server still runs a session in the process pid.
inline bool SessionRuns(DirectConnection& db, const std::string& pid) {
    return db.Scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + pid) != "0";
}

}  // namespace VxlTest

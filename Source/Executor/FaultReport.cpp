// The -2 report of a fault signal, written from a copy of the detail log kept ready for it.
#include "Executor/FaultReport.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <string>

#include "Executor/ExecutorRunState.h"
#include "Platform/Signals/FaultSignals.h"
#include "Platform/Signals/StopSignals.h"

namespace {

constexpr int kStandardOutput = 1;
constexpr std::size_t kMessageBytes = 96;
constexpr char kFailureLine[] = "-2\r\n";

// Each fault signal's message with its line end, made before any fault.
struct FaultMessage {
    int signalNumber = 0;
    char text[kMessageBytes] = {};
    std::size_t length = 0;
};

// In static storage, so that writing the report needs no allocation. The log's
// bytes are written before the length that covers them is published, so the
// handler, in whichever thread, reads only bytes already written.
struct PreparedReport {
    FaultMessage messages[std::size(Platform::Signals::kFaultSignals)];
    char log[RunCapacity::DetailLog + 1] = {};
    std::atomic<std::size_t> logLength = 0;
    std::atomic<bool> reportStarted = false;
};

PreparedReport prepared;

// Unused where AddressSanitizer reports faults itself (ReportFaultSignals).
[[maybe_unused]] void WriteFaultReport(int signalNumber) noexcept {
    if (prepared.reportStarted.load()) {
        return;
    }
    const FaultMessage* message = nullptr;
    for (const FaultMessage& candidate : prepared.messages) {
        if (candidate.signalNumber == signalNumber) {
            message = &candidate;
        }
    }
    if (message == nullptr) {
        return;
    }
    // The report as ReportRun writes a failed run's: the result code, the message,
    // the detail log, which ends with the message.
    Platform::Signals::WriteAllSafely(kStandardOutput, kFailureLine, sizeof kFailureLine - 1) &&
        Platform::Signals::WriteAllSafely(kStandardOutput, message->text, message->length) &&
        Platform::Signals::WriteAllSafely(kStandardOutput, prepared.log, prepared.logLength.load()) &&
        Platform::Signals::WriteAllSafely(kStandardOutput, message->text, message->length);
}

}  // namespace

std::string ReportFaultSignals() {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reports a fault itself, with the stack that made it.
#else
    for (std::size_t i = 0; i < std::size(Platform::Signals::kFaultSignals); ++i) {
        FaultMessage& message = prepared.messages[i];
        message.signalNumber = Platform::Signals::kFaultSignals[i];
        const std::string text = "The run was ended by signal " +
                                 Platform::Signals::SignalName(message.signalNumber) + " inside the program.\r\n";
        message.length = std::min(text.size(), kMessageBytes);
        std::memcpy(message.text, text.data(), message.length);
    }
    try {
        Platform::Signals::WriteOnFaultSignals(WriteFaultReport);
    } catch (const std::exception& error) {
        return error.what();
    }
#endif
    return {};
}

void NoteDetailLog(const CString& log) {
    const std::size_t length = std::min(static_cast<std::size_t>(log.GetLength()), sizeof prepared.log - 1);
    const std::size_t kept = prepared.logLength.load();
    // The log only grows, but for the cut at its capacity: then it is copied again.
    const std::size_t from = length >= kept && std::memcmp(prepared.log, log.GetString(), kept) == 0 ? kept : 0;
    prepared.logLength = std::min(from, kept);
    std::memcpy(prepared.log + from, log.GetString() + from, length - from);
    prepared.logLength = length;
}

void NoteReportStarted() { prepared.reportStarted = true; }

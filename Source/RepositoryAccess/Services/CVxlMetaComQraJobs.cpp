// QRA tasks run to their end: polling, message lines, status results and the row count they report.
#include "RepositoryAccess/CVxlMetaCom.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CommonBaseLib/Utf8Conversion.h"
#include "QraCallFrame.h"
#include "RepositoryAccess/QraJobRowCount.h"
#include "Services/QraClient.h"
#include "_COMMON/SchedulerActions.h"

namespace {

constexpr int kTaskPending = 3;
constexpr int kTaskRunning = 5;
constexpr int kTaskCompleted = 7;

int TaskStatusCode(const std::string& taskStatus) {
    int code = 0;
    CString text;
    JobStatusText(CString(taskStatus.substr(0, 1)), &code, text, 0);
    return code;
}

// The reply once the task has left the pending and running states.
Orlevant::QRA::Response RunToEnd(const Orlevant::QRA::Client& client, std::int32_t objectKey, std::int32_t actionType,
                                 std::int32_t sequenceId, std::int32_t taskId, std::chrono::milliseconds interval,
                                 int& code) {
    Orlevant::QRA::Response reply = client.InvokeJob(objectKey, actionType, sequenceId, taskId).get();
    code = TaskStatusCode(reply.taskStatus);
    while (code == kTaskPending || code == kTaskRunning) {
        std::this_thread::sleep_for(interval);
        reply = client.GetJobStatus(reply.runId).get();
        code = TaskStatusCode(reply.taskStatus);
    }
    return reply;
}

// One line per line feed of the message, as a line reader splits: no empty line
// after a final line feed, none for an empty text.
void AppendMessageLines(const Orlevant::QRA::TaskMessage& message, const std::wstring& text,
                        std::vector<CString>& lines) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) {
            end = text.size();
        }
        CString line;
        line.Format("%s: [%s] %s", message.messageTimestamp.c_str(), message.messageStatus.c_str(),
                    Orlevant::Utf16ToUtf8(text.substr(start, end - start)).c_str());
        lines.push_back(line);
        start = end + 1;
    }
}

// The number atol reads after the first occurrence of marker in line, in 64 bits
// (a count past the largest is taken as that).
bool NumberAfter(const CString& line, const char* marker, std::int64_t& number) {
    const int position = line.Find(marker);
    if (position < 0) {
        return false;
    }
    number = std::strtoll(line.GetString() + position + std::strlen(marker), nullptr, 10);
    return true;
}

}  // namespace

bool CVxlMetaCom::RunQraJob(int connectionKey, int objectKey, CString& error, std::vector<CString>& lines,
                            std::int32_t actionType) {
    return RunQraCall(error, [&] {
        const Orlevant::QRA::Client client = CreateQraClient(connectionKey, true);
        int code = 0;
        const Orlevant::QRA::Response reply = RunToEnd(client, objectKey, actionType, 0, 0, qraPollInterval, code);
        // All decoded first: a text that is no UTF-8 fails the call before it changes anything.
        std::vector<std::wstring> texts;
        for (const Orlevant::QRA::TaskMessage& message : reply.messages) {
            texts.push_back(Orlevant::Utf8ToUtf16(message.messageText));
        }
        for (std::size_t index = 0; index < reply.messages.size(); ++index) {
            const Orlevant::QRA::TaskMessage& message = reply.messages[index];
            if (message.messageStatus == "E") {
                error = message.messageText;
            }
            AppendMessageLines(message, texts[index], lines);
        }
        return code == kTaskCompleted;
    });
}

bool CVxlMetaCom::RunQraJobWithStatus(int connectionKey, int objectKey, std::int32_t actionType,
                                      std::int32_t sequenceId, std::int32_t taskId, CString& statusText,
                                      CString& resultCode, CString& message) {
    const bool completed = RunQraCall(message, [&] {
        const Orlevant::QRA::Client client = CreateQraClient(connectionKey, true);
        int code = 0;
        const Orlevant::QRA::Response reply =
            RunToEnd(client, objectKey, actionType, sequenceId, taskId, qraPollInterval, code);
        statusText = reply.taskStatus;
        resultCode = "C";
        if (code != kTaskCompleted) {
            message = "QRA operation failed.";
            return false;
        }
        message = "QRA operation completed successfully.";
        return true;
    });
    if (!completed) {
        statusText = "E";
        resultCode = "E";
    }
    return completed;
}

std::int64_t GetQraJobRowCount(const std::vector<CString>& lines) {
    std::int64_t count = -1;
    for (const CString& line : lines) {
        if (!NumberAfter(line, "Retrieved ", count) && !NumberAfter(line, "Exported ", count)) {
            NumberAfter(line, "Map output records=", count);
        }
    }
    return count;
}

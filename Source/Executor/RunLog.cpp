// LogMessage: last message, level filter, console echo and detail log.
#include "Executor/RunLog.h"

#include <cstdarg>
#include <cstdio>

#include "CommonNonMfcLib/Utf8Text.h"
#include "Executor/ExecutorRunState.h"
#include "Executor/Report.h"

namespace {

// Past this many characters the detail log takes no further message.
constexpr int kDetailLogFullAt = 60000;

bool EndsWithLineFeed(const CString& text) {
    return !text.IsEmpty() && text.GetAt(text.GetLength() - 1) == '\n';
}

}  // namespace

void LogMessage(const char* text, int level) {
    const CString message(text);
    const bool lineEndPresent = EndsWithLineFeed(message);
    const char* lineEnd = lineEndPresent ? "" : "\r\n";
    const ReportGuard guard;

    RunState.lastMessage = message + lineEnd;
    if (level > RunState.eventLevel) {
        return;
    }
    if (RunState.online) {
        std::fputs("Running ONLINE:\r\n ", stdout);
        std::fputs(message, stdout);
        std::fputs(lineEnd, stdout);
    }
    if (RunState.detailLog.GetLength() < kDetailLogFullAt) {
        // A long message is cut where the log's capacity ends.
        RunState.detailLog += message + lineEnd;
        if (RunState.detailLog.GetLength() > RunCapacity::DetailLog) {
            RunState.detailLog = RunState.detailLog.Left(
                static_cast<int>(Orlevant::Utf8BoundaryBefore(RunState.detailLog.str(), RunCapacity::DetailLog)));
        }
    }
}

void LogFormat(int level, const char* format, ...) {
    char text[MaxLogMessageLength + 1];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length > MaxLogMessageLength) {
        // The cut must not leave half a character at the end of the message.
        text[Orlevant::Utf8WithoutCutTail(text)] = '\0';
    }
    LogMessage(text, level);
}

std::string OnOneLine(const std::string& text) {
    std::string line;
    for (const char ch : text) {
        const bool lineEnd = ch == '\r' || ch == '\n';
        if (!lineEnd) {
            line += ch;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

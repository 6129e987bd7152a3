// LogMessage: last message, level filter, console echo and detail log.
#include "Executor/RunLog.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "CommonNonMfcLib/Utf8Text.h"
#include "Executor/ExecutorRunState.h"
#include "Executor/Report.h"

namespace {

// Past this many characters the detail log takes no further message.
constexpr int kDetailLogFullAt = 60000;

// The length of the line break that starts at at, 0 when none does: the breaks a
// reader of the report may split lines at (CR, LF, VT, FF, and in UTF-8 NEL, the
// line separator U+2028 and the paragraph separator U+2029).
std::size_t LineBreakLengthAt(const std::string& text, std::size_t at) {
    static constexpr std::string_view kWideBreaks[] = {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    const char ch = text[at];
    if (ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f') {
        return 1;
    }
    for (const std::string_view wide : kWideBreaks) {
        if (std::string_view(text).substr(at, wide.size()) == wide) {
            return wide.size();
        }
    }
    return 0;
}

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
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t breakLength = LineBreakLengthAt(text, at);
        if (breakLength == 0) {
            line += text[at++];
            continue;
        }
        at += breakLength;
        if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

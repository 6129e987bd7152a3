// LogMessage: last message, level filter, console echo and detail log.
#include "Executor/RunLog.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "CommonNonMfcLib/Utf8Text.h"
#include "Executor/ExecutorRunState.h"
#include "Executor/FaultReport.h"
#include "Executor/Report.h"

namespace {

// Past this many characters the detail log takes no further message.
constexpr int kDetailLogFullAt = 60000;

// The length of the control character that starts at at, 0 when none does: every
// character that a reader of the report may split lines at or that a terminal acts
// on (C0, DEL and, in UTF-8, C1 with NEL, the line separator U+2028 and the
// paragraph separator U+2029). Python's splitlines alone splits at FS, GS and RS.
std::size_t ControlCharacterLengthAt(const std::string& text, std::size_t at) {
    static constexpr std::string_view kSeparators[] = {"\xE2\x80\xA8", "\xE2\x80\xA9"};
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) {
        return 1;
    }
    const bool c1 = byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[at + 1]) <= 0x9F;
    if (c1) {
        return 2;
    }
    for (const std::string_view separator : kSeparators) {
        if (std::string_view(text).substr(at, separator.size()) == separator) {
            return separator.size();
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
        NoteDetailLog(RunState.detailLog);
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
        const std::size_t controlLength = ControlCharacterLengthAt(text, at);
        if (controlLength == 0) {
            line += text[at++];
            continue;
        }
        at += controlLength;
        if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

// The executor's leveled run log.
#pragma once

#include <string>

#include "_COMMON/LogLevels.h"

// Messages are formatted into a text of at most this many characters before logging.
constexpr int MaxLogMessageLength = 8191;

// Keeps text as the last message, and when level (one of LogLevel) is within the
// event level echoes it in interactive mode and appends it to the detail log while
// that holds fewer than 60,000 characters.
void LogMessage(const char* text, int level);
// printf form of LogMessage; the text is cut at MaxLogMessageLength bytes, on a
// character boundary.
void LogFormat(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The text with each run of control characters (C0 with TAB, CR and LF, DEL, C1 with
// NEL) and line or paragraph separators (U+2028, U+2029) made one blank and trailing
// blanks dropped: a message that a driver, the database or the repository wrote goes into
// the report's lines so, as it cannot then make lines of its own there (a result
// code, a success message).
std::string OnOneLine(const std::string& text);

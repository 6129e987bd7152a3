// The interactive path: six console prompts fill the run state.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sys/types.h>

#include "Executor/ExecutorRunState.h"
#include "Executor/RunInputs.h"
#include "Executor/RunLog.h"

namespace {

struct Prompt {
    const char* text;
    CString* field;
    int capacity;
    const char* tooLongFormat;
};

// Shows one prompt and reads its field; input that overflows the field fails the run.
void AskFor(const Prompt& prompt) {
    prompt.field->Empty();
    std::fputs(prompt.text, stdout);
    std::fflush(stdout);
    if (!ReadConsoleToken(*prompt.field, prompt.capacity)) {
        LogFormat(LogLevel::FatalInput, prompt.tooLongFormat, static_cast<ssize_t>(prompt.capacity));
        AbortRun();
    }
}

// The atol rule (leading number, 0 if none), but a number outside the 32-bit range
// is refused as the command line refuses it: wrapped, it would name another object.
void RequireNumber(const CString& text, int& number, const char* missingMessage, const char* invalidFormat) {
    if (text.IsEmpty()) {
        LogMessage(missingMessage, LogLevel::FatalInput);
        AbortRun();
        return;
    }
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        LogFormat(LogLevel::FatalInput, invalidFormat, text.GetString());
        AbortRun();
        return;
    }
    number = static_cast<int>(value);
}

}  // namespace

bool ReadConsoleToken(CString& field, int capacity) {
    for (;;) {
        const int ch = std::getchar();
        // A text holds no NUL, so a NUL ends the field like a line end does.
        if (ch == EOF || ch == '\t' || ch == '\n' || ch == '\0') {
            return true;
        }
        if (ch == '\r') {
            // CR LF is one line end, not an end and then an empty answer.
            const int next = std::getchar();
            if (next != '\n' && next != EOF) {
                std::ungetc(next, stdin);
            }
            return true;
        }
        if (field.GetLength() >= capacity) {
            return false;
        }
        field += static_cast<char>(ch);
    }
}

void ReadPrompts() {
    RunState.online = true;
    RunState.eventLevel = LogLevel::Trace;
    std::fputs("Running ONLINE: \r\n", stdout);

    AskFor({"ODBC Data Warehouse Connect: ", &RunState.dataSourceName, RunCapacity::DataSourceName,
            "Connection name is too long; maximum allowed length is %zd.\r\n"});
    if (RunState.dataSourceName.IsEmpty()) {
        RunState.dataSourceName = "VxlWarehouse";
    }
    AskFor({"Database User: ", &RunState.user, RunCapacity::User,
            "User name is too long; maximum allowed length is %zd.\r\n"});
    AskFor({"Password: ", &RunState.password, RunCapacity::Password,
            "Password is too long; maximum allowed length is %zd.\r\n"});
    AskFor({"Meta Schema : ", &RunState.schema, RunCapacity::Schema,
            "Meta schema is too long; maximum allowed length is %zd.\r\n"});
    if (RunState.schema.IsEmpty()) {
        RunState.schema = "dbo.";
    }
    RunState.updateMode = true;

    AskFor({"Object KEY : ", &RunState.objectKeyText, RunCapacity::ObjectKeyText,
            "Object key is too long; maximum allowed length is %zd.\r\n"});
    RequireNumber(RunState.objectKeyText, RunState.objectKey, "Object key required\r\n ",
                  "Object key %s is not a number in the range of a 32-bit integer.\r\n");
    AskFor({"Object TYPE : ", &RunState.objectTypeText, RunCapacity::ObjectTypeText,
            "Object type is too long; maximum allowed length is %zd.\r\n"});
    RequireNumber(RunState.objectTypeText, RunState.objectType, "Object type required\r\n ",
                  "Object type %s is not a number in the range of a 32-bit integer.\r\n");
}

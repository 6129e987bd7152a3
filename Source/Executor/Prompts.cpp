// The interactive path: six console prompts fill the run state.
#include <cstdio>
#include <cstdlib>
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
        LogFormat(1, prompt.tooLongFormat, static_cast<ssize_t>(prompt.capacity));
        AbortRun();
    }
}

void RequireNumber(const CString& text, int& number, const char* missingMessage) {
    if (text.IsEmpty()) {
        LogMessage(missingMessage, 1);
        AbortRun();
        return;
    }
    number = static_cast<int>(std::atol(text));
}

}  // namespace

bool ReadConsoleToken(CString& field, int capacity) {
    for (;;) {
        const int ch = std::getchar();
        if (ch == EOF || ch == '\t' || ch == '\n' || ch == '\r') {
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
    RunState.eventLevel = 9;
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
    RequireNumber(RunState.objectKeyText, RunState.objectKey, "Object key required\r\n ");
    AskFor({"Object TYPE : ", &RunState.objectTypeText, RunCapacity::ObjectTypeText,
            "Object type is too long; maximum allowed length is %zd.\r\n"});
    RequireNumber(RunState.objectTypeText, RunState.objectType, "Object type required\r\n ");
}

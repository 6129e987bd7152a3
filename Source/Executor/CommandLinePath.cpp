// The command-line path: parsed options into the run state.
#include <exception>
#include <stdexcept>
#include <sys/types.h>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "Executor/CommandLine.h"
#include "Executor/ExecutorRunState.h"
#include "Executor/RunInputs.h"
#include "Executor/RunLog.h"
#include "_COMMON/EnvironmentReference.h"

namespace {

// A value that does not fit its field is refused, never cut.
bool StoreField(CString& field, const std::string& value, int capacity, const char* tooLongFormat) {
    // The length is in bytes, and a value of exactly capacity bytes still fits. A refused value
    // leaves the field as it was.
    if (static_cast<int>(value.size()) > capacity) {
        LogFormat(LogLevel::FatalInput, tooLongFormat, static_cast<ssize_t>(capacity));
        // AbortRun copies RunState.lastMessage into the result, so the reason has to be logged
        // first.
        AbortRun();
        return false;
    }
    field = value;
    return true;
}

bool StoreExpandedField(CString& field, const std::string& value, int capacity, const char* tooLongFormat) {
    // Capacity is checked on the expanded text, since that is what the field will hold; the
    // reference itself may be shorter or longer.
    CString expanded(value);
    ExpandEnvironmentReference(expanded);
    return StoreField(field, expanded.str(), capacity, tooLongFormat);
}

// The && chain stops at the first value refused: one reason is logged, and the fields after it
// stay as they were. Only the four connection texts go through environment expansion; the work
// directory, output file and process type are taken as given.
bool StoreTexts(const CommandLineArguments& arguments) {
    return StoreExpandedField(RunState.dataSourceName, arguments.metaDsn, RunCapacity::DataSourceName,
                              "Connection name is too long; maximum allowed length is %zd.\r\n") &&
           StoreExpandedField(RunState.user, arguments.metaUserName, RunCapacity::User,
                              "User name is too long; maximum allowed length is %zd.\r\n") &&
           StoreExpandedField(RunState.password, arguments.metaPassword, RunCapacity::Password,
                              "Password is too long; maximum allowed length is %zd.\r\n") &&
           StoreExpandedField(RunState.schema, arguments.metaSchema, RunCapacity::Schema,
                              "Meta schema is too long; maximum allowed length is %zd.\r\n") &&
           StoreField(RunState.workDirectory, arguments.workDir, RunCapacity::WorkDirectory,
                      "Work directory is too long; maximum allowed length is %zd.\r\n") &&
           StoreField(RunState.outputFileName, arguments.outputFile, RunCapacity::OutputFileName,
                      "Output file name is too long; maximum allowed length is %zd.\r\n") &&
           StoreField(RunState.processTypeText, arguments.processType, RunCapacity::ProcessType,
                      "Process type is too long; maximum allowed length is %zd.\r\n");
}

void StoreArchitecture(const std::string& text) {
    CString expanded(text);
    ExpandEnvironmentReference(expanded);
    try {
        // An unknown architecture is not an error: the empty result leaves RunState.architecture
        // at its earlier value and the run goes on.
        if (const auto architecture = Orlevant::OdbcArchitectureFromUtf8(expanded.str())) {
            RunState.architecture = static_cast<int>(*architecture);
        }
    } catch (const std::range_error&) {
        // Text that is not UTF-8 names no architecture: the default stays.
    }
}

void StoreAction(const CommandLineArguments& arguments) {
    // Lower-casing a copy keeps the caller's spelling in RunState.processTypeText for the log.
    // "Update" sets updateMode true and customMode false; on success exactly one of the two is
    // true.
    CString action = RunState.processTypeText;
    action.MakeLower();
    if (action == "update" || action == "custom") {
        RunState.updateMode = action == "update";
        RunState.customMode = action == "custom";
        RunState.objectKey = arguments.objKey;
        RunState.objectType = arguments.objType;
        return;
    }
    LogMessage(GetUsageText().c_str(), LogLevel::FatalInput);
    LogFormat(LogLevel::FatalInput, "Action parameter was %s, object was %d ", RunState.processTypeText.GetString(),
              arguments.objKey);
    LogMessage("Action parameter must be procedure\r\n ", LogLevel::FatalInput);
    AbortRun();
}

// The user name and password are left out of the trace.
void LogSettings() {
    LogFormat(LogLevel::Trace, "Connection. %s", RunState.dataSourceName.GetString());
    LogFormat(LogLevel::Trace, "DSN Architecture. %s",
              Orlevant::OdbcArchitectureToUtf8(static_cast<Orlevant::OdbcArchitecture>(RunState.architecture))
                  .c_str());
    LogFormat(LogLevel::Trace, "Schema. %s", RunState.schema.GetString());
    LogFormat(LogLevel::Trace, "WorkDirectory. %s", RunState.workDirectory.GetString());
    LogFormat(LogLevel::Trace, "SQLOutputFile. %s", RunState.outputFileName.GetString());
    LogFormat(LogLevel::Trace, "ProcessType. %s", RunState.processTypeText.GetString());
}

}  // namespace

// Reports through RunState instead of a return value: after a refusal or a request for help,
// AbortRun has set skip and the failure code, which a caller has to check. argv is joined into one
// line and split again, because ParseCommandLine takes a single text.
void ReadCommandLine(int argc, const char* const* argv) {
    CommandLineArguments arguments;
    try {
        arguments = ParseCommandLine(JoinCommandLine(argc, argv).c_str());
    } catch (const boost::program_options::error& error) {
        // No option has reached RunState at this point, as parsing fills only the local arguments.
        LogFormat(LogLevel::Error, "Caught an exception during command line argument processing\r\n%s", error.what());
        AbortRun();
        return;
    }
    if (arguments.help) {
        // Reported like a failure with nothing logged before it, the usage text following.
        RunState.helpRequested = true;
        AbortRun();
        LogMessage(GetUsageText().c_str(), LogLevel::Error);
        return;
    }
    RunState.sequence = arguments.sequence;
    RunState.eventLevel = arguments.eventLevel;
    // On false, StoreField has already logged the reason and aborted the run.
    if (!StoreTexts(arguments)) {
        return;
    }
    StoreArchitecture(arguments.metaDsnArch);
    StoreAction(arguments);
    // Also reached when StoreAction has refused the action; AbortRun has taken the result message
    // by then.
    LogSettings();
}

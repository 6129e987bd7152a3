// The command-interpreter child: start through the interpreter, waits with time-out and cancel, exit code, end.
#include "TargetAccess/CommandInterpreterProcess.h"

#include <span>
#include <string>
#include <vector>

#include "_COMMON/EnvironmentReference.h"

namespace Orlevant {
namespace {

// Runs one command line through a shell as a child process and translates the child's state into
// the codes of the public interface. The constructor trims the text and starts the child at once,
// so an object that exists has a started child behind it. The waits, the kill and the exit code
// then all go through child_, and WaitResult gives both waits the same result codes.
constexpr const char* DefaultInterpreter = "/bin/sh";

int WaitResult(Platform::Process::ChildWaitOutcome outcome, int systemError, std::uint32_t* error) {
    switch (outcome) {
    case Platform::Process::ChildWaitOutcome::Ended:
        return WaitProcessEnded;
    case Platform::Process::ChildWaitOutcome::Cancelled:
        return WaitCancelled;
    case Platform::Process::ChildWaitOutcome::TimedOut:
        return WaitTimedOut;
    case Platform::Process::ChildWaitOutcome::Failed:
        break;
    }
    // Only a failed wait writes through error; after an end, a cancel or a time-out the caller's
    // variable keeps the value it had.
    if (error != nullptr) {
        *error = static_cast<std::uint32_t>(systemError);
    }
    return WaitFailed;
}

}  // namespace

CommandInterpreterProcess::CommandInterpreterProcess(const CString& commandLine) : commandLine_(commandLine) {
    commandLine_.Trim();
    if (commandLine_.IsEmpty()) {
        throw CommandInterpreterProcessException("Invalid command line", commandLine_, InvalidCommandLineCode);
    }
    Start();
}

void CommandInterpreterProcess::Start() {
    int found = 0;
    CString interpreter = GetEnvironmentValue("ComSpec", &found);
    if (found == 0 || interpreter.IsEmpty()) {
        interpreter = DefaultInterpreter;
    }
    // The same path serves as the program to start and as the child's first argument, as is the
    // custom for argument lists.
    const std::string program(static_cast<const char*>(interpreter));
    int error = 0;
    if (!child_.Start(program, {program, "-c", std::string(static_cast<const char*>(commandLine_))}, error)) {
        CString fullCommand;
        // This text is only for the exception. The child gets its arguments as a list, so the
        // quotes shown here are not part of what runs.
        fullCommand.Format("\"%s\" -c \"%s\"", static_cast<const char*>(interpreter),
                           static_cast<const char*>(commandLine_));
        throw CommandInterpreterProcessException("Unable to create the new process", fullCommand, error);
    }
}

int CommandInterpreterProcess::WaitForExitOrCancel(std::uint32_t timeoutMs, Platform::Ipc::WaitHandle cancel,
                                                   std::uint32_t* error) {
    int systemError = 0;
    const Platform::Ipc::WaitHandle cancels[] = {cancel};
    const auto outcome = child_.Wait(timeoutMs, cancels, systemError);
    return WaitResult(outcome, systemError, error);
}

int CommandInterpreterProcess::WaitForExit(std::uint32_t timeoutMs, std::uint32_t* error) {
    int systemError = 0;
    const auto outcome = child_.Wait(timeoutMs, {}, systemError);
    return WaitResult(outcome, systemError, error);
}

bool CommandInterpreterProcess::Terminate(std::uint32_t exitCode) {
    ICommandInterpreterProcess& self = *this;
    // A child that has already ended counts as success and is sent no kill, so its own exit code
    // stands.
    if (self.HasExited()) {
        return true;
    }
    int error = 0;
    return child_.Kill(exitCode, error);
}

bool CommandInterpreterProcess::HasExited() { return child_.HasEnded(); }

bool CommandInterpreterProcess::GetExitCode(std::uint32_t* exitCode) {
    ICommandInterpreterProcess& self = *this;
    // The status is asked for only after the end, so a running child gives false at once instead
    // of a wait.
    if (exitCode == nullptr || !self.HasExited()) {
        return false;
    }
    int error = 0;
    return child_.ExitCode(*exitCode, error);
}

std::shared_ptr<ICommandInterpreterProcess> CreateCommandInterpreterProcess(const CString& commandLine) {
    return std::make_shared<CommandInterpreterProcess>(commandLine);
}

}  // namespace Orlevant

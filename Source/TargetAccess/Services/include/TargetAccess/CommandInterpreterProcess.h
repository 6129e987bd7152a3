// One command line run by the command interpreter as a child process, with waits, exit code and termination.
#pragma once

#include <cstdint>
#include <memory>

#include "Platform/Ipc/SharedChannel.h"
#include "Platform/Mfc/CString.h"
#include "Platform/Process/IndependentChild.h"

namespace Orlevant {

// The code of a command line that is empty once trimmed.
constexpr int InvalidCommandLineCode = 4306;
// Results of the waits.
constexpr int WaitTimedOut = 0;
constexpr int WaitProcessEnded = 1;
constexpr int WaitFailed = 2;
constexpr int WaitCancelled = 3;

// Thrown only when the child cannot be started; caught by its own type.
class CommandInterpreterProcessException {
public:
    CommandInterpreterProcessException(const CString& messageText, const CString& commandLineText, int errorCode)
        : message(messageText), commandLine(commandLineText), code(errorCode) {}

    CString message;
    CString commandLine;
    int code = 0;
};

// Owned only through the shared owner CreateCommandInterpreterProcess returns,
// which destroys the concrete class; hence no public destructor here. None of
// these throws.
class ICommandInterpreterProcess {
public:
    virtual const CString& GetCommandLine() const = 0;
    // The process descriptor: readable once the child has ended.
    virtual const Platform::Ipc::WaitHandle& GetProcessHandle() const = 0;
    // Waits for the end or the cancel descriptor (readable = cancelled); the end
    // wins when both are ready. 1 ended, 3 cancelled, 0 time-out, else 2 with the
    // system's code stored through error when it is not null.
    virtual int WaitForExitOrCancel(std::uint32_t timeoutMs, Platform::Ipc::WaitHandle cancel,
                                    std::uint32_t* error) = 0;
    // 1 ended, 0 time-out, else 2 with the system's code stored through error.
    virtual int WaitForExit(std::uint32_t timeoutMs, std::uint32_t* error) = 0;
    // True when the child has already ended or the kill was sent; does not wait.
    virtual bool Terminate(std::uint32_t exitCode) = 0;
    virtual bool HasExited() = 0;
    // False, exitCode untouched, while the child runs or its status cannot be read.
    virtual bool GetExitCode(std::uint32_t* exitCode) = 0;

protected:
    ~ICommandInterpreterProcess() = default;
};

// The command runs as "<interpreter> -c <command>", the interpreter being ComSpec
// when set and not empty, else "/bin/sh". The command reaches it as one argument,
// byte for byte: quoting inside it is the command's own. Destroying the object
// leaves a running child running; it is reaped when it ends.
class CommandInterpreterProcess final : public ICommandInterpreterProcess {
public:
    // Throws CommandInterpreterProcessException {"Invalid command line", the
    // trimmed text, 4306} for a blank command, or {"Unable to create the new
    // process", the interpreter's command line, the system's code} when the
    // interpreter cannot be started.
    explicit CommandInterpreterProcess(const CString& commandLine);
    ~CommandInterpreterProcess() = default;

    const CString& GetCommandLine() const override { return commandLine_; }
    const Platform::Ipc::WaitHandle& GetProcessHandle() const override { return child_.Handle(); }
    int WaitForExitOrCancel(std::uint32_t timeoutMs, Platform::Ipc::WaitHandle cancel,
                            std::uint32_t* error) override;
    int WaitForExit(std::uint32_t timeoutMs, std::uint32_t* error) override;
    bool Terminate(std::uint32_t exitCode) override;
    bool HasExited() override;
    bool GetExitCode(std::uint32_t* exitCode) override;
    int GetProcessId() const { return child_.Pid(); }

private:
    void Start();

    CString commandLine_;
    Platform::Process::IndependentChild child_;
};

// Starts the command; what the constructor throws passes through.
std::shared_ptr<ICommandInterpreterProcess> CreateCommandInterpreterProcess(const CString& commandLine);

}  // namespace Orlevant

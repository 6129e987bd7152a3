// The tabular-model tool's run: the tool by client version, its shell-quoted command line, the wait and the logs.
#include "TargetAccess/VxlTabLauncher.h"

#include <sys/stat.h>

#include <string>
#include <system_error>

#include "CommonNonMfcLib/Util.h"
#include "Platform/Env/Environment.h"
#include "Platform/Files/PrivateFiles.h"
#include "Platform/Time/TickCount.h"
#include "TargetAccess/CommandInterpreterProcess.h"
#include "_COMMON/EnvironmentReference.h"

namespace {

// Runs an external tool on one object and collects its outcome in the launcher's fields. Run
// checks the settings, the object name and the tool, makes a directory for the logs and hands over
// to RunInLogDirectory, which builds the command line, starts it through the command interpreter
// and waits. ReadLogs then takes result code, message and lines from the logs before Run removes
// their directory. The return value tells how far the run got; resultCode holds the tool's own
// verdict. The functions at the end look up tool numbers by version and convert data source
// settings.
constexpr int DefaultToolNumber = 11;

// One argument for the shell, whatever it holds: single quotes, an embedded
// quote written as '\''. Object names come from users, so nothing in them may
// change the command.
CString ShellArgument(const CString& text) {
    CString quoted = text;
    // The quote is closed, an escaped one is written and the quoting opens again: it's becomes
    // 'it'\''s', which the shell reads as the one word it's.
    quoted.Replace("'", "'\\''");
    return "'" + quoted + "'";
}

CString MetaOption(const char* option, const char* variable) {
    CString text;
    // The option holds a reference made from the variable's name, not the launcher's own value. As
    // the whole is in single quotes, the shell passes the reference on without expanding it.
    text.Format("%s=%s", option, static_cast<const char*>(MakeEnvironmentReference(variable)));
    return ShellArgument(text) + " ";
}

}  // namespace

VxlTabLauncher::VxlTabLauncher(structVxlObject* objectRecord, structVxlTarget* targetRecord)
    : object(objectRecord), target(targetRecord) {
    const std::string directory = Platform::Env::ExecutableDirectory();
    if (!directory.empty()) {
        // The tool's name is appended directly to this directory, so the slash at its end is
        // needed.
        toolDirectory = Orlevant::Util::WithTrailingChar(directory.c_str(), '/', false);
    }
}

bool VxlTabLauncher::IsConfigured() const {
    // Run relies on this test before it reads object->name. A databaseType of -1 stands for one
    // that was not set.
    return object != nullptr && !object->name.IsEmpty() && !dataSource.IsEmpty() && databaseType != -1;
}

CString VxlTabLauncher::GetToolName() const {
    int number = target != nullptr ? LookupSqlServerToolNumber(target->connection.attributes.msasDbClientVersion) : 0;
    // Both a missing target and a version without a number arrive here as 0 and get the default,
    // which gives the name VxlTab11.
    if (number == 0) {
        number = DefaultToolNumber;
    }
    CString name;
    name.Format("VxlTab%d", number);
    return name;
}

bool VxlTabLauncher::FileExists(const CString& path) {
    struct stat info {};
    // A directory of the tool's name does not count as the tool. Whether the file may be executed
    // is not tested here.
    return ::stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}

CString VxlTabLauncher::MakeLogFileName(const CString& name, const CString& extension) const {
    CString fileName = name;
    // A slash in the object's name would point into a directory that does not exist. With the name
    // "a/b", the tick count 500 and the extension "err" the file is vxl_tabular_a_b_500.err.
    fileName.Replace('/', '_');
    CString path;
    path.Format("%svxl_tabular_%s_%d.%s",
                static_cast<const char*>(Orlevant::Util::WithTrailingChar(logDirectory, '/', false)),
                static_cast<const char*>(fileName), static_cast<int>(Platform::Time::TickCount()),
                static_cast<const char*>(extension));
    return path;
}

// Needs logDirectory to be set, as both log names are built on it, and hands the names back so
// that ReadLogs opens the same files. The text ends with a space because the caller appends the
// action options and the object name.
CString VxlTabLauncher::BuildCommandLine(CString& errorLogName, CString& auditLogName) const {
    errorLogName = MakeLogFileName(object->name, "err");
    auditLogName = MakeLogFileName(object->name, "aud");
    CString text = ShellArgument(toolDirectory + GetToolName()) + " " + ShellArgument("--environment-meta-options") +
                   " ";
    text += MetaOption("--meta-dsn", "ZARN_META_DSN");
    text += MetaOption("--meta-database", "ZARN_META_DB");
    text += MetaOption("--meta-schema", "ZARN_META_SCHEMA");
    CString number;
    number.Format("--meta-db-type=%d", databaseType);
    text += ShellArgument(number) + " ";
    text += ShellArgument("--audit-log=" + auditLogName) + " ";
    text += ShellArgument("--detail-log=" + errorLogName) + " ";
    // The user and password fields only decide whether their option is present.
    if (!user.IsEmpty()) {
        text += MetaOption("--meta-user", "ZARN_META_USER");
    }
    if (!password.IsEmpty()) {
        text += MetaOption("--meta-password", "ZARN_META_PWD");
    }
    text += MetaOption("--meta-dsn-arch", "ZARN_META_DSN_ARCH");
    return text;
}

int VxlTabLauncher::Run(const CString& actionOptions, std::uint32_t timeoutMs) {
    if (!IsConfigured()) {
        return TabularRunNotConfigured;
    }
    // ReportTabularResult shows an exit code only when this is true, so it must be false on the
    // early returns below.
    started = false;
    // The name ends the tool's line, and a tool may read options wherever they
    // stand on it: a user's name that it would take for one must not reach it.
    if (object->name[0] == '-') {
        CString text;
        text.Format("The object name \"%s\" begins with \"-\", which the Orlevant MSAS Tabular executable would "
                    "read as an option; the tool was not started.",
                    static_cast<const char*>(object->name));
        detailLines.push_back(text);
        return TabularRunFailed;
    }
    if (!FileExists(toolDirectory + GetToolName())) {
        return TabularToolNotFound;
    }
    // Logs at names others can guess in a shared directory could be planted or
    // read by another user; a directory of the run's own keeps them ours.
    std::string errorText;
    const std::string directory = Platform::Files::MakeRunDirectory("vxl_tabular_", errorText);
    if (directory.empty()) {
        detailLines.push_back("Unable to create a directory for the tool's logs: " + CString(errorText.c_str()));
        return TabularRunFailed;
    }
    logDirectory = directory.c_str();
    const int result = RunInLogDirectory(actionOptions, timeoutMs);
    // The logs have been read by now. A failed removal adds a detail line but does not change the
    // result.
    if (!Platform::Files::RemoveDirectoryTree(directory)) {
        detailLines.push_back("The directory of the tool's logs \"" + logDirectory + "\" could not be removed.");
    }
    logDirectory.Empty();
    return result;
}

int VxlTabLauncher::RunInLogDirectory(const CString& actionOptions, std::uint32_t timeoutMs) {
    CString errorLogName;
    CString auditLogName;
    // The action options are quoted as a whole and so reach the tool as one argument.
    const CString command =
        BuildCommandLine(errorLogName, auditLogName) + ShellArgument(actionOptions) + " " + ShellArgument(object->name);
    int result = TabularRunDone;
    try {
        const auto process = Orlevant::CreateCommandInterpreterProcess(command);
        // Set only once the child exists: if the start throws, it stays false and the report
        // leaves out the exit code.
        started = true;
        const int waited = process->WaitForExit(timeoutMs, &waitError);
        if (waited != Orlevant::WaitProcessEnded) {
            // A tool still running has not finished its logs: end it rather than
            // read a half-written audit log as its outcome.
            process->Terminate(TabularTimeoutCode);
            // Waits until the child is really gone, so that its exit code can be read and the
            // error log no longer grows.
            process->WaitForExit(Platform::Process::WaitWithoutLimit, nullptr);
            if (waited == Orlevant::WaitTimedOut) {
                // A time-out writes no system code, so this one is stored in its place; a failed
                // wait keeps the code the system gave.
                waitError = TabularTimeoutCode;
                CString text;
                text.Format("The Orlevant MSAS Tabular executable did not finish within %u ms and was ended.",
                            timeoutMs);
                detailLines.push_back(text);
            }
            result = TabularRunFailed;
        }
        process->GetExitCode(&exitCode);
    } catch (const Orlevant::CommandInterpreterProcessException& failure) {
        CString text;
        text.Format("The Orlevant MSAS Tabular executable could not be started: %s (error %d: %s).",
                    static_cast<const char*>(failure.message), failure.code,
                    std::system_category().message(failure.code).c_str());
        detailLines.push_back(text);
        return TabularRunFailed;
    }
    // After a forced end only the error log is read, and the audit log is left alone.
    ReadLogs(auditLogName, errorLogName, result == TabularRunDone, result);
    return result;
}

void VxlTabLauncher::ReadLogs(const CString& auditLogName, const CString& errorLogName, bool finished,
                              int& result) {
    if (finished) {
        CStringArray details;
        if (Orlevant::Util::ReadResultFile(auditLogName, resultCode, message, &details, true)) {
            // The audit log's details replace lines gathered earlier, while the error log's lines
            // further down are added to those already there.
            detailLines.clear();
            for (int index = 0; index < details.GetSize(); ++index) {
                detailLines.push_back(details[index]);
            }
        } else {
            CString text;
            text.Format("Unable to open the audit file \"%s\"", static_cast<const char*>(auditLogName));
            detailLines.push_back(text);
            // Turns a finished run into a failed one, since without the audit log there is no
            // verdict to report. The change reaches Run through the reference.
            result = TabularRunFailed;
        }
    }
    CStringArray lines;
    // An error log that cannot be read is passed over and does not affect the result.
    if (Orlevant::Util::ReadTextFileLines(errorLogName, lines)) {
        for (int index = 0; index < lines.GetSize(); ++index) {
            errorLogLines.push_back(lines[index]);
        }
    }
}

const VersionTable& GetSqlServerToolNumbers() { return SqlServerVersions; }

const VersionTable& GetSsisToolNumbers() { return SsisVersions; }

int LookupSqlServerToolNumber(const CString& version) { return LookUpVersion(SqlServerVersions, version); }

int LookupSsisToolNumber(const CString& version) { return LookUpVersion(SsisVersions, version); }

DataSourceWithArchitecture DataSourceWithArchitecture::FromTexts(const CString& dataSource,
                                                                 const CString& architectureText) {
    DataSourceWithArchitecture record;
    if (IsNoVersionChosen(dataSource)) {
        return record;
    }
    record.isSet = true;
    record.name = dataSource;
    // Only the exact text "64" gives 64 bits; anything else, an empty text included, gives 32.
    record.architecture =
        architectureText == "64" ? Orlevant::OdbcArchitecture::Bits64 : Orlevant::OdbcArchitecture::Bits32;
    return record;
}

std::pair<CString, CString> DataSourceWithArchitecture::ToTexts() const {
    if (!isSet) {
        // A record that is not set always writes "64", whatever its architecture field holds.
        return {NotAvailableText, "64"};
    }
    return {name, architecture == Orlevant::OdbcArchitecture::Bits64 ? "64" : "32"};
}

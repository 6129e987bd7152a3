// Tabular targets: the launcher filled from the repository settings, and a run's outcome reported.
#include "TargetAccess/TargetOperations.h"

#include "CommonNonMfcLib/SystemMessages.h"
#include "TargetAccess/VxlTabLauncher.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {

// Prepares a tabular run and turns its outcome into the state that callers of the target
// operations read: lastRetCode, lastError and statementLog. This method fills a launcher from the
// global repository settings; the launcher keeps the two pointers as they are, so object and
// target must outlive it. After the run, ReportTabularResult takes the run's result together with
// the launcher's fields.
VxlTabLauncher TargetOperations::MakeTabularLauncher(structVxlObject* object, structVxlTarget* target) {
    VxlTabLauncher launcher(object, target);
    launcher.dataSource = MetaDsn;
    launcher.user = MetaUser;
    launcher.password = MetaPassword;
    launcher.schemaName = MetaSchema;
    launcher.schemaPrefix = MetaSchema;
    launcher.databaseType = MetaDatabaseType;
    launcher.architecture = MetaDsnArchitecture;
    return launcher;
}

void TargetOperations::ReportTabularResult(int runResult, const VxlTabLauncher& launcher) {
    const auto appendMessage = [this](const CString& line) { statementLog += line + statementSeparator; };
    switch (runResult) {
    case TabularRunDone:
        lastError.Empty();
        // A run that was carried through can still have failed: only the tool's result code 1
        // gives 0 here. With another code and the detail lines "a" and "b", lastError becomes both
        // lines, each with a line end, and the log gets them too.
        lastRetCode = launcher.resultCode == 1 ? 0 : -1;
        for (const CString& line : launcher.detailLines) {
            if (launcher.resultCode != 1) {
                lastError += line + "\r\n";
            }
            appendMessage(line);
        }
        for (const CString& line : launcher.errorLogLines) {
            appendMessage(line);
        }
        appendMessage(launcher.message);
        break;
    case TabularRunFailed: {
        lastRetCode = -1;
        // A tool that never started has no exit code: the detail lines say why.
        lastError.Empty();
        if (launcher.started) {
            lastError.Format("The Orlevant MSAS Tabular executable exited with the code %d. Wait error code %d.",
                             static_cast<int>(launcher.exitCode), static_cast<int>(launcher.waitError));
            appendMessage(lastError);
            // Added only when the exit code has a known status text, so an ordinary code leaves no
            // blank entry.
            const CString statusText = GetNtStatusText(launcher.exitCode).c_str();
            if (!statusText.IsEmpty()) {
                appendMessage(statusText);
            }
        }
        // Why the run failed (no audit log, a time-out) is the launcher's detail
        // text; without it the report would not say what went wrong.
        for (const CString& line : launcher.detailLines) {
            // The line end goes between entries only: a tool that never started, with one detail
            // line, gives exactly that line as lastError.
            lastError += (lastError.IsEmpty() ? "" : "\r\n") + line;
            appendMessage(line);
        }
        for (const CString& line : launcher.errorLogLines) {
            appendMessage(line);
        }
        break;
    }
    case TabularRunNotConfigured:
        lastRetCode = -1;
        lastError = "Unable to extract tabular metadata from the Data Warehouse due to a missing required parameter.";
        appendMessage(lastError);
        break;
    case TabularToolNotFound:
        lastRetCode = -1;
        lastError = "The Orlevant MSAS Tabular executable was not found. ";
        // Without a directory the tool is looked up by its bare name, which the system resolves
        // against the current directory.
        if (launcher.toolDirectory.IsEmpty()) {
            lastError += "Looked in the process's current working directory.";
        } else {
            lastError.AppendFormat("Looked in the %s directory.", static_cast<const char*>(launcher.toolDirectory));
        }
        appendMessage(lastError);
        break;
    // An unknown result leaves lastRetCode, lastError and the log as they were.
    default:
        break;
    }
}

}  // namespace Orlevant::TargetAccess

// VxlTabLauncher: one run of the tabular-model tool for an object, with its audit and error logs read back.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "Platform/Mfc/CString.h"
#include "_COMMON/SqlServerVersions.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlObject.h"

// Results of VxlTabLauncher::Run.
constexpr int TabularRunDone = 0;
constexpr int TabularRunFailed = 1;
constexpr int TabularRunNotConfigured = 2;
constexpr int TabularToolNotFound = 3;
// The time-out the callers give a run, in milliseconds.
constexpr std::uint32_t TabularRunTimeoutMs = 300000;
// The exit code given to a tool ended for running past its time-out, and the wait
// error reported for it: the system's code of a wait that timed out.
constexpr std::uint32_t TabularTimeoutCode = 258;

// Release name to tool number: the SQL Server and SSIS version tables.
const VersionTable& GetSqlServerToolNumbers();
const VersionTable& GetSsisToolNumbers();
// 0 for a name not in the table (letter case counts).
int LookupSqlServerToolNumber(const CString& version);
int LookupSsisToolNumber(const CString& version);

// A data source name with its architecture; "Not Available" stands for none.
struct DataSourceWithArchitecture {
    bool isSet = false;
    CString name = NotAvailableText;
    Orlevant::OdbcArchitecture architecture = Orlevant::OdbcArchitecture::Bits64;

    // Not set for an empty name or "Not Available" in any letter case; else the
    // name with "64" read as 64-bit and any other architecture text as 32-bit.
    static DataSourceWithArchitecture FromTexts(const CString& dataSource, const CString& architectureText);
    // (name, "32" or "64"); ("Not Available", "64") when not set.
    std::pair<CString, CString> ToTexts() const;
};

// Serves one run: construct, fill, Run once, read back. Not shared between
// threads during Run. The repository values never reach the command line: the
// tool reads them from the environment through "VXENV~" references.
class VxlTabLauncher {
public:
    VxlTabLauncher(structVxlObject* objectRecord, structVxlTarget* targetRecord);

    // True when the object's name and the data source are set and the database
    // type is known.
    bool IsConfigured() const;
    // "VxlTab<n>" by the target connection's client version; "VxlTab11" for a
    // version not in the table.
    CString GetToolName() const;
    // True when the path exists and is not a directory.
    static bool FileExists(const CString& path);
    // "<log directory>/vxl_tabular_<name>_<tick>.<extension>"; a "/" in the name
    // becomes "_" so the name stays inside the log directory.
    CString MakeLogFileName(const CString& name, const CString& extension) const;
    // The tool's command line up to the action options, every argument quoted for
    // the shell; sets both log names inside the log directory.
    CString BuildCommandLine(CString& errorLogName, CString& auditLogName) const;
    // 0 ran and its audit log was read, 1 the tool could not be started (the
    // system's reason), was refused an object name that begins with "-" (the tool
    // would read it as an option), did not finish in time (it is then ended), or
    // left no readable audit log (the reason is added to the detail lines), 2 not
    // configured, 3 tool not found. The logs live in a private directory of the
    // run that is removed afterwards; one that cannot be removed is named in the
    // detail lines.
    int Run(const CString& actionOptions, std::uint32_t timeoutMs);

    CString toolDirectory;
    CString dataSource;
    CString user;
    CString password;
    CString schemaName;
    CString schemaPrefix;
    int architecture = 0;
    int databaseType = -1;
    structVxlObject* object = nullptr;
    structVxlTarget* target = nullptr;
    std::uint32_t exitCode = 0;
    std::uint32_t waitError = 0;
    int resultCode = 0;
    CString message;
    std::vector<CString> detailLines;
    std::vector<CString> errorLogLines;
    // The private directory of the current run; empty outside Run.
    CString logDirectory;
    // Whether the last Run started the tool; a run refused or failed before
    // that has no exit code to report.
    bool started = false;

private:
    int RunInLogDirectory(const CString& actionOptions, std::uint32_t timeoutMs);
    // Reads the error log, and the audit log only of a run that finished; a missing
    // audit log makes the result a failure.
    void ReadLogs(const CString& auditLogName, const CString& errorLogName, bool finished, int& result);
};

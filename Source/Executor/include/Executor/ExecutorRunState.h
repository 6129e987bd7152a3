// The executor's one record of the run: inputs, progress, log and result.
#pragma once

#include <sql.h>

#include <memory>
#include <optional>
#include <vector>

#include "Executor/OdbcSession.h"
#include "Platform/Mfc/CStdioFile.h"
#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/LogLevels.h"

// Capacities of the run's texts, in characters without the terminator.
namespace RunCapacity {
constexpr int DataSourceName = 128;
constexpr int User = 1027;
constexpr int Password = 1027;
constexpr int Schema = 259;
constexpr int WorkDirectory = 1026;
constexpr int OutputFileName = 1026;
constexpr int ProcessType = 66;
constexpr int ObjectKeyText = 64;
constexpr int ObjectTypeText = 64;
constexpr int ProcedureName = 64;
constexpr int SourceDataSourceName = 66;
constexpr int SourceUser = 1026;
constexpr int SourcePassword = 1026;
constexpr int DetailLog = 65535;
}  // namespace RunCapacity

constexpr int ResultSuccess = 1;
constexpr int ResultFailure = -2;

// Read and written by the executor front end only, on the main thread; the log,
// the result and the report also by a thread that ends the run early, under the
// report's guard (Report.h).
struct ExecutorRunState {
    CString dataSourceName;
    CString user;
    CString password;
    CString schema;
    int architecture = 0;  // 0 a 32-bit, 1 a 64-bit data source
    int sequence = 0;
    CString sequenceText;
    int eventLevel = LogLevel::Warning;
    CString workDirectory;
    CString outputFileName;
    CString processTypeText;
    bool updateMode = false;
    bool customMode = false;
    int objectKey = 0;
    int objectType = 0;
    CString objectKeyText;
    CString objectTypeText;
    CString procedureName;

    // Repository connection (the executor's own two, apart from the pool). The
    // handles are views of their owner, which clears them when it frees them; the
    // owners are emptied when the run ends, before the ODBC layer goes away.
    DatabaseType repositoryDatabaseType = DbLocal;
    SQLHENV repositoryEnvironment = nullptr;
    SQLHDBC repositoryConnection1 = nullptr;
    SQLHDBC repositoryConnection2 = nullptr;
    std::optional<OdbcSession> repositoryHandles;
    CString driverText;
    CString databaseText;
    bool sqlServerSeen = false;
    bool oracleSeen = false;
    bool db2Seen = false;
    CString serverName;
    std::unique_ptr<CVxlMetaCom> meta;
    std::unique_ptr<Orlevant::TargetAccess::TargetOperations> targetOperations;

    // The SQL block and where it runs.
    int procedureKey = 0;
    char procedureType = '\0';
    int connectionKey = 0;
    CString sourceDataSourceName;
    CString sourceUser;
    CString sourcePassword;
    int sourceArchitecture = 0;
    SQLHENV sourceEnvironment = nullptr;  // views of sourceHandles, as above
    SQLHDBC sourceConnection = nullptr;
    std::optional<OdbcSession> sourceHandles;
    std::vector<CString> procedureLines;
    CStdioFile output;
    CStdioFile outputLock;  // open, and so locked, for the rest of the process's life
    int rowCounter = 0;

    bool online = false;
    bool skip = false;
    bool helpRequested = false;  // the usage text was asked for: not a failed run
    int resultCode = ResultSuccess;
    CString resultMessage;
    CString lastMessage;
    CString detailLog;
};

extern ExecutorRunState RunState;

// Marks the run failed and skipped; the last logged message becomes the result message.
void AbortRun();

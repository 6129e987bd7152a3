// The executor's one record of the run: inputs, progress, log and result.
#pragma once

#include "Platform/Mfc/CString.h"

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

// Read and written by the executor front end only, on the main thread.
struct ExecutorRunState {
    CString dataSourceName;
    CString user;
    CString password;
    CString schema;
    int architecture = 0;  // 0 a 32-bit, 1 a 64-bit data source
    int sequence = 0;
    CString sequenceText;
    int eventLevel = 3;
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

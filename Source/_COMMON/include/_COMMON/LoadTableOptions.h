// Load-table options: load types and the option text of a load table, parsed and composed.
#pragma once

#include <climits>
#include <string>

#include "Platform/Mfc/CString.h"
#include "_COMMON/ProcedureTypes.h"

// Text case of SSIS source and target names.
enum SsisNameCase : int {
    SsisCaseUpper = 1,
    SsisCaseLower = 2,
    SsisCaseNone = 3,        // sources; "EXPLICITNONE" for targets
    SsisCaseUnchanged = 4,   // targets only; stored as "NONE"
};

// SSIS data-flow settings kept in a load table's option text.
struct structVxlSsisOptions {
    int tableLock = 1;
    int count = 1;
    CString batchSize;
    CString commitSize = CString(std::to_string(INT_MAX));
    CString mode;
    CString upsertKey;
    int rollback = 0;
    int useStage = 0;
    CString columnEncapsulation;
    int sourceCase = SsisCaseNone;
    int targetCase = SsisCaseUnchanged;
    int fastLoad = 1;  // kept by a parse of a text without the entry
    int destUseDefaultCodePage = 0;
    int sourceUseDefaultCodePage = 0;
    int destCodePageSet = 0;
    int destCodePage = 0;
    int sourceCodePageSet = 0;
    int sourceCodePage = 0;
    // The numbers of the two texts above, worked out by the load-table reader.
    int commitInterval = 0;
    int batchSizeValue = 0;
    int batchSizeGiven = 0;
};

// PDW load settings kept in a load table's option text.
struct structVxlPdwOptions {
    CString loadMode;
    CString upsertKey;
    int useStage = 0;
    int useMultiTransMode = 0;
};

// The members of a load table that its option text sets, at the values a parse
// starts from.
struct structVxlLoadOptionSettings {
    CString truncateOption;
    CString recordDelimiter;
    CString routine;
    CString loadUtility;  // stored as the routine for native ODBC loads
    CString fileOptions;
    CString optionsDelimiter = ",";
    CString modifier;
    CString loadOption;
    CString loggingMode = "Recoverable Load";
    CString nativeOption;
    CString enclosedBy = "\"";
    int encType = 0;
    CString nullAs;
    CString nullAsNs;
    CString escape;
    int compressOnRename = 0;
    int loadNewest = 0;
    int logDetail = 0;
    int fileLoop = 0;
    int headTailValidate = 0;
    int failIncompleteLoad = 0;
    int auditAction = 0;
    int dssLoadFile = 0;
    CString insertHint;
    int unicode = 0;
    int paramWrite = 1;
    int distinct = 0;
    CString tptMode;
    CString tptLoadAttributes;
    CString tptOdbcAttributes;
    CString tptCharset;
    CString charset;
    CString minSessions;
    CString maxSessions;
    CString fileFormat;
    int qraFileLocal = 0;
    int checkExists = 1;
    int instRead = 1;
    int instWrite = 1;
    CString memSize;
    CString ljName;
    CString tbOpt;
    CString tlOpt;
    int maxErrors = 0;
    structVxlSsisOptions ssis;
    CString pdwLoadMode;
    CString pdwUpsertKey;
    int pdwUseStage = 0;
    int pdwUseMultiTransMode = 0;
    CString sqoopGenericOptions;
    CString sqoopToolOptions;
    CString sqoopSplitBy;
    CString sqoopTempDir;
};

// A load table's loading settings: what the reader stores, and the option settings.
struct structVxlLoadTable : structVxlLoadOptionSettings {
    CString loadCode;
    int targetDbType = -1;
    int loadType = -1;
    CString optionText;
    CString fieldDelimiter;  // the file delimiter
    int splitByEnabled = 0;

    // ---- the definition the repository reader fills (optionText holds the load options)
    int objectKey = 0;
    CString sourceSchema;
    CString sourceTable;
    CString sourceColumns;
    CString whereClause;
    CString viewName;
    CString viewWhere;
    CString loadStatement;
    CString sourceConnectionName;
    CString databaseLink;
    CString scriptName;
    CString preAction;
    CString preSql;
    CString sourceUser;
    // Held only to connect to the source: never logged or written anywhere.
    CString sourcePassword;
    CString fromTable;
    CString viewTable;
    CString viewColumns;
    int connectKey = 0;
    int scriptKey = 0;
    ScriptType scriptType;
    int scriptConnectKey = 0;
    CString connectionTypeCode;
    int connectionType = 0;
    int procedureKey = 0;
    CString procedureName;
    CString transformInd;
    CString nonMandatoryInd;
    CString missingColumnAction;
    CString sourceDatabase;
    CString sourceHost;
    CString sourceAttributes;
    int fileWait = 0;
    CString waitAction;
    CString fileName;
    CString filePath;
    CString renameFileName;
    CString renameFilePath;
    CString triggerName;
    CString triggerPath;
    CString renameTriggerName;
    CString renameTriggerPath;
    CString triggerDelimiter;
    CString triggerPrefix;
    CString headerLineInd;
    CString fileParsedInd;

    // ---- worked out by the reader after the options are parsed
    int fileWaitEnabled = 0;
    int headerLine = 0;
    int noTransform = 0;
    int nonMandatory = 0;
    int minSessionCount = 0;
    int maxSessionCount = 0;
    int maxSessionsGiven = 0;
    CString loadHost;
};

// The load types a load table's stored letter and source connection give.
enum LoadType : int {
    LoadExternal = 0,
    LoadDatabaseLink = 1,
    LoadOdbc = 2,
    LoadNativeOdbc = 3,
    LoadIntegrationServices = 4,
    LoadTpt = 5,
    LoadTptScript = 6,
    LoadFileOnWindows = 7,
    LoadScriptOnWindows = 8,
    LoadXmlFile = 9,
    LoadFile = 10,
    LoadScript = 11,
    LoadNativeSsh = 12,
    LoadSqoop = 14,
    LoadScriptOnSource = 15,
};

// The name of a load type; "Unknown Load Type" for a number outside the table.
CString LoadTypeName(int loadType);
// The load type of a stored load letter, given the first letter of the source
// connection's type code; -1 for a letter that names no load type.
int LoadTypeFromCodes(CString loadCode, CString connectionCode, bool tptScript);
// "vxl_tpt_reset_" followed by name.
CString TptResetName(const CString& name);

// Sets the option members of table to their defaults, then to what table.optionText
// holds for table.loadType and table.targetDbType. An absent or malformed entry
// (a length field that is missing, zero, negative, overflowing or longer than the
// text) leaves its member at the default. Always returns true.
bool ParseLoadOptions(structVxlLoadTable& table);
// The SSIS members of options; fastLoad keeps its value without an entry. Always true.
bool ParseSsisOptions(const CString& options, structVxlSsisOptions& out);
// The PDW members of options. Always true.
bool ParsePdwOptions(const CString& options, structVxlPdwOptions& out);
// The "TruncOption~=" value; empty when absent or malformed.
CString GetTruncateOption(const CString& options);

// Compose the option text of table for its load type and target database. A value
// longer than its entry's length field can state is refused: the call returns false,
// leaves optionText as it was and sets failure to a text naming the entry.
bool ComposeLoadOptions(const structVxlLoadTable& table, CString& optionText, CString& failure);
// Append the SSIS entries (the mode, upsert key, rollback and stage entries only for a
// PDW target) to text; fails and leaves text as it was as ComposeLoadOptions does.
bool ComposeSsisOptions(const structVxlSsisOptions& ssis, int targetDbType, CString& text, CString& failure);
// Append the PDW entries to text; fails and leaves text as it was as
// ComposeLoadOptions does.
bool ComposePdwOptions(const structVxlPdwOptions& pdw, CString& text, CString& failure);

// TargetOperations: DDL and DML on target databases over a pool of connections.
#pragma once

#include <sql.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Platform/Mfc/CArrays.h"
#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/TargetConnectionServices.h"
#include "TargetAccess/IView.h"
#include "_COMMON/OperationType.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlProcedureInfo.h"
#include "_COMMON/VxlStorage.h"

class CVxlMetaCom;
class VxlTabLauncher;

namespace Orlevant {
struct OdbcSlotView;
}

namespace Orlevant::TargetAccess {

struct HeldTarget;

constexpr int TargetPoolSize = 11;
// The key of a slot that holds no connection; any negative key marks a free slot.
constexpr int FreeTargetSlotKey = -1;
// The diagnostics buffers, as large as the repository core's, whose diagnostics
// they take over.
constexpr int TargetSqlStateSize = 256;
constexpr int TargetDriverMessageSize = 512;

// One per run, linked both ways with the run's CVxlMetaCom. Failures are reported
// through the view and left in lastError, never thrown. Single-threaded.
class TargetOperations : public TargetConnectionServices {
public:
    explicit TargetOperations(IView* view);
    virtual ~TargetOperations();
    TargetOperations(const TargetOperations&) = delete;
    TargetOperations& operator=(const TargetOperations&) = delete;

    // A connected slot with a fresh statement for the key (0 or less: the data
    // warehouse, with the repository's own login); the least recently handed-out
    // slot is replaced when all eleven are taken. False when no connection can be
    // had; the view has been told why.
    bool GetTargetConnection(int connectKey, int& slot, SQLHENV& environment, SQLHDBC& connection,
                             SQLHSTMT& statement) override;
    // Closes, unbinds and resets the slot's statement and marks the slot idle.
    bool FreeTargetStatement(int slot) override;
    // PDW only: switches the slot back to database.
    bool UseDatabase(int slot, CString database);
    // Marks the slot (or, for a negative slot, the first holding the key) idle;
    // false, with a notice to the view, when no slot holds the key.
    bool ReturnTargetConnection(int connectKey, int slot);
    // True when rc is a failure and it was reported (caption, text, "E" audit row).
    bool ReportOdbcError(int slot, SQLRETURN rc, CString captionText, CString text, bool appendDriverText,
                         bool infoIsSuccess, bool freeOnError, bool ignoreNative100, bool report) override;
    // Takes over the repository's last diagnostics so they are reported like ours.
    void CopyRepositoryDiagnostics();
    bool GetConnectionDetails(structVxlConnection& connection, CString& server, CString& port, CString& database,
                              CString& user, CString& password) override;
    // The values GetTargetConnection would connect with, without connecting.
    bool GetConnectionCredentials(int connectKey, CString& user, CString& password, CString& dataSource,
                                  int& dbType, int& architecture);
    // Whether two objects' tables lie in different databases or schemas.
    bool IsInDifferentDatabase(const structVxlObject& first, const structVxlObject& second);
    // Runs "ALTER SESSION SET CURRENT_SCHEMA" for the object on the slot's statement;
    // true when no error was reported.
    bool SetOracleCurrentSchema(int connectKey, int slot, SQLHENV environment, SQLHDBC connection,
                                SQLHSTMT statement, structVxlObject object);

    // Frees the slot's statement, connection and environment and marks it free;
    // true when the slot was connected or held any handle. The quiet flag is kept
    // for callers and changes nothing.
    bool ReleaseTargetConnection(int slot, bool quiet = true);
    // Releases every slot; unless quiet, tells the view about each one released.
    bool ReleaseAllTargetConnections(bool quiet);

    // Tabular-model tool runs.
    // A launcher for the object and its target with the process-wide repository
    // settings. Never fails.
    VxlTabLauncher MakeTabularLauncher(structVxlObject* object, structVxlTarget* target);
    // Turns a run's result into lastRetCode (0 success, -1 failure), lastError and
    // lines of the statement log. Never fails; an unknown result changes nothing.
    void ReportTabularResult(int runResult, const VxlTabLauncher& launcher);

    // ---- Procedures and SQL blocks ------------------------------------------------
    // The block after the object's substitutions (with fullSubstitution also every
    // metadata token), cut at the repository's statement separator wherever it
    // stands outside a quote; a quote never reaches past its line. Never fails.
    std::vector<CString> SplitSqlBlock(const structVxlObject& object, CString text, bool fullSubstitution);
    // Runs the block statement by statement on one pooled connection, with the
    // statement log as its work buffer; each statement's code and message go into
    // the context (a null context: a context of the call's own) and to the view.
    // False for an empty block (code -2), a connection that cannot be had, or the
    // first statement that fails (code -3 or a status row's code; lastError holds
    // its message); the statements before it stay done.
    bool ExecuteSqlBlock(int connectKey, structVxlObject object, CString text, structVxlTaskContext* context,
                         bool quiet);
    bool ExecuteSqlBlockForObject(structVxlObject object, CString text, structVxlTaskContext* context, bool quiet);
    // The procedure's stored code as a block, for the one object that uses it when
    // the procedure object itself is given; false as ExecuteSqlBlock, or when its
    // users cannot be read.
    bool RunProcedureAsBlock(structVxlObject object, structVxlProcedureInfo procedure,
                             structVxlTaskContext* context);
    // Calls an existing stored procedure with the scheduler's calling protocol and
    // records its status and message in the context. False when no connection can
    // be had, or when a call with output parameters fails; a call whose status comes
    // back as a result row answers true even when it failed (the context tells).
    bool CallProcedure(structVxlProcedureInfo procedure, structVxlTaskContext* context);
    // Drops the procedure (Netezza: only when the catalog knows it, taking its
    // argument list into procedure). False when a statement fails or no connection
    // can be had; the view has been told.
    bool DropProcedure(structVxlProcedureInfo& procedure, bool execute);
    // ---- end of procedures and SQL blocks -----------------------------------------

    // ---- Partitions ---------------------------------------------------------------
    // The readers write from position 0 of the caller's arrays, each name once, and
    // leave entries beyond those written as they were; they report nothing.
    // The table's Oracle partition names in partition order; false when none was
    // read (no connection, a failed query or no partitions).
    bool GetOraclePartitionNames(structVxlObject object, int& count, CStringArray& names);
    // The partition functions and schemes of the SQL Server table's indexes; false
    // when neither was read.
    bool GetSqlServerPartitionSchemes(structVxlObject object, CStringArray& functionNames,
                                      CStringArray& schemeNames);
    // The Teradata table's partitioning expression, empty when the table is not
    // partitioned or it cannot be read. Always true.
    bool GetTeradataPartitionExpression(structVxlObject object, CString& expression);
    // Logs and (with execute) runs the storage's partition function and scheme
    // statements for a SQL Server object; a function that already exists is dropped
    // with its schemes and made anew. False when no connection can be had or a
    // statement fails (the view has been told); true and nothing done for other
    // types or without both statements.
    bool CreateSqlServerPartitions(const structVxlObject& object, const structVxlStorage& storage, bool execute);
    // ---- end of partitions --------------------------------------------------------

    // ---- QRA delegation of target DDL ----------------------------------------------
    // The QRA operations of the repository core with lastError as their error text;
    // a failure's non-empty text and every message line of a job go to the statement
    // log. RunQraJobAndLog: true only when the service's task completed. The DDL
    // operations use the object's connection and log no statements themselves.
    bool RunQraJobAndLog(int connectKey, int objectKey, int actionType);
    bool GetQraCommentDdlAndLog(const structVxlObject& object, int objectKey, std::vector<CString>& statements);
    bool GetQraCreateDdlAndLog(const structVxlObject& object, int objectKey, bool tokens, bool columnsOnly,
                               std::vector<CString>& statements);
    bool GetQraDropDdlAndLog(const structVxlObject& object, int objectKey, std::vector<CString>& statements);
    bool GetQraTruncateDdlAndLog(const structVxlObject& object, int objectKey, std::vector<CString>& statements);
    // ---- end of QRA delegation of target DDL ---------------------------------------

    // ---- Table existence, row count, drop and truncate -----------------------------
    // Sets object.existsInTarget (1 exists, 0 not) unless it is known already; false
    // when the test itself failed (lastError tells, relational failures reported).
    bool CheckTableExists(structVxlObject& object);
    // The table's rows; -1 on any failure, for Tabular targets and for a table known
    // not to exist.
    int GetRowCount(structVxlObject object);
    // Without execute only the statements are logged. A table known not to exist is
    // success with "<type> <name> does not exist." left in lastError.
    bool DropTable(structVxlObject& object, bool execute);
    bool TruncateTable(structVxlObject object, CString option, bool execute);
    // The load table's truncate ("T"), pre-statement ("E") or both ("B"); false with
    // the context's code -2 and its message when a step fails.
    bool PerformPreLoadAction(structVxlObject object, structVxlTaskContext& context, CString actionCode,
                              CString preStatement, CString truncateOption);
    // Teradata only: true when the table is being loaded (native error -2652).
    bool IsTableLoaded(const structVxlObject& object);
    // Replaces the current name in the object's qualified names; returns the new name.
    CString SetObjectTableName(structVxlObject& object, CString newName);
    // ---- end of table existence, row count, drop and truncate ----------------------

    // ---- Template-generated statements ---------------------------------------------
    // With an empty statement only: the text the template engine generates from the
    // template linked to the object for the usage (an index or view alias looks under
    // its parent), with its script language. False with lastError empty when no
    // template applies (or the statement was not empty), with lastError set when the
    // lookup or the engine failed; the engine's log lines then go to the statement log.
    bool GenerateFromLinkedTemplate(const structVxlObject& object, std::uint32_t templateUsage, CString& statement,
                                    OperationType& scriptLanguage);
    // ---- end of template-generated statements --------------------------------------

    // ---- Storage and distribution read-back -----------------------------------------
    // Writes what the target's catalogs say of the table's storage over the given
    // record (fields it does not read keep their values) and the object's first
    // tablespace; loaded is set only when the read-back succeeded. True at once for
    // views; false when no connection can be had or a catalog query fails (reported
    // with caption, text and "E" audit row).
    bool GetTargetTableStorage(structVxlObject& object, structVxlStorage& storage);
    // Takes the first statement off the statement log (the whole log when it holds no
    // separator, leaving the log as it is); more tells whether another follows. True
    // when the log is empty afterwards. Never fails.
    bool GetNextLogStatement(bool& more, CString& statement);
    // The data type widened for a UTF8 or UTF16 character set (and by 3 with length
    // adjustment), CHAR made VARCHAR on request, DATE given as ANSIDATE; a length it
    // cannot read leaves the type as it is. Never fails.
    CString AdjustDataTypeForCharacterSet(CString dataType, bool lengthAdjustment, CString characterSet,
                                          bool makeVarying);
    // The driver's data-source keywords as quoted upper-case texts for an IN list;
    // false, reporting nothing, when no connection can be had or the driver gives none.
    bool GetTargetKeywordList(int connectKey, CString& keywordList);
    // ---- end of storage and distribution read-back ----------------------------------

    CVxlMetaCom* repositoryAccess = nullptr;
    CString statementLog;
    CString statementSeparator = "{VX_EOS}";
    int maxLineLength = 80;
    int columnsPerLine = 3;
    int slotKey[TargetPoolSize];
    int slotDbType[TargetPoolSize];
    SQLHENV slotEnvironment[TargetPoolSize] = {};
    SQLHDBC slotConnection[TargetPoolSize] = {};
    SQLHSTMT slotStatement[TargetPoolSize] = {};
    bool slotConnected[TargetPoolSize] = {};
    bool slotInUse[TargetPoolSize] = {};
    std::uint32_t slotLastUseTick[TargetPoolSize] = {};
    CString slotDbmsVersion[TargetPoolSize];
    CString slotPdwDatabase[TargetPoolSize];
    SQLRETURN lastRetCode = 0;
    char lastSqlState[TargetSqlStateSize] = {};
    char lastErrorMessage[TargetDriverMessageSize] = {};
    SQLSMALLINT lastErrorMessageLength = 0;
    SQLINTEGER lastNativeError = 0;
    SQLRETURN lastErrorRetCode = 0;
    CString lastError;
    CString caption;
    IView* view = nullptr;
    // Millisecond clock of the idle probe; replaceable so the rule can be tested.
    std::function<std::uint32_t()> tickCount;

private:
    // The slot's handles and in-use flag, for the slot steps both pools share.
    OdbcSlotView TargetSlot(int slot);
    void MarkSlotFree(int slot);
    int ChooseSlot(int connectKey);
    bool ConnectSlot(int slot, int connectKey);
    bool ReadConnectValues(int connectKey, CString& user, CString& password, CString& dataSource, int& dbType,
                           int& architecture);
    void ClearDiagnostics();
    // ---- Procedures and SQL blocks ------------------------------------------------
    bool RunBlockStatement(int connectKey, const structVxlObject& object, const CString& statement, int number,
                           structVxlTaskContext& context, bool quiet);
    bool CallWithOutputParameters(const structVxlProcedureInfo& procedure, structVxlTaskContext& context);
    bool CallWithResultRow(structVxlProcedureInfo procedure, structVxlTaskContext& context);
    bool ReadNetezzaProcedureArguments(structVxlProcedureInfo& procedure, bool& exists);
    // ---- end of procedures and SQL blocks -----------------------------------------
    // ---- QRA delegation of target DDL ----------------------------------------------
    bool LoggedQraResult(bool succeeded);
    void LogQraError();
    // ---- Table existence, row count, drop and truncate -----------------------------
    // The tool's result code 1 or -1 for the action; nothing when the target cannot
    // be read ("Failed to get target info") or the run gave anything else (reported).
    // reportAnswer: report a run that gave 1 or -1 too.
    std::optional<int> RunTabularTool(structVxlObject& object, const char* action, bool reportAnswer);
    bool RunTabularTableAction(structVxlObject& object, const char* action);
    // Executes sql on the held statement and fetches once: SQL_NO_DATA, a success,
    // or SQL_ERROR once a failure has been reported with message.
    SQLRETURN ExecuteAndFetchOnce(const HeldTarget& held, const CString& sql, const CString& message);
    bool CheckRelationalTableExists(structVxlObject& object);
    bool CheckHiveTableExists(structVxlObject& object);
    bool CheckTableAnswersSelect(structVxlObject& object);
    // The custom type's statement of the connection attribute that pick chooses,
    // prepared for the object; false with lastError set when the connection cannot be read.
    bool CustomAttributeStatement(const structVxlObject& object, CString structVxlConnectionAttributes::*pick,
                                  CString& statement);
    bool AppendOraclePurge(const structVxlObject& object, CString& statement);
    bool RunLoggedStatements(const structVxlObject& object, const std::vector<CString>& statements,
                             const CString& message);
    // ---- end of table existence, row count, drop and truncate ----------------------
};

}  // namespace Orlevant::TargetAccess

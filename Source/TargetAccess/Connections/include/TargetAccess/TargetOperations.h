// TargetOperations: DDL and DML on target databases over a pool of connections.
#pragma once

#include <sql.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "Platform/Mfc/CArrays.h"
#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/TargetConnectionServices.h"
#include "_COMMON/IdentifierRules.h"

class CVxlMetaCom;
struct NameRules;
class OperationType;
class VxlTabLauncher;
struct structVxlColumnList;
struct structVxlConnection;
struct structVxlConnectionAttributes;
struct structVxlObject;
struct structVxlProcedureInfo;
struct structVxlStorage;
struct structVxlTableChangeList;
struct structVxlTarget;
struct structVxlTaskContext;
struct structVxlViewInfo;
struct structVxlViewReplication;
struct StatementReading;

namespace Orlevant {
struct OdbcSlotView;
}

namespace Orlevant::TargetAccess {

class DoorName;
class NameDoor;
struct CreateTableShape;
class TargetStatement;
struct IView;
struct IndexDefinition;
struct IndexRefusals;
struct ReplicaViewNames;
struct ViewSourceTable;

constexpr int TargetPoolSize = 11;
// The key of a slot that holds no connection; any negative key marks a free slot.
constexpr int FreeTargetSlotKey = -1;
// The diagnostics buffers, as large as the repository core's, whose diagnostics
// they take over.
constexpr int TargetSqlStateSize = 256;
constexpr int TargetDriverMessageSize = 512;

// One per run, linked both ways with the run's CVxlMetaCom. Failures are reported
// through the view and left in lastError, never thrown. Single-threaded.
// Every operation that writes a name into a statement, or asks a catalog about one,
// refuses before anything runs a name that NamesFitStatements refuses (not one name
// of the type, or a part past the server's limit, which the PostgreSQL family would
// cut to another object's name): it answers as on any other failure, lastError tells.
class TargetOperations : public TargetConnectionServices {
public:
    /// @name Construction and release of the pool (TargetOperations.cpp)
    /// @{
    explicit TargetOperations(IView* view);
    virtual ~TargetOperations();
    TargetOperations(const TargetOperations&) = delete;
    TargetOperations& operator=(const TargetOperations&) = delete;

    // Frees the slot's statement, connection and environment and marks it free;
    // true when the slot was connected or held any handle. The quiet flag is kept
    // for callers and changes nothing.
    bool ReleaseTargetConnection(int slot, bool quiet = true);
    // Releases every slot; unless quiet, tells the view about each one released.
    bool ReleaseAllTargetConnections(bool quiet);
    /// @}

    /// @name Connection pool (TargetOperationsPool.cpp)
    /// @{
    // A connected slot with a fresh statement for the key (0 or less: the data
    // warehouse, with the repository's own login); the least recently handed-out
    // slot is replaced when all eleven are taken. False when no connection can be
    // had; the view has been told why.
    bool GetTargetConnection(int connectKey, int& slot, SQLHENV& environment, SQLHDBC& connection,
                             SQLHSTMT& statement) override;
    // Closes, unbinds and resets the slot's statement and marks the slot idle.
    bool FreeTargetStatement(int slot) override;
    bool IsTargetSlotInUse(int slot) const override { return slotInUse[slot]; }
    // PDW only: switches the slot to database, a name as statements take it (plain or
    // bracketed). False, with "The database <name> is <why>; the connection was not
    // switched to it" in lastError and shown, and nothing run, when it is not one
    // identifier of PDW within the live server's limit.
    bool UseDatabase(int slot, const CString& database);
    // Marks the slot (or, for a negative slot, the first holding the key) idle;
    // false, with a notice to the view, when no slot holds the key.
    bool ReturnTargetConnection(int connectKey, int slot);
    /// @}

    /// @name The door of names (TargetOperationsNameLimits.cpp)
    /// @{
    // Opens the door of names (NameDoor, StatementNameDoor.h) of the object's server and
    // gives it to use: with askServer the live server's rules, asked on the object's
    // connection, which is held while use runs (a server that cannot answer for its
    // type: the type's documented ones); without, or on Hive and Tabular, which we reach
    // through no connection of ours, the type's documented ones (names of any length for
    // a type we do not know). False, use not called, when no connection can be had (the
    // pool has reported why).
    bool WithNameDoor(const structVxlObject& object, bool askServer, const std::function<void(const NameDoor&)>& use);
    /// @}

    /// @name Failure reports (TargetOperationsReports.cpp)
    /// @{
    // True when rc is a failure and it was reported (caption, text, "E" audit row).
    bool ReportOdbcError(int slot, SQLRETURN rc, CString captionText, CString text, bool appendDriverText,
                         bool infoIsSuccess, bool freeOnError, bool ignoreNative100, bool report) override;
    // Takes over the repository's last diagnostics so they are reported like ours.
    void CopyRepositoryDiagnostics();
    /// @}

    /// @name Connection details (TargetOperationsConnections.cpp)
    /// @{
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
    /// @}

    /// @name Tabular-model tool runs (TargetOperationsTabular.cpp)
    /// @{
    // A launcher for the object and its target with the process-wide repository
    // settings. Never fails.
    VxlTabLauncher MakeTabularLauncher(structVxlObject* object, structVxlTarget* target);
    // Turns a run's result into lastRetCode (0 success, -1 failure), lastError and
    // lines of the statement log. Never fails; an unknown result changes nothing.
    void ReportTabularResult(int runResult, const VxlTabLauncher& launcher);
    /// @}

    /// @name SQL blocks (TargetOperationsSqlBlock.cpp)
    /// @{
    // The block after the object's substitutions (with fullSubstitution also every
    // metadata token), cut at the repository's statement separator wherever it
    // stands outside a quote; a quote never reaches past its line. Nothing, with
    // lastError set, when the metadata tokens are refused.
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
    /// @}

    /// @name Procedure calls (TargetOperationsProcedureCall.cpp)
    /// @{
    // Calls an existing stored procedure with the scheduler's calling protocol and
    // records its status and message in the context. False when no connection can
    // be had, or when a call with output parameters fails; a call whose status comes
    // back as a result row answers true even when it failed (the context tells).
    bool CallProcedure(structVxlProcedureInfo procedure, structVxlTaskContext* context);
    /// @}

    /// @name Procedure drop (TargetOperationsProcedureDrop.cpp)
    /// @{
    // Drops the procedure (Netezza: only when the catalog knows it, taking its
    // argument list into procedure). False when its name, call name or database is
    // not an identifier of the type, a statement fails or no connection can be had;
    // the view has been told.
    bool DropProcedure(structVxlProcedureInfo& procedure, bool execute);
    /// @}

    /// @name Partitions (TargetOperationsPartitions.cpp)
    /// @{
    // The readers write from position 0 of the caller's arrays, each name once, and
    // leave entries beyond those written as they were; a failed query they report
    // not. A name longer than the server's names can be is refused (reported, lastError
    // tells) and nothing is written; lastError is empty on every other answer.
    // The table's Oracle partition names in partition order; false when none was
    // read (no connection, a failed query, no partitions or a refused name).
    bool GetOraclePartitionNames(structVxlObject object, int& count, CStringArray& names);
    // The partition functions and schemes of the SQL Server table's indexes; false
    // when neither was read.
    bool GetSqlServerPartitionSchemes(structVxlObject object, CStringArray& functionNames,
                                      CStringArray& schemeNames);
    // The Teradata table's partitioning expression, empty when the table is not
    // partitioned or it cannot be read. False, with the expression empty, once one
    // longer than the catalog's column or holding a NUL is reported (lastError tells).
    bool GetTeradataPartitionExpression(structVxlObject object, CString& expression);
    // Logs and (with execute) runs the storage's partition function and scheme
    // statements for a SQL Server object; a function that already exists is dropped
    // with its schemes and made anew. False when no connection can be had or a
    // statement fails (the view has been told); true and nothing done for other
    // types or without both statements.
    bool CreateSqlServerPartitions(const structVxlObject& object, const structVxlStorage& storage, bool execute);
    /// @}

    /// @name QRA delegation of target DDL (TargetOperationsQra.cpp)
    /// @{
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
    /// @}

    /// @name Table existence (TargetOperationsTableExistence.cpp)
    /// @{
    // Sets object.existsInTarget (1 exists, 0 not) unless it is known already; false
    // when the test itself failed (lastError tells, relational failures reported).
    bool CheckTableExists(structVxlObject& object);
    /// @}

    /// @name Row count and pre-load actions (TargetOperationsRowCount.cpp)
    /// @{
    // The table's rows; -1 on any failure, for Tabular targets and for a table known
    // not to exist.
    int GetRowCount(structVxlObject object);
    // The load table's truncate ("T"), pre-statement ("E") or both ("B"); false with
    // the context's code -2 and its message when a step fails.
    bool PerformPreLoadAction(structVxlObject object, structVxlTaskContext& context, CString actionCode,
                              CString preStatement, CString truncateOption);
    // Teradata only: true when the table is being loaded (native error -2652).
    bool IsTableLoaded(const structVxlObject& object);
    // Gives the object newName: its qualified, SQL and schema-qualified names are made
    // anew from their parts with newName as the last (in the quotes that part stood in
    // where the record's name stood unquoted), their qualifiers kept as they are.
    // Returns the new name. Never fails.
    CString SetObjectTableName(structVxlObject& object, CString newName);
    /// @}

    /// @name Drop and truncate (TargetOperationsDropTruncate.cpp)
    /// @{
    // Without execute only the statements are logged. A table known not to exist is
    // success with "<type> <name> does not exist." left in lastError.
    bool DropTable(structVxlObject& object, bool execute);
    bool TruncateTable(structVxlObject object, CString option, bool execute);
    /// @}

    /// @name Template-generated statements (TargetOperationsLinkedTemplate.cpp)
    /// @{
    // With an empty statement only: the text the template engine generates from the
    // template linked to the object for the usage (an index or view alias looks under
    // its parent), with its script language. False with lastError empty when no
    // template applies (or the statement was not empty), with lastError set when the
    // lookup or the engine failed; the engine's log lines then go to the statement log.
    bool GenerateFromLinkedTemplate(const structVxlObject& object, std::uint32_t templateUsage, CString& statement,
                                    OperationType& scriptLanguage);
    /// @}

    /// @name Target column read-back (TargetOperationsColumnRead.cpp)
    /// @{
    // Reads the table's columns from the target's catalog into columns (loaded, count,
    // dbType set); an object whose loaded flag is clear is read from the repository
    // first. Nothing is logged. False with columns.loaded false when the object or a
    // connection cannot be had, a catalog read fails (reported, lastError tells), a
    // Hive description lists more columns than a list holds, or for Tabular targets.
    bool GetDatabaseColumns(structVxlObject& object, structVxlColumnList& columns);
    /// @}

    /// @name Column matching (TargetOperationsColumnMatch.cpp)
    /// @{
    // Pairs database and repository columns: by the same name as the catalog spells
    // it first; then, where the type reads names without letter case, a name that
    // differs only in case with its one remaining candidate; then unmatched ones of
    // the same position and type. Entry i holds the partner's number or 0. Never fails.
    static void MatchColumns(int dbType, const structVxlColumnList& databaseColumns,
                             const structVxlColumnList& repositoryColumns, std::vector<int>& databaseMatches,
                             std::vector<int>& repositoryMatches);
    // Teradata (or type 0 on a Teradata repository) only: replaces a catalog type
    // code by its type name, "Unknown" for a code it does not know. Never fails.
    static void DecodeTeradataTypeCode(int dbType, CString& dataType);
    // Empties the last diagnostics and the caller's buffer; always true.
    bool ClearLastDiagnostics(char* buffer);
    void SetViewCaption(const CString& text);
    /// @}

    /// @name Data-type comparison (TargetOperationsDataTypes.cpp)
    /// @{
    // Whether the repository's type text names the database column's type on a
    // target of dbType, synonyms and sizes considered. Never fails.
    static bool IsSameDataType(int dbType, CString repositoryType, CString databaseType, int length,
                               int precision, int scale);
    /// @}

    /// @name Storage locations (TargetOperationsStorageLocations.cpp)
    /// @{
    // The storage locations the connection offers (filegroups or partition schemes,
    // tablespaces, Teradata databases), appended to names and counted. False for a
    // type without them, when no connection can be had, and once a location longer
    // than the server's names can be is reported (lastError tells; none is appended);
    // a failed query reads none. SQL Server's partition schemes come as "ps(col)": a
    // partitionColumn that is not one column name within the server's limit is refused
    // as ColumnNamesFitStatements refuses, before the catalog is asked.
    bool GetStorageLocations(int connectKey, int dbType, bool partitionSchemes, const CString& partitionColumn,
                             int& count, CStringArray& names);
    /// @}

    /// @name Views (TargetOperationsViews.cpp)
    /// @{
    // Logs and (with execute) runs the view's create statement: the user's whole
    // statement, a linked template's, the QRA service's on Hive, or one generated from
    // the view's columns and source tables. With execute clear and preview set the
    // create form is kept and the tokens stay. False with lastError set when the view
    // exists and may not be replaced, has no source tables, or a read or run failed.
    bool CreateView(structVxlObject& viewObject, structVxlViewInfo& info, bool execute, bool regenerate,
                    bool preview);
    // A view known not to exist is success with "<type> <name> does not exist." left
    // in lastError; false when the test, the connection or the drop failed.
    bool DropView(structVxlObject& viewObject, bool execute);
    /// @}

    /// @name View replication (TargetOperationsViewReplication.cpp)
    /// @{
    // Creates every replica that vx_view_repl lists for the source view, each on its
    // own connection, stopping at the first that fails (false, lastError set).
    bool ReplicateViews(structVxlObject& source, bool execute, bool preview);
    // Drops every listed replica that exists (all of them without execute); false as
    // ReplicateViews. Nothing to do on Hive.
    bool DropReplicatedViews(structVxlObject& source, bool execute);
    /// @}

    /// @name Table move and rename (TargetOperationsMoveRename.cpp)
    /// @{
    // Moves the table to the destination's schema of the same database. A move the
    // type cannot do is refused with the reason in message and nothing run; false
    // too when the statement fails (reported, lastError set).
    bool MoveTable(structVxlObject source, structVxlObject destination, bool execute, CString& message);
    // Whether a rename statement can turn old into new; false with the reason when
    // the object must be recreated instead.
    bool CanRenameTable(structVxlObject oldObject, structVxlObject newObject, CString& reason);
    // Renames old to new's name. False on a custom database type (lastError tells)
    // or when the statement fails (reported).
    bool RenameTable(structVxlObject oldObject, structVxlObject newObject, bool execute);
    /// @}

    /// @name Object comments (TargetOperationsComments.cpp)
    /// @{
    // Writes the repository descriptions of the object and its columns as comments.
    // False when a name is not an identifier of the type or a text is one that no
    // literal of the type carries (nothing is written), or a
    // repository read (or, on Hive, the QRA service) failed; the repository's
    // diagnostics are taken over. Comments that fail on the target just
    // go uncounted.
    bool ApplyObjectComments(structVxlObject object, bool execute, bool* tableCommented = nullptr,
                             int* columnsCommented = nullptr);
    // One comment on the object (empty column name) or one of its columns. True
    // without a statement where comments are not supported; false on Hive, on a
    // custom type, for a name (the column's too) that is not an identifier of the
    // type, for a text that no literal of the type carries (a NUL; a backslash where
    // the server's reading is not known) (lastError tells, nothing runs) and when the
    // statement fails (caption set only).
    bool ApplyComment(structVxlObject object, CString columnName, CString comment, bool execute);
    /// @}

    /// @name Sequences (TargetOperationsSequences.cpp)
    /// @{
    // Creates the object's sequence with its storage's sequence option; an Oracle
    // sequence that exists already is shown as information and counts as success.
    // False when a name (the sequence's too) is not an identifier of the type, no
    // connection can be had or the statement fails (lastError tells).
    bool CreateSequence(structVxlObject object, bool execute);
    // False when a name (the sequence's too) is not an identifier of the type, no
    // connection can be had or the drop fails (reported).
    bool DropSequence(structVxlObject object, bool execute);
    // Oracle only: 1 the sequence exists, 0 it does not or the test failed (reported),
    // -1 another database type, -2 no connection.
    int SequenceExists(structVxlObject object);
    /// @}

    // The statistics and maintenance operations below return false with the reason
    // in lastError and, where they have one, in resultText; a statement that ran
    // leaves its cleaned driver message (notices included) in resultText. Without
    // execute the statements are only logged. A failed statement is reported
    // (caption, error text, "E" audit row).

    /// @name Statistics (TargetOperationsStatistics.cpp)
    /// @{
    // The statistics command of the object's table or index for the action (11 to 14),
    // from the repository or built in; refused for types without statistics, for
    // objects that are no table or index and for a table known to be missing.
    bool RunStatistics(structVxlObject& object, int action, bool execute, CString& resultText);
    // The object's own statistics script, split at every ";", each statement with its
    // tokens substituted (unless only logged with keepTokens); every statement is tried
    // and gives one line of resultText. True when there is no script or none failed.
    bool RunStatisticsScript(structVxlObject& object, bool execute, CString& resultText, bool keepTokens);
    /// @}

    /// @name Column statistics (TargetOperationsColumnStatistics.cpp)
    /// @{
    // Teradata: drops every statistics definition that includes the column named by
    // the last word of columnText. False, shown to the view, when there is none.
    bool DropColumnStatistics(structVxlObject& object, CString columnText, bool execute);
    /// @}

    /// @name Table maintenance (TargetOperationsMaintenance.cpp)
    /// @{
    // Netezza only: "GROOM TABLE" with the options as given.
    bool GroomTable(structVxlObject& object, CString options, bool execute, CString& resultText);
    // Greenplum and ParAccel only: "VACUUM VERBOSE", with ANALYZE when asked.
    bool VacuumTable(structVxlObject& object, bool analyze, bool execute, CString& resultText);
    // DB2 only: whether the table waits for a REORG; false for other types and when it
    // cannot be read. Not logged, nothing reported; an answer longer than the
    // function's one letter is refused with the last error text saying so.
    bool IsReorgPending(structVxlObject object);
    // DB2 only: runs REORG on the table; true only when the command succeeded (a
    // failure is reported). False for other types. Not logged.
    bool ReorgTable(structVxlObject object);
    /// @}

    /// @name Indexes (TargetOperationsIndexes.cpp)
    /// @{
    // The index's statement from the repository's index rows is logged and, with
    // execute, run; object may be replaced by the table that owns the index. False
    // when a repository read or the statement failed (reported), when the index is
    // refused (inactive, a Teradata primary index, a Netezza owner: lastError and the
    // view's information tell) or has neither columns nor a function text (silent).
    // Both write an "I" audit row on success, also without execute.
    bool CreateIndex(structVxlObject& object, int indexKey, bool execute);
    bool DropIndex(structVxlObject& object, int indexKey, bool execute);
    /// @}

    /// @name Index lists and renames (TargetOperationsIndexLists.cpp)
    /// @{
    // Drops (when asked) and creates each listed index, counting the outcomes; false
    // only when the list cannot be read.
    bool ProcessIndexes(structVxlObject object, bool dropFirst, bool execute, int& created, int& failed,
                        int& dropped, bool byIndexKey, bool dueOnly);
    bool RebuildDueIndexes(structVxlObject object, bool execute, int& created, int& failed, int& dropped);
    bool RebuildAllIndexes(structVxlObject object, bool execute, int& created, int& failed, int& dropped);
    // Drops every active non-primary index (or only those dropped before a load),
    // counting the outcomes; false only when the list cannot be read.
    bool DropAllIndexes(structVxlObject object, bool execute, int& dropped, int& failed);
    bool DropPreDropIndexes(structVxlObject object, bool execute, int& dropped, int& failed);
    // False without a statement where the type renames no index (custom types say so
    // in lastError), and when the rename failed (reported, except the driver's "no
    // rows" failure, which is silent).
    bool RenameIndex(structVxlObject object, CString oldName, CString newName, bool execute);
    // Whether the database type renames indexes itself; otherwise notice says that only
    // the metadata changes. No database access.
    bool CanRenameIndex(int dbType, bool primaryIndex, CString& notice);
    /// @}

    /// @name Table creation (TargetOperationsCreateTable.cpp)
    /// @{
    // Creates the object's table from, in this order, its stored DDL (unless
    // ignoreStoredDdl), the template linked to it (only with execute), the QRA service
    // (Hive), the tabular tool (Tabular) or generated text; without execute only the
    // statements are logged. Sets object.existsInTarget to 1 on success. False when
    // the table exists ("<type> <name> already exists."), the existence test fails
    // (unless force), a repository read, the template, the service or the tool fails,
    // or a statement fails (lastError tells, the view has been told); a table created
    // before a failed follow-up statement stays. A name that is not an identifier of
    // the type is refused before anything runs.
    bool CreateTable(structVxlObject& object, bool execute, bool ignoreStoredDdl, bool tokens, bool force,
                     int storageOption, bool columnComments);
    // The linked template's text (unless columnsOnly), the QRA service's statements
    // joined by the log separator (Hive) or the generated statement ending in the
    // repository's block separator. False with lastError set when the template, the
    // service or the column read fails or a name is not an identifier of the type.
    bool BuildCreateTableText(const structVxlObject& object, const structVxlStorage& storage, CString& text,
                              bool tokens, bool columnsOnly, bool columnComments);
    /// @}

    /// @name Storage read-back (TargetOperationsStorage.cpp)
    /// @{
    // Writes what the target's catalogs say of the table's storage over the given
    // record (fields it does not read keep their values) and the object's first
    // tablespace; loaded is set only when the read-back succeeded. True at once for
    // views; false when no connection can be had or a catalog query fails (reported
    // with caption, text and "E" audit row).
    bool GetTargetTableStorage(structVxlObject& object, structVxlStorage& storage);
    /// @}

    /// @name Statement log and target keywords (TargetOperationsStatementLog.cpp)
    /// @{
    // Takes the first statement off the statement log (the whole log when it holds no
    // separator, leaving the log as it is); more tells whether another follows. True
    // when the log is empty afterwards. Never fails.
    bool GetNextLogStatement(bool& more, CString& statement);
    // The driver's data-source keywords as quoted upper-case texts for an IN list;
    // false, reporting nothing, when no connection can be had or the driver gives none.
    bool GetTargetKeywordList(int connectKey, CString& keywordList);
    /// @}

    /// @name Character sets (TargetOperationsCharacterSet.cpp)
    /// @{
    // The data type widened for a UTF8 or UTF16 character set (and by 3 with length
    // adjustment), CHAR made VARCHAR on request, DATE given as ANSIDATE; a length it
    // cannot read leaves the type as it is. Never fails.
    CString AdjustDataTypeForCharacterSet(CString dataType, bool lengthAdjustment, CString characterSet,
                                          bool makeVarying);
    /// @}

    /// @name Table alteration (TargetOperationsValidateTable.cpp)
    /// @{
    // Compares the table as the repository describes it with the table on its target
    // and appends the differences to changes, each with the statements that remove
    // it (nothing is run). A missing table gives one entry with its create statements.
    // False, with the entries written so far kept, when a name is not an identifier
    // of the type, the existence test, the creation text, a storage read or a column
    // read fails (lastError tells).
    bool ValidateTargetTable(structVxlObject object, structVxlTableChangeList& changes, int force);
    /// @}

    /// @name Table re-creation with its rows (TargetOperationsRecreateTable.cpp)
    /// @{
    // Creates the table anew from the repository under a free copy name, copies the
    // rows of the columns both have, drops the table and renames the copy. Where the
    // driver takes DDL in a transaction, every step runs in one on one connection and
    // a failure undoes them all; elsewhere the rows copied are counted against the
    // table's before it is dropped, and a failure after the copy was made names the
    // copy in lastError. Refused before anything runs when the copy could not be
    // renamed to the table, the table does not exist or a name of it is not an
    // identifier of its type. False when no free copy name
    // is found (or its test fails), a read, the creation, the copy, the count, the
    // drop, the rename or the commit fails (lastError tells).
    bool RecreateTableWithData(structVxlObject object, bool execute, bool force);
    /// @}

    /// @name Transactions on one pooled connection (TargetOperationsTransaction.cpp)
    /// @{
    // Starts a transaction on a connection of the key when its driver takes DDL and
    // DML in one (SQL_TC_ALL); until EndTargetTransaction every request for the key
    // gets that connection, and fails while it is held or after it was lost. True
    // with started false when the driver takes no such transaction; false when the
    // connection cannot be had or the transaction cannot start (reported).
    bool BeginTargetTransaction(int connectKey, bool& started);
    // False when the transaction's connection was lost or the commit failed (reported).
    bool CommitTargetTransaction();
    // Rolls back what was not committed and gives the connection back to the pool in
    // autocommit. Does nothing when no transaction runs.
    void EndTargetTransaction();
    /// @}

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
    /// @name Slot bookkeeping (TargetOperations.cpp)
    /// @{
    // The slot's handles and in-use flag, for the slot steps both pools share.
    OdbcSlotView TargetSlot(int slot);
    void MarkSlotFree(int slot);
    /// @}

    /// @name Slot choice and connection (TargetOperationsPool.cpp)
    /// @{
    int ChooseSlot(int connectKey);
    bool ConnectSlot(int slot, int connectKey);
    // Keeps the database a PDW connection starts in, for the slot to return to. False
    // once a name the server's names cannot be is reported (lastError tells); a query
    // that fails keeps none.
    bool ReadPdwDatabase(int slot, int connectKey);
    bool ReadConnectValues(int connectKey, CString& user, CString& password, CString& dataSource, int& dbType,
                           int& architecture);
    /// @}

    /// @name Diagnostics (TargetOperationsReports.cpp)
    /// @{
    void ClearDiagnostics();
    // Reads the first diagnostic record of the slot's statement into the last
    // diagnostics (emptied when there is none), without reporting it.
    void ReadStatementDiagnostics(int slot);
    /// @}

    /// @name SQL block statements (TargetOperationsSqlBlock.cpp)
    /// @{
    // SplitSqlBlock's pieces, the tokens' values judged by the door of the server of
    // connectKey, which the block runs on; nothing when the metadata tokens are refused.
    std::optional<std::vector<CString>> BlockPieces(int connectKey, const structVxlObject& object, CString text,
                                                    bool fullSubstitution);
    bool RunBlockStatement(int connectKey, const structVxlObject& object, const CString& statement, int number,
                           structVxlTaskContext& context, bool quiet);
    // False, with "Statement <n> of the block names <name>, which is <why>; nothing was
    // run" in lastError and shown (or the pool's report), when a statement of the block
    // writes out a name that the server of connectKey would cut (NameTheServerWouldCut,
    // judged through the door of that server): it would act on another object.
    bool BlockNamesKeptWhole(int connectKey, const structVxlObject& object, const std::vector<CString>& pieces);
    /// @}

    /// @name Procedure calls with output parameters (TargetOperationsProcedureCall.cpp)
    /// @{
    bool CallWithOutputParameters(const structVxlProcedureInfo& procedure, structVxlTaskContext& context);
    // False, with "Procedure <name> has a name that is <why>; nothing was called" in
    // lastError, shown and made the task's failed result: the writer refused the name
    // a call would write.
    bool RefuseProcedureCall(const structVxlProcedureInfo& procedure, const CString& why,
                             structVxlTaskContext& context);
    /// @}

    /// @name Procedure calls with a status row (TargetOperationsProcedureResultRow.cpp)
    /// @{
    bool CallWithResultRow(structVxlProcedureInfo procedure, structVxlTaskContext& context);
    /// @}

    /// @name Netezza procedure arguments (TargetOperationsProcedureDrop.cpp)
    /// @{
    bool ReadNetezzaProcedureArguments(structVxlProcedureInfo& procedure, bool& exists);
    /// @}

    /// @name QRA results (TargetOperationsQra.cpp)
    /// @{
    bool LoggedQraResult(bool succeeded);
    void LogQraError();
    /// @}

    /// @name Names held to the server's limit (TargetOperationsNameLimits.cpp)
    /// @{
    // False, with lastError set and shown, when one of the names (a table's, an
    // index's, a sequence's) or of the columns' names (none for nullptr) is longer
    // than the object's server keeps, counted as it counts
    // (the PostgreSQL family would cut it and act on another name): the caller then
    // runs nothing. askServer as WithNameDoor.
    bool NamesWithinServerLimit(const structVxlObject& object, std::initializer_list<CString> names,
                                const structVxlColumnList* columns, bool askServer);
    // NamesWithinServerLimit, asking the server, for the object's name, schema and
    // database, before a catalog is asked about them as bound values: a catalog
    // compares a name past the limit cut to it (PostgreSQL's type name), and would
    // answer for another table.
    bool CatalogNamesWithinServerLimit(const structVxlObject& object);
    /// @}

    /// @name Generated table statements (TargetOperationsCreateTable.cpp)
    /// @{
    // NamesWithinServerLimit, asking the server, for the object's (a table's or a
    // view's) name and its repository columns; false as that or as ReadRepositoryColumns.
    bool GeneratedNamesWithinServerLimit(const structVxlObject& object);
    /// @}

    /// @name Names in statements: the door (TargetOperationsStatementNames.cpp, StatementNameDoor.h)
    /// @{
    // Every name an operation writes into a statement passes here before anything
    // runs: the object's names (name, parent, database, schema and the qualified forms)
    // and the further ones (an index's old and new name, a sequence's, a partition's, a
    // procedure's), empty ones left out. The refusal of the first that is not one
    // identifier or dotted path of identifiers of the object's database type
    // ("<type> <name> has a name that is not an identifier of <database type>:
    // <name>"), or one of whose parts is longer than the server keeps, by the rules
    // WithNameDoor gives for askServer; nothing when all may enter. reported: the
    // refusal is the pool's, which could not give a connection to ask, already shown.
    std::optional<CString> NameRefusal(const structVxlObject& object, std::initializer_list<CString> more,
                                       bool askServer, bool& reported);
    // "<type> <name> has a name that is not an identifier of <database type>: <name>".
    static CString UnfitNameText(const structVxlObject& object, const CString& name);
    // False, with NameRefusal's text in lastError and shown to the view, when it refuses
    // a name; the caller then runs nothing. askServer: the caller runs the statement
    // (a statement only logged is held to the type's documented rules).
    bool NamesFitStatements(const structVxlObject& object, std::initializer_list<CString> more = {},
                            bool askServer = true);
    // The text of name (as the repository writes it: a record's name, qualified name or
    // SQL name) in a statement of the object's type, written by the door of the object's
    // server (WithNameDoor, asking the live server with askServer): the one way an
    // operation writes a name. nullopt, with "<type> <name> has a name that is <why>:
    // <name>; nothing was changed" in lastError and shown, when the door refuses it (or
    // with the pool's report when no connection can be had); the caller then runs
    // nothing. The tabular tool takes its names on a command line: its names are given
    // back as they are.
    std::optional<DoorName> StatementName(const structVxlObject& object, const CString& name,
                                          NameKind kind = NameKind::Any, bool askServer = true);
    // The same through a door the caller holds open, for the names of one statement.
    std::optional<DoorName> StatementName(const NameDoor& door, const structVxlObject& object, const CString& name,
                                          NameKind kind = NameKind::Any);
    // NamesFitStatements for names the grammar takes as one identifier each, never a
    // path (a replica view's own name, a partition function or scheme): the first that
    // is not, or is longer than the server keeps, refused as there ("<type> <name> has a
    // name that is not one identifier of <database type>: <name>"); empty ones left out.
    bool OneNamesFitStatements(const structVxlObject& object, const std::vector<CString>& names,
                               bool askServer = true);
    // The storage location a statement of the object names (a tablespace, a filegroup,
    // SQL Server's partition scheme with its column, "ps(col)"), judged as the statement
    // gets it, after parameter substitution: the location one identifier, the scheme's
    // column one column name, each within the server's limit. False, reported as
    // OneNamesFitStatements and ColumnNamesFitStatements, when not; an empty one passes.
    bool StorageLocationFitsStatements(const structVxlObject& object, const CString& location,
                                       bool askServer = true);
    // The same for a procedure's names (its name, database, schema, SQL name and call
    // name), asked on connectKey, the connection the procedure is called or dropped on.
    bool ProcedureNamesFitStatements(const structVxlProcedureInfo& procedure, int connectKey, bool askServer);
    // The procedure as the object whose door its names pass, on connectKey.
    static structVxlObject ProcedureNamed(const structVxlProcedureInfo& procedure, int connectKey);
    // False, with "<type> <name> has a column whose name is not an identifier of
    // <database type>: <column>" in lastError and shown to the view, when one of the
    // column names (an empty one included) is not one identifier of the object's type,
    // or with "<type> <name> has a column whose name is <why>: <column>" when one is
    // longer than the live server keeps, as NamesFitStatements asks it (false with the
    // pool's report when it cannot be asked); the caller then builds and runs nothing.
    bool ColumnNamesFitStatements(const structVxlObject& object, const std::vector<CString>& names);
    // Each of names judged by why under WithNameDoor(object, askServer): false, with
    // "<type> <name> has <what> <why>: <name>; nothing was changed" in lastError and
    // shown, at the first it refuses (or with the pool's report).
    bool NamesPassRules(const structVxlObject& object, const std::vector<CString>& names, bool askServer,
                        const char* what, const std::function<CString(const CString&, const NameRules&)>& why);
    // The first check of ColumnNamesFitStatements alone: each name one identifier of
    // the object's type. False, reported as there, when one is not.
    bool ColumnNamesAreIdentifiers(const structVxlObject& object, const std::vector<CString>& names);
    // A repository column list: ColumnNamesAreIdentifiers over its names, and each title
    // and format one that a Teradata literal carries; the limit is the callers' that run
    // statements with them (NamesWithinServerLimit).
    bool ColumnNamesFitStatements(const structVxlObject& object, const structVxlColumnList& columns);
    // The same for the names of a list joined by "," (blanks around each allowed); an
    // empty list holds no name.
    bool ColumnListFitsStatements(const structVxlObject& object, const CString& list);
    // The object's metadata tokens substituted in the text, each value judged by the rules
    // of the door of the object's server (WithNameDoor, asking the live server with
    // askServer); false, with the repository's refusal in lastError and shown to the
    // view, when it refuses them (or with the pool's report when no connection can be
    // had): the text then keeps its tokens as written and the caller runs nothing.
    // reading, when given, is how the caller goes on to read the text (StatementReading.h).
    bool TokensSubstituted(const structVxlObject& object, CString& text, bool askServer = true,
                           StatementReading* reading = nullptr);
    /// @}

    /// @name Existence tests (TargetOperationsTableExistence.cpp)
    /// @{
    // Executes sql on the held statement and fetches once: SQL_NO_DATA, a success,
    // or SQL_ERROR once a failure has been reported with message.
    SQLRETURN ExecuteAndFetchOnce(TargetStatement& target, const CString& sql, const CString& message);
    // Fetches the next row of sql's result: SQL_NO_DATA, a success, or SQL_ERROR once a
    // failure has been reported with message.
    SQLRETURN FetchChecked(TargetStatement& target, const CString& sql, const CString& message);
    bool CheckRelationalTableExists(structVxlObject& object);
    bool CheckHiveTableExists(structVxlObject& object);
    bool CheckTableAnswersSelect(structVxlObject& object);
    /// @}

    /// @name Drop, truncate and connection statements (TargetOperationsDropTruncate.cpp)
    /// @{
    // The tool's result code 1 or -1 for the action; nothing when the target cannot
    // be read ("Failed to get target info") or the run gave anything else (reported).
    // reportAnswer: report a run that gave 1 or -1 too.
    std::optional<int> RunTabularTool(structVxlObject& object, const char* action, bool reportAnswer);
    bool RunTabularTableAction(structVxlObject& object, const char* action);
    // The custom type's statement of the connection attribute that pick chooses,
    // prepared for the object; false with lastError set when the connection cannot be read.
    bool CustomAttributeStatement(const structVxlObject& object, CString structVxlConnectionAttributes::*pick,
                                  CString& statement);
    // The connection's statement of the attribute pick with comments stripped and
    // parameters substituted, object tokens left; false as CustomAttributeStatement.
    bool ConnectionStatement(int connectKey, CString structVxlConnectionAttributes::*pick, CString& statement);
    bool AppendOraclePurge(const structVxlObject& object, CString& statement);
    bool RunLoggedStatements(const structVxlObject& object, const std::vector<CString>& statements,
                             const CString& message);
    /// @}

    /// @name Catalog column reads (TargetOperationsColumnRead.cpp)
    /// @{
    bool ReadCatalogColumns(const structVxlObject& object, structVxlColumnList& columns);
    /// @}

    /// @name Driver catalog column reads (TargetOperationsOdbcColumns.cpp)
    /// @{
    bool ReadOdbcCatalogColumns(const structVxlObject& object, structVxlColumnList& columns);
    bool MarkHivePartitionColumns(TargetStatement& target, const structVxlObject& object, const CString& schema,
                                  const CString& table, structVxlColumnList& columns);
    /// @}

    /// @name View statements (TargetOperationsViews.cpp)
    /// @{
    bool GenerateViewStatement(const structVxlObject& viewObject, const structVxlViewInfo& info, bool existingForm,
                               CString& statement);
    // Appends the view's column names, parted by ", \n", to sql as StatementName writes
    // a column's name, and each source table the columns name (once, whatever its
    // letter case) to tables; false, reported, when the writer refuses a name.
    bool AppendViewColumnNames(const structVxlObject& viewObject, const structVxlColumnList& columns, CString& sql,
                               std::vector<ViewSourceTable>& tables);
    // Gives each source table the repository knows the qualified name it knows it by.
    // A table it does not know keeps its name. Never fails.
    void NameSourceTablesAsTheRepositoryKnowsThem(std::vector<ViewSourceTable>& tables);
    // Both names of each source table judged by NamesFitStatements and written by
    // StatementName; false, reported, at the first refused.
    bool WriteViewSourceTableNames(const structVxlObject& viewObject, std::vector<ViewSourceTable>& tables);
    // The select list: each column's transformation, or its source column after its
    // table's written name, with Teradata's title; nullopt, reported, when the writer
    // refuses a table's name.
    std::optional<CString> ViewSelectList(const structVxlObject& viewObject, const structVxlColumnList& columns);
    /// @}

    /// @name View replicas (TargetOperationsViewReplication.cpp)
    /// @{
    // The vx_view_repl rows of the source view in their order; false, with no row
    // added, when the repository read failed or a text of a row is stored longer
    // than its field ("The <text> of view replica <key> is too long; ..."; lastError set).
    bool ReadViewReplications(int sourceKey, std::vector<structVxlViewReplication>& rows);
    // The source's record placed where the row puts the replica, its existence tested;
    // false, refused as OneNamesFitStatements refuses, when the replica's name is not
    // one identifier within the server's limit.
    bool PlaceViewReplica(const structVxlObject& source, const structVxlViewReplication& row,
                          structVxlObject& replica);
    // SQL Server's USE of the replica's database, added to statements where a source
    // without a target places the replica in a database; false, reported, when that
    // database is no plain identifier or the writer refuses it.
    bool ReplicaUseStatement(const structVxlObject& source, const structVxlObject& replica,
                             const structVxlViewReplication& row, std::vector<CString>& statements);
    // The replica's names and the source's columns judged on the replica's connection,
    // and on Teradata the row's lock mode; false, reported, at the first refused.
    bool ReplicaFitsStatements(const structVxlObject& source, const structVxlObject& replica,
                               const structVxlViewReplication& row, const structVxlColumnList& columns, bool execute);
    // The replica's create statement: the template linked to its view alias, else the
    // generated one, its tokens substituted in the existing form; false, reported, when
    // the template, the writer or the tokens refuse.
    bool ReplicaCreateStatement(const structVxlObject& source, const structVxlObject& replica,
                                const structVxlViewReplication& row, const structVxlColumnList& columns,
                                bool existingForm, CString& sql);
    // The names the replica's generated statement writes (its place and name, the
    // source's qualified name, the source's columns), each through StatementName as the
    // replica's type writes it; nullopt, reported as there, when the writer refuses one.
    std::optional<ReplicaViewNames> WrittenReplicaNames(const structVxlObject& source, const structVxlObject& replica,
                                                        const structVxlColumnList& columns);
    // Runs the replica's statements (a USE first where there are two), the create parted
    // at the log separator, with SQL Server's and Teradata's line ends; false when one fails.
    bool RunReplicaStatements(const structVxlObject& source, const structVxlObject& replica,
                              const std::vector<CString>& statements);
    // Runs the statements on one connection of the replica's, released afterwards;
    // on PDW the connection is switched to the replica's database unless the first
    // statement does that.
    bool RunOnReplicaConnection(const structVxlObject& replica, const std::vector<CString>& statements,
                                const CString& message, bool switchedByFirst);
    /// @}

    /// @name Move statements (TargetOperationsMoveRename.cpp)
    /// @{
    // The move statement for the source's type, or the empty text with message set.
    CString MoveStatement(const structVxlObject& source, const structVxlObject& destination, CString& message);
    CString SqlServerDatabaseOf(const structVxlObject& object);
    /// @}

    /// @name Comment statements (TargetOperationsComments.cpp)
    /// @{
    bool ApplyHiveObjectComments(const structVxlObject& object, bool execute);
    // The literal that carries comment on the object's server (on the Other type the
    // driver is asked which server that is). False, with lastError set and shown, for
    // a text that no literal of the type carries, and when no connection could be had.
    bool CommentLiteral(const structVxlObject& object, const CString& columnName, const CString& comment,
                        CString& literal);
    // Runs the comment's statement; where the server answers that the comment exists
    // (SQL Server's extended property), runs update, the same comment's update
    // statement built from its parts, when given.
    bool RunComment(const structVxlObject& object, const CString& statement, const CString& update);
    /// @}

    /// @name Maintenance steps (TargetOperationsStatistics.cpp)
    /// @{
    // Runs a logged maintenance statement and puts the driver's message, without the
    // prefixes, into resultText; false when it failed (reported).
    bool RunAndReadMessage(const structVxlObject& object, const CString& sql, const std::vector<const char*>& prefixes,
                           CString& resultText);
    // The existence test of the maintenance operations: false when it failed, or (with
    // execute) when the table is missing, with "<type> <name> does not exist." in
    // lastError and resultText.
    bool TableIsThere(structVxlObject& object, bool execute, CString& resultText);
    // Takes text as the refusal of an operation: lastError and resultText; false.
    bool Refuse(const CString& text, CString& resultText);
    // Empties the diagnostics, their return codes and the result text.
    void StartMaintenance(CString& resultText);
    /// @}

    /// @name Column statistics reads (TargetOperationsColumnStatistics.cpp)
    /// @{
    bool ReadColumnStatistics(TargetStatement& target, const structVxlObject& object, const CString& column,
                              std::vector<CString>& collected);
    /// @}

    /// @name Index steps (TargetOperationsIndexes.cpp)
    /// @{
    // The header row for the index on the object's table (the owner looked up when it
    // is another object), with the Oracle partitions; false after a failed read
    // (diagnostics copied) or a refusal.
    bool ReadIndexForTarget(structVxlObject& object, int indexKey, const IndexRefusals& refusals,
                            IndexDefinition& index);
    bool RefuseIndex(const CString& text);
    // "Index <name> of <type> <table> has a name that is <why>; nothing was changed" in
    // lastError and shown, for a name the statement writer refuses; false.
    bool RefuseIndexName(const structVxlObject& table, const IndexDefinition& index, const CString& why);
    static structVxlObject IndexTemplateRecord(const structVxlObject& table, int indexKey);
    // Hive's create: the QRA service's statements logged, or (with execute) its job run
    // under a progress note; false when the service failed (shown with execute).
    bool CreateIndexThroughQra(const structVxlObject& object, int indexKey, const IndexDefinition& index,
                               bool execute);
    // The built-in create statement, terminated and its parameters filled, and its
    // follow-ups, made from the index's column rows once every text they write has
    // passed IndexTextsFitStatements; false after a failed read (diagnostics copied), a
    // refusal (reported) or for an index with nothing to index (silent).
    bool GenerateIndexStatements(const structVxlObject& object, int indexKey, bool execute, IndexDefinition& index,
                                 CString& statement, std::vector<CString>& followUps);
    // The column lists, the location, the option words and Oracle's partition names that
    // the create statement writes, judged before it is built; false, reported, at the
    // first refused.
    bool IndexTextsFitStatements(const structVxlObject& object, const IndexDefinition& index, bool execute);
    // Logs the create statement and its follow-ups and, with execute, runs each in turn;
    // false at the first that fails (reported).
    bool RunIndexCreation(const structVxlObject& object, const IndexDefinition& index, const CString& statement,
                          const std::vector<CString>& followUps, bool execute);
    bool RunIndexStatement(const structVxlObject& object, const CString& statement, const CString& message,
                           const CString& progress);
    bool FinishCreatedIndex(int indexKey, const IndexDefinition& index, bool execute);
    void WriteIndexAuditRow(const CString& message);
    /// @}

    /// @name Index list drops (TargetOperationsIndexLists.cpp)
    /// @{
    bool DropListedIndexes(structVxlObject& object, bool preDropOnly, bool execute, int& dropped, int& failed);
    /// @}

    /// @name Table creation steps (TargetOperationsCreateTable.cpp)
    /// @{
    bool ReadStoredTableDdl(const structVxlObject& object, CString& statement);
    bool GenerateCreateTable(const structVxlObject& object, structVxlStorage& storage, CString& statement,
                             bool execute, bool tokens, int storageOption, bool columnComments);
    bool RunCreateTableFollowUps(const structVxlObject& object, const structVxlStorage& storage, bool execute,
                                 bool tokens);
    // CreateTableText through the door, the tablespace and index space written by it
    // once their parameters are filled; nullopt, with the door's why, when it refuses a name.
    std::optional<CString> CreateTableTextThrough(const NameDoor& door, const structVxlObject& object,
                                                  const structVxlStorage& storage, const structVxlColumnList& columns,
                                                  const CreateTableShape& shape, CString& why);
    bool FinishCreateTable(structVxlObject& object, const CString& statement, bool showCaption);
    // The primary index's name, the index, distribution and organize column lists and
    // the tablespaces (or filegroup) the closing clauses name.
    bool StorageNamesFitStatements(const structVxlObject& object, const structVxlStorage& storage);
    // False, reported, when a column's source table or column (written as a "--"
    // comment after it) holds a line break.
    bool SourceCommentsFitLines(const structVxlObject& object, const structVxlColumnList& columns);
    /// @}

    /// @name Table alteration steps (TargetOperationsValidateTable.cpp)
    /// @{
    bool DescribeMissingTable(structVxlObject& object, structVxlTableChangeList& changes, bool force);
    /// @}

    /// @name A table's columns as the repository has them (TargetOperationsRepositoryColumns.cpp)
    /// @{
    // The object's columns as the repository has them, for its effective database
    // type; false with the repository's text in lastError when the read fails.
    bool ReadRepositoryColumns(const structVxlObject& object, structVxlColumnList& columns);
    // The table's columns as the target's catalog and as the repository has them;
    // false when either read fails (lastError tells).
    bool ReadBothColumnLists(structVxlObject& object, structVxlColumnList& databaseColumns,
                             structVxlColumnList& repositoryColumns);
    /// @}

    /// @name Table re-creation steps (TargetOperationsRecreateTable.cpp)
    /// @{
    bool FindFreeCopyName(const structVxlObject& object, structVxlObject& copy);
    // Runs sql on a pooled connection; its result is left in lastRetCode only.
    void RunUnchecked(const structVxlObject& object, const CString& sql);
    // False, with the refusal reported, when the re-creation cannot end well whatever
    // runs: a copy that cannot be renamed, a table that is not there.
    bool RecreationCanFinish(structVxlObject& object);
    bool CopyRowsAndReplaceTable(structVxlObject& object, structVxlObject& copy, const CString& copyStatement,
                                 bool writersLockedOut, bool inTransaction);
    // False, reported, when the copy does not hold as many rows as the table.
    bool CopyHoldsEveryRow(const structVxlObject& object, const structVxlObject& copy);
    // Appends to lastError and shows where the rows are after a failure.
    void NameLeftoverCopy(const structVxlObject& object, const structVxlObject& copy, bool inTransaction);
    /// @}

    /// @name Locks and dependents of a re-created table (TargetOperationsRecreateLocks.cpp)
    /// @{
    // Keeps other sessions from writing to the table until the transaction ends, where
    // the type has a statement for it; locked tells whether it ran.
    bool LockTableAgainstWriters(const structVxlObject& object, bool& locked);
    // Tells the view which objects of other tables the drop's CASCADE removes with the
    // table (Greenplum); a catalog that cannot be read is reported and ends with false.
    bool ReportCascadeDependents(const structVxlObject& object);
    /// @}

    /// @name Transaction bookkeeping (TargetOperationsTransaction.cpp)
    /// @{
    // The slot of the transaction for the key, or -1 with the failure reported when
    // it is held or lost; -2 when no transaction runs for the key.
    int TransactionSlotFor(int connectKey);
    // Rolls back the transaction of a slot that is about to be closed.
    void AbandonTransactionOn(int slot);
    std::optional<int> transactionKey;
    int transactionSlot = -1;
    bool transactionCommitted = false;
    /// @}
};

}  // namespace Orlevant::TargetAccess

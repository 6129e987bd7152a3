// CVxlMetaCom: the repository-access object, one per run.
#pragma once

#include <sql.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "RepositoryAccess/VxlTaskContext.h"
// The base interface brings CString, std::vector and the object, column and
// relationship records; the other records that members take are declared below.
#include "_COMMON/ISpineDiagramDataAccess.h"

namespace Orlevant::TemplateEngine {
class ClientSupport;
}
namespace Orlevant::QRA {
class Client;
}
namespace Orlevant::TargetAccess {
class TargetConnectionServices;
}
namespace Orlevant {
struct OdbcSlotView;
}

class MetaStatement;
class ScriptType;
struct StoredTextField;
struct StatementReading;
enum class ProcedureType : int;
struct ObjectLookupResult;
struct structVxlColumnRename;
struct structVxlConnection;
struct structVxlConnectionAttributes;
struct structVxlConnectionCredentials;
struct structVxlConnectionTargetEntry;
struct structVxlConnectString;
struct structVxlDefaultNames;
struct structVxlExport;
struct structVxlHierarchySet;
struct structVxlHiveStorage;
struct structVxlIndexList;
struct structVxlLoadTable;
struct structVxlObjectLookup;
struct structVxlObjectType;
struct structVxlObjectTypeIcon;
struct structVxlOlapHierarchy;
struct structVxlProcedureInfo;
struct structVxlProcedureUsage;
struct structVxlQraConnectionSettings;
struct structVxlRenamePropagation;
struct structVxlSchedulerStatus;
struct structVxlScriptInfo;
struct structVxlSqoopSettings;
struct structVxlStorage;
struct structVxlStorageOptions;
struct structVxlTarget;
struct structVxlTargetAttributes;
struct structVxlTelnetSettings;
struct structVxlTypeTablespaces;
struct structVxlUiConfig;
struct structVxlUpdateOptions;
struct structVxlViewInfo;
struct NameRules;

constexpr int MetaPoolSize = 6;

// Where a repository connection's answers come from (AnswerDeadline.h).
struct AnswerRoad;

// Holds no operations of its own; the shared state lives in CVxlMetaCom.
class CVxlMetaComBase {};

// Owns the repository environment and the pool of six repository connections with
// one statement each, the diagnostics of the last checked call and the last error
// text. Every reader and writer returns a success flag and leaves its failure text
// in lastError; nothing on this path throws.
class CVxlMetaCom : public CVxlMetaComBase, public Orlevant::ISpineDiagramDataAccess {
public:
    /// @name Construction and trace (CVxlMetaComLifetime.cpp; the trace in CVxlMetaCom.cpp)
    /// @{
    // Never fails: a failed environment allocation leaves "Unable to allocate Meta
    // ODBC Environment" in lastError, and every later statement acquisition fails.
    CVxlMetaCom();
    ~CVxlMetaCom() override;
    CVxlMetaCom(const CVxlMetaCom&) = delete;
    CVxlMetaCom& operator=(const CVxlMetaCom&) = delete;

    // Diagnostic hook for texts stored in lastError; keeps nothing.
    bool TraceMessage(CString text);
    /// @}

    /// @name Statement pool (CVxlMetaComPool.cpp; ReleaseMetaStatement in CVxlMetaCom.cpp)
    /// @{
    // Repository statement pool. GetMetaStatement hands out a free slot, connected
    // and with a fresh statement; false with lastError set when none can be had.
    bool GetMetaStatement(int& slot, SQLHENV& environment, SQLHDBC& connection, SQLHSTMT& statement);
    // Readies the slot's statement for its next user and frees the slot; false when
    // a statement call failed.
    bool ReleaseMetaStatement(int slot);
    // Closes every slot; unless final, allocates a fresh environment (false when
    // that fails).
    bool ReleaseAllMetaConnections(bool final);
    // The slot whose connection holds the repository transaction that the calling
    // thread opened (MetaTransaction), -1 when it holds none: every statement that
    // thread takes meanwhile runs on that connection, inside that transaction.
    int TransactionSlotOfThisThread() const;
    /// @}

    /// @name Central error check (CVxlMetaComErrorCheck.cpp)
    /// @{
    // The central check after every repository call: true when returnCode is a
    // failure, with the diagnostics and lastError filled and an error row written.
    bool CheckMetaError(int slot, SQLRETURN returnCode, CString caption, CString message,
                        bool appendDriverText, bool infoIsSuccess, bool releaseOnError, bool ignoreNative100,
                        bool enabled);
    // The same check of a call made on statement, a statement of the slot's
    // connection other than the slot's own.
    bool CheckMetaErrorOn(SQLHSTMT statement, int slot, SQLRETURN returnCode, CString caption, CString message,
                          bool appendDriverText, bool infoIsSuccess, bool releaseOnError, bool ignoreNative100,
                          bool enabled);
    /// @}

    /// @name Audit, error and task rows (CVxlMetaComWorkRows.cpp)
    /// @{
    // Rows of the repository's audit, error and task logs; false when the row
    // could not be written (lastError tells why).
    bool CallVxWrkAudit(CString status, CString jobName, CString taskName, int sequence, CString message,
                        CString databaseCode, CString databaseMessage, int taskKey, int jobKey);
    bool CallVxWrkError(CString messageType, CString jobName, CString taskName, int sequence, CString message,
                        CString databaseCode, CString databaseMessage, int taskKey, int jobKey,
                        CString furtherText);
    bool CallVxWrkTask(int value1, int value2, int value3, int value4, int value5, int value6, int value7,
                       int value8, int value9, int value10);
    // Writes the row that a "VxWrkAudit:", "VxWrkError:" or "VxWrkTask:" output line
    // carries; true (and the line emptied) when it was written.
    bool ProcessVxWrkLine(CString& line);
    /// @}

    /// @name Administration settings and script headers (MetaAdminSettings.cpp)
    /// @{
    // Administration settings (process-wide, see MetaAdminSettings.h). Read keeps
    // the defaults for a missing row; Save creates missing rows. With testOnly,
    // Save answers whether the user may write them and leaves the rows unchanged.
    bool ReadMetaAdminSettings();
    bool SaveMetaAdminSettings(bool testOnly);
    // The repository's next file sequence on Oracle; defaultValue elsewhere.
    bool GetNextFileSequence(int& value, int defaultValue);
    // False for a key below 1 or a repository error.
    bool GetScriptHeader(int scriptKey, int& languageKey);
    bool GetScriptLanguage(int languageKey, CString& extension);
    /// @}

    /// @name Connections (CVxlMetaComConnections.cpp)
    /// @{
    // Reads the connection by connectKey (above 0), else by name (upper-cased in
    // place), else the data warehouse's own; false with lastError set when it is
    // not found or a repository call failed.
    bool GetConnection(structVxlConnection& connection, bool quiet);
    void ParseTelnetSettings(structVxlTelnetSettings& telnet);
    /// @}

    /// @name Procedure and script code (CVxlMetaComCode.cpp)
    /// @{
    // Procedure and script code, line by line in stored order. Each procedure line
    // reaches onLine ending in one CR LF; false when a repository call failed or a
    // line could only be handed on cut or changed: one holding a NUL, stored as
    // bytes, longer than 4000 characters or no UTF-8 (lastError names its number).
    bool ReadVxlProcedureCode(long procedureKey, std::function<void(const CString&)> onLine);
    // The whole code, or the empty text when the reading failed.
    CString GetVxlProcedureCode(long procedureKey);
    // On false the list holds the lines read before the failure.
    bool GetVxlProcedureCode(long procedureKey, std::vector<CString>& lines);
    // The lines each followed by "{VX_EOL}"; empty, with lastError set, when the
    // query did not run or a line could only be handed on cut (as for procedures,
    // but any bytes).
    CString GetVxlScriptCode(long scriptKey);
    // Appends the file extension of the script's type; false when none was found.
    bool GetScriptFileExtension(long scriptKey, CString& extension);
    // 9 when the connection's notes hold "FULLLOG", else 3.
    int GetConnectionLogLevel(const structVxlConnection& connection);
    int GetConnectionLogLevel(const CString& notes);
    /// @}

    /// @name Connection questions (CVxlMetaComTargetSchemas.cpp, CVxlMetaComConnectionQueries.cpp)
    /// @{
    // GetCurrentSchema answers fixed types at once and asks the target for Greenplum
    // and PDW; false for a type it does not know (schema unchanged), when no target
    // connection could be had or when the target's query fails (schema then as
    // passed, right-trimmed).
    bool GetCurrentSchema(CString& schema, int dbType, int connectKey);
    // For a Teradata object, its user's default database; false only when no
    // target connection could be had.
    bool GetTeradataDefaultDatabase(structVxlObject& object);
    bool GetMetaDatabaseName(CString& database, int dbType);
    // The database a connection works in; true when the connection was found and
    // both its server and database are known.
    bool GetConnectionDatabase(int connectKey, CString& database);
    bool IsThereAnyHiveTargetConnection();
    // The connection through which the QRA service works for an object; false when
    // there is none or a repository call failed.
    bool GetQraConnectionKey(int objectKey, int& connectKey, bool& isHive);
    /// @}

    /// @name Parameters and extended properties (CVxlMetaComParameters.cpp)
    /// @{
    // "$VXL_EXP_name$" and "$Pname$" tokens. Lookups never report: a name not found
    // (or a failed query) leaves found 0 and the token as written. A value that would
    // be used in another form than stored (cut, re-encoded, or a BLOB's literal)
    // leaves found 0 with lastError saying why; the expansions then give back the
    // text as it came in, with *refused set when asked for.
    CString ExpandVxlExpTokens(CString text, CString objectName, bool* refused = nullptr);
    CString GetExtendedPropertyValue(CString variableName, CString objectName, int* found);
    CString SubstituteParameters(CString text, bool* refused = nullptr);
    CString GetParameterValue(CString name, int* found);
    // Parameters whose trimmed name matches a LIKE pattern; empty on failure
    // (reported through the central check).
    std::map<CString, CString> GetParametersLike(CString pattern);
    // False (text unchanged, lastError set) when the result would pass maxLength.
    bool SubstituteParametersWithLimit(CString& text, int maxLength);
    bool SubstituteCredentialTokens(CString host, CString user, CString password, CString& text);
    /// @}

    /// @name Substitutions and comments (CVxlMetaComSubstitutions.cpp)
    /// @{
    // Substitutes the object's extended properties, parameters and metadata
    // reference tokens into text; tokens that cannot be resolved stay as written.
    // False, with lastError set and the text not (or not wholly) substituted, when
    // an extended property or parameter value cannot be used as stored, a name the
    // text asks for would break its statement or an object it refers to is there
    // but cannot be used (MetadataReferenceTokenReplacer.h).
    // The caller's own tokens go with the metadata tokens, so that neither is looked
    // for in the other's values; reading, when given, is how the caller reads the text;
    // without it, names are the rules its names are judged by (null: the documented ones).
    bool StringSubstitutions(const structVxlObject& object, CString& text, bool skipDatabaseTokens,
                             const std::vector<std::pair<CString, CString>>& callerTokens = {},
                             StatementReading* reading = nullptr, const NameRules* names = nullptr);
    // Without line and block comments (quotes are not considered), trimmed.
    CString StripSqlComments(const CString& text);
    CString StripBlockComments(const CString& text);
    // Backslash-escapes \ , " ( ) ' | when escape is set.
    CString EscapeSpecialCharacters(CString text, bool escape);
    /// @}

    /// @name Connection strings (CVxlMetaComConnectionAttributes.cpp, CVxlMetaComCredentials.cpp,
    /// CVxlMetaComConnectString.cpp)
    /// @{
    // Strings stored with connections. Parsers never fail: an absent or malformed
    // entry leaves its member at the default. Formatters rebuild the whole text.
    void ParseConnectionAttributes(structVxlConnection& connection);
    void FormatConnectionAttributes(structVxlConnectionAttributes& attributes);
    void ParseConnectionCredentials(structVxlConnectionCredentials& credentials);
    // Clears lastError first; false, with lastError naming the value, when a value
    // cannot be stored (it fails to scramble or is too long for its entry), so that
    // no empty password is ever saved as though the save had succeeded.
    bool FormatConnectionCredentials(structVxlConnectionCredentials& credentials);
    CString UnscramblePassword(CString stored);
    // The empty text when the scrambled form would not unscramble to plain.
    CString ScramblePassword(CString plain);
    void ParseConnectString(structVxlConnectString& connectString);
    void FormatConnectString(structVxlConnectString& connectString);
    /// @}

    /// @name Shared state
    /// @{
    // Made, with its deleter, by GetTemplateClientSupport alone: a program that never
    // asks for the template engine links none of its HTTP, JSON and TLS libraries.
    std::unique_ptr<Orlevant::TemplateEngine::ClientSupport, void (*)(Orlevant::TemplateEngine::ClientSupport*)>
        templateClientSupport{nullptr, nullptr};
    Orlevant::TargetAccess::TargetConnectionServices* targetOperations = nullptr;
    structVxlTaskContext taskContext;
    std::int32_t metaAdminWriteAllowed = -1;
    bool metaAdminOptionsLoaded = false;
    bool metaAdminSecurityLoaded = false;
    std::uint64_t metaAdminLoadTick = 0;
    SQLHENV henv = nullptr;
    SQLHDBC hdbc[MetaPoolSize] = {};
    SQLHSTMT hstmt[MetaPoolSize] = {};
    bool stmtInUse[MetaPoolSize] = {};
    // The transaction open on a slot's connection: the thread that opened it, how
    // many MetaTransactions of that thread are in it, and whether one of them ended
    // without its commit, which leaves the outermost nothing to commit.
    struct SlotTransaction {
        std::thread::id owner;
        int depth = 0;
        bool doomed = false;
    };
    SlotTransaction slotTransaction[MetaPoolSize] = {};
    // The bound of every repository wait on PostgreSQL: how long a statement waits
    // for a lock another session holds before it fails (lock_timeout), and with
    // LockWaitGrace more for the server's answer at all (statement_timeout, then
    // the connection's socket is cut off). Applied to each connection as it is
    // taken, so a change reaches the open ones too; 0 or less is the shortest
    // bound, never none. SQLite waits for a locked database within the busy
    // timeout of its data source, which its driver keeps to.
    static constexpr std::chrono::milliseconds DefaultLockWait{10000};
    std::chrono::milliseconds metaLockWait = DefaultLockWait;
    static constexpr std::chrono::milliseconds LockWaitGrace{2000};
    // How long a call waits for the server's answer with that lock wait; a login
    // to the repository, the executor's own before this object exists included,
    // waits as long.
    static std::chrono::milliseconds AnswerBoundOf(std::chrono::milliseconds lockWait);
    // metaLockWait as the connections apply it.
    std::chrono::milliseconds LockWaitBound() const;
    // What each slot's connection was given of metaLockWait, and its socket where
    // the process holds it (-1 else), both for the connection named.
    struct SlotWaits {
        SQLHDBC connection = nullptr;
        std::chrono::milliseconds applied{-1};
        int socket = -1;
        // The server process of the connection's session (PostgreSQL), 0 when not known.
        int backendPid = 0;
        // Whether the connection's driver runs in the bridge's ODBC server, whose
        // replies this process awaits within the bound instead (a PostgreSQL
        // session; SQLite keeps to its data source's busy timeout on either road).
        bool bridged = false;
        // The transaction the session opened with BEGIN, and its id where the server
        // told it (txid_current()), empty else.
        bool inTransaction = false;
        CString transactionId{};
        // The statement the layer's own statements (the COMMIT of a write of its
        // own) run on, kept for the connection's life: none until the first.
        SQLHSTMT side = nullptr;
        // Whether the slot's last call had its connection cut off, and what became
        // of a write or commit whose end the call could not see; both for the check
        // of that call alone, which reports and clears them.
        bool cut = false;
        CString outcome{};
    };
    SlotWaits slotWaits[MetaPoolSize] = {};
    // How long a call waits for the server's answer before its connection is cut
    // off: AnswerBoundOf(metaLockWait), or less, what is left of the settling of a
    // write whose end was not seen, while the failure of that write is reported.
    std::chrono::milliseconds AnswerBound() const;
    // The end of the one bound that the settling of a write and the report of its
    // failure (the error row) share, set while they run.
    std::optional<std::chrono::steady_clock::time_point> sharedWaitEnd;
    // Forgets sharedWaitEnd unless the failure it is for is being reported.
    void EndSharedWait();
    // The road of the slot's connection's answers: its socket (-1 when it is not
    // known), or the bridge's ODBC server.
    AnswerRoad AnswerRoadOf(int slot, SQLHDBC connection) const;
    // Whether the repository's driver runs in this process ("64"), not in the
    // bridge's ODBC server.
    static bool DriverInProcess();
    // Runs call, a driver call on the slot's connection, within AnswerBound: past
    // it the connection is cut off (in process) or the ODBC server that owes the
    // answer ended (through the bridge), the call returns failed and the slot's
    // cut is set for the check of this call to report.
    SQLRETURN AwaitAnswer(int slot, SQLHDBC connection, const std::function<SQLRETURN()>& call);
    SQLRETURN retCode = 0;
    char sqlState[256] = {};
    char errorMessage[512] = {};
    SQLSMALLINT errorMessageLength = 0;
    SQLINTEGER nativeError = 0;
    SQLRETURN errorRetCode = 0;
    CString lastError;
    CString lastCaption;
    bool fastSaveChecked = false;
    bool fastSaveAvailable = false;
    std::int32_t errorLogDepth = 0;
    // Receives texts that cannot be written as error rows, at level 2.
    std::function<void(const char* text, int level)> logCallback;
    /// @}

    /// @name Writes whose end the caller could not see (CVxlMetaComSettledWrites.cpp)
    /// @{
    // A caller's statement text as AwaitStatement sends it.
    struct StatementCall {
        SQLHSTMT statement = nullptr;
        CString sql;
        // Whether sql's answer is written into buffers of the caller's: bound
        // result columns, into which a result the layer read before sql's own
        // would be fetched, or output parameters, which PostgreSQL's driver fills
        // only for a text of one statement. Such a text is sent alone.
        bool fillsBuffers = false;
        // Executes a text on the statement the caller's way: sql itself, or a text
        // made of sql whose results before sql's own the layer reads itself.
        std::function<SQLRETURN(const CString& text)> send;
        // Reads what the caller needs of sql's answer (its row count), once the
        // statement stands at sql's first result and before a write is committed;
        // nothing when empty.
        std::function<SQLRETURN()> read;
    };
    // Sends call's text on the slot's connection and reads its answer within
    // AnswerBound, as AwaitAnswer does. On PostgreSQL a write (INSERT, UPDATE,
    // DELETE, MERGE, a procedure call) outside the caller's transaction runs in a
    // transaction of its own, opened and its id asked in the same exchange as the
    // write, and a write or COMMIT whose connection was cut off or lost is settled
    // before the call returns: the server's session is ended from a new connection
    // and the server asked whether the transaction committed. Stored, the call
    // succeeds; not stored or not known, it fails with the slot's outcome saying
    // which. The caller's statement answers as if its text had run alone.
    SQLRETURN AwaitStatement(int slot, SQLHDBC connection, const StatementCall& call);
    enum class TransactionOutcome { Stored, NotStored, Unknown };
    /// @}

    /// @name Table attributes by request type (CVxlMetaComTableAttributes.cpp)
    /// @{
    // Object settings in vx_table_attributes (and the source-mapping attribute
    // tables), addressed by request number (TableAttributeRequest.h). Every operation
    // returns false with lastError set: "Unknown Attribute request Type(%d)" for a
    // number it does not serve (no statement taken), the pool's text when no
    // statement can be had, or the central check's text after an SQL failure.
    // The request's columns joined; found 0 and the text empty when there is no row.
    bool GetTableAttribute(int objectKey, int request, CString& text, int& found);
    // Updates the row, or inserts it. A text longer than the request's columns hold
    // (4000 characters each) is refused, never cut. Requests 18 and 22 are refused;
    // 19 and 20 only extend an existing row and fail without one.
    bool SetTableAttribute(int objectKey, int request, const CString& text);
    bool GetSourceMappingAttribute(int sourceMappingKey, int request, CString& text);
    // One MERGE statement; the refusals are those of SetTableAttribute.
    bool SetSourceMappingAttribute(int sourceMappingKey, int request, const CString& text);
    // The two writers above on a statement the caller holds (inside its transaction);
    // the same refusals and failures.
    bool WriteTableAttribute(MetaStatement& statement, int objectKey, int request, const CString& text);
    bool WriteSourceMappingAttribute(MetaStatement& statement, int sourceMappingKey, int request,
                                     const CString& text);
    // Request 22 only: the procedure key of the object's 'E' row (0 when none).
    bool GetTableAttributeValue(int objectKey, int request, int& value);
    // Request 22 only; writes a row only for an object that exists.
    bool SetTableAttributeValue(int objectKey, int request, int value);
    // The repository's statement separator of SQL blocks; "<EOS>" when none is
    // stored or it cannot be read.
    CString GetStatementSeparator();
    /// @}

    /// @name Object lookup (CVxlMetaComObjects.cpp, CVxlMetaComTargetAttributes.cpp, CVxlMetaComObjectNames.cpp)
    /// @{
    // Reads one object (by key, by name when the key is below 1, or as the source
    // mapping of lookupType 1) with its target, connection, per-type row, defaults,
    // artificial key and qualified names. NotFound and Error leave the reason in
    // lastError; nothing throws. Returns result.
    ObjectLookupResult& GetObject(ObjectLookupResult& result, structVxlObject& object,
                                  const structVxlObjectLookup& lookup);
    // lookupType 1 for object type 69, else 0; the object row only.
    ObjectLookupResult LookupObjectBasic(structVxlObject& object, bool quiet);
    ObjectLookupResult LookupObject(structVxlObject& object, bool quiet, bool basicOnly);
    // Fills the owner, temporary database, encapsulation and colour from the text;
    // an absent or empty entry leaves its member empty (colour 0).
    void ParseTargetAttributes(structVxlTargetAttributes& attributes);
    // The full, SQL and schema-qualified names from the database, schema and name.
    void BuildObjectQualifiedNames(structVxlObject& object, structVxlTargetAttributes attributes);
    bool IsSingleCharacter(const CString& text, char character);
    /// @}

    /// @name Procedure usage and procedure keys (CVxlMetaComProcedureUsage.cpp)
    /// @{
    // Appends every object and source mapping that uses the procedure, with a flag
    // per kind of use; false when no statement could be had or a query failed (rows
    // appended before a failure stay).
    bool GetProcedureUsage(long procedureKey, std::vector<structVxlProcedureUsage>& rows);
    // Appends (name, value) for each parameter that the object (or, for object key 0,
    // every user of info's procedure) declares; false when a repository read failed.
    // A value that would pass 4000 characters keeps its "$P...$" token, with lastError
    // telling so.
    bool GetProcedureParameterValues(structVxlProcedureInfo& info, structVxlObject object);
    // Clears every reference to the procedure; false when any statement failed or
    // could not be run (the others still run).
    bool UpdateProcedureKeys(long procedureKey);
    /// @}

    /// @name Column information (CVxlMetaComColumns.cpp)
    /// @{
    // Reads the columns of an object, or of a source mapping (list type 69) with its
    // own column rows, into slots 1 to count. False with lastError set for a bad key
    // or type, an SQL failure, or an object of more columns than the list holds;
    // then loaded is false and count 0.
    bool GetColumnInfo(structVxlObject& object, structVxlColumnList& columns) override;
    // The "CSET=" token's value, trimmed; empty when absent.
    CString GetColumnCharacterSet(CString attributes);
    CString SetColumnCharacterSet(CString attributes, CString characterSet);
    // Appends column 1 (integers) and column 2 (texts) of the rows whose condition
    // column equals the value, compared as a text literal. Table and column names
    // must be plain identifiers; otherwise, or when no statement can be had or a
    // check fails, nothing more is appended (lastError tells why).
    void SelectColumnValues(CString table, CString firstColumn, CString secondColumn, CString conditionColumn,
                            std::vector<int>& numbers, std::vector<CString>& texts, CString conditionValue);
    // The names of the columns whose first indicator is set, joined with ",".
    bool GetFlaggedColumnNames(int objectType, int objectKey, CString& names);
    /// @}

    /// @name Indexes and distribution (CVxlMetaComIndexes.cpp)
    /// @{
    // False after an SQL failure (lastError set); no row is never a failure. The
    // primary-index and distribution readers write their outputs only on success.
    bool GetPrimaryIndex(int objectType, int objectKey, int& indexKey, CString& indexName, int& hasIndex,
                         int& unique, CString& indexColumns, int hasIndexDefault);
    bool GetClusteredIndex(int dbType, int objectType, int objectKey, int& indexKey, int& hasIndex,
                           CString& indexName, CString& indexDescription, CString& indexColumns);
    bool GetDistribution(int dbType, int objectType, int objectKey, CString& distributionType,
                         CString& distributionColumns);
    // On entry the object key is an index key; on success the record holds the table
    // that owns the index. False when there is no owner or it cannot be read.
    bool GetIndexOwner(structVxlObject& object);
    // Appends the indexes of the list's key (an index key, or a table's key); with
    // dueOnly, a table's indexes only when their rebuild schedule falls due on the
    // local date of dueDateClock. False after an SQL failure, keeping what was
    // appended before it.
    bool GetIndexesToProcess(structVxlObject& object, bool byIndexKey, structVxlIndexList& indexes,
                             bool preDropOnly, bool dueOnly, bool excludePrimary);
    // The time whose local date the rebuild schedules are held against.
    std::function<std::time_t()> dueDateClock = [] { return std::time(nullptr); };
    /// @}

    /// @name Storage properties and storage token string (CVxlMetaComStorage.cpp, CVxlMetaComStorageOptions.cpp,
    /// CVxlMetaComStorageTokens.cpp)
    /// @{
    // Fills the storage record of a table or view for its database type (dbType 0:
    // the repository's). False for an object type that is neither, or after a failed
    // read (lastError set); loaded then stays false.
    bool GetTableStorageProperties(structVxlStorage& storage, bool primaryIndexDefault);
    // Fills the option members from options.text; never fails.
    void ParseStorageOptions(structVxlStorageOptions& options);
    // Reads the table's storage token string into hive; without one, or when it
    // cannot be read, only hive.text changes (to empty).
    void GetHiveStorageProperties(int objectKey, structVxlHiveStorage& hive);
    // Writes the token string; false when it was not stored (a string longer than
    // the 20000 characters that can be stored is refused, never cut).
    bool SaveHiveStorageProperties(int objectKey, const structVxlHiveStorage& hive);
    bool SaveHiveStorageProperties(const structVxlStorage& storage);
    // The token string of a Hive storage record, as SaveHiveStorageProperties writes it.
    CString FormatHiveStorageTokens(const structVxlHiveStorage& hive);
    // Appends the Hive partition, cluster, sort and skew column lists from the
    // columns' tokens; false when the table or its columns cannot be read.
    bool GetHiveColumnStorage(structVxlStorage& storage);
    // Rewrites the Hive tokens of each column whose position in the storage record's
    // lists changed; false at the first failing update.
    bool UpdateHiveColumnAttributes(const structVxlStorage& storage, const structVxlColumnList& columns);
    void SetHiveStorageDefaults(structVxlHiveStorage& hive);
    /// @}

    /// @name Code saving and procedure and script information (CVxlMetaComCodeSave.cpp, CVxlMetaComCodeHeaders.cpp,
    /// CVxlMetaComProcedureInfo.cpp, CVxlMetaComScriptInfo.cpp)
    /// @{
    // Stores a code text as numbered lines of the kind's line table (1 procedure,
    // 3 script, 4 template), through the repository's save procedure where it has
    // one, else by batched INSERTs that run as one transaction. The INSERTs delete
    // nothing (callers delete the old lines first); our repositories' save procedure
    // takes the whole text and replaces the object's lines. False for another kind
    // (nothing touched), when no statement can be had, or when the lines could not
    // all be stored (among them lines whose numbers are still stored, where the line
    // table has its key); then no line of this call is stored and lastError and the
    // error row tell why.
    bool SaveCode(int objectKey, CString code, int kind);
    bool SaveProcedureCode(int objectKey, CString code);
    bool SaveScriptCode(int objectKey, CString code);
    bool SaveTemplateCode(int objectKey, CString code);
    // Whether the repository has the save procedure; asked once per object.
    bool IsFastProcedureSaveAvailable();
    // One UPDATE of a header; false without a statement for a key below 1 (and, for
    // the script's connection, a key below 0, for the script type, an empty code),
    // or after a failed check (lastError set).
    bool UpdateProcedureHeaderType(int procedureKey, ProcedureType type);
    bool UpdateScriptConnectionKey(int scriptKey, int connectKey);
    bool UpdateScriptHeaderType(int scriptKey, const ScriptType& type);
    // Fill the record from the header of the procedure or script named by its key
    // (or, when that is 0 or less, its name), with its target and connection. False
    // with lastError set when neither is given, it is not found or a query failed;
    // the record is then partly reset.
    bool GetProcedureInfo(structVxlProcedureInfo& info);
    bool GetScriptInfo(structVxlScriptInfo& info);
    // True when the object's update procedure has a recorded update time; false
    // also when it cannot be read (lastError set).
    bool IsUpdateProcedureModified(int objectType, int objectKey);
    /// @}

    /// @name Target and storage attribute strings (CVxlMetaComTargetAttributes.cpp, CVxlMetaComStorageOptions.cpp)
    /// @{
    // Rebuilds text from the members in a fixed key order, the colour always last
    // (nine digits); owner and encapsulation are trimmed in place and "(None)" is
    // taken out of the encapsulation, so the record matches what was written.
    void FormatTargetAttributes(structVxlTargetAttributes& attributes);
    // Rebuilds text from the members; a view (types 12, 18) keeps no partition flag
    // and no table switches. The texts are trimmed in place.
    void FormatStorageOptions(int objectType, structVxlStorageOptions& options);
    /// @}

    /// @name Targets (CVxlMetaComTargets.cpp, CVxlMetaComTargetMoves.cpp, CVxlMetaComTargetLookups.cpp)
    /// @{
    // Reads the target of targetKey with its parsed attributes (an empty temporary
    // database becomes the target's database) and its connection; a key of 0 or
    // less reads no row but the data warehouse's connection. False with lastError
    // set when the row or the connection is missing or a read failed.
    bool GetTarget(structVxlTarget& target);
    // The row alone into a fresh record (attributes not parsed, connection not
    // read); false with an error row "No such target exists" when there is none.
    bool SelectTarget(int targetKey, structVxlTarget& target);
    // Rewrites the row of targetKey from the record, the attribute text rebuilt
    // from its members; the texts go to the database as parameters. False, nothing
    // written, when an attribute value would change the text's other entries (it
    // holds ";" or a key), when no row has the key, or when the update failed.
    bool UpdateTarget(const structVxlTarget& target);
    // Sets the procedure's target key and its header's connection key (that of the
    // target, 0 for target 0) in one transaction; false, nothing written, for a
    // procedure key below 1, a negative target key or a failed statement.
    bool UpdateProcedureTarget(int procedureKey, int targetKey);
    // Stores the object's target key, for a physical table also for its indexes,
    // in one transaction; false, nothing written, when a statement failed.
    bool UpdateObjectTarget(const structVxlObject& object);
    // Target 0 gives connection 1 without a query; a missing row gives true with the
    // output unchanged; a target without connection (NULL) gives false.
    bool GetTargetConnectKey(int targetKey, int& connectKey);
    // The credentials, data source, database type and architecture with which the
    // target's connection is reached; a key of 0 or less gives the repository's
    // own. False with lastError set when the target or its connection is missing,
    // the connection names no data source, or a read failed.
    bool GetTargetConnectionInfo(int targetKey, CString& user, CString& password, CString& dataSource, int& dbType,
                                 int& architecture);
    // The same for a connection (0 or less: the data warehouse's own): false with
    // lastError "Failed to retrieve Connection info." when it cannot be read, or
    // "No ODBC connection defined for the target database" when it names no data
    // source; the outputs then stay as they were.
    bool GetConnectionAccessValues(int connectKey, CString& user, CString& password, CString& dataSource,
                                   int& dbType, int& architecture);
    // The object's target key, -1 when the object is missing or has none; true
    // only for a key of 0 or more.
    bool GetObjectTargetKey(int objectKey, int& targetKey);
    // False, the count unchanged, when the count cannot be read.
    bool CountConnectionTargets(int connectKey, int& count);
    // The objects whose target lies on a Tabular connection; a target key of 0 or
    // more keeps those of that target. False after a failed read (keys read so far
    // stay).
    bool GetTabularObjectKeys(std::vector<int>& keys, int targetKey);
    // The colour of the object's target, by key when above 0, else by exact name;
    // 0 when there is none or a read failed.
    int GetObjectTargetColor(int objectKey, CString objectName);
    /// @}

    /// @name Connection target lists (CVxlMetaComConnectionTargetLists.cpp)
    /// @{
    // Every connection with each of its targets (a connection without targets once),
    // ordered by connection and target name.
    bool GetConnectionTargetList(std::vector<structVxlConnectionTargetEntry>& list);
    // The same restricted to Database, ODBC and configured source connections, plus
    // Tabular analysis-server connections with includeTabular; without outerJoin only
    // connections that have targets.
    bool GetDatabaseConnectionTargetList(std::vector<structVxlConnectionTargetEntry>& list, bool includeTabular,
                                         bool outerJoin);
    // Runs a query of the pair lists' nine columns and fills list from it. False
    // when the query fails (list untouched) or a fetch fails (the entries before it
    // stay).
    bool ReadConnectionTargetList(std::vector<structVxlConnectionTargetEntry>& list, const CString& sql);
    // The targets of the connection with their parsed attributes and, in parallel,
    // the number of objects placed on each. False after a failed read.
    bool GetConnectionTargets(int connectKey, std::vector<structVxlTarget>& targets, std::vector<int>& useCounts);
    /// @}

    /// @name Update options (CVxlMetaComUpdateOptions.cpp, CVxlMetaComUpdateOptionsFormat.cpp)
    /// @{
    // Gives every member its reset value; always true.
    bool ResetUpdateOptions(structVxlUpdateOptions& options);
    // Reads text and sourceClause (older forms included) into a reset record; never
    // fails: an absent or malformed entry leaves its member at the reset value.
    bool ParseUpdateOptions(structVxlUpdateOptions& options);
    // Rewrites text and sourceClause in the current form of options.version. False,
    // with both texts unchanged and lastError naming the value, when a value would
    // not read back as written (it holds its entry's terminator, or is longer than
    // its length field counts).
    bool FormatUpdateOptions(structVxlUpdateOptions& options);
    /// @}

    /// @name Generation spec and where clause (CVxlMetaComGenerationSpec.cpp)
    /// @{
    // The standard text (custom false: the per-type table, with its continuation) or
    // the user's custom text of an object or source mapping (type 69). Readers: true
    // with an empty text for a type that has no such text; false with lastError set
    // (and the text empty) when the text or its continuation cannot be read. A fact
    // table without a where clause reads the one its generation spec carries.
    bool GetGenerationSpec(int objectType, int key, CString& spec, bool custom);
    bool GetWhereClause(int objectType, int key, CString& whereClause, bool custom);
    // Store the text as written, with its continuation, in one transaction. False,
    // nothing changed and lastError set, for a type without such a text, a text
    // longer than the 11991 characters that can be stored, or any failed write.
    bool UpdateGenerationSpec(int objectType, int key, CString spec, bool custom);
    bool UpdateWhereClause(int objectType, int key, CString whereClause, bool custom);
    /// @}

    /// @name Connector attribute pairs and shared secret (CVxlMetaComConnectorAttributes.cpp,
    /// CVxlMetaComConnectorSettings.cpp, CVxlMetaComSharedSecret.cpp)
    /// @{
    // The pairs stored with a Hadoop connection ("name[VXH]value[VXH]..."). Read adds
    // them to the map: true without a stored row; false for an empty or malformed
    // text (the pairs before the fault stay in the map) or a repository failure, the
    // reason in GetHadoopAttributeError(). Write stores the whole map in name order;
    // false, with the reason there, when a name or value holds "[VXH]" (it would not
    // read back), the text is longer than its column, or the repository refuses it.
    // The map is a HadoopAttributeMap (ConnectorAttributes.h).
    bool ReadHadoopAttributes(int connectKey, std::map<CString, CString>& attributes);
    bool WriteHadoopAttributes(int connectKey, const std::map<CString, CString>& attributes);
    static CString GetHadoopAttributeError();
    // Getters: the read's result; outputs filled from what could be read. Setters
    // keep every other pair and return the write's result; over stored pairs that
    // cannot be read they write nothing and fail, the reason as for the read.
    bool GetQraConnectionSettings(int connectKey, structVxlQraConnectionSettings& settings);
    bool SetQraConnectionSettings(int connectKey, const structVxlQraConnectionSettings& settings);
    bool GetOracleConnectorPaths(int connectKey, CString& adminPath, CString& authPath);
    bool SetOracleConnectorPaths(int connectKey, const CString& adminPath, const CString& authPath);
    bool GetOracleLogPath(int connectKey, CString& logPath);
    bool SetOracleLogPath(int connectKey, const CString& logPath);
    bool GetOracleConnectorObjects(int connectKey, CString& binObject, CString& dataObject, CString& logObject);
    bool SetOracleConnectorObjects(int connectKey, const CString& binObject, const CString& dataObject,
                                   const CString& logObject);
    bool GetSqoopSettings(int connectKey, structVxlSqoopSettings& settings);
    bool SetSqoopSettings(int connectKey, const structVxlSqoopSettings& settings);
    // Connector codes and display names; the lookups fail (output untouched) for an
    // unknown text and before the names are initialised.
    static void InitializeHadoopConnectorNames();
    static bool GetHadoopConnectorDisplayName(const CString& code, CString& displayName);
    static bool GetHadoopConnectorCode(const CString& displayName, CString& code);
    // The repository's shared secret (the last row the database returns); false with
    // "No shared secret found" when there is none, or after a repository failure. The
    // secret never appears in lastError or the error rows.
    bool GetLatestSharedSecret(std::int32_t& secretId, CString& secret);
    /// @}

    /// @name Object queries (CVxlMetaComObjectQueries.cpp, CVxlMetaComObjectChecks.cpp)
    /// @{
    // The object's name; false for a key below 1, an object not found or an empty
    // name (the lookup's text stays in lastError; the name is kept unless the object
    // was found).
    bool GetObjectNameByKey(int objectKey, CString& name);
    // The repository-access object's one template-engine client support, made on the
    // first call; never fails.
    Orlevant::TemplateEngine::ClientSupport& GetTemplateClientSupport();
    // The "TGTCOLOR=" number of a target attribute text; 0 when absent.
    int GetTargetColor(CString attributes);
    // The database (Teradata, Hive) or schema of the object, else the current
    // schema of its connection; the empty text when none can be had.
    CString GetObjectSchema(const structVxlObject& object);
    // Rebuilds the qualified names for the effective database type without any
    // target attributes.
    void ResetObjectQualifiedNames(structVxlObject& object);
    // False when the type's table has no update-key column.
    bool ObjectTypeHasUpdateKey(int objectType);
    // Whether an object of a table-based type (or a source mapping) other than the
    // one named tableName uses the short name, compared without regard to case and
    // edge blanks; the last match's key and table name go to key and tableName.
    // False also when no statement can be had or a check failed (lastError set).
    bool FindObjectByShortName(const CString& shortName, int objectType, CString* tableName, int* objectKey);
    // 0 when the metadata changed after the last build (or there is no row), 2 for
    // a type without a per-type table, else 1; a failed check also answers 1, with
    // lastError set.
    int IsObjectUnchangedSinceBuild(int objectType, int objectKey);
    // The pre-join source of a column joined through another object, else its
    // source table.
    CString GetColumnSourceTable(const structVxlColumn& column);
    // The distinct non-empty source tables of the list's columns, ordered by case.
    std::set<CString> GetColumnSourceTables(const structVxlColumnList& columns);
    /// @}

    /// @name Business-key and history columns (CVxlMetaComKeyColumns.cpp)
    /// @{
    // The names joined with ", " in column order (or by business-key indicator);
    // types without key roles give true and the empty text. False after an SQL
    // failure (lastError set; the list then holds the names read before it).
    bool GetBusinessKeyColumns(int objectType, int objectKey, CString& names, bool byIndicator);
    // Makes the comma-separated columns the business key, numbered in list order, in
    // one transaction: false with nothing changed when a name is not a plain column
    // name, there are more than 36 names, or a statement fails (lastError tells why).
    bool SetBusinessKey(int objectType, int objectKey, CString names);
    // With ranges the range-start and range-end columns, else the current-flag
    // columns joined with ", ". False after an SQL failure (lastError set).
    bool GetHistoryColumns(int objectType, int objectKey, bool ranges, CString& current, CString& rangeStart,
                           CString& rangeEnd);
    // Replaces the history key types of the table's columns in one transaction; only
    // columns without another key type take the new ones. False with nothing changed
    // when a name is not a plain column name or a statement fails.
    bool SetHistoryColumns(int objectType, int objectKey, bool ranges, CString current, CString rangeStart,
                           CString rangeEnd);
    /// @}

    /// @name Relationships (CVxlMetaComRelationships.cpp)
    /// @{
    // Column pairs of vx_table_joins grouped into relationships. Every reader and
    // writer returns false after an SQL failure (lastError set by the central check);
    // lists then hold what was read before it.
    // The grouping subquery, without terminator, for use as a derived table.
    CString GetRelationshipQuery();
    bool GetRelationships(int objectKey, std::vector<structVxlRelationship>& relationships) override;
    // False with "Specified meta relationship does not exist!" also when it has no joins.
    bool GetRelationship(int relationshipKey, structVxlRelationship& relationship);
    bool GetRelationshipJoinKeys(int relationshipKey, std::vector<int>& joinKeys);
    // The join keys of the other prioritised relationships between the same two
    // objects, either way round; empty (and true) for one without priority.
    bool GetOtherRelationshipJoinKeys(const structVxlRelationship& relationship, std::vector<int>& joinKeys);
    // True without a statement for no keys.
    bool ResetJoinPriorities(const std::vector<int>& joinKeys);
    // Stores join type (mirrored when reversed) and priority on all rows of the
    // relationship; false with "Specified meta relationship does not exist!" when it
    // has none.
    bool UpdateRelationshipJoin(const structVxlRelationship& relationship);
    // Deletes the rows of the relationship's joins, all in one statement; true at
    // once for no joins.
    bool DeleteRelationshipJoins(const structVxlRelationship& relationship);
    /// @}

    /// @name Statistics commands and tablespaces (CVxlMetaComStatistics.cpp, CVxlMetaComTablespaces.cpp)
    /// @{
    // The command that gathers statistics for a table or index object (actions
    // 11-14): the stored one, substituted, or the one generated for its database
    // type (empty when the type has none), its names written by StatementNameText
    // under rules (the live connection's; the type's documented ones when null).
    // False after an SQL failure, when the table owning an index cannot be found, for
    // a sampled action the database cannot sample, or when a name of the generated
    // command (the index's table's too) is past the rules' limit (lastError tells which).
    bool GetStatisticsCommand(structVxlObject object, int action, CString& command, const NameRules* rules = nullptr);
    // The tablespaces of the table-like object types; empty when the query failed.
    std::vector<structVxlTypeTablespaces> GetTablespaces();
    /// @}

    /// @name Default column names and small metadata helpers (CVxlMetaComDefaultNames.cpp)
    /// @{
    // Fills the record from vx_meta_names with the key and number columns that go
    // with the names. False when no statement can be had, a read fails or an object
    // lookup for a key column fails (lastError set); the members read before stay.
    bool GetDefaultNames(structVxlDefaultNames& names);
    // Turns the relationship round so that its child becomes its parent; twice
    // restores it. Never fails.
    static void ReverseRelationship(structVxlRelationship& relationship);
    // The free MapColumnTemplate with the same arguments; never fails.
    CString MapColumnTemplate(CString& sql, int dbType, CString kind);
    /// @}

    /// @name Object UI configuration and JSON attributes (CVxlMetaComUiConfig.cpp)
    /// @{
    // JSON readers: the stored text whole; true with json unchanged when there is no
    // row. False with lastError set after a failed read, and when the stored text is
    // longer than can be read (31999 characters, 3999 on Oracle) or is not valid JSON:
    // a cut or broken text is never handed on.
    bool GetColumnProperties(int objectKey, int columnKey, CString& json);
    bool GetConnectionProperties(int objectKey, CString& json);
    bool GetLoadTableProperties(int objectKey, CString& json);
    // The name of the configuration in the 'N' row's third key; true only when the
    // name (the caller's text when there is no row) is not empty.
    bool GetObjectUiConfigName(int objectKey, CString& name);
    // The names of the connection and load-table configurations of the 'N' row's
    // first two keys, told apart by their exact type; true only when both are set.
    // False also for a configuration without name or type, or a failed read.
    bool GetObjectUiConfigNames(int objectKey, CString& connectionName, CString& loadTableName);
    // Writers of the 'N' and 'K' rows: update says whether the row exists (UPDATE)
    // or is new (INSERT); an update without a row changes nothing and succeeds. The
    // 'K' text goes in as a literal whatever it holds. False after a failed write.
    bool SetObjectUiConfigKey(int objectKey, int configKey, bool update);
    bool SetObjectUiConfigKeys(int objectKey, int firstKey, int secondKey, bool update);
    // The 'K' row's script name and text; true only when both are not empty (a row
    // whose script is gone reads as nothing).
    bool GetObjectScriptAttribute(int objectKey, CString& scriptName, CString& text);
    bool SetObjectScriptAttribute(int objectKey, int scriptKey, CString text, bool update);
    /// @}

    /// @name Hierarchy, target, relationship and index maintenance (CVxlMetaComHierarchies.cpp,
    /// CVxlMetaComTargetMaintenance.cpp, CVxlMetaComRelationshipMaintenance.cpp)
    /// @{
    // Adds the hierarchy with its links (parent and child column keys) in one
    // transaction; names go in as parameters. False, nothing written, when a
    // statement fails or the new key cannot be read.
    bool CopyHierarchy(int objectKey, const CString& name, const CString& description,
                       const std::vector<std::pair<int, int>>& links);
    // Deletes the hierarchy and its links together; objectKey -1 matches any object.
    bool DeleteHierarchy(int hierarchyKey, int objectKey);
    // Inserts the target row (texts as parameters) and gives the key the database
    // generated for it; false, nothing written and targetKey unchanged, on failure.
    bool CreateTarget(const structVxlTarget& target, int& targetKey);
    // Detaches the target's objects (target 0) and deletes it, together or not at all.
    bool DeleteTarget(int targetKey);
    // Writes one row per join, numbered from 1, all in one transaction; names go in
    // as literals. False, nothing written, when a row fails.
    bool CreateRelationship(const structVxlRelationship& relationship);
    // exists: another relationship (not the record's own key) joins the same column
    // pairs, either way round. False when the query failed.
    bool RelationshipExists(const structVxlRelationship& relationship, bool& exists);
    // Deletes the object's 'N' row; false after a failed statement.
    bool DeleteObjectUiConfigReferences(int objectKey);
    // Marks the object's indexes inactive but keepIndexKey (0: all); false after a failure.
    bool DisableOtherIndexes(int objectKey, int keepIndexKey);
    // A Hadoop connection, or a Database or ODBC one on Hive; false also when the query failed.
    bool IsThereAnyHadoopConnection();
    /// @}

    /// @name Views, job runs, task runs and schedulers (CVxlMetaComViews.cpp, CVxlMetaComJobRuns.cpp,
    /// CVxlMetaComSchedulers.cpp)
    /// @{
    // The definition of a view (type 18) or dimension view (type 12), the record reset
    // first. False with lastError set for another type (no query), when the view is
    // not found or a read failed (the record then holds what was copied).
    bool GetViewInfo(structVxlObject object, structVxlViewInfo& view, bool quiet);
    // The name from the job's runs; the empty text on any failure, a job without runs
    // included (that failure is recorded like any other).
    CString GetJobName(int jobKey);
    // Fills the action type, object key, sequence, job key, job name and object type
    // (extraFlag, -1 when unknown) of the context's sequence and task key; false with
    // lastError set when there is no such task run or a read failed.
    bool GetTaskRunInfo(structVxlTaskContext& context);
    // Appends every scheduler active in the last 240 hours with its status; false
    // with lastError set after a failed read (the rows appended before it stay).
    bool GetSchedulerStatuses(std::vector<structVxlSchedulerStatus>& schedulers);
    /// @}

    /// @name Object and column comments (CVxlMetaComObjectComments.cpp)
    /// @{
    // The repository description of the object (empty when NULL or the object has no
    // row). False with lastError set, and the diagnostics of the central check, when
    // the read failed.
    bool GetObjectDescription(const structVxlObject& object, CString& description);
    // (column name, comment) of each of the object's columns, the comment being the
    // column's source-strategy text (empty when NULL). False as GetObjectDescription;
    // the pairs read before a failed fetch stay.
    bool GetColumnComments(const structVxlObject& object, std::vector<std::pair<CString, CString>>& comments);
    /// @}

    /// @name UI configurations (CVxlMetaComUiConfigLookups.cpp)
    /// @{
    // Names, types, descriptions and configuration texts are taken with their single
    // quotes already doubled, as they stand inside an SQL literal. A text holding an
    // undoubled quote is refused with lastError set, so no text can change the
    // statement. Lookups answer a failure with their failure value and lastError set.
    // The key column's value of the first row whose name matches ignoring case and
    // whose type matches; -1 when none or on failure (table and column names that are
    // not plain identifiers included), 0 when no statement can be had.
    int FindUiConfig(CString table, CString nameColumn, CString keyColumn, CString name, CString typeColumn,
                     int type);
    // The first configuration key of the connection's 'N' row; -1 when none or NULL.
    int GetConnectionUiConfigKey(int connectKey);
    // Appends the names of the connection's configurations, each once; true when the
    // query gave at least one row.
    bool GetConnectionUiConfigNames(int connectKey, std::vector<CString>& names);
    // By name ignoring case; -1 when none or on failure.
    int GetUiConfigKey(CString name);
    // The empty text when none or on failure.
    CString GetUiConfigName(int key);
    // Stores the configuration text of the record's exact name; false with lastError
    // set for an empty name, a name not found, a text longer than can be read (never
    // handed on cut) or a failed read.
    bool GetConfigInfo(structVxlUiConfig& config);
    bool UiConfigExists(CString name);
    // The key of the script of that name ignoring case; false when none or on failure.
    bool GetScriptKeyByName(CString name, int& key);
    // True when the insert ran; false for a refused text (lastError set) or a failed insert.
    bool InsertUiConfig(CString name, CString type, CString description, CString configText);
    /// @}

    /// @name Built-in example UI configurations (CVxlMetaComExampleConfigs.cpp, ExampleBrowseScript.cpp)
    /// @{
    // Texts stored ready for an SQL literal (single quotes doubled); never fail.
    CString GetExampleColumnConfig();
    CString GetExampleConnectionConfig();
    CString GetExampleLoadTableConfig();
    // Appends the example browse script, one line per entry, each ending in "\n".
    void GetExampleBrowseScript(std::vector<CString>& lines);
    /// @}

    /// @name Source-table locks of update options (CVxlMetaComSourceLocks.cpp)
    /// @{
    // Makes the options' source-lock list follow the tables the columns and the further
    // names come from (names compared ignoring case): new tables are appended (columns'
    // with "ACCESS" on Teradata), kept ones keep their lock mode, unused ones are
    // dropped. Touches no repository table; never fails.
    void RefreshSourceTableLocks(structVxlUpdateOptions& options, const structVxlColumnList& columns,
                                 const std::vector<CString>& furtherTables, const CString& tableName);
    /// @}

    /// @name Column-rename propagation and timestamps (CVxlMetaComRenamePropagation.cpp, CVxlMetaComTimestamps.cpp)
    /// @{
    // Rewrites every reference to the renamed column: relationship joins by key, OLAP
    // dimensions, attributes, measure-group dimensions and measures by table and old
    // name (in any letter case), index columns of the object. Names go in as
    // parameters. All in one transaction: an empty list when every reference
    // follows the new name; else nothing is renamed and the list holds the statement
    // that failed (also reported through the central check), or one entry with
    // lastError when no statement, transaction or commit could be had.
    std::vector<structVxlColumnRename> PropagateColumnRename(const CString& tablePrefix, int objectKey,
                                                             const CString& tableName, int columnKey,
                                                             const CString& oldColumnName,
                                                             const CString& newColumnName);
    // The steps of the propagation, each false after a failure that it has added to
    // the work's failures.
    bool RenameJoinColumn(structVxlRenamePropagation& work);
    bool RenameOlapDimensionColumn(structVxlRenamePropagation& work);
    bool RenameOlapAttributeColumn(structVxlRenamePropagation& work);
    bool RenameOlapMeasureGroupColumn(structVxlRenamePropagation& work);
    bool RenameOlapMeasureColumn(structVxlRenamePropagation& work);
    bool RenameIndexColumn(structVxlRenamePropagation& work);
    // Runs one statement of the propagation with its text parameters; false after a
    // failure, which the central check has reported (lastError set).
    bool ReportPropagationFailure(structVxlRenamePropagation& work, const CString& sql,
                                  const std::vector<CString>& parameters);
    // The measure groups whose source table is the work's table, in fetch order. When
    // they cannot be read, an entry joins the work's failures and there is no list.
    std::optional<std::vector<int>> PropagateOlapMeasureGroup(structVxlRenamePropagation& work);
    // Sets the time the object was created or changed in its database to now. False
    // when no statement can be had or the update fails (lastError set).
    bool UpdateMetaTimestamps(structVxlObject object);
    /// @}

    /// @name Object types and icons (CVxlMetaComObjectTypes.cpp, CVxlMetaComObjectTypeIcons.cpp)
    /// @{
    // The user-defined types (class 'U') with their parsed options, by position. False
    // when no statement can be had or a check fails (lastError set); the rows read
    // before a failed fetch stay in the list.
    bool GetCustomObjectTypes(std::vector<structVxlObjectType>& types);
    // The icon file names of the built-in types 1 to 33; rows with a NULL key or
    // options are left out. False after a failed check (lastError set).
    bool GetObjectTypeIcons(std::vector<structVxlObjectTypeIcon>& icons);
    // Stores the descriptions of types 0 to 33 as their user-defined names and notes
    // the time in typeNamesLoadTick. False after a failed check (lastError set).
    bool GetObjectTypeList();
    // Writes each icon file name into its type's options (an empty name removes the
    // option), the options bound as a parameter. Stops at the first failure with
    // false and lastError set: a type without a row, a failed statement, or options
    // longer than can be read back, which are left as they are.
    bool UpdateObjectTypeIcon(const std::vector<structVxlObjectTypeIcon>& icons);
    // When GetObjectTypeList last loaded the type names (Platform::Time::TickCount); 0 before.
    std::uint32_t typeNamesLoadTick = 0;
    /// @}

    /// @name Exports, load tables and load actions (CVxlMetaComExports.cpp, CVxlMetaComExportQueries.cpp,
    /// CVxlMetaComLoadTables.cpp, CVxlMetaComLoadActions.cpp)
    /// @{
    // Reads the export of record.objectKey, or when record.name is set the export of
    // that name in any letter case (the name is left upper-cased). False without key
    // and name (lastError says so), when no statement can be had, when the query or
    // a fetch fails (lastError through the central check), and unless exactly one
    // row matched (with several the record holds the last).
    bool GetVxlExportInfo(structVxlExport& record);
    // Adds the export's distinct non-empty source tables (emptying the set first when
    // asked). False when no statement can be had or the query or a fetch fails;
    // writes no message.
    bool GetExportSourceTables(int exportKey, std::set<CString>& tables, bool clearFirst);
    // The export's connection key (a NULL leaves it); false when there is no such
    // export or the query fails, without a message.
    bool GetExportConnectionKey(int exportKey, int& connectKey);
    // The work directory of the export's connection; false, leaving it, when there is
    // none or the query fails, without a message.
    bool GetExportWorkDirectory(int exportKey, CString& workDirectory);
    // The database type of the one object among the export's source tables (the
    // repository's own type when it has none); -1 when there is not exactly one or
    // the query fails.
    int GetExportSourceDatabaseType(int exportKey);
    // The connection and target (0 for NULL) of the export's source tables, only
    // those of dbType unless it is -1; true when exactly one matched. With several
    // the outputs hold the last; false also when the query or a fetch fails.
    bool GetExportSourceConnection(int exportKey, int& connectKey, int& targetKey, int dbType);
    // Reads the load table of table.objectKey with its source connection, script,
    // procedure and script language, then parses its options and works out the
    // derived settings for table.targetDbType. The source user and password are the
    // connection's plain ones; when the connection cannot be read the password is
    // empty. False when no statement can be had, the query or a fetch fails (lastError
    // through the central check) or there is no such load table (lastError "The
    // specified Load table could not be found").
    bool GetLoadTableInfo(structVxlLoadTable& table);
    // Entry i of programs becomes the program of action i + 1 (empty where there is
    // none); without action rows programs stay as passed. False, leaving programs,
    // when no statement can be had or the query or a fetch fails (no message), or
    // when a program is stored under a number above 100 (lastError names it).
    bool GetLoadActionPrograms(int objectKey, std::vector<CString>& programs);
    // Inserts, updates or deletes the stored programs of actions 1 to 3 to match
    // programs. False when reading them fails (lastError as there), a statement fails
    // (the earlier ones stay done) or an action was skipped because no statement
    // could be had; no message for these two.
    bool UpdateLoadActionProgram(int objectKey, const std::vector<CString>& programs);
    /// @}

    /// @name Hierarchies and hierarchy copy (CVxlMetaComHierarchyReaders.cpp, CVxlMetaComHierarchyCopy.cpp)
    /// @{
    // Reads the hierarchies of set.objectKey with their links into entries 1 to
    // count, in key order. False with lastError set for object key 0, a failed read,
    // and an object of more than 64 hierarchies or a hierarchy of more than 16 links
    // (never cut short silently); the entries read before stay.
    bool GetHierarchyInfo(structVxlHierarchySet& set);
    // The hierarchies of that OLAP dimension, or of all of them for a key of 0 or
    // less, by dimension, name and key. False after a failed read (lastError set).
    bool GetOlapDimensionHierarchies(int objectKey, std::vector<structVxlOlapHierarchy>& hierarchies);
    // Gives the dimension (or OLAP dimension, type 24) the hierarchies of its source
    // tables, first deleting its own hierarchies of the same names. count: the
    // hierarchies copied; sourceTables: the source tables' names. False (outputs
    // unchanged) when a source table is no object or a read or write fails;
    // hierarchies deleted or copied before the failure stay.
    bool CopyHierarchiesToTargets(int objectKey, int objectType, int& count, std::vector<CString>& sourceTables);
    /// @}

    /// @name QRA operations (CVxlMetaComQraClient.cpp, CVxlMetaComQraJobs.cpp)
    /// @{
    // A client for the connection's QRA service, signed with the repository's latest
    // shared secret when withAuthentication is set. Throws Orlevant::QRA::LastErrorException
    // with the attribute reader's text, "QRA not configured" (no host), a refusal of a
    // port outside 0 to 65535 or the secret lookup's text; throws web::uri_exception
    // for a host that forms no URI.
    Orlevant::QRA::Client CreateQraClient(int connectionKey, bool withAuthentication);
    // Each QRA method answers false with the failure's text in error (or message)
    // and never throws; nothing is sent when the settings or the secret are missing.
    // The DDL methods replace ddl with the service's statements only on success.
    bool GetQraCommentDdl(int connectionKey, int objectKey, CString& error, std::vector<CString>& ddl);
    bool GetQraCreateDdl(int connectionKey, int objectKey, bool tokens, bool columnsOnly, CString& error,
                         std::vector<CString>& ddl);
    bool GetQraDropDdl(int connectionKey, int objectKey, CString& error, std::vector<CString>& ddl);
    bool GetQraTruncateDdl(int connectionKey, int objectKey, CString& error, std::vector<CString>& ddl);
    // Runs the task to its end, polling while it is pending or running; true only
    // when it completed. Appends the last reply's message lines; an "E" message's
    // text becomes error.
    bool RunQraJob(int connectionKey, int objectKey, CString& error, std::vector<CString>& lines,
                   std::int32_t actionType);
    // As RunQraJob without lines; on false statusText and resultCode are "E" and
    // message holds "QRA operation failed." or the failure's text.
    bool RunQraJobWithStatus(int connectionKey, int objectKey, std::int32_t actionType, std::int32_t sequenceId,
                             std::int32_t taskId, CString& statusText, CString& resultCode, CString& message);
    bool GetQraVersion(int connectionKey, CString& version, CString& build, CString& error);
    // The wait between two polls of a QRA task; tests shorten it.
    std::chrono::milliseconds qraPollInterval{1000};
    /// @}

private:
    bool ConnectMetaSlot(int slot);
    // Gives the slot's connection the current bound of its waits where the
    // repository's database would otherwise wait for ever; false with lastError
    // set on failure.
    bool BoundWaits(int slot);
    // The socket this process holds for a PostgreSQL connection, found by the
    // ports the server reports for it (-1 for a connection through a socket file
    // or another process, or when the server does not tell), and the server
    // process of its session (0 when not known).
    struct ServerSession {
        int socket = -1;
        int backendPid = 0;
    };
    static ServerSession LearnServerSession(SQLHDBC connection);
    // Ends the session of the server process backendPid from a new connection,
    // waits within AnswerBound for it to be gone, and asks whether the
    // transaction transactionId committed; Unknown when the server cannot be
    // reached, the session does not end or the id is not known.
    // With no transactionId (a transaction that never asked to commit) the
    // session is only told to end, and the outcome is NotStored.
    TransactionOutcome SettleTransaction(int backendPid, const CString& transactionId);
    // AwaitStatement's write outside the caller's transaction: opened, sent,
    // committed, and settled where its end was not seen.
    SQLRETURN AwaitWriteOfItsOwn(int slot, SQLHDBC connection, const StatementCall& call);
    // AwaitStatement's write inside the caller's transaction, which tells when it
    // was cut that nothing of the transaction was stored.
    SQLRETURN AwaitInTransaction(int slot, SQLHDBC connection, const StatementCall& call);
    // AwaitStatement's BEGIN of a caller's transaction, which notes its id.
    SQLRETURN AwaitBegin(int slot, SQLHDBC connection, const StatementCall& call);
    // The call's result for outcome: success when stored, else failed with the
    // slot's outcome telling which.
    SQLRETURN Settled(int slot, SQLRETURN failed, TransactionOutcome outcome);
    // Logs connection in to the repository's data source, its login bounded by
    // AnswerBound; refusal tells when the connect texts cannot be handed over.
    // socket receives the connection's socket where the process holds it, -1 else.
    SQLRETURN LogIn(SQLHDBC connection, CString& refusal, int& socket);
    // Set while the check reports a failed login: the error row then takes no
    // new connection, whose login would fail or wait as long again.
    bool reportingFailedLogin = false;
    bool RunSlotSetting(int slot, const CString& sql);
    // The pool slot's handles and busy flag, for the slot steps both pools share.
    Orlevant::OdbcSlotView MetaSlot(int slot);
    // Runs call (the procedure and its arguments, a "?" for each of texts) with texts
    // bound in order.
    bool RunWorkProcedure(const CString& call, const std::vector<CString>& texts, const CString& failureMessage);
    bool ReadTargetKeys(structVxlConnection& connection);
    CString ReadSingleValue(const CString& column, const StoredTextField& field, const CString& source,
                            const std::vector<CString>& values, const CString& what, int* found);
    bool SaveMetaAdminRows(MetaStatement& statement, bool testOnly);
    bool EnsureMetaAdminRow(MetaStatement& statement, char type, const CString& findMessage,
                            const CString& insertMessage, bool testOnly);
    bool RunMetaAdminWrite(MetaStatement& statement, const CString& sql, const CString& message, bool testOnly);
};

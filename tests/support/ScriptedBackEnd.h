// ScriptedBackEnd: an ODBC back end for tests that answers from a script and records SQL.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "OdbcDriverManager/IVxOdbcBackEnd.h"

namespace VxlTest {

// The result columns of SQLColumns, as ODBC names them.
inline const std::vector<std::string> kSqlColumnsNames = {
    "TABLE_CAT",   "TABLE_SCHEM",   "TABLE_NAME",     "COLUMN_NAME",    "DATA_TYPE", "TYPE_NAME",
    "COLUMN_SIZE", "BUFFER_LENGTH", "DECIMAL_DIGITS", "NUM_PREC_RADIX", "NULLABLE",  "REMARKS"};

// One result set: column names and rows of texts; an empty optional is NULL.
struct ScriptedResultSet {
    std::vector<std::string> columns;
    std::vector<std::vector<std::optional<std::string>>> rows{};
    // The fetch of this row (counted from 0) fails with "08S01" "Communication link failure"
    // and this native error.
    std::optional<std::size_t> fetchFailsAt{};
    SQLINTEGER fetchFailureNativeError = 0;
};

// What one execution answers. A non-empty sqlState adds a diagnostic record to the
// statement (the result then is usually SQL_ERROR or SQL_SUCCESS_WITH_INFO).
struct ScriptedAnswer {
    SQLRETURN result = SQL_SUCCESS;
    std::vector<ScriptedResultSet> resultSets{};  // SQLMoreResults moves to the next
    SQLLEN rowCount = -1;
    std::string sqlState{};
    SQLINTEGER nativeError = 0;
    std::string message{};
    // How many executions the rule answers before it is passed over; -1: all.
    int times = -1;
    // The diagnostic's line in the failing procedure, as the SQL Server driver gives it
    // in its field SQL_DIAG_SS_LINE (-1154): an unsigned 16-bit number. Without it the
    // field is refused, as other drivers do.
    std::optional<SQLUSMALLINT> sqlServerLine{};
    // What SQLNumResultCols answers after this execution; the column count is given
    // either way, as a driver that adds a warning to the call still counts.
    SQLRETURN numResultColsResult = SQL_SUCCESS;
};

// A successful answer with one result set: the columns and their rows.
inline ScriptedAnswer RowsAnswer(std::vector<std::string> columns,
                                 std::vector<std::vector<std::optional<std::string>>> rows) {
    return {SQL_SUCCESS, {ScriptedResultSet{std::move(columns), std::move(rows)}}};
}

// The text followed, when values were bound for it, by " -- parameters: [first]
// [second] ...": how the back end records a query with its values.
std::string WithParameters(std::string sql, const std::vector<std::string>& parameters);

// Stands for a database we cannot run: every SQL text it is given is recorded (wide
// texts as UTF-8; catalog calls as "SQLColumns(catalog,schema,table,column)" and
// "SQLTables(catalog,schema,table,type)"), and the first rule whose text occurs in
// it, or in it followed by its parameters as WithParameters writes them, answers;
// SQL no rule matches succeeds without a result set. As the driver managers do,
// SQLError hands out each diagnostic record of the last call once, and
// SQLGetDiagRec still reads every one of them afterwards. A catalog call on
// a statement whose result is still open fails with "24000". Row arrays are
// refused (SQL_ATTR_ROW_ARRAY_SIZE above 1 fails with "HYC00"). Fetch fills columns
// bound as SQL_C_CHAR, SQL_C_WCHAR, SQL_C_SLONG, SQL_C_SBIGINT or SQL_C_DOUBLE.
// Place it in the dispatcher with ScopedDispatcher; the dispatcher then owns it, so
// keep a plain pointer for the test's questions.
class ScriptedBackEnd final : public Orlevant::IVxOdbcBackEnd {
public:
    explicit ScriptedBackEnd(Orlevant::OdbcArchitecture architecture = Orlevant::OdbcArchitecture::Bits64);

    void AnswerSqlContaining(std::string part, ScriptedAnswer answer);
    // Texts for SQLGetInfo (SQL_DBMS_NAME, SQL_DBMS_VER, SQL_DATABASE_NAME, ...); an
    // information type without text answers SQL_ERROR with "HY096".
    void SetInfoText(SQLUSMALLINT infoType, std::string text);
    // A 16-bit answer for SQLGetInfo (SQL_TXN_CAPABLE, ...), given before any text of the type.
    void SetInfoSmallInt(SQLUSMALLINT infoType, SQLUSMALLINT value);
    // The next connects (all of them, or only the next `times`) fail with this
    // diagnostic, once `successesFirst` connects have succeeded.
    void FailConnect(std::string sqlState, SQLINTEGER nativeError, std::string message, int times = -1,
                     int successesFirst = 0);

    // At most this many connection handles at a time; one more is refused as
    // SQLAllocHandle refuses it, with "HY014" on the environment.
    void LimitConnectionHandles(std::size_t limit);

    std::vector<std::string> RecordedSql() const;
    // The input parameters bound as text (SQL_C_CHAR) for each text of RecordedSql,
    // in the same order, by number; NULL as "NULL". A text without parameters has
    // an empty list.
    std::vector<std::vector<std::string>> RecordedParameters() const;
    // Each text of RecordedSql as WithParameters writes it: what the golden files of
    // catalog queries hold.
    std::vector<std::string> RecordedSqlWithParameters() const;
    // The connection each text of RecordedSql was sent on, in the same order: session
    // settings (SQL Server's SET options) hold only on the connection that made them.
    std::vector<Orlevant::VxOdbcHandle> RecordedSqlConnections() const;
    // (data source, user, password) of each connect, in order.
    std::vector<std::vector<std::string>> RecordedConnects() const;
    // (option, value) of each SQLSetConnectOptionW, in order.
    std::vector<std::pair<SQLUSMALLINT, SQLULEN>> RecordedConnectOptions() const;
    // Each cursor close (SQLFreeStmt with SQL_CLOSE) as "close" and each SQLEndTran
    // as "commit" or "rollback", in order: whether a statement was given back to its
    // pool before its transaction ended.
    std::vector<std::string> RecordedClosesAndTransactionEnds() const;

    Orlevant::OdbcArchitecture GetArchitecture() const override;
    std::optional<std::uint64_t> GetMaxRowSize(SQLUSMALLINT columnCount) const override;
    SQLRETURN SQLFreeEnv(Orlevant::VxOdbcHandle environment) override;
    SQLRETURN SQLFreeConnect(Orlevant::VxOdbcHandle connection) override;
    SQLRETURN SQLAllocEnv(Orlevant::VxOdbcHandle* environment) override;
    SQLRETURN SQLAllocConnect(Orlevant::VxOdbcHandle environment, Orlevant::VxOdbcHandle* connection) override;
    SQLRETURN SQLConnectW(Orlevant::VxOdbcHandle connection, const SQLWCHAR* dataSource, const SQLWCHAR* user,
                          const SQLWCHAR* password) override;
    SQLRETURN SQLDisconnect(Orlevant::VxOdbcHandle connection) override;
    SQLRETURN SQLFreeStmt(Orlevant::VxOdbcHandle statement, SQLUSMALLINT option) override;
    SQLRETURN SQLDataSourcesW(Orlevant::VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* name,
                              SQLSMALLINT nameBufferLength, SQLSMALLINT* nameLength, SQLWCHAR* description,
                              SQLSMALLINT descriptionBufferLength, SQLSMALLINT* descriptionLength) override;
    SQLRETURN SQLAllocStmt(Orlevant::VxOdbcHandle connection, Orlevant::VxOdbcHandle* statement) override;
    SQLRETURN SQLFetch(Orlevant::VxOdbcHandle statement) override;
    SQLRETURN SQLRowCount(Orlevant::VxOdbcHandle statement, SQLLEN* rowCount) override;
    SQLRETURN SQLMoreResults(Orlevant::VxOdbcHandle statement) override;
    SQLRETURN SQLCancel(Orlevant::VxOdbcHandle statement) override;
    SQLRETURN SQLNumResultCols(Orlevant::VxOdbcHandle statement, SQLSMALLINT* columnCount) override;
    SQLRETURN SQLSetConnectOptionW(Orlevant::VxOdbcHandle connection, SQLUSMALLINT option, SQLULEN value) override;
    SQLRETURN SQLErrorW(Orlevant::VxOdbcHandle environment, Orlevant::VxOdbcHandle connection,
                        Orlevant::VxOdbcHandle statement, SQLWCHAR* state, SQLINTEGER* nativeError, SQLWCHAR* message,
                        SQLSMALLINT bufferLength, SQLSMALLINT* textLength) override;
    SQLRETURN SQLErrorA(Orlevant::VxOdbcHandle environment, Orlevant::VxOdbcHandle connection,
                        Orlevant::VxOdbcHandle statement, SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* message,
                        SQLSMALLINT bufferLength, SQLSMALLINT* textLength) override;
    SQLRETURN SQLExecDirectA(Orlevant::VxOdbcHandle statement, SQLCHAR* text, SQLINTEGER length) override;
    SQLRETURN SQLExecDirectW(Orlevant::VxOdbcHandle statement, SQLWCHAR* text, SQLINTEGER length) override;
    SQLRETURN SQLBindCol(Orlevant::VxOdbcHandle statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer,
                         SQLLEN bufferLength, SQLLEN* indicator) override;
    SQLRETURN SQLBindParameter(Orlevant::VxOdbcHandle statement, SQLUSMALLINT number, SQLSMALLINT inputOutputType,
                               SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits,
                               SQLPOINTER value, SQLLEN bufferLength, SQLLEN* indicator) override;
    SQLRETURN SQLGetInfoA(Orlevant::VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value,
                          SQLSMALLINT bufferLength, SQLSMALLINT* length) override;
    SQLRETURN SQLGetInfoW(Orlevant::VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value,
                          SQLSMALLINT bufferLength, SQLSMALLINT* length) override;
    SQLRETURN SQLColumnsW(Orlevant::VxOdbcHandle statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength,
                          SQLWCHAR* schema, SQLSMALLINT schemaLength, SQLWCHAR* table, SQLSMALLINT tableLength,
                          SQLWCHAR* column, SQLSMALLINT columnLength) override;
    SQLRETURN SQLColumnsA(Orlevant::VxOdbcHandle statement, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                          SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table, SQLSMALLINT tableLength,
                          SQLCHAR* column, SQLSMALLINT columnLength) override;
    SQLRETURN SQLDescribeParam(Orlevant::VxOdbcHandle statement, SQLUSMALLINT number, SQLSMALLINT* sqlType,
                               SQLULEN* size, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    SQLRETURN SQLPrepareW(Orlevant::VxOdbcHandle statement, SQLWCHAR* text, SQLINTEGER length) override;
    SQLRETURN SQLColAttributesW(Orlevant::VxOdbcHandle statement, SQLUSMALLINT column, SQLUSMALLINT field,
                                SQLPOINTER textAttribute, SQLSMALLINT bufferLength, SQLSMALLINT* length,
                                SQLLEN* numericAttribute) override;
    SQLRETURN SQLDescribeColA(Orlevant::VxOdbcHandle statement, SQLUSMALLINT column, SQLCHAR* name,
                              SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* sqlType,
                              SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    SQLRETURN SQLDescribeColW(Orlevant::VxOdbcHandle statement, SQLUSMALLINT column, SQLWCHAR* name,
                              SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* sqlType,
                              SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    SQLRETURN SQLTablesW(Orlevant::VxOdbcHandle statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength,
                         SQLWCHAR* schema, SQLSMALLINT schemaLength, SQLWCHAR* table, SQLSMALLINT tableLength,
                         SQLWCHAR* tableType, SQLSMALLINT tableTypeLength) override;
    SQLRETURN SQLGetDiagRecW(SQLSMALLINT handleType, Orlevant::VxOdbcHandle handle, SQLSMALLINT record, SQLWCHAR* state,
                             SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                             SQLSMALLINT* textLength) override;
    SQLRETURN SQLGetDiagRecA(SQLSMALLINT handleType, Orlevant::VxOdbcHandle handle, SQLSMALLINT record, SQLCHAR* state,
                             SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                             SQLSMALLINT* textLength) override;
    SQLRETURN SQLGetDiagFieldW(SQLSMALLINT handleType, Orlevant::VxOdbcHandle handle, SQLSMALLINT record,
                               SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                               SQLSMALLINT* length) override;
    SQLRETURN SQLGetDiagFieldA(SQLSMALLINT handleType, Orlevant::VxOdbcHandle handle, SQLSMALLINT record,
                               SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                               SQLSMALLINT* length) override;
    SQLRETURN SQLSetStmtAttrW(Orlevant::VxOdbcHandle statement, SQLINTEGER attribute, SQLPOINTER value,
                              SQLINTEGER stringLength) override;
    SQLRETURN SQLDriversW(Orlevant::VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* description,
                          SQLSMALLINT descriptionBufferLength, SQLSMALLINT* descriptionLength, SQLWCHAR* attributes,
                          SQLSMALLINT attributesBufferLength, SQLSMALLINT* attributesLength) override;
    BOOL SQLConfigDataSourceW(HWND parent, WORD request, LPCWSTR driver, LPCWSTR attributes) override;
    SQLRETURN SQLInstallerErrorW(WORD errorIndex, DWORD* errorCode, LPWSTR message, WORD bufferLength,
                                 WORD* messageLength) override;
    SQLRETURN SQLEndTran(SQLSMALLINT handleType, Orlevant::VxOdbcHandle handle, SQLSMALLINT completionType) override;
    SQLRETURN SQLGetConnectAttrW(Orlevant::VxOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER bufferLength, SQLINTEGER* length) override;
    SQLRETURN SQLSetConnectAttrW(Orlevant::VxOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER stringLength) override;
    SQLRETURN SQLNumParams(Orlevant::VxOdbcHandle statement, SQLSMALLINT* parameterCount) override;

private:
    struct Diagnostic {
        std::string state;
        SQLINTEGER nativeError = 0;
        std::string message;
        std::optional<SQLUSMALLINT> sqlServerLine{};
        bool handedOutBySqlError = false;
    };
    struct Binding {
        SQLSMALLINT cType = 0;
        SQLPOINTER buffer = nullptr;
        SQLLEN bufferLength = 0;
        SQLLEN* indicator = nullptr;
    };
    enum class Kind { Environment, Connection, Statement };
    struct HandleState {
        Kind kind = Kind::Environment;
        Orlevant::VxOdbcHandle owner = 0;  // a statement's connection
        bool connected = false;
        std::vector<Diagnostic> diagnostics;
        std::optional<ScriptedAnswer> answer;
        std::size_t resultSet = 0;
        std::size_t nextRow = 0;
        std::string preparedSql;
        std::map<SQLUSMALLINT, Binding> bindings;
        std::map<SQLUSMALLINT, Binding> parameters;
    };

    static constexpr std::optional<Kind> AnyKind{};

    // The handle's state when the handle is one of that kind, else null.
    HandleState* Find(Orlevant::VxOdbcHandle handle, std::optional<Kind> kind);
    // Answers a call on one handle under the lock: what body answers for the
    // handle's state, or SQL_INVALID_HANDLE when the handle is not of that kind.
    template <typename Body>
    SQLRETURN WithHandle(Orlevant::VxOdbcHandle handle, std::optional<Kind> kind, Body&& body) {
        std::lock_guard lock(mutex_);
        HandleState* state = Find(handle, kind);
        if (state == nullptr) {
            return SQL_INVALID_HANDLE;
        }
        return body(*state);
    }
    Orlevant::VxOdbcHandle Allocate(Kind kind, Orlevant::VxOdbcHandle owner);
    SQLRETURN Fail(HandleState& state, std::string sqlState, std::string message, SQLINTEGER nativeError = 0);
    const ScriptedResultSet* CurrentResultSet(const HandleState& state) const;
    SQLRETURN Execute(Orlevant::VxOdbcHandle statement, std::string sql);
    // As drivers do, a catalog call on a statement whose result is still open fails with "24000".
    SQLRETURN ExecuteCatalogCall(Orlevant::VxOdbcHandle statement, std::string call);
    SQLRETURN WriteRow(HandleState& state, const std::vector<std::optional<std::string>>& row);
    // Record: its number, or none for the first one SQLError has not handed out yet.
    template <typename Character>
    SQLRETURN ReadDiagnostic(Orlevant::VxOdbcHandle handle, std::optional<SQLSMALLINT> record, Character* state,
                             SQLINTEGER* nativeError, Character* message, SQLSMALLINT bufferLength,
                             SQLSMALLINT* textLength);
    template <typename Character>
    SQLRETURN DescribeColumn(Orlevant::VxOdbcHandle statement, SQLUSMALLINT column, Character* name,
                             SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* sqlType,
                             SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable);
    SQLRETURN GetInfo(Orlevant::VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value,
                      SQLSMALLINT bufferLength, SQLSMALLINT* length, bool wide);

    const Orlevant::OdbcArchitecture architecture_;
    mutable std::mutex mutex_;
    Orlevant::VxOdbcHandle nextHandle_ = 1;
    std::unordered_map<Orlevant::VxOdbcHandle, HandleState> handles_;
    std::vector<std::pair<std::string, ScriptedAnswer>> rules_;
    std::map<SQLUSMALLINT, std::string> infoTexts_;
    std::map<SQLUSMALLINT, SQLUSMALLINT> infoSmallInts_;
    std::optional<Diagnostic> connectFailure_;
    int connectFailuresLeft_ = -1;
    int connectSuccessesBeforeFailure_ = 0;
    std::optional<std::size_t> connectionHandleLimit_;
    std::vector<std::string> recordedSql_;
    std::vector<Orlevant::VxOdbcHandle> recordedSqlConnections_;
    std::vector<std::vector<std::string>> recordedParameters_;
    std::vector<std::vector<std::string>> recordedConnects_;
    std::vector<std::pair<SQLUSMALLINT, SQLULEN>> recordedOptions_;
    std::vector<std::string> recordedClosesAndEnds_;
};

}  // namespace VxlTest

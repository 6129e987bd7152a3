// ScriptedBackEnd: handles, connects, diagnostics and information texts.
#include "ScriptedBackEnd.h"

#include <algorithm>
#include <type_traits>

#include "CommonNonMfcLib/WideString.h"
#include "OdbcDriverManager/OdbcText.h"

using Orlevant::VxOdbcHandle;

namespace VxlTest {

namespace {

// SQL_DIAG_SS_LINE of the SQL Server drivers.
constexpr SQLSMALLINT SqlServerLineField = -1154;

// A null text, which the driver manager passes on as it comes, is recorded as empty.
std::string Utf8(const SQLWCHAR* text) {
    // The two conversions go from SQLWCHAR text to UTF-16 and then to UTF-8, so scripts and
    // assertions can use plain std::string literals.
    return text != nullptr ? Orlevant::Utf16ToUtf8(Orlevant::FromSqlWString(text)) : std::string();
}

}  // namespace

ScriptedBackEnd::ScriptedBackEnd(Orlevant::OdbcArchitecture architecture) : architecture_(architecture) {}

// Rules are kept in the order they are added, and that order decides between two that both match.
// A rule for "SELECT" added before one for "SELECT name" also takes the texts meant for the
// second, so add the narrower rule first.
void ScriptedBackEnd::AnswerSqlContaining(std::string part, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    rules_.emplace_back(std::move(part), std::move(answer));
}

// A second text for the same type replaces the first.
void ScriptedBackEnd::SetInfoText(SQLUSMALLINT infoType, std::string text) {
    std::lock_guard lock(mutex_);
    infoTexts_[infoType] = std::move(text);
}

// Stored apart from the texts, and GetInfo looks here first, so a text set for the same type stays
// hidden while a number exists.
void ScriptedBackEnd::SetInfoSmallInt(SQLUSMALLINT infoType, SQLUSMALLINT value) {
    std::lock_guard lock(mutex_);
    infoSmallInts_[infoType] = value;
}

// Each call replaces the whole connect script, counters included. With times 2 and successesFirst
// 1 the connects run: success, failure, failure, then success from there on. The record built here
// has no SQL Server line, so asking for that field on it is refused.
void ScriptedBackEnd::FailConnect(std::string sqlState, SQLINTEGER nativeError, std::string message, int times,
                                  int successesFirst) {
    std::lock_guard lock(mutex_);
    connectFailure_ = Diagnostic{std::move(sqlState), nativeError, std::move(message)};
    connectFailuresLeft_ = times;
    connectSuccessesBeforeFailure_ = successesFirst;
}

// Checked only when SQLAllocConnect is called: a limit below the current number of handles closes
// none of them, it only refuses new ones.
void ScriptedBackEnd::LimitConnectionHandles(std::size_t limit) {
    std::lock_guard lock(mutex_);
    connectionHandleLimit_ = limit;
}

// Returns a copy made under the lock, so a test can go through it while other threads still send
// SQL.
std::vector<std::string> ScriptedBackEnd::RecordedSql() const {
    std::lock_guard lock(mutex_);
    return recordedSql_;
}

std::vector<std::vector<std::string>> ScriptedBackEnd::RecordedParameters() const {
    std::lock_guard lock(mutex_);
    return recordedParameters_;
}

// Values are written as they are, without escaping. "SELECT ?" with the values 1 and NULL becomes
// "SELECT ? -- parameters: [1] [NULL]"; with no values the text comes back unchanged.
std::string WithParameters(std::string sql, const std::vector<std::string>& parameters) {
    if (!parameters.empty()) {
        sql += " -- parameters:";
        for (const std::string& value : parameters) {
            sql += " [" + value + "]";
        }
    }
    return sql;
}

// Pairs the two records by index, so whatever records a text must also record a parameter list, an
// empty one if need be; otherwise the index runs past the end of recordedParameters_. The members
// are read directly because calling RecordedSql() here would lock mutex_ twice, and std::mutex is
// not recursive.
std::vector<std::string> ScriptedBackEnd::RecordedSqlWithParameters() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < recordedSql_.size(); ++i) {
        texts.push_back(WithParameters(recordedSql_[i], recordedParameters_[i]));
    }
    return texts;
}

std::vector<VxOdbcHandle> ScriptedBackEnd::RecordedSqlConnections() const {
    std::lock_guard lock(mutex_);
    return recordedSqlConnections_;
}

std::vector<std::vector<std::string>> ScriptedBackEnd::RecordedConnects() const {
    std::lock_guard lock(mutex_);
    return recordedConnects_;
}

std::vector<std::pair<SQLUSMALLINT, SQLULEN>> ScriptedBackEnd::RecordedConnectOptions() const {
    std::lock_guard lock(mutex_);
    return recordedOptions_;
}

std::vector<std::string> ScriptedBackEnd::RecordedClosesAndTransactionEnds() const {
    std::lock_guard lock(mutex_);
    return recordedClosesAndEnds_;
}

// The caller must hold mutex_. Without a kind, any existing handle matches. The pointer refers to
// an element of handles_ and stays good when other handles are added, since an unordered_map keeps
// its elements in place, but not once this handle is erased.
ScriptedBackEnd::HandleState* ScriptedBackEnd::Find(VxOdbcHandle handle, std::optional<Kind> kind) {
    const auto found = handles_.find(handle);
    return found != handles_.end() && (!kind || found->second.kind == *kind) ? &found->second : nullptr;
}

// The caller must hold mutex_. Numbers count up from 1 whatever the kind, which leaves 0 free to
// mean no handle, and a freed number is not given out again here, so a call on a stale handle
// finds nothing and answers SQL_INVALID_HANDLE.
VxOdbcHandle ScriptedBackEnd::Allocate(Kind kind, VxOdbcHandle owner) {
    const VxOdbcHandle handle = nextHandle_++;
    HandleState& state = handles_[handle];
    state.kind = kind;
    state.owner = owner;
    return handle;
}

// Appends the record to those the handle already has and answers SQL_ERROR, so a caller can return
// the result directly. The text is then read back through ReadDiagnostic.
SQLRETURN ScriptedBackEnd::Fail(HandleState& state, std::string sqlState, std::string message,
                                SQLINTEGER nativeError) {
    state.diagnostics.push_back({std::move(sqlState), nativeError, std::move(message)});
    return SQL_ERROR;
}

Orlevant::OdbcArchitecture ScriptedBackEnd::GetArchitecture() const { return architecture_; }

std::optional<std::uint64_t> ScriptedBackEnd::GetMaxRowSize(SQLUSMALLINT) const { return std::nullopt; }

// Takes the lock itself, as there is no existing handle for WithHandle to look up. An environment
// has no owner, hence the 0.
SQLRETURN ScriptedBackEnd::SQLAllocEnv(VxOdbcHandle* environment) {
    std::lock_guard lock(mutex_);
    *environment = Allocate(Kind::Environment, 0);
    return SQL_SUCCESS;
}

SQLRETURN ScriptedBackEnd::SQLAllocConnect(VxOdbcHandle environment, VxOdbcHandle* connection) {
    return WithHandle(environment, Kind::Environment, [&](HandleState& state) -> SQLRETURN {
        // Counts the connections of all environments, so the limit holds for the back end as a
        // whole. With a limit of 2, the third allocation is refused until one of the two is freed.
        const auto connections = std::count_if(handles_.begin(), handles_.end(),
                                               [](const auto& entry) { return entry.second.kind == Kind::Connection; });
        if (connectionHandleLimit_ && static_cast<std::size_t>(connections) >= *connectionHandleLimit_) {
            // The record goes on the environment because no connection handle exists to carry it;
            // the output handle is left unwritten.
            return Fail(state, "HY014", "Limit on the number of handles exceeded");
        }
        *connection = Allocate(Kind::Connection, environment);
        return SQL_SUCCESS;
    });
}

// The new statement remembers its connection as owner, which is how SQLDisconnect later finds the
// statements to drop.
SQLRETURN ScriptedBackEnd::SQLAllocStmt(VxOdbcHandle connection, VxOdbcHandle* statement) {
    return WithHandle(connection, Kind::Connection, [&](HandleState& state) -> SQLRETURN {
        if (!state.connected) {
            return Fail(state, "08003", "Connection not open");
        }
        *statement = Allocate(Kind::Statement, connection);
        return SQL_SUCCESS;
    });
}

SQLRETURN ScriptedBackEnd::SQLFreeEnv(VxOdbcHandle environment) {
    std::lock_guard lock(mutex_);
    return handles_.erase(environment) == 1 ? SQL_SUCCESS : SQL_INVALID_HANDLE;
}

SQLRETURN ScriptedBackEnd::SQLFreeConnect(VxOdbcHandle connection) {
    return WithHandle(connection, Kind::Connection, [&](HandleState& state) -> SQLRETURN {
        // An open connection must go through SQLDisconnect first, which also removes its
        // statements; freeing it directly would leave them in handles_ with an owner that no
        // longer exists.
        if (state.connected) {
            return Fail(state, "S1010", "Function sequence error");
        }
        // This destroys the object state refers to, so nothing after it may use state.
        handles_.erase(connection);
        return SQL_SUCCESS;
    });
}

SQLRETURN ScriptedBackEnd::SQLConnectW(VxOdbcHandle connection, const SQLWCHAR* dataSource, const SQLWCHAR* user,
                                       const SQLWCHAR* password) {
    return WithHandle(connection, Kind::Connection, [&](HandleState& state) -> SQLRETURN {
        // Recorded before the outcome is decided, so failed attempts appear in RecordedConnects
        // too.
        recordedConnects_.push_back({Utf8(dataSource), Utf8(user), Utf8(password)});
        // Successes still owed are used up first; only then does the failure count apply. At 0
        // failures left, connects succeed again.
        if (connectFailure_ && connectSuccessesBeforeFailure_ > 0) {
            --connectSuccessesBeforeFailure_;
        } else if (connectFailure_ && connectFailuresLeft_ != 0) {
            // A copy is stored, so the same scripted failure can serve several connects. The
            // handle stays unconnected, and SQLAllocStmt on it fails with "08003".
            state.diagnostics.push_back(*connectFailure_);
            // Only a positive count goes down. The default of -1 therefore never reaches 0, and
            // the connects keep failing.
            if (connectFailuresLeft_ > 0) {
                --connectFailuresLeft_;
            }
            return SQL_ERROR;
        }
        state.connected = true;
        return SQL_SUCCESS;
    });
}

SQLRETURN ScriptedBackEnd::SQLDisconnect(VxOdbcHandle connection) {
    return WithHandle(connection, Kind::Connection, [&](HandleState& state) -> SQLRETURN {
        if (!state.connected) {
            return Fail(state, "08003", "Connection not open");
        }
        state.connected = false;
        // Disconnecting drops the connection's statements, as ODBC does, so later calls on them
        // answer SQL_INVALID_HANDLE. Erasing them leaves the connection's own element, and thus
        // state, intact.
        std::erase_if(handles_, [connection](const auto& entry) {
            return entry.second.kind == Kind::Statement && entry.second.owner == connection;
        });
        return SQL_SUCCESS;
    });
}

// The option is recorded but changes nothing in how the connection behaves.
SQLRETURN ScriptedBackEnd::SQLSetConnectOptionW(VxOdbcHandle connection, SQLUSMALLINT option, SQLULEN value) {
    return WithHandle(connection, Kind::Connection, [&](HandleState&) -> SQLRETURN {
        recordedOptions_.emplace_back(option, value);
        return SQL_SUCCESS;
    });
}

SQLRETURN ScriptedBackEnd::SQLGetConnectAttrW(VxOdbcHandle connection, SQLINTEGER, SQLPOINTER value, SQLINTEGER,
                                              SQLINTEGER*) {
    return WithHandle(connection, Kind::Connection, [&](HandleState&) -> SQLRETURN {
        // Whatever the attribute, the answer is a 32-bit 0, so the caller's buffer must hold four
        // bytes. For SQL_ATTR_CONNECTION_DEAD that reads as SQL_CD_FALSE, a live connection. The
        // length output is not written.
        if (value != nullptr) {
            *static_cast<SQLUINTEGER*>(value) = 0;
        }
        return SQL_SUCCESS;
    });
}

// Accepted without being recorded, so RecordedConnectOptions shows only what came through
// SQLSetConnectOptionW.
SQLRETURN ScriptedBackEnd::SQLSetConnectAttrW(VxOdbcHandle connection, SQLINTEGER, SQLPOINTER, SQLINTEGER) {
    return WithHandle(connection, Kind::Connection, [](HandleState&) -> SQLRETURN { return SQL_SUCCESS; });
}

SQLRETURN ScriptedBackEnd::SQLEndTran(SQLSMALLINT, VxOdbcHandle handle, SQLSMALLINT completionType) {
    // The handle type is ignored, and an environment or a connection is accepted alike. Any
    // completion type other than SQL_COMMIT is recorded as "rollback".
    return WithHandle(handle, AnyKind, [&](HandleState&) -> SQLRETURN {
        recordedClosesAndEnds_.push_back(completionType == SQL_COMMIT ? "commit" : "rollback");
        return SQL_SUCCESS;
    });
}

SQLRETURN ScriptedBackEnd::GetInfo(VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value,
                                   SQLSMALLINT bufferLength, SQLSMALLINT* length, bool wide) {
    return WithHandle(connection, Kind::Connection, [&](HandleState& state) -> SQLRETURN {
        // Numbers come before texts and ignore bufferLength, as the size of the answer is fixed.
        if (const auto number = infoSmallInts_.find(infoType); number != infoSmallInts_.end()) {
            if (value != nullptr) {
                *static_cast<SQLUSMALLINT*>(value) = number->second;
            }
            if (length != nullptr) {
                *length = sizeof(SQLUSMALLINT);
            }
            return SQL_SUCCESS;
        }
        const auto found = infoTexts_.find(infoType);
        if (found == infoTexts_.end()) {
            return Fail(state, "HY096", "Information type out of range");
        }
        bool cut = false;
        SQLSMALLINT bytes = 0;
        // SQLGetInfo measures in bytes, while the wide WriteOutputText is given a count of
        // characters, hence the halving. For "SQLite" the wide length reported is 12 and the
        // narrow one 6; a wide buffer of 10 bytes is passed on as 5 characters.
        if (wide) {
            const Orlevant::SqlWString text = Orlevant::ToSqlWString(Orlevant::Utf8ToUtf16(found->second));
            cut = Orlevant::WriteOutputText(text, static_cast<SQLWCHAR*>(value), bufferLength / 2);
            bytes = static_cast<SQLSMALLINT>(text.size() * sizeof(SQLWCHAR));
        } else {
            cut = Orlevant::WriteOutputText(found->second, static_cast<SQLCHAR*>(value), bufferLength);
            bytes = static_cast<SQLSMALLINT>(found->second.size());
        }
        // The length is that of the full text even when it was cut, so a caller can see how large
        // a buffer it needs.
        if (length != nullptr) {
            *length = bytes;
        }
        return cut ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    });
}

SQLRETURN ScriptedBackEnd::SQLGetInfoA(VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value,
                                       SQLSMALLINT bufferLength, SQLSMALLINT* length) {
    return GetInfo(connection, infoType, value, bufferLength, length, false);
}

SQLRETURN ScriptedBackEnd::SQLGetInfoW(VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value,
                                       SQLSMALLINT bufferLength, SQLSMALLINT* length) {
    return GetInfo(connection, infoType, value, bufferLength, length, true);
}

template <typename Character>
SQLRETURN ScriptedBackEnd::ReadDiagnostic(VxOdbcHandle handle, std::optional<SQLSMALLINT> record, Character* state,
                                          SQLINTEGER* nativeError, Character* message, SQLSMALLINT bufferLength,
                                          SQLSMALLINT* textLength) {
    // Serves both ways of reading: SQLError passes no record number and moves on through the list,
    // SQLGetDiagRec passes a number and can read the same record repeatedly. The end iterator
    // stands for no such record in both cases.
    return WithHandle(handle, AnyKind, [&](HandleState& found) -> SQLRETURN {
        auto& diagnostics = found.diagnostics;
        auto position = diagnostics.end();
        if (!record) {
            position = std::find_if(diagnostics.begin(), diagnostics.end(),
                                    [](const Diagnostic& candidate) { return !candidate.handedOutBySqlError; });
        } else if (*record >= 1 && static_cast<std::size_t>(*record) <= diagnostics.size()) {
            position = diagnostics.begin() + (*record - 1);
        }
        if (position == diagnostics.end()) {
            return SQL_NO_DATA;
        }
        // Marked before the text is written, so a message cut by a small buffer is not offered
        // again by SQLError; SQLGetDiagRec can still read it.
        if (!record) {
            position->handedOutBySqlError = true;
        }
        const Diagnostic diagnostic = *position;
        bool cut = false;
        SQLSMALLINT characters = 0;
        // Chosen at compile time because each branch compiles only for its own character type.
        // Unlike GetInfo, buffer and text lengths here count characters in both forms, so nothing
        // is halved or multiplied. The state buffer must hold SQL_SQLSTATE_SIZE + 1 characters.
        if constexpr (std::is_same_v<Character, SQLWCHAR>) {
            const Orlevant::SqlWString text = Orlevant::ToSqlWString(Orlevant::Utf8ToUtf16(diagnostic.message));
            Orlevant::WriteOutputText(Orlevant::ToSqlWString(Orlevant::Utf8ToUtf16(diagnostic.state)), state,
                                      SQL_SQLSTATE_SIZE + 1);
            cut = Orlevant::WriteOutputText(text, message, bufferLength);
            characters = static_cast<SQLSMALLINT>(text.size());
        } else {
            Orlevant::WriteOutputText(diagnostic.state, state, SQL_SQLSTATE_SIZE + 1);
            cut = Orlevant::WriteOutputText(diagnostic.message, message, bufferLength);
            characters = static_cast<SQLSMALLINT>(diagnostic.message.size());
        }
        if (nativeError != nullptr) {
            *nativeError = diagnostic.nativeError;
        }
        if (textLength != nullptr) {
            *textLength = characters;
        }
        return cut ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    });
}

namespace {

// A handle of 0 counts as not given. For environment 1, connection 2 and statement 0 the records
// of connection 2 are read; with three zeros the lookup fails and SQLError answers
// SQL_INVALID_HANDLE.
VxOdbcHandle MostSpecific(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement) {
    return statement != 0 ? statement : connection != 0 ? connection : environment;
}

}  // namespace

SQLRETURN ScriptedBackEnd::SQLErrorW(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement,
                                     SQLWCHAR* state, SQLINTEGER* nativeError, SQLWCHAR* message,
                                     SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    return ReadDiagnostic(MostSpecific(environment, connection, statement), std::nullopt, state, nativeError, message,
                          bufferLength, textLength);
}

SQLRETURN ScriptedBackEnd::SQLErrorA(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement,
                                     SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* message,
                                     SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    return ReadDiagnostic(MostSpecific(environment, connection, statement), std::nullopt, state, nativeError, message,
                          bufferLength, textLength);
}

SQLRETURN ScriptedBackEnd::SQLGetDiagRecW(SQLSMALLINT, VxOdbcHandle handle, SQLSMALLINT record, SQLWCHAR* state,
                                          SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                                          SQLSMALLINT* textLength) {
    // The handle type can be ignored because numbers are shared out over all kinds, so the handle
    // alone identifies its state.
    return ReadDiagnostic(handle, record, state, nativeError, message, bufferLength, textLength);
}

SQLRETURN ScriptedBackEnd::SQLGetDiagRecA(SQLSMALLINT, VxOdbcHandle handle, SQLSMALLINT record, SQLCHAR* state,
                                          SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                                          SQLSMALLINT* textLength) {
    return ReadDiagnostic(handle, record, state, nativeError, message, bufferLength, textLength);
}

SQLRETURN ScriptedBackEnd::SQLGetDiagFieldW(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                                            SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                                            SQLSMALLINT* length) {
    // The fields answered are all numbers, which are the same in the wide and narrow forms.
    return SQLGetDiagFieldA(handleType, handle, record, diagnosticId, value, bufferLength, length);
}

// Only the record count, the open result's rows (as the real drivers count them)
// and SQL Server's line are scripted; texts are read with SQLGetDiagRec.
SQLRETURN ScriptedBackEnd::SQLGetDiagFieldA(SQLSMALLINT, VxOdbcHandle handle, SQLSMALLINT record,
                                            SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT, SQLSMALLINT*) {
    return WithHandle(handle, AnyKind, [&](HandleState& state) -> SQLRETURN {
        // The row count and the record count belong to the handle as a whole, so they are answered
        // before the record number is looked at.
        if (diagnosticId == SQL_DIAG_CURSOR_ROW_COUNT) {
            const ScriptedResultSet* resultSet = CurrentResultSet(state);
            if (resultSet == nullptr) {
                // Refusals in this function add no record: reading diagnostics must not change the
                // list being read.
                return SQL_ERROR;
            }
            if (value != nullptr) {
                *static_cast<SQLLEN*>(value) = static_cast<SQLLEN>(resultSet->rows.size());
            }
            return SQL_SUCCESS;
        }
        if (diagnosticId == SQL_DIAG_NUMBER) {
            if (value != nullptr) {
                *static_cast<SQLINTEGER*>(value) = static_cast<SQLINTEGER>(state.diagnostics.size());
            }
            return SQL_SUCCESS;
        }
        // Checked before the subtraction below, which would otherwise index outside the list for
        // record 0 or one past the last.
        const bool recordExists = record >= 1 && static_cast<std::size_t>(record) <= state.diagnostics.size();
        if (diagnosticId != SqlServerLineField || !recordExists) {
            return SQL_ERROR;
        }
        // Empty unless the diagnostic was scripted with a line; records made by Fail or
        // FailConnect have none.
        const std::optional<SQLUSMALLINT> line = state.diagnostics[static_cast<std::size_t>(record - 1)].sqlServerLine;
        if (!line) {
            return SQL_ERROR;
        }
        if (value != nullptr) {
            *static_cast<SQLUSMALLINT*>(value) = *line;
        }
        return SQL_SUCCESS;
    });
}

// The list of data sources is empty: an enumeration ends at its first call, whatever the
// direction, and the output buffers are left unwritten.
SQLRETURN ScriptedBackEnd::SQLDataSourcesW(VxOdbcHandle, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLWCHAR*,
                                           SQLSMALLINT, SQLSMALLINT*) {
    return SQL_NO_DATA;
}

SQLRETURN ScriptedBackEnd::SQLDriversW(VxOdbcHandle, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLWCHAR*,
                                       SQLSMALLINT, SQLSMALLINT*) {
    return SQL_NO_DATA;
}

// Each request is refused, and SQLInstallerErrorW has no record to explain it.
BOOL ScriptedBackEnd::SQLConfigDataSourceW(HWND, WORD, LPCWSTR, LPCWSTR) { return BOOL{0}; }

SQLRETURN ScriptedBackEnd::SQLInstallerErrorW(WORD, DWORD*, LPWSTR, WORD, WORD*) { return SQL_NO_DATA; }

}  // namespace VxlTest

// VxOdbcDispatcher: diagnostics, installer calls, row-size limits and the driver and
// data-source lists.
#include "OdbcClientLib/VxOdbcDispatcher.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "OdbcDriverManager/OdbcText.h"
#include "OdbcClientLib/ScopeExit.h"

namespace Orlevant {

namespace {

// The SQLError form of a diagnostics call puts the handle in the position of its kind.
struct ErrorHandles {
    // Zero stands for a handle that is not given; PlaceByKind fills exactly one of the three
    // positions.
    VxOdbcHandle environment = 0;
    VxOdbcHandle connection = 0;
    VxOdbcHandle statement = 0;
};

// Anything that is neither an environment nor a connection lands in the statement position. Handle
// 7 of type SQL_HANDLE_STMT, for example, becomes {0, 0, 7}.
ErrorHandles PlaceByKind(std::int16_t handleType, VxOdbcHandle handle) {
    switch (handleType) {
        case SQL_HANDLE_ENV:
            return {handle, 0, 0};
        case SQL_HANDLE_DBC:
            return {0, handle, 0};
        default:
            return {0, 0, handle};
    }
}

// Travels in the record-number parameter, where real records count from 1, so that the SQLError
// form can share the whole path of the numbered form.
constexpr std::int16_t SqlErrorRecord = -1;
constexpr SQLSMALLINT ListBufferCharacters = 1024;

// The five characters of an SQLSTATE and the closing NUL.
constexpr std::int64_t StateCharacters = 6;

// The result tells whether the text was cut to fit, which the callers turn into
// SQL_SUCCESS_WITH_INFO. The two overloads let the templates above the back end serve both
// character types with one call.
bool WriteAsciiText(std::string_view text, SQLCHAR* buffer, std::int64_t bufferCharacters) {
    return WriteOutputText(text, buffer, bufferCharacters);
}

// Each char is widened by itself, with no decoding, so this holds for ASCII text only. It also
// means that the length in characters is the same in both forms.
bool WriteAsciiText(std::string_view text, SQLWCHAR* buffer, std::int64_t bufferCharacters) {
    return WriteOutputText(SqlWString(text.begin(), text.end()), buffer, bufferCharacters);
}

// The dispatcher's own record as a diagnostics call reads it; SQL_NO_DATA when it reads nothing.
template <class Character>
SQLRETURN WriteOwnRecord(const std::optional<VxOdbcDispatcher::OwnRecord>& read, Character* state,
                         SQLINTEGER* nativeError, Character* message, std::int16_t bufferLength,
                         SQLSMALLINT* textLength) {
    // Empty here means that the dispatcher's record answers for the handle but has nothing for
    // this read: it was already handed out in the SQLError form, or a number other than 1 was
    // asked for.
    if (!read) {
        return SQL_NO_DATA;
    }
    WriteAsciiText(read->state, state, StateCharacters);
    if (nativeError != nullptr) {
        *nativeError = 0;
    }
    // The length is that of the whole message in characters, without the NUL, also when the buffer
    // takes less. A message of 300 characters read into a buffer of 100 reports 300 and returns
    // SQL_SUCCESS_WITH_INFO, so the caller can tell how much room it needs.
    if (textLength != nullptr) {
        *textLength = static_cast<SQLSMALLINT>(read->message.size());
    }
    // Only a message cut to fit the caller's buffer is worth the warning.
    const bool cut = message != nullptr && WriteAsciiText(read->message, message, bufferLength);
    return cut ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

// Both forms of a diagnostic record of the handle's back end; SqlErrorRecord
// asks for it in the SQLError form. SQL_NO_DATA when no back end holds the handle.
template <class Character>
SQLRETURN DiagnosticRecord(const VxOdbcDispatcher::BackEndHandle& target, std::int16_t handleType,
                           std::int16_t record, Character* state, SQLINTEGER* nativeError, Character* message,
                           std::int16_t bufferLength, SQLSMALLINT* textLength) {
    if (target.backEnd == nullptr) {
        return SQL_NO_DATA;
    }
    // The choice has to be made with if constexpr: the A and W calls take different pointer types,
    // so the branch not taken would not compile for the other character type.
    constexpr bool wide = std::is_same_v<Character, SQLWCHAR>;
    if (record == SqlErrorRecord) {
        // The handle passed on is the one the back end issued, not the dispatcher's id.
        const ErrorHandles handles = PlaceByKind(handleType, target.handle);
        if constexpr (wide) {
            return target.backEnd->SQLErrorW(handles.environment, handles.connection, handles.statement, state,
                                             nativeError, message, bufferLength, textLength);
        } else {
            return target.backEnd->SQLErrorA(handles.environment, handles.connection, handles.statement, state,
                                             nativeError, message, bufferLength, textLength);
        }
    }
    if constexpr (wide) {
        return target.backEnd->SQLGetDiagRecW(handleType, target.handle, record, state, nativeError, message,
                                              bufferLength, textLength);
    } else {
        return target.backEnd->SQLGetDiagRecA(handleType, target.handle, record, state, nativeError, message,
                                              bufferLength, textLength);
    }
}

}  // namespace

// Two answers in one: the result says whether the dispatcher's own record answers for this handle,
// and read says what there is to read. False sends the caller to the back end; true with read left
// empty becomes SQL_NO_DATA, so the back end's records stay hidden while the handle holds an own
// record.
bool VxOdbcDispatcher::ReadsOwnRecord(std::int16_t handleType, std::uint64_t id, std::int16_t record,
                                      std::optional<OwnRecord>& read) {
    using Phase = OwnRecord::Phase;
    // Finding the record, copying it and changing its phase happen under one lock. Two threads
    // calling the SQLError form at once therefore cannot both receive the record, and the copy
    // stays valid after the lock is released.
    std::lock_guard lock(mutex_);
    OwnRecord* const own = FindOwnRecordLocked(handleType, id);
    if (own == nullptr || own->phase == Phase::None) {
        return false;
    }
    if (record == SqlErrorRecord) {
        if (own->phase == Phase::Posted) {
            read = *own;
            // The phase becomes HandedOut and not None, because SQLError gives each record once
            // while the numbered form may still read it. After one post, the first SQLError call
            // gets the record, the second gets SQL_NO_DATA, and record 1 remains readable.
            own->phase = Phase::HandedOut;
        }
    } else if (record == 1) {
        // Reading by number leaves the phase alone, so it can be repeated. There is just this one
        // record: number 2 leaves read empty.
        read = *own;
    }
    return true;
}

// Used for the field calls, which must not use up the record: the phase stays as it is, and a
// record already handed out through SQLError still counts as held.
std::optional<VxOdbcDispatcher::OwnRecord> VxOdbcDispatcher::HeldOwnRecord(std::int16_t handleType,
                                                                           std::uint64_t id) {
    std::lock_guard lock(mutex_);
    const OwnRecord* const own = FindOwnRecordLocked(handleType, id);
    if (own == nullptr || own->phase == OwnRecord::Phase::None) {
        return std::nullopt;
    }
    return *own;
}

SQLRETURN VxOdbcDispatcher::GetDiagRecordA(std::int16_t handleType, std::uint64_t id, std::int16_t record,
                                           SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* message,
                                           std::int16_t bufferLength, SQLSMALLINT* textLength) {
    // The own record is asked for first; only when the handle holds none is the handle looked up
    // and its back end called. The lock taken inside ReadsOwnRecord is already released by then.
    if (std::optional<OwnRecord> read; ReadsOwnRecord(handleType, id, record, read)) {
        return WriteOwnRecord(read, state, nativeError, message, bufferLength, textLength);
    }
    return DiagnosticRecord(LookupHandle(handleType, id), handleType, record, state, nativeError, message,
                            bufferLength, textLength);
}

SQLRETURN VxOdbcDispatcher::GetDiagRecordW(std::int16_t handleType, std::uint64_t id, std::int16_t record,
                                           SQLWCHAR* state, SQLINTEGER* nativeError, SQLWCHAR* message,
                                           std::int16_t bufferLength, SQLSMALLINT* textLength) {
    if (std::optional<OwnRecord> read; ReadsOwnRecord(handleType, id, record, read)) {
        return WriteOwnRecord(read, state, nativeError, message, bufferLength, textLength);
    }
    return DiagnosticRecord(LookupHandle(handleType, id), handleType, record, state, nativeError, message,
                            bufferLength, textLength);
}

SQLRETURN VxOdbcDispatcher::GetErrorA(std::int16_t handleType, std::uint64_t id, SQLCHAR* state,
                                      SQLINTEGER* nativeError, SQLCHAR* message, std::int16_t bufferLength,
                                      SQLSMALLINT* textLength) {
    // The marker in place of a number makes the read consuming: repeated calls walk through the
    // records until SQL_NO_DATA.
    return GetDiagRecordA(handleType, id, SqlErrorRecord, state, nativeError, message, bufferLength, textLength);
}

SQLRETURN VxOdbcDispatcher::GetErrorW(std::int16_t handleType, std::uint64_t id, SQLWCHAR* state,
                                      SQLINTEGER* nativeError, SQLWCHAR* message, std::int16_t bufferLength,
                                      SQLSMALLINT* textLength) {
    return GetDiagRecordW(handleType, id, SqlErrorRecord, state, nativeError, message, bufferLength, textLength);
}

namespace {

// A null value is accepted for the count: the call then succeeds without writing.
SQLRETURN DiagFieldWithoutBackEnd(std::int16_t diagnosticId, SQLPOINTER value) {
    if (diagnosticId != SQL_DIAG_NUMBER) {
        return SQL_ERROR;
    }
    if (value != nullptr) {
        *static_cast<SQLINTEGER*>(value) = 0;
    }
    return SQL_SUCCESS;
}

// Number decides how many bytes are written through the untyped pointer, so it must be the exact
// type ODBC gives the field. This is why the callers spell it out, as in SQLLEN{0} or
// SQLINTEGER{1}; a wider type would overwrite memory next to the caller's variable.
template <class Number>
SQLRETURN WriteNumberField(Number number, SQLPOINTER value) {
    if (value != nullptr) {
        *static_cast<Number*>(value) = number;
    }
    return SQL_SUCCESS;
}

// A text field as the driver manager gives it: lengths in bytes, the NUL
// included in the buffer, SQL_SUCCESS_WITH_INFO for a text cut to fit.
SQLRETURN WriteTextField(std::string_view text, bool wide, SQLPOINTER value, std::int16_t bufferLength,
                         SQLSMALLINT* length) {
    const std::size_t unit = wide ? sizeof(SQLWCHAR) : sizeof(SQLCHAR);
    // A negative size matters only when there is a buffer to write to. With a null value the
    // caller is asking for the length alone.
    if (bufferLength < 0 && value != nullptr) {
        return SQL_ERROR;
    }
    if (length != nullptr) {
        *length = static_cast<SQLSMALLINT>(text.size() * unit);
    }
    // The cast keeps the division signed; with an unsigned unit a negative size would turn into a
    // huge one. Where SQLWCHAR has two bytes, a state of five characters reports a length of 10
    // and needs a buffer of 12: a size of 10 or 11 leaves room for 5 characters, NUL included, and
    // the state is cut.
    const std::int64_t characters = bufferLength / static_cast<std::int64_t>(unit);
    const bool cut = value != nullptr && (wide ? WriteAsciiText(text, static_cast<SQLWCHAR*>(value), characters)
                                               : WriteAsciiText(text, static_cast<SQLCHAR*>(value), characters));
    return cut ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

// Whether ODBC, rather than ISO 9075, defines the class (first two characters)
// or the subclass of the SQLSTATE.
bool OdbcDefinesClass(std::string_view state) {
    return state.starts_with("HY") || state.starts_with("IM") || state.starts_with("S1");
}

// A subclass can be ODBC's within a class of ISO 9075: for 01S00 the class origin is "ISO 9075"
// and the subclass origin "ODBC 3.0". In a class that ODBC defines, such as HY, the subclass is
// always ODBC's too.
bool OdbcDefinesSubclass(std::string_view state) {
    static constexpr std::string_view OdbcSubclasses[] = {
        "01S00", "01S01", "01S02", "01S06", "01S07", "07S01", "08S01", "21S01", "21S02",
        "25S01", "25S02", "25S03", "42S01", "42S02", "42S11", "42S12", "42S21", "42S22"};
    return OdbcDefinesClass(state) ||
           std::find(std::begin(OdbcSubclasses), std::end(OdbcSubclasses), state) != std::end(OdbcSubclasses);
}

std::string_view Origin(bool odbc) { return odbc ? "ODBC 3.0" : "ISO 9075"; }

// A field of the diagnostics area that holds only the dispatcher's own record,
// whose call answered SQL_ERROR: as a driver's record of that state reads.
SQLRETURN OwnRecordField(const VxOdbcDispatcher::OwnRecord& own, bool wide, std::int16_t handleType,
                         std::int16_t record, std::int16_t diagnosticId, SQLPOINTER value, std::int16_t bufferLength,
                         SQLSMALLINT* length) {
    // These fields, and the statement fields in the next switch, describe the whole diagnostics
    // area. They are answered before the record number is looked at, so any number will do.
    switch (diagnosticId) {
    case SQL_DIAG_NUMBER:
        // The count stays 1 after SQLError has handed the record out, since HeldOwnRecord still
        // returns it.
        return WriteNumberField(SQLINTEGER{1}, value);
    case SQL_DIAG_RETURNCODE:
        return WriteNumberField(SQLRETURN{SQL_ERROR}, value);
    default:
        break;
    }
    // The row counts and the dynamic function exist for statements only; on an environment or a
    // connection they give SQL_ERROR.
    const bool statement = handleType == SQL_HANDLE_STMT;
    switch (diagnosticId) {
    case SQL_DIAG_ROW_COUNT:
    case SQL_DIAG_CURSOR_ROW_COUNT:
        return statement ? WriteNumberField(SQLLEN{0}, value) : SQL_ERROR;
    case SQL_DIAG_DYNAMIC_FUNCTION:
        return statement ? WriteTextField("", wide, value, bufferLength, length) : SQL_ERROR;
    case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
        return statement ? WriteNumberField(SQLINTEGER{SQL_DIAG_UNKNOWN_STATEMENT}, value) : SQL_ERROR;
    default:
        break;
    }
    // The rest are fields of the record itself.
    if (record < 1) {
        return SQL_ERROR;
    }
    // The number is checked before the field, so an unknown field of record 2 gives SQL_NO_DATA,
    // while the same field of record 1 gives SQL_ERROR.
    if (record > 1) {
        return SQL_NO_DATA;
    }
    switch (diagnosticId) {
    case SQL_DIAG_SQLSTATE:
        return WriteTextField(own.state, wide, value, bufferLength, length);
    case SQL_DIAG_NATIVE:
        // The same native error that WriteOwnRecord reports, so both ways of reading the record
        // agree.
        return WriteNumberField(SQLINTEGER{0}, value);
    case SQL_DIAG_MESSAGE_TEXT:
        return WriteTextField(own.message, wide, value, bufferLength, length);
    case SQL_DIAG_CLASS_ORIGIN:
        return WriteTextField(Origin(OdbcDefinesClass(own.state)), wide, value, bufferLength, length);
    case SQL_DIAG_SUBCLASS_ORIGIN:
        return WriteTextField(Origin(OdbcDefinesSubclass(own.state)), wide, value, bufferLength, length);
    case SQL_DIAG_CONNECTION_NAME:
    case SQL_DIAG_SERVER_NAME:
        return WriteTextField("", wide, value, bufferLength, length);
    case SQL_DIAG_ROW_NUMBER:
        return statement ? WriteNumberField(SQLLEN{SQL_ROW_NUMBER_UNKNOWN}, value) : SQL_ERROR;
    case SQL_DIAG_COLUMN_NUMBER:
        return statement ? WriteNumberField(SQLINTEGER{SQL_COLUMN_NUMBER_UNKNOWN}, value) : SQL_ERROR;
    default:
        return SQL_ERROR;
    }
}

using DiagnosticFieldCall = SQLRETURN (IVxOdbcBackEnd::*)(SQLSMALLINT, VxOdbcHandle, SQLSMALLINT, SQLSMALLINT,
                                                           SQLPOINTER, SQLSMALLINT, SQLSMALLINT*);

// Either form of a diagnostic field: of the dispatcher's own record while the
// handle holds one, else of the handle's back end; without back end only the
// count of records, none, is known.
SQLRETURN DiagnosticField(const VxOdbcDispatcher::BackEndHandle& target, DiagnosticFieldCall call, bool wide,
                          std::int16_t handleType, std::int16_t record, std::int16_t diagnosticId, SQLPOINTER value,
                          std::int16_t bufferLength, SQLSMALLINT* length,
                          const std::optional<VxOdbcDispatcher::OwnRecord>& own) {
    if (own) {
        return OwnRecordField(*own, wide, handleType, record, diagnosticId, value, bufferLength, length);
    }
    if (target.backEnd == nullptr) {
        return DiagFieldWithoutBackEnd(diagnosticId, value);
    }
    // The call and the wide flag must name the same form: the flag shapes the text of an own
    // record, the member pointer selects the back end's function.
    return (target.backEnd->*call)(handleType, target.handle, record, diagnosticId, value, bufferLength, length);
}

}  // namespace

SQLRETURN VxOdbcDispatcher::GetDiagFieldA(std::int16_t handleType, std::uint64_t id, std::int16_t record,
                                          std::int16_t diagnosticId, SQLPOINTER value, std::int16_t bufferLength,
                                          SQLSMALLINT* length) {
    // Both arguments are evaluated before DiagnosticField chooses, so the handle is looked up even
    // when its own record gives the answer.
    return DiagnosticField(LookupHandle(handleType, id), &IVxOdbcBackEnd::SQLGetDiagFieldA, false, handleType,
                           record, diagnosticId, value, bufferLength, length, HeldOwnRecord(handleType, id));
}

SQLRETURN VxOdbcDispatcher::GetDiagFieldW(std::int16_t handleType, std::uint64_t id, std::int16_t record,
                                          std::int16_t diagnosticId, SQLPOINTER value, std::int16_t bufferLength,
                                          SQLSMALLINT* length) {
    return DiagnosticField(LookupHandle(handleType, id), &IVxOdbcBackEnd::SQLGetDiagFieldW, true, handleType,
                           record, diagnosticId, value, bufferLength, length, HeldOwnRecord(handleType, id));
}

// There is no handle in an installer call that could select a back end, so it goes to the
// in-process one; without it the call reports failure.
BOOL VxOdbcDispatcher::ConfigDataSourceW(HWND parent, WORD request, LPCWSTR driver, LPCWSTR attributes) {
    IVxOdbcBackEnd* const backEnd = FindInProcessBackEnd();
    return backEnd != nullptr ? backEnd->SQLConfigDataSourceW(parent, request, driver, attributes) : BOOL{0};
}

SQLRETURN VxOdbcDispatcher::InstallerErrorW(WORD errorIndex, DWORD* errorCode, LPWSTR message, WORD bufferLength,
                                            WORD* messageLength) {
    // Must be the same back end as in ConfigDataSourceW, because the installer's errors are kept
    // where the failed call ran.
    IVxOdbcBackEnd* const backEnd = FindInProcessBackEnd();
    return backEnd != nullptr ? backEnd->SQLInstallerErrorW(errorIndex, errorCode, message, bufferLength, messageLength)
                              : SQL_NO_DATA;
}

std::optional<std::uint64_t> VxOdbcDispatcher::GetMaxRowSize(std::uint64_t connectionId, std::uint16_t columnCount) {
    // A new call on the connection ends the life of its previous own record, also when this call
    // then throws.
    ForgetOwnRecord(SQL_HANDLE_DBC, connectionId);
    const BackEndHandle connection = LookupConnection(connectionId);
    // The handle is held but has no back end yet, and the row limit is the back end's to know.
    if (connection.backEnd == nullptr) {
        throw std::logic_error("Attempting to get max row size on an unconnected handle");
    }
    return connection.backEnd->GetMaxRowSize(columnCount);
}

OdbcArchitecture VxOdbcDispatcher::GetInProcessArchitecture() {
    IVxOdbcBackEnd* const backEnd = FindInProcessBackEnd();
    if (backEnd == nullptr) {
        throw std::logic_error("No in-process back end available");
    }
    return backEnd->GetArchitecture();
}

// Lists through an environment that lives only for this call. Fetch makes one enumeration step
// with the given direction and fills both buffers.
template <typename Fetch>
VxOdbcDispatcher::TextPairs VxOdbcDispatcher::ListPairs(OdbcArchitecture architecture, Fetch fetch) {
    IVxOdbcBackEnd& backEnd = FindBackEnd(architecture);
    TextPairs pairs;
    VxOdbcHandle environment = 0;
    if (!SQL_SUCCEEDED(backEnd.SQLAllocEnv(&environment))) {
        return pairs;
    }
    // Created only once there is a handle to free. It frees the environment on the normal return
    // and also when fetching or storing a pair throws.
    const auto environmentGuard = MakeScopeExitEnvHandleCloser(environment, backEnd);
    std::array<SQLWCHAR, ListBufferCharacters> first{};
    std::array<SQLWCHAR, ListBufferCharacters> second{};
    // The lengths are filled by the call but not used; the NUL decides where each text ends.
    SQLSMALLINT firstLength = 0;
    SQLSMALLINT secondLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // SQL_SUCCESS_WITH_INFO counts as success, so an entry whose text was cut is still listed. Any
    // other result, an error as much as SQL_NO_DATA, ends the loop and the pairs gathered so far
    // are returned.
    while (SQL_SUCCEEDED(
        fetch(backEnd, environment, direction, first.data(), &firstLength, second.data(), &secondLength))) {
        // The buffers end in NUL even when a text was cut to fit.
        first.back() = 0;
        second.back() = 0;
        // Conversion stops at the first NUL. Driver attributes come as a list of texts separated
        // by NULs, so of "A=1", NUL, "B=2" only "A=1" is kept.
        pairs.emplace_back(FromSqlWString(first.data()), FromSqlWString(second.data()));
        // Asking for the first entry again would restart the enumeration and the loop would not
        // end.
        direction = SQL_FETCH_NEXT;
    }
    return pairs;
}

VxOdbcDispatcher::TextPairs VxOdbcDispatcher::ListDrivers(OdbcArchitecture architecture) {
    return ListPairs(architecture,
                     [](IVxOdbcBackEnd& backEnd, VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* first,
                        SQLSMALLINT* firstLength, SQLWCHAR* second, SQLSMALLINT* secondLength) {
                         // The buffer sizes are in characters, as the wide functions expect, and
                         // must match the arrays in ListPairs.
                         return backEnd.SQLDriversW(environment, direction, first, ListBufferCharacters, firstLength,
                                                    second, ListBufferCharacters, secondLength);
                     });
}

VxOdbcDispatcher::TextPairs VxOdbcDispatcher::ListDataSources(OdbcArchitecture architecture) {
    return ListPairs(architecture,
                     [](IVxOdbcBackEnd& backEnd, VxOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* first,
                        SQLSMALLINT* firstLength, SQLWCHAR* second, SQLSMALLINT* secondLength) {
                         // Beginning with SQL_FETCH_FIRST, and not with its user or system
                         // variant, lists the data sources of both kinds.
                         return backEnd.SQLDataSourcesW(environment, direction, first, ListBufferCharacters,
                                                        firstLength, second, ListBufferCharacters, secondLength);
                     });
}

}  // namespace Orlevant

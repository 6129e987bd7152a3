// VxOdbcDirectBackEnd: diagnostics, read narrow and whole and cut here on a character
// boundary, or widened here for a wide caller (see VxOdbcDirectBackEndText.cpp for why
// no text crosses the driver manager wide).
#include "OdbcDriverManager/VxOdbcDirectBackEnd.h"

#include "OdbcDriverManager/DiagnosticFields.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "DriverManagerCall.h"
#include "WholeTextAnswer.h"

namespace Orlevant {

using namespace DriverManagerCall;

namespace {

using SqlState = std::array<SQLCHAR, SQL_SQLSTATE_SIZE + 1>;

// The handle a diagnostic came from, as SQLGetDiagRec names it.
struct DiagnosticSource {
    SQLSMALLINT handleType;
    VxOdbcHandle handle;
};

DiagnosticSource SourceOfError(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement) {
    if (statement != 0) {
        return {SQL_HANDLE_STMT, statement};
    }
    if (connection != 0) {
        return {SQL_HANDLE_DBC, connection};
    }
    return {SQL_HANDLE_ENV, environment};
}

// One record read by number, narrow and whole.
WholeTextAnswer ReadRecord(const OdbcDriverManagerApi& api, const DiagnosticSource& source, SQLSMALLINT record,
                           SqlState& state, SQLINTEGER* nativeError) {
    return ReadWholeText([&](SQLCHAR* whole, SQLSMALLINT wholeLength, SQLSMALLINT* length) {
        return Call(api.SQLGetDiagRecA, "SQLGetDiagRecA", source.handleType, AnyHandle(source.handle), record,
                    state.data(), nativeError, whole, wholeLength, length);
    });
}

// The text of the record that SQLError took: the first record of its SQLSTATE and
// native error whose text begins with SQLError's, else the first of that code, else
// SQLError's own. unixODBC 2.3.11 hands psqlODBC 13.02's long messages to SQLError
// as "Error: SqlState=<state>" but to SQLGetDiagRec as the server wrote them.
std::string TakenRecordText(const OdbcDriverManagerApi& api, const DiagnosticSource& source, const SqlState& takenState,
                            SQLINTEGER takenNativeError, const std::string& takenText) {
    std::optional<std::string> sameCode;
    for (SQLSMALLINT record = 1; record < std::numeric_limits<SQLSMALLINT>::max(); ++record) {
        SqlState state{};
        SQLINTEGER nativeError = 0;
        const WholeTextAnswer answer = ReadRecord(api, source, record, state, &nativeError);
        if (!SQL_SUCCEEDED(answer.result)) {
            break;
        }
        if (state != takenState || nativeError != takenNativeError) {
            continue;
        }
        if (answer.text.starts_with(takenText)) {
            return answer.text;
        }
        if (!sameCode) {
            sameCode = answer.text;
        }
    }
    return sameCode.value_or(takenText);
}

// The texts read whole; SQL_DIAG_SQLSTATE is left out: five letters and digits,
// the same in either width.
bool IsWholeTextDiagnosticField(SQLSMALLINT diagnosticId) {
    return IsTextDiagnosticField(diagnosticId) && diagnosticId != SQL_DIAG_SQLSTATE;
}

// A record's answer with its SQLSTATE, which is stored only when the call succeeded.
template <typename Character>
SQLRETURN WriteRecordAnswer(const WholeTextAnswer& answer, const SqlState& state, Character* stateOut,
                            Character* message, SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    if (SQL_SUCCEEDED(answer.result) && stateOut != nullptr) {
        std::copy(state.begin(), state.end(), stateOut);
    }
    return WriteAnswer(answer, message, bufferLength, textLength);
}

}  // namespace

WholeTextAnswer VxOdbcDirectBackEnd::TakeError(VxOdbcHandle environment, VxOdbcHandle connection,
                                               VxOdbcHandle statement, SQLCHAR* state, SQLINTEGER* nativeError) {
    // SQLError takes its record away and cannot read it again, so it is asked which
    // record comes next and the text is read by number.
    SqlState taken{};
    SQLINTEGER takenNativeError = 0;
    WholeTextAnswer answer = ReadWholeTextOnce([&](SQLCHAR* whole, SQLSMALLINT wholeLength, SQLSMALLINT* length) {
        return VX_ODBC_CALL(SQLErrorA, Env(environment), Dbc(connection), Stmt(statement), taken.data(),
                            &takenNativeError, whole, wholeLength, length);
    });
    if (!SQL_SUCCEEDED(answer.result)) {
        return answer;
    }
    std::copy(taken.begin(), taken.end(), state);
    if (nativeError != nullptr) {
        *nativeError = takenNativeError;
    }
    answer.text = TakenRecordText(*api_, SourceOfError(environment, connection, statement), taken, takenNativeError,
                                  answer.text);
    return answer;
}

SQLRETURN VxOdbcDirectBackEnd::SQLErrorA(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement,
                                         SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* message,
                                         SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    SqlState taken{};
    const WholeTextAnswer answer = TakeError(environment, connection, statement, taken.data(), nativeError);
    return WriteRecordAnswer(answer, taken, state, message, bufferLength, textLength);
}

SQLRETURN VxOdbcDirectBackEnd::SQLErrorW(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement,
                                         SQLWCHAR* state, SQLINTEGER* nativeError, SQLWCHAR* message,
                                         SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    SqlState taken{};
    const WholeTextAnswer answer = TakeError(environment, connection, statement, taken.data(), nativeError);
    return WriteRecordAnswer(answer, taken, state, message, bufferLength, textLength);
}

SQLRETURN VxOdbcDirectBackEnd::SQLGetDiagRecA(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                                              SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* message,
                                              SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    SqlState read{};
    const WholeTextAnswer answer = ReadRecord(*api_, {handleType, handle}, record, read, nativeError);
    return WriteRecordAnswer(answer, read, state, message, bufferLength, textLength);
}

SQLRETURN VxOdbcDirectBackEnd::SQLGetDiagRecW(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                                              SQLWCHAR* state, SQLINTEGER* nativeError, SQLWCHAR* message,
                                              SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    SqlState read{};
    const WholeTextAnswer answer = ReadRecord(*api_, {handleType, handle}, record, read, nativeError);
    return WriteRecordAnswer(answer, read, state, message, bufferLength, textLength);
}

SQLRETURN VxOdbcDirectBackEnd::SQLGetDiagFieldA(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                                                SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                                                SQLSMALLINT* length) {
    if (!IsWholeTextDiagnosticField(diagnosticId)) {
        return VX_ODBC_CALL(SQLGetDiagFieldA, handleType, AnyHandle(handle), record, diagnosticId, value,
                            bufferLength, length);
    }
    const WholeTextAnswer answer =
        ReadWholeText([&](SQLCHAR* whole, SQLSMALLINT wholeLength, SQLSMALLINT* wholeTextLength) {
            return VX_ODBC_CALL(SQLGetDiagFieldA, handleType, AnyHandle(handle), record, diagnosticId, whole,
                                wholeLength, wholeTextLength);
        });
    return WriteAnswer(answer, static_cast<SQLCHAR*>(value), bufferLength, length);
}

}  // namespace Orlevant

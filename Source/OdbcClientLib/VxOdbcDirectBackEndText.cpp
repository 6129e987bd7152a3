// VxOdbcDirectBackEnd: the operations whose texts carry user data, all of which cross
// to the driver manager as UTF-8 through its narrow entry points.
//
// unixODBC 2.3.11 converts between a call's width and the driver's through iconv with
// UCS-2, which has no room for a character outside the Basic Multilingual Plane: it
// then widens or narrows each unit by itself, so a narrow statement reaches a Unicode
// driver (psqlODBC 13.02) double-encoded and a wide one reaches a narrow driver
// (SQLite3 ODBC 0.9998) cut to bytes. On a connection opened through SQLConnect, the
// driver manager hands every narrow call to the driver's narrow entry point unchanged,
// and both drivers read and write UTF-8 there under the UTF-8 locale the program and
// its servers run in. So the connect is narrow, wide statements are narrowed here,
// and narrow answers are read whole and cut here on a character boundary.
#include "OdbcClientLib/VxOdbcDirectBackEnd.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "CommonNonMfcLib/WideString.h"
#include "DriverManagerCall.h"
#include "OdbcClientLib/OdbcText.h"

namespace Orlevant {

using namespace DriverManagerCall;

namespace {

// unixODBC 2.3.11 reads a connect text as SQL_MAX_DSN_LENGTH + 1 characters, whatever the
// terminator says, when it converts it for a driver of the other width. A copy
// zero-padded to that size keeps the read inside memory we own.
constexpr std::size_t DriverManagerConnectTextLength = SQL_MAX_DSN_LENGTH + 1;

class PaddedConnectText {
public:
    explicit PaddedConnectText(const SQLWCHAR* text) : isNull_(text == nullptr) {
        if (text != nullptr) {
            padded_ = Utf16ToUtf8(FromSqlWString(text));
        }
        padded_.resize(std::max(padded_.size() + 1, DriverManagerConnectTextLength), '\0');
    }
    // A null text stays null: the driver manager tells it apart from the empty one.
    SQLCHAR* Argument() { return isNull_ ? nullptr : reinterpret_cast<SQLCHAR*>(padded_.data()); }

private:
    bool isNull_;
    std::string padded_;
};

// A wide statement as UTF-8; none when it is no valid UTF-16 or its length is one
// ODBC does not allow, so that the driver manager judges it as it stands.
std::optional<std::string> StatementAsUtf8(const SQLWCHAR* text, SQLINTEGER length) {
    if (text == nullptr || (length < 0 && length != SQL_NTS)) {
        return std::nullopt;
    }
    try {
        return Utf16ToUtf8(length == SQL_NTS ? FromSqlWString(text)
                                             : FromSqlWString(text, static_cast<std::size_t>(length)));
    } catch (const std::range_error&) {
        return std::nullopt;
    }
}

// Larger than any text whose length a SQLSMALLINT can give, so the driver never cuts.
constexpr SQLSMALLINT WholeTextBytes = std::numeric_limits<SQLSMALLINT>::max();

// A buffer of our own for a whole narrow answer, and the text the driver wrote there.
class WholeTextBuffer {
public:
    WholeTextBuffer() : bytes_(static_cast<std::size_t>(WholeTextBytes), '\0') {}
    SQLCHAR* Data() { return reinterpret_cast<SQLCHAR*>(bytes_.data()); }
    std::string Text() const { return std::string(bytes_.c_str()); }

private:
    std::string bytes_;
};

// Writes a whole narrow answer into the caller's buffer cut on a character boundary.
// The length is the whole text's in bytes, and a cut turns SQL_SUCCESS into
// SQL_SUCCESS_WITH_INFO, as ODBC says; psqlODBC 13.02 reports neither when it cuts
// a text itself, and cuts inside a character.
SQLRETURN WriteWholeText(const std::string& whole, SQLSMALLINT reportedLength, SQLRETURN result, SQLCHAR* buffer,
                         SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    const bool cut = buffer != nullptr && WriteOutputUtf8Text(whole, buffer, bufferLength);
    if (textLength != nullptr) {
        *textLength = std::max(reportedLength, static_cast<SQLSMALLINT>(whole.size()));
    }
    return cut && result == SQL_SUCCESS ? SQL_SUCCESS_WITH_INFO : result;
}

// Reads a narrow answer whole, then writes it for the caller.
template <typename Read>
SQLRETURN AnswerWholeText(SQLCHAR* buffer, SQLSMALLINT bufferLength, SQLSMALLINT* textLength, Read read) {
    WholeTextBuffer whole;
    SQLSMALLINT reportedLength = 0;
    const SQLRETURN result = read(whole.Data(), WholeTextBytes, &reportedLength);
    if (!SQL_SUCCEEDED(result)) {
        return result;
    }
    return WriteWholeText(whole.Text(), reportedLength, result, buffer, bufferLength, textLength);
}

// The handle a diagnostic came from, as SQLGetDiagRec names it.
struct DiagnosticSource {
    SQLSMALLINT handleType;
    VxOdbcHandle handle;
};

DiagnosticSource SourceOfError(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement) {
    if (statement != 0) {
        return {SQL_HANDLE_STMT, statement};
    }
    return connection != 0 ? DiagnosticSource{SQL_HANDLE_DBC, connection} : DiagnosticSource{SQL_HANDLE_ENV, environment};
}

// The text of the record that SQLError took: the first record of its SQLSTATE and
// native error whose text begins with SQLError's, else the first of that code, else
// SQLError's own. unixODBC 2.3.11 hands psqlODBC 13.02's long messages to SQLError
// as "Error: SqlState=<state>" but to SQLGetDiagRec as the server wrote them.
std::string TakenRecordText(const OdbcDriverManagerApi& api, const DiagnosticSource& source,
                            const std::array<SQLCHAR, SQL_SQLSTATE_SIZE + 1>& takenState,
                            SQLINTEGER takenNativeError, const std::string& takenText) {
    std::optional<std::string> sameCode;
    for (SQLSMALLINT record = 1; record < std::numeric_limits<SQLSMALLINT>::max(); ++record) {
        std::array<SQLCHAR, SQL_SQLSTATE_SIZE + 1> state{};
        SQLINTEGER nativeError = 0;
        WholeTextBuffer whole;
        SQLSMALLINT length = 0;
        const SQLRETURN read = Call(api.SQLGetDiagRecA, "SQLGetDiagRecA", source.handleType, AnyHandle(source.handle),
                                    record, state.data(), &nativeError, whole.Data(), WholeTextBytes, &length);
        if (!SQL_SUCCEEDED(read)) {
            break;
        }
        if (state != takenState || nativeError != takenNativeError) {
            continue;
        }
        std::string text = whole.Text();
        if (text.starts_with(takenText)) {
            return text;
        }
        if (!sameCode) {
            sameCode = std::move(text);
        }
    }
    return sameCode.value_or(takenText);
}

bool IsTextDiagnosticField(SQLSMALLINT diagnosticId) {
    switch (diagnosticId) {
        case SQL_DIAG_MESSAGE_TEXT:
        case SQL_DIAG_CLASS_ORIGIN:
        case SQL_DIAG_SUBCLASS_ORIGIN:
        case SQL_DIAG_CONNECTION_NAME:
        case SQL_DIAG_SERVER_NAME:
        case SQL_DIAG_DYNAMIC_FUNCTION:
            return true;
        default:
            return false;
    }
}

}  // namespace

SQLRETURN VxOdbcDirectBackEnd::SQLConnectW(VxOdbcHandle connection, const SQLWCHAR* dataSource, const SQLWCHAR* user,
                                           const SQLWCHAR* password) {
    // SQL_NTS stays: explicit lengths would cut the padded copies short of their end.
    PaddedConnectText paddedDataSource(dataSource);
    PaddedConnectText paddedUser(user);
    PaddedConnectText paddedPassword(password);
    return VX_ODBC_CALL(SQLConnectA, Dbc(connection), paddedDataSource.Argument(), SQL_NTS, paddedUser.Argument(),
                        SQL_NTS, paddedPassword.Argument(), SQL_NTS);
}

SQLRETURN VxOdbcDirectBackEnd::SQLExecDirectA(VxOdbcHandle statement, SQLCHAR* text, SQLINTEGER length) {
    return VX_ODBC_CALL(SQLExecDirectA, Stmt(statement), text, length);
}

SQLRETURN VxOdbcDirectBackEnd::SQLExecDirectW(VxOdbcHandle statement, SQLWCHAR* text, SQLINTEGER length) {
    std::optional<std::string> narrow = StatementAsUtf8(text, length);
    if (!narrow) {
        return VX_ODBC_CALL(SQLExecDirectW, Stmt(statement), text, length);
    }
    return VX_ODBC_CALL(SQLExecDirectA, Stmt(statement), reinterpret_cast<SQLCHAR*>(narrow->data()),
                        static_cast<SQLINTEGER>(narrow->size()));
}

SQLRETURN VxOdbcDirectBackEnd::SQLErrorA(VxOdbcHandle environment, VxOdbcHandle connection, VxOdbcHandle statement,
                                         SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* message,
                                         SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    // SQLError takes its record away and cannot read it again, so it is asked which
    // record comes next and the text is read by number.
    std::array<SQLCHAR, SQL_SQLSTATE_SIZE + 1> taken{};
    SQLINTEGER takenNativeError = 0;
    WholeTextBuffer takenText;
    SQLSMALLINT takenLength = 0;
    const SQLRETURN result = VX_ODBC_CALL(SQLErrorA, Env(environment), Dbc(connection), Stmt(statement), taken.data(),
                                          &takenNativeError, takenText.Data(), WholeTextBytes, &takenLength);
    if (!SQL_SUCCEEDED(result)) {
        return result;
    }
    if (state != nullptr) {
        std::copy(taken.begin(), taken.end(), state);
    }
    if (nativeError != nullptr) {
        *nativeError = takenNativeError;
    }
    const std::string text = TakenRecordText(*api_, SourceOfError(environment, connection, statement), taken,
                                             takenNativeError, takenText.Text());
    return WriteWholeText(text, 0, result, message, bufferLength, textLength);
}

SQLRETURN VxOdbcDirectBackEnd::SQLGetDiagRecA(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                                              SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* message,
                                              SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
    return AnswerWholeText(message, bufferLength, textLength,
                           [&](SQLCHAR* whole, SQLSMALLINT wholeLength, SQLSMALLINT* length) {
                               return VX_ODBC_CALL(SQLGetDiagRecA, handleType, AnyHandle(handle), record, state,
                                                   nativeError, whole, wholeLength, length);
                           });
}

SQLRETURN VxOdbcDirectBackEnd::SQLGetDiagFieldA(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                                                SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                                                SQLSMALLINT* length) {
    if (!IsTextDiagnosticField(diagnosticId)) {
        return VX_ODBC_CALL(SQLGetDiagFieldA, handleType, AnyHandle(handle), record, diagnosticId, value,
                            bufferLength, length);
    }
    return AnswerWholeText(static_cast<SQLCHAR*>(value), bufferLength, length,
                           [&](SQLCHAR* whole, SQLSMALLINT wholeLength, SQLSMALLINT* wholeTextLength) {
                               return VX_ODBC_CALL(SQLGetDiagFieldA, handleType, AnyHandle(handle), record,
                                                   diagnosticId, whole, wholeLength, wholeTextLength);
                           });
}

SQLRETURN VxOdbcDirectBackEnd::SQLDescribeColA(VxOdbcHandle statement, SQLUSMALLINT column, SQLCHAR* name,
                                               SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* sqlType,
                                               SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    return AnswerWholeText(name, bufferLength, nameLength,
                           [&](SQLCHAR* whole, SQLSMALLINT wholeLength, SQLSMALLINT* length) {
                               return VX_ODBC_CALL(SQLDescribeColA, Stmt(statement), column, whole, wholeLength,
                                                   length, sqlType, columnSize, decimalDigits, nullable);
                           });
}

}  // namespace Orlevant

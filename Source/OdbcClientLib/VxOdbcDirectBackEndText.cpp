// VxOdbcDirectBackEnd: connect, statements and column names, whose texts cross to the
// driver manager as UTF-8 through its narrow entry points.
//
// unixODBC 2.3.11 converts between a call's width and the driver's through iconv with
// UCS-2, which has no room for a character outside the Basic Multilingual Plane: it
// then widens or narrows each unit by itself, so a narrow statement reaches a Unicode
// driver (psqlODBC 13.02) double-encoded and a wide one reaches a narrow driver
// (SQLite3 ODBC 0.9998) cut to bytes. On a connection opened through SQLConnect, the
// driver manager hands every narrow call to the driver's narrow entry point unchanged,
// and both drivers read and write UTF-8 there under the UTF-8 locale the program and
// its servers run in. So the connect is narrow, wide statements are narrowed here,
// and answers are read narrow and whole and cut here on a character boundary, or
// widened here for a wide caller.
#include "OdbcClientLib/VxOdbcDirectBackEnd.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "CommonNonMfcLib/WideString.h"
#include "DriverManagerCall.h"
#include "OdbcClientLib/OdbcText.h"
#include "WholeTextAnswer.h"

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

// A column's name read narrow and whole, with its other descriptions.
WholeTextAnswer ReadColumnName(const OdbcDriverManagerApi& api, VxOdbcHandle statement, SQLUSMALLINT column,
                               SQLSMALLINT* sqlType, SQLULEN* columnSize, SQLSMALLINT* decimalDigits,
                               SQLSMALLINT* nullable) {
    return ReadWholeText([&](SQLCHAR* whole, SQLSMALLINT wholeLength, SQLSMALLINT* length) {
        return Call(api.SQLDescribeColA, "SQLDescribeColA", Stmt(statement), column, whole, wholeLength, length,
                    sqlType, columnSize, decimalDigits, nullable);
    });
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

SQLRETURN VxOdbcDirectBackEnd::SQLDescribeColA(VxOdbcHandle statement, SQLUSMALLINT column, SQLCHAR* name,
                                               SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* sqlType,
                                               SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    return WriteAnswer(ReadColumnName(*api_, statement, column, sqlType, columnSize, decimalDigits, nullable), name,
                       bufferLength, nameLength);
}

SQLRETURN VxOdbcDirectBackEnd::SQLDescribeColW(VxOdbcHandle statement, SQLUSMALLINT column, SQLWCHAR* name,
                                               SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* sqlType,
                                               SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    return WriteAnswer(ReadColumnName(*api_, statement, column, sqlType, columnSize, decimalDigits, nullable), name,
                       bufferLength, nameLength);
}

}  // namespace Orlevant

// VxOdbcDirectBackEnd: connect, statements, catalog names and column names, whose
// texts cross to the driver manager as UTF-8 through its narrow entry points.
//
// unixODBC 2.3.11 converts between a call's width and the driver's through iconv with
// UCS-2, which has no room for a character outside the Basic Multilingual Plane: it
// then widens or narrows each unit by itself, so a narrow statement reaches a Unicode
// driver (psqlODBC 13.02) double-encoded and a wide one reaches a narrow driver
// (SQLite3 ODBC 0.9998) cut to bytes. On a connection opened through SQLConnect, the
// driver manager hands every narrow call to the driver's narrow entry point unchanged,
// and both drivers read and write UTF-8 there under the UTF-8 locale the program and
// its servers run in. So the connect is narrow, wide statements and names are
// narrowed here, and answers are read narrow and whole and cut here on a character
// boundary, or widened here for a wide caller.
#include "OdbcDriverManager/VxOdbcDirectBackEnd.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "CommonBaseLib/Utf8Conversion.h"
#include "DriverManagerCall.h"
#include "OdbcDriverManager/OdbcText.h"
#include "WholeTextAnswer.h"

namespace Orlevant {

using namespace DriverManagerCall;

namespace {

// unixODBC 2.3.11 reads a connect text as SQL_MAX_DSN_LENGTH + 1 characters,
// whatever the terminator says, when it converts it for a driver of the other width.
// A copy zero-padded to that size keeps the read inside memory we own.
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

// A column's name read narrow and whole, with its other descriptions.
WholeTextAnswer ReadColumnName(const OdbcDriverManagerApi& api, VxOdbcHandle statement, SQLUSMALLINT column,
                               SQLSMALLINT* sqlType, SQLULEN* columnSize, SQLSMALLINT* decimalDigits,
                               SQLSMALLINT* nullable) {
    return ReadWholeText([&](SQLCHAR* whole, SQLSMALLINT wholeLength, SQLSMALLINT* length) {
        return Call(api.SQLDescribeColA, "SQLDescribeColA", Stmt(statement), column, whole, wholeLength, length,
                    sqlType, columnSize, decimalDigits, nullable);
    });
}

constexpr std::int64_t MaxStatementBytes = std::numeric_limits<SQLINTEGER>::max();
constexpr std::int64_t MaxNameBytes = std::numeric_limits<SQLSMALLINT>::max();

// The four names of a catalog call, narrowed together: all go narrow or none does.
struct NarrowNames {
    NarrowArgument catalog;
    NarrowArgument schema;
    NarrowArgument table;
    NarrowArgument fourth;

    bool Converted() const {
        return catalog.Converted() && schema.Converted() && table.Converted() && fourth.Converted();
    }
};

SQLSMALLINT NameLength(const NarrowArgument& name) { return static_cast<SQLSMALLINT>(name.Length()); }

}  // namespace

SQLRETURN VxOdbcDirectBackEnd::SQLConnectW(VxOdbcHandle connection, const SQLWCHAR* dataSource, const SQLWCHAR* user,
                                           const SQLWCHAR* password) {
    // SQL_NTS: each text ends at its first NUL; the padding is there only to be read past.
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
    NarrowArgument narrow(text, length, MaxStatementBytes);
    if (text == nullptr || !narrow.Converted()) {
        return VX_ODBC_CALL(SQLExecDirectW, Stmt(statement), text, length);
    }
    return VX_ODBC_CALL(SQLExecDirectA, Stmt(statement), narrow.Pointer(), static_cast<SQLINTEGER>(narrow.Length()));
}

SQLRETURN VxOdbcDirectBackEnd::SQLPrepareW(VxOdbcHandle statement, SQLWCHAR* text, SQLINTEGER length) {
    NarrowArgument narrow(text, length, MaxStatementBytes);
    if (text == nullptr || !narrow.Converted()) {
        return VX_ODBC_CALL(SQLPrepareW, Stmt(statement), text, length);
    }
    return VX_ODBC_CALL(SQLPrepareA, Stmt(statement), narrow.Pointer(), static_cast<SQLINTEGER>(narrow.Length()));
}

SQLRETURN VxOdbcDirectBackEnd::SQLColumnsW(VxOdbcHandle statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength,
                                           SQLWCHAR* schema, SQLSMALLINT schemaLength, SQLWCHAR* table,
                                           SQLSMALLINT tableLength, SQLWCHAR* column, SQLSMALLINT columnLength) {
    NarrowNames names{{catalog, catalogLength, MaxNameBytes},
                      {schema, schemaLength, MaxNameBytes},
                      {table, tableLength, MaxNameBytes},
                      {column, columnLength, MaxNameBytes}};
    if (!names.Converted()) {
        return VX_ODBC_CALL(SQLColumnsW, Stmt(statement), catalog, catalogLength, schema, schemaLength, table,
                            tableLength, column, columnLength);
    }
    return VX_ODBC_CALL(SQLColumnsA, Stmt(statement), names.catalog.Pointer(), NameLength(names.catalog),
                        names.schema.Pointer(), NameLength(names.schema), names.table.Pointer(),
                        NameLength(names.table), names.fourth.Pointer(), NameLength(names.fourth));
}

SQLRETURN VxOdbcDirectBackEnd::SQLTablesW(VxOdbcHandle statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength,
                                          SQLWCHAR* schema, SQLSMALLINT schemaLength, SQLWCHAR* table,
                                          SQLSMALLINT tableLength, SQLWCHAR* tableType, SQLSMALLINT tableTypeLength) {
    NarrowNames names{{catalog, catalogLength, MaxNameBytes},
                      {schema, schemaLength, MaxNameBytes},
                      {table, tableLength, MaxNameBytes},
                      {tableType, tableTypeLength, MaxNameBytes}};
    if (!names.Converted()) {
        return VX_ODBC_CALL(SQLTablesW, Stmt(statement), catalog, catalogLength, schema, schemaLength, table,
                            tableLength, tableType, tableTypeLength);
    }
    return VX_ODBC_CALL(SQLTablesA, Stmt(statement), names.catalog.Pointer(), NameLength(names.catalog),
                        names.schema.Pointer(), NameLength(names.schema), names.table.Pointer(),
                        NameLength(names.table), names.fourth.Pointer(), NameLength(names.fourth));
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

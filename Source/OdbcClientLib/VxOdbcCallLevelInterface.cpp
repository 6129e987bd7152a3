// The ODBC entry points: each finds its handle's back end through the dispatcher and
// makes the same call there, turning exceptions into SQL_INVALID_HANDLE, a record on
// the call's handle for a call the back end refuses itself, or the fatal report.
#include "OdbcClientLib/OdbcClient.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "CommonNonMfcLib/Contract.h"
#include "OdbcDriverManager/OdbcText.h"
#include "OdbcClientLib/BridgeAnswerBound.h"
#include "OdbcClientLib/RefusedCallException.h"
#include "OdbcClientLib/VxOdbcDispatcher.h"

using Orlevant::IVxOdbcBackEnd;
using Orlevant::VxOdbcDispatcher;

namespace {

// The caller's handle is the dispatcher's id in pointer-sized bits.
std::uint64_t Id(SQLHANDLE handle) { return reinterpret_cast<std::uintptr_t>(handle); }
// The handle is a number in pointer form and must not be dereferenced. Id 5 becomes a pointer with
// the value 5, and Id() turns it back into 5; a null handle corresponds to id 0. Where pointers
// have 32 bits the upper half of the id is dropped, so ids have to fit in 32 bits there.
SQLHANDLE ToHandle(std::uint64_t id) { return reinterpret_cast<SQLHANDLE>(static_cast<std::uintptr_t>(id)); }

// The dispatcher is obtained before the conversion, so that a failure to build it
// leaves the entry point as an exception.
template <typename Body>
SQLRETURN WithErrorConversion(Body&& body) {
    VxOdbcDispatcher& dispatcher = VxOdbcDispatcher::Instance();
    try {
        return body(dispatcher);
    } catch (const VxOdbcDispatcher::InvalidHandleException&) {
        // Only the dispatcher's own exception type means a bad handle to the caller. The
        // logic_error and runtime_error thrown in this file do not match it and go on to the fatal
        // report.
        return SQL_INVALID_HANDLE;
    } catch (...) {
        // The current exception has to be captured here, while the handler is active. No value is
        // returned afterwards, so this function depends on ReportFatalError not returning.
        dispatcher.ReportFatalError(std::current_exception());
    }
}

// Runs a call on the handle; one that the back end refuses itself posts its
// record on the handle and fails.
template <typename Body>
SQLRETURN WithRecordOn(VxOdbcDispatcher& dispatcher, std::int16_t handleType, SQLHANDLE handle, Body&& body) {
    // This runs inside WithErrorConversion: only a refusal is handled here, and any other
    // exception passes through to the outer handlers, as does one thrown while the record is being
    // posted.
    try {
        return body();
    } catch (const Orlevant::RefusedCallException& refused) {
        // The record goes to the dispatcher under the caller's handle, not the back end's, because
        // the caller will ask for it by that handle. The text is passed on while the exception
        // object is still alive.
        dispatcher.PostOwnRecord(handleType, Id(handle), refused.SqlState(), refused.what());
        return SQL_ERROR;
    }
}

// For a call on the statement: its own record of an earlier call goes.
VxOdbcDispatcher::BackEndHandle Statement(VxOdbcDispatcher& dispatcher, SQLHSTMT statement) {
    // Finds the back end and the handle that the back end knows the statement by.
    const VxOdbcDispatcher::BackEndHandle found = dispatcher.LookupStatementForCall(Id(statement));
    // A statement found without a back end counts as a programming error: the logic_error ends in
    // the fatal report and not in SQL_INVALID_HANDLE.
    if (found.backEnd == nullptr) {
        throw std::logic_error("invalid statement handle");
    }
    return found;
}

// Information calls need a back end to answer them, which a connection lacks until it is
// connected. Asking too early is treated as a programming error and ends in the fatal report, so
// callers must connect first.
VxOdbcDispatcher::BackEndHandle ConnectedForInfo(VxOdbcDispatcher& dispatcher, SQLHDBC connection) {
    const VxOdbcDispatcher::BackEndHandle found = dispatcher.LookupConnectionForCall(Id(connection));
    if (found.backEnd == nullptr) {
        throw std::logic_error("Cannot call GetInfo on a disconnected connection handle");
    }
    return found;
}

// The entry points that the dispatcher answers, with their handles as ids.
template <auto Operation, typename... Args>
SQLRETURN ForwardToDispatcher(Args... arguments) {
    // The method is a template argument, so a mismatch between its parameters and the arguments
    // shows up at compile time. Capturing by reference is enough, because the body has run by the
    // time this function returns.
    return WithErrorConversion(
        [&](VxOdbcDispatcher& dispatcher) { return (dispatcher.*Operation)(arguments...); });
}

// The entry points that the back end of a statement answers. A call that the
// back end refuses itself posts its record on the statement.
template <auto Operation, typename... Args>
SQLRETURN ForwardToStatement(SQLHSTMT statement, Args... arguments) {
    return WithErrorConversion([&](VxOdbcDispatcher& dispatcher) -> SQLRETURN {
        // The lookup stays outside WithRecordOn, since a record can be posted only on a statement
        // that was found.
        const auto target = Statement(dispatcher, statement);
        // Two handles are in play: the back end is called with its own handle, while a refusal is
        // recorded under the caller's statement handle.
        return WithRecordOn(dispatcher, SQL_HANDLE_STMT, statement,
                            [&] { return (target.backEnd->*Operation)(target.handle, arguments...); });
    });
}

// The dispatcher's calls on one connection or statement: a call that the back
// end refuses itself (a reply the ODBC server owes past its bound among them)
// posts its record there too.
template <auto Operation, typename... Args>
SQLRETURN ForwardOnHandle(std::int16_t handleType, SQLHANDLE handle, Args... arguments) {
    // The handle is given apart from the arguments because it serves the record, while the method
    // takes its id among its arguments. SQLFreeStmt, for example, passes SQL_HANDLE_STMT and the
    // statement for the record, then Id(statement) and the option for FreeStatement.
    return WithErrorConversion([&](VxOdbcDispatcher& dispatcher) {
        return WithRecordOn(dispatcher, handleType, handle, [&] { return (dispatcher.*Operation)(arguments...); });
    });
}

// The information calls, which the back end of a connected connection answers.
template <auto Operation>
SQLRETURN ForwardGetInfo(SQLHDBC connection, SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength,
                         SQLSMALLINT* length) {
    // Unlike the calls made through ForwardOnHandle, this one goes straight to the back end, so it
    // first needs that back end's own handle for the connection.
    return WithErrorConversion([&](VxOdbcDispatcher& dispatcher) -> SQLRETURN {
        const auto target = ConnectedForInfo(dispatcher, connection);
        return WithRecordOn(dispatcher, SQL_HANDLE_DBC, connection, [&] {
            return (target.backEnd->*Operation)(target.handle, infoType, value, bufferLength, length);
        });
    });
}

// SQLError asks the most specific handle given; 0 when all three are 0.
struct ErrorTarget {
    // The id decides whether there is a target at all; the type says how the dispatcher should
    // read it.
    std::int16_t handleType = 0;
    std::uint64_t id = 0;
};

// With environment 1, connection 4 and statement 9 the result is the statement, 9; with statement
// 0 it is connection 4. The less specific handles are then ignored, even if the chosen one turns
// out to have no record.
ErrorTarget ChooseErrorTarget(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement) {
    if (Id(statement) != 0) {
        return {SQL_HANDLE_STMT, Id(statement)};
    }
    if (Id(connection) != 0) {
        return {SQL_HANDLE_DBC, Id(connection)};
    }
    // This also takes the case where no handle is given: the id is then 0, which ForwardError must
    // test before going on.
    return {SQL_HANDLE_ENV, Id(environment)};
}

// Leaves empty strings behind, so a caller that prints the buffers after a failed call does not
// show stale text. The native error and the text length are not reset.
template <typename Character>
void ClearErrorOutputs(Character* state, Character* message, SQLSMALLINT bufferLength) {
    if (state != nullptr) {
        state[0] = 0;
    }
    // A buffer of length 0 has no room even for a terminator, so it is not touched; a negative
    // length is refused by the caller right afterwards.
    if (message != nullptr && bufferLength > 0) {
        message[0] = 0;
    }
}

// Both forms of SQLError: the outputs are cleared before anything can fail.
template <auto Operation, typename Character>
SQLRETURN ForwardError(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement, Character* state,
                       SQLINTEGER* nativeError, Character* message, SQLSMALLINT bufferLength,
                       SQLSMALLINT* textLength) {
    ClearErrorOutputs(state, message, bufferLength);
    // The length is judged before the handles, so a negative length gives SQL_ERROR even when no
    // handle is given.
    if (bufferLength < 0) {
        return SQL_ERROR;
    }
    const ErrorTarget target = ChooseErrorTarget(environment, connection, statement);
    // Answered here, so the dispatcher is not asked about id 0.
    if (target.id == 0) {
        return SQL_INVALID_HANDLE;
    }
    return ForwardToDispatcher<Operation>(target.handleType, target.id, state, nativeError, message, bufferLength,
                                          textLength);
}

constexpr SQLUSMALLINT OnlyColAttributesField = SQL_COLUMN_DISPLAY_SIZE;
// The login timeout is a plain number carried in the value itself, so the ANSI call can pass it to
// the wide one without converting any text.
constexpr SQLUSMALLINT OnlyAnsiConnectOption = SQL_LOGIN_TIMEOUT;

}  // namespace

extern "C" {

// There is no handle yet to report on, and the call runs outside WithErrorConversion, so an
// exception from the dispatcher leaves this function. A null output pointer is handed on as null
// for the dispatcher to answer. The write below relies on that answer not being a success.
SQLRETURN SQL_API SQLAllocEnv(SQLHENV* environment) {
    std::uint64_t id = 0;
    const SQLRETURN result = VxOdbcDispatcher::Instance().AllocEnvironment(environment != nullptr ? &id : nullptr);
    if (SQL_SUCCEEDED(result)) {
        *environment = ToHandle(id);
    }
    return result;
}

SQLRETURN SQL_API SQLAllocConnect(SQLHENV environment, SQLHDBC* connection) {
    // The output is cleared first, so a failed call leaves a null handle and not whatever the
    // caller's variable held. Only then is the pointer itself required to be non-null.
    return WithErrorConversion([&](VxOdbcDispatcher& dispatcher) {
        if (connection != nullptr) {
            *connection = SQL_NULL_HDBC;
        }
        Orlevant::ExpectPrecondition(connection != nullptr);
        // Id 0 becomes a null handle, so the result can be stored without testing the return code:
        // if the dispatcher sets no id, the caller gets SQL_NULL_HDBC.
        std::uint64_t id = 0;
        const SQLRETURN result = dispatcher.AllocConnection(Id(environment), &id);
        *connection = ToHandle(id);
        return result;
    });
}

SQLRETURN SQL_API SQLAllocStmt(SQLHDBC connection, SQLHSTMT* statement) {
    return WithErrorConversion([&](VxOdbcDispatcher& dispatcher) {
        if (statement != nullptr) {
            *statement = SQL_NULL_HSTMT;
        }
        Orlevant::ExpectPrecondition(statement != nullptr);
        std::uint64_t id = 0;
        // The statement does not exist yet, so a refusal is recorded on the connection, and that
        // is where the caller has to look for it.
        const SQLRETURN result = WithRecordOn(dispatcher, SQL_HANDLE_DBC, connection,
                                              [&] { return dispatcher.AllocStatement(Id(connection), &id); });
        // On failure the null handle stored at the start stays in place.
        if (SQL_SUCCEEDED(result)) {
            *statement = ToHandle(id);
        }
        return result;
    });
}

// Uses the plain forwarder, so no record is posted on the environment if the call fails by an
// exception.
SQLRETURN SQL_API SQLFreeEnv(SQLHENV environment) {
    return ForwardToDispatcher<&VxOdbcDispatcher::FreeEnvironment>(Id(environment));
}

SQLRETURN SQL_API SQLFreeConnect(SQLHDBC connection) {
    return ForwardOnHandle<&VxOdbcDispatcher::FreeConnection>(SQL_HANDLE_DBC, connection, Id(connection));
}

// In ODBC the option decides whether the cursor is closed, the bindings are released or the
// statement itself is dropped. After SQL_DROP the handle must not be used again.
SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT statement, SQLUSMALLINT option) {
    // Braces are used because they reject a narrowing conversion, so the build fails if the ODBC
    // type ever becomes wider than the dispatcher's parameter.
    return ForwardOnHandle<&VxOdbcDispatcher::FreeStatement>(SQL_HANDLE_STMT, statement, Id(statement),
                                                             std::uint16_t{option});
}

// The handle type is used twice: it tells the dispatcher what to free, and it says where to post
// the record if the call is refused.
SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT handleType, SQLHANDLE handle) {
    return ForwardOnHandle<&VxOdbcDispatcher::FreeHandle>(handleType, handle, std::int16_t{handleType}, Id(handle));
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC connection) {
    return ForwardOnHandle<&VxOdbcDispatcher::Disconnect>(SQL_HANDLE_DBC, connection, Id(connection));
}

// The ANSI form goes to GetErrorA, so the buffer length counts bytes here and wide characters in
// SQLErrorW.
SQLRETURN SQL_API SQLError(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement, SQLCHAR* state,
                           SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                           SQLSMALLINT* textLength) {
    return ForwardError<&VxOdbcDispatcher::GetErrorA>(environment, connection, statement, state, nativeError, message,
                                                      bufferLength, textLength);
}

// Both ANSI names are exported, as callers may link to either. The suffixed one adds nothing, so a
// change to the plain form reaches both; the other pairs below work the same way.
SQLRETURN SQL_API SQLErrorA(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement, SQLCHAR* state,
                            SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                            SQLSMALLINT* textLength) {
    return SQLError(environment, connection, statement, state, nativeError, message, bufferLength, textLength);
}

SQLRETURN SQL_API SQLErrorW(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement, SQLWCHAR* state,
                            SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                            SQLSMALLINT* textLength) {
    return ForwardError<&VxOdbcDispatcher::GetErrorW>(environment, connection, statement, state, nativeError, message,
                                                      bufferLength, textLength);
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state,
                                SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                                SQLSMALLINT* textLength) {
    // A negative length is refused before the handle is looked at. Unlike in SQLError, the outputs
    // are not cleared first, so after this failure they hold what the caller had in them.
    if (bufferLength < 0) {
        return SQL_ERROR;
    }
    return ForwardToDispatcher<&VxOdbcDispatcher::GetDiagRecordA>(std::int16_t{handleType}, Id(handle),
                                                                  std::int16_t{record}, state, nativeError, message,
                                                                  bufferLength, textLength);
}

SQLRETURN SQL_API SQLGetDiagRecA(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state,
                                 SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                                 SQLSMALLINT* textLength) {
    return SQLGetDiagRec(handleType, handle, record, state, nativeError, message, bufferLength, textLength);
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLWCHAR* state,
                                 SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                                 SQLSMALLINT* textLength) {
    if (bufferLength < 0) {
        return SQL_ERROR;
    }
    return ForwardToDispatcher<&VxOdbcDispatcher::GetDiagRecordW>(std::int16_t{handleType}, Id(handle),
                                                                  std::int16_t{record}, state, nativeError, message,
                                                                  bufferLength, textLength);
}

// The buffer length is passed on unchecked, unlike in SQLGetDiagRec: for a numeric field it is not
// the size of a text buffer.
SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record,
                                  SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                                  SQLSMALLINT* length) {
    return ForwardToDispatcher<&VxOdbcDispatcher::GetDiagFieldA>(std::int16_t{handleType}, Id(handle),
                                                                 std::int16_t{record}, std::int16_t{diagnosticId},
                                                                 value, bufferLength, length);
}

SQLRETURN SQL_API SQLGetDiagFieldA(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record,
                                   SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                                   SQLSMALLINT* length) {
    return SQLGetDiagField(handleType, handle, record, diagnosticId, value, bufferLength, length);
}

SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record,
                                   SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                                   SQLSMALLINT* length) {
    return ForwardToDispatcher<&VxOdbcDispatcher::GetDiagFieldW>(std::int16_t{handleType}, Id(handle),
                                                                 std::int16_t{record}, std::int16_t{diagnosticId},
                                                                 value, bufferLength, length);
}

// The ANSI text goes to the back end's ANSI call as it is; no conversion takes place here. The
// length may be SQL_NTS for a terminated string.
SQLRETURN SQL_API SQLExecDirect(SQLHSTMT statement, SQLCHAR* text, SQLINTEGER length) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLExecDirectA>(statement, text, length);
}

SQLRETURN SQL_API SQLExecDirectA(SQLHSTMT statement, SQLCHAR* text, SQLINTEGER length) {
    return SQLExecDirect(statement, text, length);
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT statement, SQLWCHAR* text, SQLINTEGER length) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLExecDirectW>(statement, text, length);
}

SQLRETURN SQL_API SQLPrepareW(SQLHSTMT statement, SQLWCHAR* text, SQLINTEGER length) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLPrepareW>(statement, text, length);
}

// ODBC keeps the buffer and indicator addresses and writes through them at each fetch, so both
// must stay valid until the column is unbound or the statement is dropped.
SQLRETURN SQL_API SQLBindCol(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer,
                             SQLLEN bufferLength, SQLLEN* indicator) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLBindCol>(statement, column, cType, buffer, bufferLength, indicator);
}

// As with SQLBindCol, the addresses are used later: an input value is read when the statement is
// executed, not now. The caller may change the value between executions but must keep the memory
// alive.
SQLRETURN SQL_API SQLBindParameter(SQLHSTMT statement, SQLUSMALLINT number, SQLSMALLINT inputOutputType,
                                   SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize,
                                   SQLSMALLINT decimalDigits, SQLPOINTER value, SQLLEN bufferLength,
                                   SQLLEN* indicator) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLBindParameter>(statement, number, inputOutputType, cType, sqlType,
                                                                 columnSize, decimalDigits, value, bufferLength,
                                                                 indicator);
}

// The back end's return code passes through unchanged. SQL_NO_DATA at the end of the rows
// therefore reaches the caller as a normal result and not as an error.
SQLRETURN SQL_API SQLFetch(SQLHSTMT statement) { return ForwardToStatement<&IVxOdbcBackEnd::SQLFetch>(statement); }

SQLRETURN SQL_API SQLRowCount(SQLHSTMT statement, SQLLEN* rowCount) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLRowCount>(statement, rowCount);
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT statement) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLMoreResults>(statement);
}

// ODBC allows this call from another thread while the statement is busy, so the forwarder must not
// hold a lock across the back-end call. It takes none of its own.
SQLRETURN SQL_API SQLCancel(SQLHSTMT statement) { return ForwardToStatement<&IVxOdbcBackEnd::SQLCancel>(statement); }

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT statement, SQLSMALLINT* columnCount) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLNumResultCols>(statement, columnCount);
}

// The name buffer length counts bytes here and wide characters in SQLDescribeColW, since each form
// goes to the back-end call of its own character type.
SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT statement, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT bufferLength,
                                 SQLSMALLINT* nameLength, SQLSMALLINT* sqlType, SQLULEN* columnSize,
                                 SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLDescribeColA>(statement, column, name, bufferLength, nameLength,
                                                                sqlType, columnSize, decimalDigits, nullable);
}

SQLRETURN SQL_API SQLDescribeColA(SQLHSTMT statement, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT bufferLength,
                                  SQLSMALLINT* nameLength, SQLSMALLINT* sqlType, SQLULEN* columnSize,
                                  SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    return SQLDescribeCol(statement, column, name, bufferLength, nameLength, sqlType, columnSize, decimalDigits,
                          nullable);
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT statement, SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT bufferLength,
                                  SQLSMALLINT* nameLength, SQLSMALLINT* sqlType, SQLULEN* columnSize,
                                  SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLDescribeColW>(statement, column, name, bufferLength, nameLength,
                                                                sqlType, columnSize, decimalDigits, nullable);
}

// The ANSI form only reads the display size, through the numeric attribute; no
// text passes, so the wide back-end call serves it.
SQLRETURN SQL_API SQLColAttributes(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field,
                                   SQLPOINTER textAttribute, SQLSMALLINT bufferLength, SQLSMALLINT* length,
                                   SQLLEN* numericAttribute) {
    if (field != OnlyColAttributesField) {
        // The exception is thrown inside the conversion so that it ends in the fatal report and
        // does not leave a C entry point. The statement is not looked up, so a bad handle makes no
        // difference. The explicit return type is needed, because a body that only throws would be
        // deduced as void.
        return WithErrorConversion([](VxOdbcDispatcher&) -> SQLRETURN {
            throw std::runtime_error("SQLColAttributesA only works for SQL_COLUMN_DISPLAY_SIZE");
        });
    }
    return SQLColAttributesW(statement, column, field, textAttribute, bufferLength, length, numericAttribute);
}

SQLRETURN SQL_API SQLColAttributesA(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field,
                                    SQLPOINTER textAttribute, SQLSMALLINT bufferLength, SQLSMALLINT* length,
                                    SQLLEN* numericAttribute) {
    return SQLColAttributes(statement, column, field, textAttribute, bufferLength, length, numericAttribute);
}

// The wide form has no limit on the field: text goes to the character buffer and numbers to the
// numeric attribute, as the back end decides.
SQLRETURN SQL_API SQLColAttributesW(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field,
                                    SQLPOINTER textAttribute, SQLSMALLINT bufferLength, SQLSMALLINT* length,
                                    SQLLEN* numericAttribute) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLColAttributesW>(statement, column, field, textAttribute,
                                                                  bufferLength, length, numericAttribute);
}

SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT statement, SQLUSMALLINT number, SQLSMALLINT* sqlType, SQLULEN* size,
                                   SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLDescribeParam>(statement, number, sqlType, size, decimalDigits,
                                                                 nullable);
}

// In ODBC catalog calls a null name means no restriction, and a length may be SQL_NTS. Both pass
// through as given, so it is the back end that has to interpret them.
SQLRETURN SQL_API SQLColumns(SQLHSTMT statement, SQLCHAR* catalog, SQLSMALLINT catalogLength, SQLCHAR* schema,
                             SQLSMALLINT schemaLength, SQLCHAR* table, SQLSMALLINT tableLength, SQLCHAR* column,
                             SQLSMALLINT columnLength) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLColumnsA>(statement, catalog, catalogLength, schema, schemaLength,
                                                            table, tableLength, column, columnLength);
}

SQLRETURN SQL_API SQLColumnsA(SQLHSTMT statement, SQLCHAR* catalog, SQLSMALLINT catalogLength, SQLCHAR* schema,
                              SQLSMALLINT schemaLength, SQLCHAR* table, SQLSMALLINT tableLength, SQLCHAR* column,
                              SQLSMALLINT columnLength) {
    return SQLColumns(statement, catalog, catalogLength, schema, schemaLength, table, tableLength, column,
                      columnLength);
}

SQLRETURN SQL_API SQLColumnsW(SQLHSTMT statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength, SQLWCHAR* schema,
                              SQLSMALLINT schemaLength, SQLWCHAR* table, SQLSMALLINT tableLength, SQLWCHAR* column,
                              SQLSMALLINT columnLength) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLColumnsW>(statement, catalog, catalogLength, schema, schemaLength,
                                                            table, tableLength, column, columnLength);
}

SQLRETURN SQL_API SQLTablesW(SQLHSTMT statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength, SQLWCHAR* schema,
                             SQLSMALLINT schemaLength, SQLWCHAR* table, SQLSMALLINT tableLength, SQLWCHAR* tableType,
                             SQLSMALLINT tableTypeLength) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLTablesW>(statement, catalog, catalogLength, schema, schemaLength,
                                                           table, tableLength, tableType, tableTypeLength);
}

// Depending on the attribute, the value is either a number in pointer form or a real address. It
// is passed on unread, so nothing here may dereference it.
SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength) {
    return ForwardToStatement<&IVxOdbcBackEnd::SQLSetStmtAttrW>(statement, attribute, value, stringLength);
}

// Text results come in the ANSI form here and in the wide form from SQLGetInfoW. The connection
// must already be connected, as ForwardGetInfo requires.
SQLRETURN SQL_API SQLGetInfo(SQLHDBC connection, SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength,
                             SQLSMALLINT* length) {
    return ForwardGetInfo<&IVxOdbcBackEnd::SQLGetInfoA>(connection, infoType, value, bufferLength, length);
}

SQLRETURN SQL_API SQLGetInfoA(SQLHDBC connection, SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength,
                              SQLSMALLINT* length) {
    return SQLGetInfo(connection, infoType, value, bufferLength, length);
}

SQLRETURN SQL_API SQLGetInfoW(SQLHDBC connection, SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength,
                              SQLSMALLINT* length) {
    return ForwardGetInfo<&IVxOdbcBackEnd::SQLGetInfoW>(connection, infoType, value, bufferLength, length);
}

// The dispatcher answers this call and not a back end, so that an option can be set before the
// connection has one. Connect below depends on this when it sets the login timeout first.
SQLRETURN SQL_API SQLSetConnectOptionW(SQLHDBC connection, SQLUSMALLINT option, SQLULEN value) {
    return ForwardOnHandle<&VxOdbcDispatcher::SetConnectOption>(SQL_HANDLE_DBC, connection, Id(connection),
                                                                std::uint16_t{option}, std::uint64_t{value});
}

SQLRETURN SQL_API SQLSetConnectOption(SQLHDBC connection, SQLUSMALLINT option, SQLULEN value) {
    if (option != OnlyAnsiConnectOption) {
        // Any option but the login timeout ends in the fatal report, thrown inside the conversion
        // for the same reason as in SQLColAttributes. The connection handle is not examined first.
        return WithErrorConversion([](VxOdbcDispatcher&) -> SQLRETURN {
            throw std::runtime_error("SQLSetConnectOptionA only works with SQL_LOGIN_TIMEOUT");
        });
    }
    return SQLSetConnectOptionW(connection, option, value);
}

SQLRETURN SQL_API SQLSetConnectOptionA(SQLHDBC connection, SQLUSMALLINT option, SQLULEN value) {
    return SQLSetConnectOption(connection, option, value);
}

// Goes through the dispatcher, so unlike SQLGetInfoW it does not fail here merely because the
// connection has no back end yet.
SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value,
                                     SQLINTEGER bufferLength, SQLINTEGER* length) {
    return ForwardOnHandle<&VxOdbcDispatcher::GetConnectAttrW>(SQL_HANDLE_DBC, connection, Id(connection), attribute,
                                                               value, bufferLength, length);
}

SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value,
                                     SQLINTEGER stringLength) {
    return ForwardOnHandle<&VxOdbcDispatcher::SetConnectAttrW>(SQL_HANDLE_DBC, connection, Id(connection), attribute,
                                                               value, stringLength);
}

// Both an environment and a connection are accepted by ODBC here, so the lookup goes by handle
// type and not through one of the helpers for a fixed kind.
SQLRETURN SQL_API SQLEndTran(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT completionType) {
    return WithErrorConversion([&](VxOdbcDispatcher& dispatcher) {
        const auto target = dispatcher.LookupHandle(handleType, Id(handle));
        // A handle without a back end has no transaction to end. This is treated as a programming
        // error and goes to the fatal report, so callers must not end a transaction before
        // connecting.
        if (target.backEnd == nullptr) {
            throw std::logic_error("invalid handle");
        }
        // The back end gets its own handle, while a refusal is recorded under the handle the
        // caller passed.
        return WithRecordOn(dispatcher, handleType, handle,
                            [&] { return target.backEnd->SQLEndTran(handleType, target.handle, completionType); });
    });
}

// There is no ODBC handle to post a record on, and a BOOL cannot carry SQL_INVALID_HANDLE, so the
// call goes straight to the dispatcher and an exception leaves this function.
BOOL INSTAPI SQLConfigDataSourceW(HWND parent, WORD request, LPCWSTR driver, LPCWSTR attributes) {
    return VxOdbcDispatcher::Instance().ConfigDataSourceW(parent, request, driver, attributes);
}

SQLRETURN INSTAPI SQLInstallerErrorW(WORD errorIndex, DWORD* errorCode, LPWSTR message, WORD bufferLength,
                                     WORD* messageLength) {
    return VxOdbcDispatcher::Instance().InstallerErrorW(errorIndex, errorCode, message, bufferLength, messageLength);
}

// It reads no arguments and therefore declares none; with C linkage the exported name does not
// depend on the parameters. Any call ends in the fatal report.
SQLRETURN SQL_API SQLSetStmtAttrA() {
    return WithErrorConversion([](VxOdbcDispatcher&) -> SQLRETURN { throw std::logic_error("not implemented"); });
}

}  // extern "C"

namespace Orlevant::OdbcClient {

namespace {

// What a driver that keeps its login timeout takes past it to say so.
constexpr std::chrono::seconds kLoginAnswerGrace{2};

}  // namespace

// The ODBC login timeout is in whole seconds, and 0 means waiting without limit. Rounding up keeps
// the bound from becoming shorter than asked, and the minimum of one second keeps a zero or
// negative bound from turning into an endless wait: 1500 ms gives 2 s, 200 ms gives 1 s and 0 ms
// gives 1 s.
LoginBound::LoginBound(std::chrono::milliseconds bound)
    : seconds_(std::max(std::chrono::ceil<std::chrono::seconds>(bound), std::chrono::seconds(1))) {}

// Sets the login timeout first and then connects through the dispatcher with the chosen
// architecture. The result is an ordinary ODBC return code, and on failure the reason is read from
// the connection handle.
SQLRETURN Connect(SQLHDBC connection, const wchar_t* dataSource, const wchar_t* user, const wchar_t* password,
                  OdbcArchitecture architecture, LoginBound bound) {
    // The timeout has to be in place before the connect, since a driver applies it while logging
    // in. This call does its own error conversion and so stays outside the one below.
    const SQLRETURN timeoutSet =
        SQLSetConnectOptionW(connection, SQL_LOGIN_TIMEOUT, static_cast<SQLULEN>(bound.Seconds().count()));
    // Without its timeout the login could wait longer than the caller allows, so no connect is
    // attempted and the failed result is returned as it is.
    if (!SQL_SUCCEEDED(timeoutSet)) {
        return timeoutSet;
    }
    return WithErrorConversion([&](VxOdbcDispatcher& dispatcher) {
        // The three texts must be present, though they may be empty. The check comes before the
        // conversions, which read them.
        ExpectPrecondition(dataSource != nullptr && user != nullptr && password != nullptr);
        // The converted strings are locals of the outer body because the dispatcher receives bare
        // pointers into them; they have to live until Connect returns.
        const SqlWString wideDataSource = ToSqlWString(dataSource);
        const SqlWString wideUser = ToSqlWString(user);
        const SqlWString widePassword = ToSqlWString(password);
        // The answer is awaited a little longer than the login itself, so that a driver giving up
        // exactly at its timeout can still report that: a bound of 15 s gives a login timeout of
        // 15 s and an answer bound of 17 s. The object needs a name, as a temporary would be
        // destroyed before Connect runs.
        const BridgeAnswerBound answered(bound.Seconds() + kLoginAnswerGrace);
        // Refusals are caught inside the scope of the answer bound and become a record on the
        // connection, so the caller reads them like a driver's own login error.
        return WithRecordOn(dispatcher, SQL_HANDLE_DBC, connection, [&] {
            return dispatcher.Connect(Id(connection), wideDataSource.c_str(), wideUser.c_str(), widePassword.c_str(),
                                      architecture);
        });
    });
}

// This and the functions below are C++ calls without an ODBC return code. They skip the error
// conversion, so an exception from the dispatcher reaches the caller, who must be ready for it.
std::optional<std::uint64_t> GetMaxRowSize(SQLHDBC connection, SQLUSMALLINT columnCount) {
    return VxOdbcDispatcher::Instance().GetMaxRowSize(Id(connection), columnCount);
}

OdbcArchitecture GetInProcessArchitecture() { return VxOdbcDispatcher::Instance().GetInProcessArchitecture(); }

// The architecture is an argument here because no connection is involved that could imply it;
// ListDataSources takes it for the same reason.
TextPairs ListDrivers(OdbcArchitecture architecture) { return VxOdbcDispatcher::Instance().ListDrivers(architecture); }

TextPairs ListDataSources(OdbcArchitecture architecture) {
    return VxOdbcDispatcher::Instance().ListDataSources(architecture);
}

}  // namespace Orlevant::OdbcClient

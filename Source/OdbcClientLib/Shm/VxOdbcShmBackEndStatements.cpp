// VxOdbcShmBackEnd: statements, their bindings, executions, fetches and catalog calls.
#include "VxOdbcShmBackEndImpl.h"

#include "ShmTextCopy.h"

#include "OdbcClientLib/RefusedCallException.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orlevant {
namespace {

// The column attributes that are texts, by their ODBC 2.x and 3.x numbers.
bool IsTextColumnAttribute(SQLUSMALLINT field) {
    // SQL_COLUMN_NAME and SQL_DESC_NAME are different numbers, 1 and 1011, so each needs its own
    // case. SQLColAttributesW refuses a negative buffer length only for the fields listed here; a
    // text field missing from the list would have its negative length passed on to CutLength.
    switch (field) {
    case SQL_COLUMN_NAME:
    case SQL_COLUMN_TYPE_NAME:
    case SQL_COLUMN_TABLE_NAME:
    case SQL_COLUMN_OWNER_NAME:
    case SQL_COLUMN_QUALIFIER_NAME:
    case SQL_COLUMN_LABEL:
    case SQL_DESC_BASE_COLUMN_NAME:
    case SQL_DESC_BASE_TABLE_NAME:
    case SQL_DESC_LITERAL_PREFIX:
    case SQL_DESC_LITERAL_SUFFIX:
    case SQL_DESC_LOCAL_TYPE_NAME:
    case SQL_DESC_NAME:
        return true;
    default:
        return false;
    }
}

}  // namespace

SQLRETURN VxOdbcShmBackEnd::SQLAllocStmt(VxOdbcHandle connection, VxOdbcHandle* statement) {
    const std::int32_t server = impl_->ServerHandle(connection);
    // Read before the call, so that the handle made below carries the generation known when the
    // statement was asked for, not one that a later server start may have brought by the time the
    // reply is read.
    const std::uint64_t start = impl_->server.Generation();
    ReplyPayload reply(impl_->Call(VxOdbcCallCode::AllocStmt, server));
    const auto result = reply.Read<std::int16_t>();
    // The number is read after a failure too, so the caller's handle is written in both cases;
    // only the registration below depends on the result.
    const auto allocated = reply.Read<std::int32_t>();
    *statement = Impl::ClientHandle(allocated, start);
    // Nothing was allocated when the server refused, so nothing is registered.
    if (SQL_SUCCEEDED(result)) {
        impl_->AddStatement(allocated, server);
    }
    return result;
}

// The option decides what has to surround the server call: the two unbinding options run under the
// statement's lock, SQL_CLOSE runs as an interruption, and the others, SQL_DROP among them, are
// sent plainly. The client's own record changes only after the server has answered with success,
// or with an invalid handle.
SQLRETURN VxOdbcShmBackEnd::SQLFreeStmt(VxOdbcHandle statement, SQLUSMALLINT option) {
    // An ended server's statement has nothing left to free; its number may be a
    // statement of the running server already, whose state stays.
    if (impl_->FromEndedServer(statement)) {
        return SQL_SUCCESS;
    }
    const std::int32_t server = impl_->ServerHandle(statement);
    // Kept as a lambda so that one and the same call can be made inside the lock, inside an
    // interruption or bare, at the moment each branch needs it.
    const auto free = [&] { return impl_->CallForReturnCode(VxOdbcCallCode::FreeStmt, server, std::uint16_t{option}); };
    SQLRETURN result = SQL_SUCCESS;
    if (option == SQL_UNBIND || option == SQL_RESET_PARAMS) {
        // The bindings go on both sides under the statement's lock, so that a
        // binding call of another thread comes wholly before or after.
        result = impl_->ChangeLockedState(server, [&](ShmStatementState& state) {
            const SQLRETURN freed = free();
            // When the server refuses, both sides keep their bindings. Clearing them here
            // regardless would leave the server with bindings that the client no longer knows.
            if (SQL_SUCCEEDED(freed)) {
                if (option == SQL_UNBIND) {
                    state.columns.clear();
                } else {
                    state.parameters.clear();
                }
            }
            return freed;
        });
    } else if (option == SQL_CLOSE) {
        // Lives to the end of this branch, so it covers both the server call and the discarding of
        // rows. SQLPrepareW and SearchByNames call AwaitEarlierInterruptions before they begin a
        // new result.
        const Impl::Interruption underWay(*impl_, server);
        // Noted before the call: another thread may start a new result while the close is under
        // way, and the rows to discard are those of the result that was current when the close
        // began.
        const std::optional<std::uint64_t> aimedAt = impl_->CurrentResult(server);
        result = free();
        if (SQL_SUCCEEDED(result)) {
            impl_->DiscardRowsOf(server, aimedAt);
        }
    } else {
        result = free();
        // SQL_DROP alone ends the statement itself. After any other option the handle stays
        // usable, so its registration has to stay too.
        if (SQL_SUCCEEDED(result) && option == SQL_DROP) {
            impl_->RemoveStatement(server);
        }
    }
    // An invalid handle means that the statement is unknown on the other side, so its registration
    // goes whatever the option was. A successful SQL_DROP does not come here as well, since its
    // result is a different one.
    if (result == SQL_INVALID_HANDLE) {
        impl_->RemoveStatement(server);
    }
    return result;
}

// Each binding is recorded and sent under the statement's lock, so that the
// client's bindings and the server's never disagree, whatever other threads
// bind or unbind meanwhile.
SQLRETURN VxOdbcShmBackEnd::SQLBindCol(VxOdbcHandle statement, SQLUSMALLINT column, SQLSMALLINT cType,
                                       SQLPOINTER buffer, SQLLEN bufferLength, SQLLEN* indicator) {
    // Checked ahead of the lock and of the recording, so that a refused length leaves the earlier
    // binding untouched on both sides.
    ExpectBufferLength(bufferLength);
    const std::int32_t server = impl_->ServerHandle(statement);
    return impl_->ChangeLockedState(server, [&](ShmStatementState& state) {
        // The new binding is recorded before the server has agreed to it, because the call needs
        // the record made from it. The old one is kept in this variable so that a refusal can put
        // it back.
        ShmColumnBinding replaced;
        const BindingRecord record =
            Impl::RecordColumnBinding(state, column, cType, buffer, bufferLength, indicator, replaced);
        SQLRETURN result = SQL_ERROR;
        try {
            result = impl_->CallForReturnCode(VxOdbcCallCode::BindCol, server, std::uint16_t{column},
                                              std::int16_t{cType}, record);
        } catch (const SharedMemoryBufferClient::ServerException& refused) {
            // The server holds a row fetched ahead for the old binding too.
            if (refused.what() != ColumnRebindRefusal(column)) {
                // Only the exact text that ColumnRebindRefusal builds for this column is treated
                // as a refused rebinding; any other server exception travels on unchanged.
                throw;
            }
            state.columns[column] = replaced;
            // The server's text is kept, but the exception becomes a refused call with an ODBC
            // state, as for the calls that the client refuses itself.
            throw RefusedCallException(GeneralErrorState, refused.what());
        }
        // The server keeps the driver's old binding when the driver refuses a new one.
        if (!SQL_SUCCEEDED(result)) {
            state.columns[column] = replaced;
        }
        return result;
    });
}

SQLRETURN VxOdbcShmBackEnd::SQLBindParameter(VxOdbcHandle statement, SQLUSMALLINT number, SQLSMALLINT inputOutputType,
                                             SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize,
                                             SQLSMALLINT decimalDigits, SQLPOINTER value, SQLLEN bufferLength,
                                             SQLLEN* indicator) {
    // SQL_PARAM_INPUT_OUTPUT is among the types that end here. The check comes first, so nothing
    // has been recorded or sent for such a parameter.
    if (inputOutputType != SQL_PARAM_INPUT && inputOutputType != SQL_PARAM_OUTPUT) {
        throw std::logic_error("Unsupported parameter type for SQLBindParameter: " + std::to_string(inputOutputType));
    }
    // An input parameter may lack a value pointer as long as it has an indicator, which can say
    // SQL_NULL_DATA. With neither there is nothing to read at execution. An output parameter may
    // go without both, since its result is then simply not wanted.
    if (value == nullptr && indicator == nullptr && inputOutputType != SQL_PARAM_OUTPUT) {
        throw RefusedCallException(NullPointerState, NullPointerMessage);
    }
    // The driver manager refuses a negative buffer length for a text or binary
    // value only, SQL_C_DEFAULT of a text or binary SQL type among them; a value
    // of fixed size ignores it, one of another SQL type is as long as its
    // length/indicator says.
    const std::int16_t valueType = cType == SQL_C_DEFAULT ? DefaultCType(sqlType) : cType;
    if (valueType == SQL_C_CHAR || valueType == SQL_C_WCHAR || valueType == SQL_C_BINARY) {
        const bool characterSqlType = sqlType == SQL_CHAR || sqlType == SQL_VARCHAR || sqlType == SQL_LONGVARCHAR ||
                                      sqlType == SQL_WCHAR || sqlType == SQL_WVARCHAR || sqlType == SQL_WLONGVARCHAR;
        // SQL_C_DEFAULT with SQL_DECIMAL has SQL_C_CHAR as its ODBC default, yet SQL_DECIMAL is no
        // character type: a length of -1 passes this test unchecked and becomes 0 below. With
        // SQL_C_CHAR given explicitly, or SQL_C_DEFAULT with SQL_VARCHAR, the same -1 goes to
        // ExpectBufferLength.
        if (cType != SQL_C_DEFAULT || characterSqlType || valueType == SQL_C_BINARY) {
            ExpectBufferLength(bufferLength);
        }
    }
    // A negative length that got past the checks has no meaning for its value. Storing it as 0
    // keeps negative sizes out of the recorded binding; lengths of 0 and above stay as they are.
    bufferLength = std::max<SQLLEN>(bufferLength, 0);
    const std::int32_t server = impl_->ServerHandle(statement);
    return impl_->ChangeLockedState(server, [&](ShmStatementState& state) {
        ShmParameterBinding replaced;
        const BindingRecord record = Impl::RecordParameterBinding(
            state, number, ShmParameterBinding{inputOutputType, ShmColumnBinding{cType, value, bufferLength, indicator},
                                               valueType},
            replaced);
        // The C type goes out as the caller gave it, SQL_C_DEFAULT included, while the resolved
        // valueType is kept in the client's recorded binding. The old binding is put back below if
        // the call does not succeed, as in SQLBindCol.
        const SQLRETURN result = impl_->CallForReturnCode(
            VxOdbcCallCode::BindParameter, server, std::uint16_t{number}, std::int16_t{inputOutputType},
            std::int16_t{cType}, std::int16_t{sqlType}, std::uint64_t{columnSize}, std::int16_t{decimalDigits}, record);
        // A refused binding is the server's no more than the driver's: no value may
        // travel for it at the next execute.
        if (!SQL_SUCCEEDED(result)) {
            state.parameters[number] = replaced;
        }
        return result;
    });
}

SQLRETURN VxOdbcShmBackEnd::SQLExecDirectA(VxOdbcHandle statement, SQLCHAR* text, SQLINTEGER length) {
    ExpectStatementText(text, length);
    // Both direct executions share ExecDirect. The call code tells the server which kind of text
    // follows: bytes here, 16-bit units in SQLExecDirectW.
    return impl_->ExecDirect(VxOdbcCallCode::ExecDirectA, impl_->ServerHandle(statement),
                             ToNarrowArgument(text, length));
}

SQLRETURN VxOdbcShmBackEnd::SQLExecDirectW(VxOdbcHandle statement, SQLWCHAR* text, SQLINTEGER length) {
    ExpectStatementText(text, length);
    return impl_->ExecDirect(VxOdbcCallCode::ExecDirectW, impl_->ServerHandle(statement), ToWideArgument(text, length));
}

SQLRETURN VxOdbcShmBackEnd::SQLPrepareW(VxOdbcHandle statement, SQLWCHAR* text, SQLINTEGER length) {
    ExpectStatementText(text, length);
    const std::int32_t server = impl_->ServerHandle(statement);
    std::vector<std::uint16_t> argument = ToWideArgument(text, length);
    // A close or cancel that another thread has under way is waited for before the new result
    // begins, so that the two do not overlap on this statement.
    impl_->AwaitEarlierInterruptions(server);
    // Taken before the call and held through it, so that EndResultAfter can tell the rows of the
    // replaced result from any that come later.
    const std::shared_ptr<ShmReplyStream> rowsBefore = impl_->RowsBeforeNewResult(server);
    // A channel holds one request of limited size, so a long text has to travel before the call
    // that uses it. Anything but SQL_SUCCESS, SQL_SUCCESS_WITH_INFO included, ends the prepare
    // here: neither the PrepareW call nor EndResultAfter follows.
    if (const SQLRETURN sent = impl_->SendLongTextAhead(server, argument); sent != SQL_SUCCESS) {
        return sent;
    }
    const SQLRETURN result = impl_->CallForReturnCode(VxOdbcCallCode::PrepareW, server, argument);
    impl_->EndResultAfter(server, result, rowsBefore);
    return result;
}

SQLRETURN VxOdbcShmBackEnd::SQLFetch(VxOdbcHandle statement) { return impl_->FetchRow(impl_->ServerHandle(statement)); }

SQLRETURN VxOdbcShmBackEnd::SQLRowCount(VxOdbcHandle statement, SQLLEN* rowCount) {
    ReplyPayload reply(impl_->Call(VxOdbcCallCode::RowCount, impl_->ServerHandle(statement)));
    const auto result = reply.Read<std::int16_t>();
    const auto count = reply.Read<std::int64_t>();
    // After a failure the caller's count keeps its old value. A null pointer merely drops the
    // number; the result code is returned all the same.
    if (SQL_SUCCEEDED(result) && rowCount != nullptr) {
        *rowCount = count;
    }
    return result;
}

SQLRETURN VxOdbcShmBackEnd::SQLMoreResults(VxOdbcHandle statement) {
    const std::int32_t server = impl_->ServerHandle(statement);
    // Rows already fetched ahead belong to the result being left, so they are noted before the
    // server moves on and are handed to EndResultAfter together with its answer.
    const std::shared_ptr<ShmReplyStream> rowsBefore = impl_->RowsAhead(server);
    const SQLRETURN result = impl_->CallForReturnCode(VxOdbcCallCode::MoreResults, server);
    impl_->EndResultAfter(server, result, rowsBefore);
    return result;
}

SQLRETURN VxOdbcShmBackEnd::SQLCancel(VxOdbcHandle statement) {
    const std::int32_t server = impl_->ServerHandle(statement);
    const Impl::Interruption underWay(*impl_, server);
    // As in the SQL_CLOSE branch of SQLFreeStmt, the target is fixed before the call, so that a
    // late cancel does not throw away the rows of a newer result.
    const std::optional<std::uint64_t> aimedAt = impl_->CurrentResult(server);
    // Sent without taking the statement's lock here. A fetch on another thread may hold that lock,
    // and waiting for it would keep the cancel back until the very call it should interrupt had
    // ended.
    ReplyPayload reply(impl_->Call(VxOdbcCallCode::Cancel, server));
    const auto result = reply.Read<std::int16_t>();
    // After the reply: a fetch in progress on another thread holds the statement's lock.
    impl_->DiscardRowsOf(server, aimedAt);
    return result;
}

SQLRETURN VxOdbcShmBackEnd::SQLNumResultCols(VxOdbcHandle statement, SQLSMALLINT* columnCount) {
    ReplyPayload reply(impl_->Call(VxOdbcCallCode::NumResultCols, impl_->ServerHandle(statement)));
    const auto result = reply.Read<std::int16_t>();
    const auto count = reply.Read<std::int16_t>();
    // Stored whatever the result code says, unlike the count in SQLRowCount, so the caller should
    // look at the code before using the number.
    if (columnCount != nullptr) {
        *columnCount = count;
    }
    return result;
}

SQLRETURN VxOdbcShmBackEnd::SQLDescribeParam(VxOdbcHandle statement, SQLUSMALLINT number, SQLSMALLINT* sqlType,
                                             SQLULEN* size, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    ReplyPayload reply(
        impl_->Call(VxOdbcCallCode::DescribeParam, impl_->ServerHandle(statement), std::uint16_t{number}));
    const auto result = reply.Read<std::int16_t>();
    // Each value is read even when its pointer is null, because the read is evaluated before
    // StoreIfWanted is entered. A caller who passes no size still has those 64 bits consumed, so
    // the decimal digits come from the right place. These statements must keep the order of the
    // reply.
    StoreIfWanted(sqlType, reply.Read<std::int16_t>());
    StoreIfWanted(size, reply.Read<std::uint64_t>());
    StoreIfWanted(decimalDigits, reply.Read<std::int16_t>());
    StoreIfWanted(nullable, reply.Read<std::int16_t>());
    return result;
}

SQLRETURN VxOdbcShmBackEnd::SQLColAttributesW(VxOdbcHandle statement, SQLUSMALLINT column, SQLUSMALLINT field,
                                              SQLPOINTER textAttribute, SQLSMALLINT bufferLength, SQLSMALLINT* length,
                                              SQLLEN* numericAttribute) {
    // The buffer length counts only for a text attribute, which a negative one
    // cannot receive.
    if (textAttribute != nullptr && bufferLength < 0 && IsTextColumnAttribute(field)) {
        throw RefusedCallException(InvalidLengthState, InvalidLengthMessage);
    }
    // A negative length can still get this far, for a numeric field or without a text buffer,
    // which is why CutLength is given the pointer as well as the length.
    ReplyPayload reply(impl_->Call(VxOdbcCallCode::ColAttributesW, impl_->ServerHandle(statement),
                                   std::uint16_t{column}, std::uint16_t{field},
                                   std::int16_t{CutLength(textAttribute, bufferLength)}));
    const auto result = reply.Read<std::int16_t>();
    const auto text = reply.Read<OdbcValue>();
    const auto textLength = reply.Read<std::int16_t>();
    const auto number = reply.Read<OdbcValue>();
    // The server sends what the driver wrote of the text and of the number,
    // nothing of either for a failure.
    if (!SQL_SUCCEEDED(result)) {
        return result;
    }
    SetVariantOutParam(textAttribute, bufferLength, text);
    // The length travels apart from the text because the text may have been cut to the buffer. A
    // caller can compare the two to see that it needs a larger buffer.
    StoreIfWanted(length, textLength);
    // The caller passes no size for the number, so the room is that of the SQLLEN it points to.
    SetVariantOutParam(numericAttribute, sizeof(SQLLEN), number);
    return result;
}

namespace {

// A column's description: a caller without a name buffer asks for no name, so
// that no name is cut; nothing is stored for a call that failed, for which the
// driver writes nothing either.
template <class Unit, class Argument>
SQLRETURN DescribeColumn(VxOdbcShmBackEnd::Impl& impl, VxOdbcCallCode code, VxOdbcHandle statement,
                         SQLUSMALLINT column, Unit* name, SQLSMALLINT bufferLength, SQLSMALLINT* nameLength,
                         SQLSMALLINT* sqlType, SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    ReplyPayload reply(impl.Call(code, impl.ServerHandle(statement), std::uint16_t{column},
                                 std::int16_t{CutLength(name, bufferLength)}));
    const auto result = reply.Read<std::int16_t>();
    const auto receivedName = reply.Read<Argument>();
    const auto receivedNameLength = reply.Read<std::int16_t>();
    const auto receivedType = reply.Read<std::int16_t>();
    const auto receivedSize = reply.Read<std::uint64_t>();
    const auto receivedDigits = reply.Read<std::int16_t>();
    const auto receivedNullable = reply.Read<std::int16_t>();
    // The whole reply has been read into locals by now, so the caller's variables are either all
    // served from a successful reply or not touched at all.
    if (!SQL_SUCCEEDED(result)) {
        return result;
    }
    CopyText(name, bufferLength, receivedName);
    StoreIfWanted(nameLength, receivedNameLength);
    StoreIfWanted(sqlType, receivedType);
    StoreIfWanted(columnSize, receivedSize);
    StoreIfWanted(decimalDigits, receivedDigits);
    StoreIfWanted(nullable, receivedNullable);
    return result;
}

// These overloads let SearchByNames stay one template: the caller's character type selects 16-bit
// units or bytes. Without them each width would need its own copy of the search.
std::vector<std::uint16_t> ToArgument(const SQLWCHAR* text, SQLSMALLINT length) { return ToWideArgument(text, length); }
std::vector<std::uint8_t> ToArgument(const SQLCHAR* text, SQLSMALLINT length) { return ToNarrowArgument(text, length); }

// The catalog searches by four names: rows fetched ahead belong to the result
// that the search replaces.
template <class Unit>
SQLRETURN SearchByNames(VxOdbcShmBackEnd::Impl& impl, VxOdbcCallCode code, VxOdbcHandle statement, Unit* catalog,
                        SQLSMALLINT catalogLength, Unit* schema, SQLSMALLINT schemaLength, Unit* table,
                        SQLSMALLINT tableLength, Unit* last, SQLSMALLINT lastLength) {
    // All four lengths are checked before the statement is touched. A bad length in the last name
    // is thus refused while the current result and its rows are still as they were.
    for (const SQLSMALLINT length : {catalogLength, schemaLength, tableLength, lastLength}) {
        ExpectTextLength(length);
    }
    const std::int32_t server = impl.ServerHandle(statement);
    impl.AwaitEarlierInterruptions(server);
    const std::shared_ptr<ShmReplyStream> rowsBefore = impl.RowsBeforeNewResult(server);
    // The names go out in the fixed order catalog, schema, table and last; what the last one means
    // depends on the call code, a column for ColumnsW and ColumnsA, a table type for TablesW.
    const SQLRETURN result =
        impl.CallForReturnCode(code, server, ToArgument(catalog, catalogLength), ToArgument(schema, schemaLength),
                               ToArgument(table, tableLength), ToArgument(last, lastLength));
    impl.EndResultAfter(server, result, rowsBefore);
    return result;
}

}  // namespace

SQLRETURN VxOdbcShmBackEnd::SQLDescribeColA(VxOdbcHandle statement, SQLUSMALLINT column, SQLCHAR* name,
                                            SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* sqlType,
                                            SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    // The template arguments are spelled out because the second, the form of the name in the
    // reply, appears in no parameter and cannot be deduced. It has to match the call code: bytes
    // for DescribeColA, 16-bit units for DescribeColW.
    return DescribeColumn<SQLCHAR, std::vector<std::uint8_t>>(*impl_, VxOdbcCallCode::DescribeColA, statement, column,
                                                              name, bufferLength, nameLength, sqlType, columnSize,
                                                              decimalDigits, nullable);
}

SQLRETURN VxOdbcShmBackEnd::SQLDescribeColW(VxOdbcHandle statement, SQLUSMALLINT column, SQLWCHAR* name,
                                            SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* sqlType,
                                            SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    return DescribeColumn<SQLWCHAR, std::vector<std::uint16_t>>(*impl_, VxOdbcCallCode::DescribeColW, statement,
                                                                column, name, bufferLength, nameLength, sqlType,
                                                                columnSize, decimalDigits, nullable);
}

SQLRETURN VxOdbcShmBackEnd::SQLColumnsW(VxOdbcHandle statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength,
                                        SQLWCHAR* schema, SQLSMALLINT schemaLength, SQLWCHAR* table,
                                        SQLSMALLINT tableLength, SQLWCHAR* column, SQLSMALLINT columnLength) {
    return SearchByNames(*impl_, VxOdbcCallCode::ColumnsW, statement, catalog, catalogLength, schema, schemaLength,
                         table, tableLength, column, columnLength);
}

SQLRETURN VxOdbcShmBackEnd::SQLColumnsA(VxOdbcHandle statement, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                        SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                                        SQLSMALLINT tableLength, SQLCHAR* column, SQLSMALLINT columnLength) {
    return SearchByNames(*impl_, VxOdbcCallCode::ColumnsA, statement, catalog, catalogLength, schema, schemaLength,
                         table, tableLength, column, columnLength);
}

SQLRETURN VxOdbcShmBackEnd::SQLTablesW(VxOdbcHandle statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength,
                                       SQLWCHAR* schema, SQLSMALLINT schemaLength, SQLWCHAR* table,
                                       SQLSMALLINT tableLength, SQLWCHAR* tableType, SQLSMALLINT tableTypeLength) {
    return SearchByNames(*impl_, VxOdbcCallCode::TablesW, statement, catalog, catalogLength, schema, schemaLength,
                         table, tableLength, tableType, tableTypeLength);
}

SQLRETURN VxOdbcShmBackEnd::SQLSetStmtAttrW(VxOdbcHandle statement, SQLINTEGER attribute, SQLPOINTER value,
                                            SQLINTEGER stringLength) {
    // Refused before the value is looked at: for other attributes the pointer might be a real
    // address, whereas the code below takes it for a number.
    if (attribute != SQL_ATTR_METADATA_ID) {
        throw std::runtime_error("SQLSetStmtAttr: unsupported attribute: " + std::to_string(attribute));
    }
    // ODBC passes an integer attribute inside the pointer itself, so it is converted and not
    // dereferenced: SQL_TRUE arrives as address 1 and becomes 1. The checked cast is there because
    // a pointer of 64 bits can hold more than the 32 bits that are sent.
    const std::uint32_t narrowed = CheckedCastToUInt32(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value)));
    const OdbcValue wire = SetterValue(narrowed);
    return impl_->CallForReturnCode(VxOdbcCallCode::SetStmtAttrW, impl_->ServerHandle(statement),
                                   std::int32_t{attribute}, wire, std::int32_t{stringLength});
}

SQLRETURN VxOdbcShmBackEnd::SQLNumParams(VxOdbcHandle, SQLSMALLINT*) { return SQL_ERROR; }

}  // namespace Orlevant

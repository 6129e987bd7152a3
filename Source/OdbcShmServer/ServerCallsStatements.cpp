// ServerCalls: statements with their server-side bound buffers, catalog calls and descriptions.
#include "OdbcShmServer/ServerCalls.h"

#include "ServerCallArguments.h"

#include "OdbcBridgeCommonLib/VxOdbcCallCodes.h"

namespace Orlevant {
namespace {

template <class Unit>
ReplyWriter DescribeColumnReply(SQLRETURN result, const TextOut<Unit>& name, SQLSMALLINT nameLength,
                                SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits, SQLSMALLINT nullable) {
    return Reply(result, name.Terminated(), std::int16_t{nameLength}, std::int16_t{sqlType}, std::uint64_t{size},
                 std::int16_t{digits}, std::int16_t{nullable});
}

}  // namespace

ReplyWriter ServerCalls::AnswerStatements(std::uint32_t code, BufferView& arguments) {
    const auto call = static_cast<VxOdbcCallCode>(code);
    const auto id = arguments.Read<std::int32_t>();
    switch (call) {
    case VxOdbcCallCode::FreeStmt: {
        const auto option = arguments.Read<std::uint16_t>();
        ExpectRequestEnd(arguments);
        const auto found = handles_.Find(ServerHandleKind::Statement, id);
        if (!found) {
            return Reply(SQL_INVALID_HANDLE);
        }
        const SQLRETURN result = BackEnd().SQLFreeStmt(found->handle, option);
        if (SQL_SUCCEEDED(result)) {
            // The driver has let go of the buffers before they go.
            switch (option) {
            case SQL_DROP:
                handles_.Remove(id);
                break;
            case SQL_CLOSE:
                found->statement->pendingRow.reset();
                break;
            case SQL_UNBIND:
                found->statement->columns.clear();
                break;
            case SQL_RESET_PARAMS:
                found->statement->parameters.clear();
                break;
            default:
                break;
            }
        }
        return Reply(result);
    }
    case VxOdbcCallCode::BindCol: {
        const auto column = arguments.Read<std::uint16_t>();
        const auto cType = arguments.Read<std::int16_t>();
        const auto record = arguments.Read<BindingRecord>();
        ExpectRequestEnd(arguments);
        const auto found = handles_.Find(ServerHandleKind::Statement, id);
        if (!found) {
            return Reply(SQL_INVALID_HANDLE);
        }
        auto& columns = found->statement->columns;
        if (record.bufferLength == NullBufferLength) {
            // A null buffer: the column's value no longer travels.
            const SQLRETURN result = BackEnd().SQLBindCol(found->handle, column, cType, nullptr, 0, nullptr);
            if (SQL_SUCCEEDED(result)) {
                columns.erase(column);
            }
            return Reply(result);
        }
        auto bound = std::make_unique<ServerBuffer>();
        bound->cType = cType;
        bound->Allocate(CappedBufferSize(cType, record.bufferLength));
        const SQLRETURN result = BackEnd().SQLBindCol(found->handle, column, cType, bound->bytes.data(),
                                                      bound->length, &bound->indicator);
        if (SQL_SUCCEEDED(result)) {
            columns[column] = std::move(bound);
        }
        return Reply(result);
    }
    case VxOdbcCallCode::BindParameter: {
        const auto number = arguments.Read<std::uint16_t>();
        auto parameter = std::make_unique<ServerParameter>();
        parameter->inputOutputType = arguments.Read<std::int16_t>();
        parameter->value.cType = arguments.Read<std::int16_t>();
        parameter->sqlType = arguments.Read<std::int16_t>();
        parameter->columnSize = arguments.Read<std::uint64_t>();
        parameter->decimalDigits = arguments.Read<std::int16_t>();
        const auto record = arguments.Read<BindingRecord>();
        ExpectRequestEnd(arguments);
        if (parameter->inputOutputType != SQL_PARAM_INPUT && parameter->inputOutputType != SQL_PARAM_OUTPUT) {
            throw std::runtime_error("Unsupported parameter type: " + std::to_string(parameter->inputOutputType));
        }
        const auto found = handles_.Find(ServerHandleKind::Statement, id);
        if (!found) {
            return Reply(SQL_INVALID_HANDLE);
        }
        parameter->withoutBuffer = record.bufferLength == NullBufferLength;
        parameter->value.Allocate(
            parameter->withoutBuffer ? 0 : CappedBufferSize(parameter->value.cType, record.bufferLength));
        const SQLRETURN result = BindServerParameter(found->handle, number, *parameter);
        if (SQL_SUCCEEDED(result)) {
            found->statement->parameters[number] = std::move(parameter);
        }
        return Reply(result);
    }
    case VxOdbcCallCode::RowCount: {
        ExpectRequestEnd(arguments);
        const auto found = handles_.Find(ServerHandleKind::Statement, id);
        if (!found) {
            return Reply(SQL_INVALID_HANDLE, std::int64_t{0});
        }
        SQLLEN count = 0;
        const SQLRETURN result = BackEnd().SQLRowCount(found->handle, &count);
        return Reply(result, std::int64_t{count});
    }
    case VxOdbcCallCode::NumResultCols: {
        ExpectRequestEnd(arguments);
        const auto found = handles_.Find(ServerHandleKind::Statement, id);
        if (!found) {
            return Reply(SQL_INVALID_HANDLE, std::int16_t{0});
        }
        SQLSMALLINT count = 0;
        const SQLRETURN result = BackEnd().SQLNumResultCols(found->handle, &count);
        return Reply(result, std::int16_t{count});
    }
    case VxOdbcCallCode::DescribeParam: {
        const auto number = arguments.Read<std::uint16_t>();
        ExpectRequestEnd(arguments);
        const auto found = handles_.Find(ServerHandleKind::Statement, id);
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        const SQLRETURN result =
            found ? BackEnd().SQLDescribeParam(found->handle, number, &sqlType, &size, &digits, &nullable)
                  : SQLRETURN{SQL_INVALID_HANDLE};
        return Reply(result, std::int16_t{sqlType}, std::uint64_t{size}, std::int16_t{digits},
                     std::int16_t{nullable});
    }
    case VxOdbcCallCode::ColAttributesW: {
        const auto column = arguments.Read<std::uint16_t>();
        const auto field = arguments.Read<std::uint16_t>();
        const auto bufferLength = arguments.Read<std::int16_t>();
        ExpectRequestEnd(arguments);
        const auto found = handles_.Find(ServerHandleKind::Statement, id);
        // The buffer length counts bytes of whole UTF-16 units.
        TextOut<SQLWCHAR> text(bufferLength / 2);
        SQLSMALLINT length = 0;
        SQLLEN numeric = 0;
        const SQLRETURN result =
            found ? BackEnd().SQLColAttributesW(found->handle, column, field, text.Data(),
                                                static_cast<SQLSMALLINT>(std::max<std::int16_t>(bufferLength, 0) / 2 * 2),
                                                &length, &numeric)
                  : SQLRETURN{SQL_INVALID_HANDLE};
        return Reply(result, text.Terminated(), std::int16_t{length}, std::int64_t{numeric});
    }
    case VxOdbcCallCode::DescribeColA:
    case VxOdbcCallCode::DescribeColW: {
        const auto column = arguments.Read<std::uint16_t>();
        const auto capacity = arguments.Read<std::int16_t>();
        ExpectRequestEnd(arguments);
        const auto found = handles_.Find(ServerHandleKind::Statement, id);
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        const SQLSMALLINT passed = std::max<SQLSMALLINT>(capacity, 0);
        if (call == VxOdbcCallCode::DescribeColW) {
            TextOut<SQLWCHAR> name(capacity);
            const SQLRETURN result = found ? BackEnd().SQLDescribeColW(found->handle, column, name.Data(), passed,
                                                                       &nameLength, &sqlType, &size, &digits, &nullable)
                                           : SQLRETURN{SQL_INVALID_HANDLE};
            return DescribeColumnReply(result, name, nameLength, sqlType, size, digits, nullable);
        }
        TextOut<SQLCHAR> name(capacity);
        const SQLRETURN result = found ? BackEnd().SQLDescribeColA(found->handle, column, name.Data(), passed,
                                                                   &nameLength, &sqlType, &size, &digits, &nullable)
                                       : SQLRETURN{SQL_INVALID_HANDLE};
        return DescribeColumnReply(result, name, nameLength, sqlType, size, digits, nullable);
    }
    case VxOdbcCallCode::SetStmtAttrW: {
        const auto attribute = arguments.Read<std::int32_t>();
        const std::int64_t value = SetterInteger(arguments.Read<OdbcValue>());
        const auto stringLength = arguments.Read<std::int32_t>();
        ExpectRequestEnd(arguments);
        // Only integer attributes travel: a value is never an address here.
        if (attribute != SQL_ATTR_METADATA_ID) {
            throw std::runtime_error("Unsupported statement attribute: " + std::to_string(attribute));
        }
        const auto found = handles_.Find(ServerHandleKind::Statement, id);
        if (!found) {
            return Reply(SQL_INVALID_HANDLE);
        }
        const auto integer = static_cast<std::uintptr_t>(value);
        return Reply(BackEnd().SQLSetStmtAttrW(found->handle, attribute, reinterpret_cast<SQLPOINTER>(integer),
                                               stringLength));
    }
    default:
        throw std::logic_error("Call code " + std::to_string(code) + " routed to the statement calls");
    }
}

ReplyWriter ServerCalls::AnswerCatalog(std::uint32_t code, BufferView& arguments) {
    const auto call = static_cast<VxOdbcCallCode>(code);
    const auto id = arguments.Read<std::int32_t>();
    if (call == VxOdbcCallCode::ColumnsA) {
        NarrowArgument texts[] = {NarrowArgument(arguments.Read<std::vector<std::uint8_t>>()),
                                  NarrowArgument(arguments.Read<std::vector<std::uint8_t>>()),
                                  NarrowArgument(arguments.Read<std::vector<std::uint8_t>>()),
                                  NarrowArgument(arguments.Read<std::vector<std::uint8_t>>())};
        ExpectRequestEnd(arguments);
        const auto found = handles_.Find(ServerHandleKind::Statement, id);
        if (!found) {
            return Reply(SQL_INVALID_HANDLE);
        }
        found->statement->pendingRow.reset();
        return Reply(BackEnd().SQLColumnsA(found->handle, texts[0].Pointer(), texts[0].ShortLength(),
                                           texts[1].Pointer(), texts[1].ShortLength(), texts[2].Pointer(),
                                           texts[2].ShortLength(), texts[3].Pointer(), texts[3].ShortLength()));
    }
    std::vector<WideArgument> texts;
    const int count = call == VxOdbcCallCode::ColumnsW || call == VxOdbcCallCode::TablesW ? 4
                      : call == VxOdbcCallCode::PrepareW                                  ? 1
                                                                                          : 0;
    for (int text = 0; text < count; ++text) {
        texts.emplace_back(arguments.Read<std::vector<std::uint16_t>>());
    }
    ExpectRequestEnd(arguments);
    const auto found = handles_.Find(ServerHandleKind::Statement, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE);
    }
    // A new result (or none): a row kept from the old one is never handed out.
    found->statement->pendingRow.reset();
    IVxOdbcBackEnd& backEnd = BackEnd();
    switch (call) {
    case VxOdbcCallCode::ColumnsW:
        return Reply(backEnd.SQLColumnsW(found->handle, texts[0].Pointer(), texts[0].ShortLength(), texts[1].Pointer(),
                                         texts[1].ShortLength(), texts[2].Pointer(), texts[2].ShortLength(),
                                         texts[3].Pointer(), texts[3].ShortLength()));
    case VxOdbcCallCode::TablesW:
        return Reply(backEnd.SQLTablesW(found->handle, texts[0].Pointer(), texts[0].ShortLength(), texts[1].Pointer(),
                                        texts[1].ShortLength(), texts[2].Pointer(), texts[2].ShortLength(),
                                        texts[3].Pointer(), texts[3].ShortLength()));
    case VxOdbcCallCode::PrepareW:
        return Reply(backEnd.SQLPrepareW(found->handle, texts[0].Pointer(), texts[0].LongLength()));
    case VxOdbcCallCode::MoreResults:
        return Reply(backEnd.SQLMoreResults(found->handle));
    case VxOdbcCallCode::Cancel:
        return Reply(backEnd.SQLCancel(found->handle));
    default:
        throw std::logic_error("Call code " + std::to_string(code) + " routed to the catalog calls");
    }
}

}  // namespace Orlevant

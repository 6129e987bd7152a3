// ServerCalls: statements with their server-side bound buffers, their settings and descriptions.
#include "OdbcShmServer/ServerCalls.h"

#include "ServerCallArguments.h"
#include "ServerValueAnswers.h"

#include "OdbcBridgeCommonLib/VxOdbcCallCodes.h"

#include <algorithm>

namespace Orlevant {

ReplyWriter ServerCalls::AnswerFreeStmt(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    const auto option = arguments.Read<std::uint16_t>();
    ExpectRequestEnd(arguments);
    const auto found = handles_.Find(ServerHandleKind::Statement, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE);
    }
    const auto free = [&] { return BackEnd().SQLFreeStmt(found->handle, option); };
    const SQLRETURN result = option == SQL_DROP ? found->statement->FreeInDriver(free) : free();
    if (SQL_SUCCEEDED(result)) {
        // The driver has let go of the buffers before they go.
        switch (option) {
        case SQL_DROP:
            handles_.Remove(id);
            break;
        case SQL_CLOSE:
            found->statement->ForgetResult();
            break;
        case SQL_UNBIND:
            // The driver holds no column buffers now, neither arrays nor single ones.
            found->statement->rowArray.Release(BackEnd(), found->handle, {});
            found->statement->rowArray.ForgetColumn(ServerRowArray::EveryColumn);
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

namespace {

// The C type a driver that chooses it as a column is bound (the SQLite driver)
// writes for SQL_C_DEFAULT, by the column of the result open now, asked before
// the binding so that its own diagnostics stay the application's. A column
// bound where no result has it gets its C type when a result describes it.
void ChooseAtBind(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, std::uint16_t column,
                  const DefaultCTypes& defaultTypes, ServerBuffer& bound) {
    SQLSMALLINT columns = 0;
    if (!defaultTypes.ChosenAtBind() || !SQL_SUCCEEDED(backEnd.SQLNumResultCols(statement, &columns)) ||
        column == 0 || column > columns) {
        return;
    }
    bound.Describe(static_cast<std::int16_t>(ColumnNumericAttribute(backEnd, statement, column, SQL_COLUMN_TYPE)),
                   defaultTypes);
    bound.chosenAtBind = true;
}

}  // namespace

ReplyWriter ServerCalls::AnswerBindCol(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    const auto column = arguments.Read<std::uint16_t>();
    const auto cType = arguments.Read<std::int16_t>();
    const auto record = arguments.Read<BindingRecord>();
    ExpectRequestEnd(arguments);
    const auto found = handles_.Find(ServerHandleKind::Statement, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE);
    }
    auto& columns = found->statement->columns;
    const bool unbinds = record.bufferLength == NullBufferLength;
    const SQLLEN length = unbinds ? 0 : ClientLengthOf(record.bufferLength);
    // A row fetched alone that did not fit into the last batch waits in the
    // one-row buffers, converted for their bindings: it keeps its value for a
    // binding of the same C type and length, and cannot take one for another.
    const ServerBuffer* waiting = nullptr;
    if (const auto& pending = found->statement->pendingRow; pending && SQL_SUCCEEDED(*pending) && !unbinds) {
        const auto old = columns.find(column);
        if (old == columns.end() || old->second->cType != cType || old->second->boundLength != length) {
            throw std::runtime_error(ColumnRebindRefusal(column));
        }
        waiting = old->second.get();
    }
    // A binding goes to the one-row buffers; rows already fetched no longer carry the column.
    found->statement->rowArray.Release(BackEnd(), found->handle, columns);
    found->statement->rowArray.ForgetColumn(column);
    found->statement->resolvedColumns.erase(column);
    if (unbinds) {
        // A null buffer: the column's value no longer travels.
        const SQLRETURN result = BackEnd().SQLBindCol(found->handle, column, cType, nullptr, 0, nullptr);
        if (SQL_SUCCEEDED(result)) {
            columns.erase(column);
        }
        return Reply(result);
    }
    // SQL_C_DEFAULT goes to the driver as it came: the driver chooses the C type.
    auto bound = std::make_unique<ServerBuffer>();
    bound->cType = cType;
    bound->boundLength = length;
    if (cType == SQL_C_DEFAULT) {
        ChooseAtBind(BackEnd(), found->handle, column, found->statement->defaultTypes, *bound);
    }
    bound->Allocate(static_cast<std::size_t>(DriverLengthOf(bound->cType, length, found->statement->driver)));
    const SQLRETURN result = BackEnd().SQLBindCol(found->handle, column, bound->cType, bound->bytes.data(),
                                                  bound->length, &bound->indicator);
    if (SQL_SUCCEEDED(result)) {
        if (waiting != nullptr) {
            // Into the buffer the driver was just given, which is as long.
            std::copy(waiting->bytes.begin(), waiting->bytes.end(), bound->bytes.begin());
            bound->indicator = waiting->indicator;
            bound->sqlType = waiting->sqlType;
            bound->written = waiting->written;
            bound->chosenAtBind = waiting->chosenAtBind;
            bound->extent = waiting->extent;
        }
        bound->boundInResult = found->statement->resultNumber;
        columns[column] = std::move(bound);
    }
    return Reply(result);
}

ReplyWriter ServerCalls::AnswerBindParameter(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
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
    // SQL_C_DEFAULT goes to the driver as it came: the driver chooses the C type.
    parameter->withoutBuffer = record.bufferLength == NullBufferLength;
    parameter->value.Describe(parameter->sqlType, found->statement->defaultTypes);
    parameter->value.boundLength = parameter->withoutBuffer ? 0 : ClientLengthOf(record.bufferLength);
    parameter->value.Allocate(parameter->withoutBuffer
                                  ? 0
                                  : static_cast<std::size_t>(
                                        DriverLengthOf(parameter->value.cType, record.bufferLength,
                                                       found->statement->driver)));
    const SQLRETURN result = BindServerParameter(found->handle, number, *parameter);
    if (SQL_SUCCEEDED(result)) {
        found->statement->parameters[number] = std::move(parameter);
    }
    return Reply(result);
}

SQLRETURN ServerCalls::BindServerParameter(VxOdbcHandle statement, std::uint16_t number, ServerParameter& parameter) {
    return BackEnd().SQLBindParameter(statement, number, parameter.inputOutputType, parameter.value.cType,
                                      parameter.sqlType, static_cast<SQLULEN>(parameter.columnSize),
                                      parameter.decimalDigits,
                                      parameter.withoutBuffer ? nullptr : parameter.value.bytes.data(),
                                      parameter.value.length, &parameter.value.indicator);
}

ReplyWriter ServerCalls::AnswerRowCount(BufferView& arguments) {
    const auto id = ReadSoleHandle(arguments);
    const auto found = handles_.Find(ServerHandleKind::Statement, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE, std::int64_t{0});
    }
    SQLLEN count = 0;
    const SQLRETURN result = BackEnd().SQLRowCount(found->handle, &count);
    return Reply(result, std::int64_t{count});
}

ReplyWriter ServerCalls::AnswerNumResultCols(BufferView& arguments) {
    const auto id = ReadSoleHandle(arguments);
    const auto found = handles_.Find(ServerHandleKind::Statement, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE, std::int16_t{0});
    }
    SQLSMALLINT count = 0;
    const SQLRETURN result = BackEnd().SQLNumResultCols(found->handle, &count);
    return Reply(result, std::int16_t{count});
}

ReplyWriter ServerCalls::AnswerDescribeParam(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    const auto number = arguments.Read<std::uint16_t>();
    ExpectRequestEnd(arguments);
    const auto found = handles_.Find(ServerHandleKind::Statement, id);
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    const SQLRETURN result = found ? BackEnd().SQLDescribeParam(found->handle, number, &sqlType, &size, &digits,
                                                                &nullable)
                                   : SQLRETURN{SQL_INVALID_HANDLE};
    return Reply(result, std::int16_t{sqlType}, std::uint64_t{size}, std::int16_t{digits}, std::int16_t{nullable});
}

// A column's attribute is a text or a number, and which one the driver writes
// tells: the number is asked as the driver writes it, with room for any text
// (or none, for a caller without a text buffer, whose length told the driver
// may count otherwise, as it does in process), then the text whole and cut for
// the caller; the reply holds what the driver wrote of each, and nothing of
// either for a failure. A text cut here leaves the driver's records of the cut.
ReplyWriter ServerCalls::AnswerColAttributesW(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    const auto column = arguments.Read<std::uint16_t>();
    const auto field = arguments.Read<std::uint16_t>();
    const auto bufferLength = arguments.Read<std::int16_t>();
    ExpectRequestEnd(arguments);
    const auto found = handles_.Find(ServerHandleKind::Statement, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE, OdbcValue{}, std::int16_t{0}, OdbcValue{});
    }
    const auto attribute = [&](void* text, SQLSMALLINT textLength, SQLSMALLINT* length, void* number) {
        return BackEnd().SQLColAttributesW(found->handle, column, field, text, textLength, length,
                                           static_cast<SQLLEN*>(number));
    };
    const bool textWanted = bufferLength != NoTextBuffer;
    TextOut<SQLWCHAR> room(DiagnosticTextUnits);
    const auto roomBytes = static_cast<SQLSMALLINT>(DiagnosticTextUnits * sizeof(SQLWCHAR));
    const ValueAnswer<SQLSMALLINT> number =
        AskNumber<SQLSMALLINT>(ValueShape::Length, 0, [&](void* value, SQLSMALLINT, SQLSMALLINT* length) {
            return attribute(textWanted ? room.Data() : nullptr, roomBytes, length, value);
        });
    if (!textWanted || !SQL_SUCCEEDED(number.result)) {
        return Reply(number.result, BytesValue(nullptr, 0), std::int16_t{number.length}, number.value);
    }
    SQLLEN ignored = 0;
    const ValueAnswer<SQLSMALLINT> text =
        AskText<SQLWCHAR, SQLSMALLINT>(bufferLength, [&](void* value, SQLSMALLINT asked, SQLSMALLINT* length) {
            return attribute(value, asked, length, &ignored);
        });
    if (text.cut) {
        // The statement's records are the driver's of the caller's own call (its
        // 01004 among them): it is asked once more with the caller's length, into
        // room for the whole text and a terminator past that length, and only its
        // records stay.
        const auto roomUnits = std::max<std::int64_t>(bufferLength, text.length) / std::int64_t{sizeof(SQLWCHAR)} + 2;
        TextOut<SQLWCHAR> callersCut(roomUnits);
        SQLSMALLINT told = 0;
        attribute(callersCut.Data(), bufferLength, &told, &ignored);
    }
    const OdbcValue numberWritten = SQL_SUCCEEDED(text.result) ? number.value : BytesValue(nullptr, 0);
    return Reply(text.result, text.value, std::int16_t{text.length}, numberWritten);
}

template <class Unit>
ReplyWriter ServerCalls::AnswerDescribeCol(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    const auto column = arguments.Read<std::uint16_t>();
    const auto capacity = arguments.Read<std::int16_t>();
    ExpectRequestEnd(arguments);
    const auto found = handles_.Find(ServerHandleKind::Statement, id);
    TextOut<Unit> name(capacity);
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    const auto describe = [&](IVxOdbcBackEnd& backEnd, auto... outputs) {
        if constexpr (sizeof(Unit) == sizeof(SQLWCHAR)) {
            return backEnd.SQLDescribeColW(found->handle, column, outputs...);
        } else {
            return backEnd.SQLDescribeColA(found->handle, column, outputs...);
        }
    };
    const SQLRETURN result = found ? describe(BackEnd(), name.Data(), TextOut<Unit>::DriverLength(capacity),
                                              &nameLength, &sqlType, &size, &digits, &nullable)
                                   : SQLRETURN{SQL_INVALID_HANDLE};
    return Reply(result, name.Terminated(), std::int16_t{nameLength}, std::int16_t{sqlType}, std::uint64_t{size},
                 std::int16_t{digits}, std::int16_t{nullable});
}

ReplyWriter ServerCalls::AnswerDescribeColA(BufferView& arguments) { return AnswerDescribeCol<SQLCHAR>(arguments); }

ReplyWriter ServerCalls::AnswerDescribeColW(BufferView& arguments) { return AnswerDescribeCol<SQLWCHAR>(arguments); }

ReplyWriter ServerCalls::AnswerSetStmtAttrW(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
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
    return Reply(
        BackEnd().SQLSetStmtAttrW(found->handle, attribute, reinterpret_cast<SQLPOINTER>(integer), stringLength));
}

}  // namespace Orlevant

// ServerCalls: catalog searches, prepare, more results and cancel: calls that replace a statement's result.
#include "OdbcShmServer/ServerCalls.h"

#include "ServerCallArguments.h"

#include <array>

namespace Orlevant {

template <class Call>
ReplyWriter ServerCalls::AnswerNewResult(std::int32_t id, Call&& call) {
    const auto found = handles_.Find(ServerHandleKind::Statement, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE);
    }
    // A new result (or none): a row kept from the old one is never handed out.
    found->statement->ForgetResult();
    return Reply(call(BackEnd(), found->handle, *found->statement));
}

template <class Unit>
ReplyWriter ServerCalls::AnswerNameSearch(BufferView& arguments, NameSearchCall<Unit> search) {
    const auto id = arguments.Read<std::int32_t>();
    // Catalog, schema, table and the column or table type, in this order.
    const auto name = [&arguments] { return TextArgument<Unit>(arguments.Read<std::vector<Unit>>()); };
    std::array<TextArgument<Unit>, 4> names = {name(), name(), name(), name()};
    ExpectRequestEnd(arguments);
    return AnswerNewResult(id, [&](IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, ServerStatement&) {
        return (backEnd.*search)(statement, names[0].Pointer(), names[0].ShortLength(), names[1].Pointer(),
                                 names[1].ShortLength(), names[2].Pointer(), names[2].ShortLength(),
                                 names[3].Pointer(), names[3].ShortLength());
    });
}

ReplyWriter ServerCalls::AnswerColumnsA(BufferView& arguments) {
    return AnswerNameSearch<SQLCHAR>(arguments, &IVxOdbcBackEnd::SQLColumnsA);
}

ReplyWriter ServerCalls::AnswerColumnsW(BufferView& arguments) {
    return AnswerNameSearch<SQLWCHAR>(arguments, &IVxOdbcBackEnd::SQLColumnsW);
}

ReplyWriter ServerCalls::AnswerTablesW(BufferView& arguments) {
    return AnswerNameSearch<SQLWCHAR>(arguments, &IVxOdbcBackEnd::SQLTablesW);
}

ReplyWriter ServerCalls::AnswerPrepareW(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    std::vector<std::uint16_t> carried = arguments.Read<std::vector<std::uint16_t>>();
    ExpectRequestEnd(arguments);
    return AnswerNewResult(id, [&](IVxOdbcBackEnd& backEnd, VxOdbcHandle handle, ServerStatement& statement) {
        WideArgument text(TakeStatementText(statement, std::move(carried)));
        return backEnd.SQLPrepareW(handle, text.Pointer(), text.LongLength());
    });
}

ReplyWriter ServerCalls::AnswerMoreResults(BufferView& arguments) {
    const auto id = ReadSoleHandle(arguments);
    return AnswerNewResult(id, [](IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, ServerStatement&) {
        return backEnd.SQLMoreResults(statement);
    });
}

// A cancel is meant for a call that another thread is making on the statement,
// so it does not wait for that call as other calls do: the driver cancels what it
// runs (a fetch batch's writer cancels it between two rows), and the result is
// forgotten once nothing uses the statement, now or by the next call that holds it.
ReplyWriter ServerCalls::AnswerCancel(BufferView& arguments) {
    const auto id = ReadSoleHandle(arguments);
    const auto found = handles_.FindForCancel(id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE);
    }
    ServerStatement& statement = *found->statement;
    SQLRETURN result = SQL_SUCCESS;
    {
        std::lock_guard guard(statement.cancelling);
        if (statement.freed) {
            return Reply(SQL_INVALID_HANDLE);
        }
        if (statement.writingBatch) {
            statement.batchCancelled = true;
            return Reply(SQL_SUCCESS);
        }
        result = BackEnd().SQLCancel(found->handle);
    }
    statement.resultCancelled.store(true);
    if (std::unique_lock idle(statement.mutex, std::try_to_lock); idle.owns_lock()) {
        if (statement.resultCancelled.exchange(false)) {
            statement.ForgetResult();
        }
    }
    return Reply(result);
}

}  // namespace Orlevant

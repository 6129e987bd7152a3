// ServerCalls: catalog searches, prepare, more results and cancel: calls that replace a statement's result.
#include "OdbcShmServer/ServerCalls.h"

#include "ServerCallArguments.h"

#include <array>
#include <chrono>

namespace Orlevant {
namespace {

// How long an execution runs in the driver before a cancel reaches it there:
// far longer than the driver manager and the driver take to start it (a whole
// small statement on SQLite, also under an emulator), far shorter than a
// statement that a user stops.
constexpr std::chrono::milliseconds CancelBesideExecutionAfter{250};

}  // namespace

template <class Call>
ReplyWriter ServerCalls::AnswerNewResult(std::int32_t id, Call&& call) {
    const auto found = handles_.Find(ServerHandleKind::Statement, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE);
    }
    ServerStatement& statement = *found->statement;
    const SQLRETURN result = statement.Execute([&] { return call(BackEnd(), found->handle, statement); });
    statement.AfterNewResultCall(result);
    return Reply(result);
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
// so it does not wait for that call as other calls do, yet it never runs in the
// driver beside it: a fetch batch's writer carries it out between two rows, and
// any other call that holds the statement leaves it to the next call, which
// carries it out before it uses the statement. Only an execution that has run
// for a while, and so waits in the database, is cancelled where it runs; one that
// ends before is cancelled afterwards like an idle statement.
ReplyWriter ServerCalls::AnswerCancel(BufferView& arguments) {
    const auto id = ReadSoleHandle(arguments);
    const auto found = handles_.FindForCancel(id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE);
    }
    ServerStatement& statement = *found->statement;
    // An execution that this cancel waited for has ended; a later one is not the
    // call that the cancel was meant for.
    bool waited = false;
    for (;;) {
        // The statement before the cancelling lock, as every holder takes them;
        // only tried, so that the cancel waits for no call but a short execution.
        std::unique_lock idle(statement.mutex, std::try_to_lock);
        std::unique_lock guard(statement.cancelling);
        if (statement.freed) {
            return Reply(SQL_INVALID_HANDLE);
        }
        if (idle.owns_lock()) {
            // A cancel left to the next call is carried out by this one.
            statement.cancelPending = false;
            const SQLRETURN result = BackEnd().SQLCancel(found->handle);
            statement.ForgetResult();
            return Reply(result);
        }
        if (statement.writingBatch) {
            statement.batchCancelled = true;
            return Reply(SQL_SUCCESS);
        }
        if (!statement.executing || waited) {
            statement.cancelPending = true;
            return Reply(SQL_SUCCESS);
        }
        waited = true;
        const std::uint64_t execution = statement.executions;
        const bool ended =
            statement.executionEnded.wait_until(guard, statement.executionStart + CancelBesideExecutionAfter, [&] {
                return !statement.executing || statement.executions != execution;
            });
        if (!ended) {
            // The execution cannot end while the cancelling lock is held.
            return Reply(BackEnd().SQLCancel(found->handle));
        }
    }
}

}  // namespace Orlevant

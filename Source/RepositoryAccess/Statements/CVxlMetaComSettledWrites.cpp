// Writes and commits whose end the caller could not see are settled before the call answers.
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "AnswerDeadline.h"
#include "OdbcClientLib/DiagnosticRecord.h"
#include "OdbcClientLib/ScopeExit.h"
#include "OdbcSlotPool/OdbcSlot.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "TransactionIdExchange.h"

// A server that stops answering after a statement was sent (a stopped process, a
// frozen host, a network that heals later) may still run it when it goes on:
// the connection's cut, or its loss, says nothing of whether a write or a COMMIT
// was stored. Told as a failure, a caller's retry would store it twice. So on
// PostgreSQL every write outside a caller's transaction runs in one of its own,
// whose id the server gives at its start (txid_current()) in the same exchange as
// the write, so that the write costs one exchange more than alone (its COMMIT);
// a write or COMMIT whose connection was cut off or lost is settled: its session
// is ended from a new connection (pg_terminate_backend, which waits for the
// session to be gone) and the server asked what became of the transaction
// (txid_status()). A write
// whose COMMIT was never sent cannot be stored, and is told so at once.
// SQLite keeps the repository in a file of the process's own: a call that runs
// ends with its outcome known, and there is nothing to settle.

namespace {

const char* const kNotStoredText =
    " Its session on the repository server was ended and nothing of it was stored: it can be run again.";
const char* const kNotSentText = " The write was never sent, so nothing of it was stored: it can be run again.";
const char* const kUnknownText =
    " Whether it was stored is not known: the repository server could not be asked. Look at the repository "
    "before running it again, or it may be stored twice.";
const char* const kTransactionNotStoredText =
    " Its transaction's COMMIT was never sent, so nothing of it was stored: it can be run again.";
const char* const kNoIdText =
    " The repository server did not tell the id of the write's transaction, which was rolled back: nothing of it "
    "was stored, and it can be run again.";
const char* const kStoredTrace =
    "The repository server did not answer the end of a write, and stored it all the same: it is not run again.";

enum class StatementKind { Begin, Commit, Rollback, Write, Other };

// The kind of a statement by its first word; a procedure call may write.
StatementKind KindOf(const CString& sql) {
    CString text = sql;
    text.TrimLeft();
    text.TrimLeft("{(");
    text.TrimLeft();
    int end = 0;
    while (end < text.GetLength() && ((text[end] >= 'A' && text[end] <= 'Z') || (text[end] >= 'a' && text[end] <= 'z'))) {
        ++end;
    }
    const CString word = text.Left(end).MakeUpper();
    if (word == "BEGIN" || word == "START") {
        return StatementKind::Begin;
    }
    if (word == "COMMIT" || word == "END") {
        return StatementKind::Commit;
    }
    if (word == "ROLLBACK" || word == "ABORT") {
        return StatementKind::Rollback;
    }
    if (word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "MERGE" || word == "CALL") {
        return StatementKind::Write;
    }
    return StatementKind::Other;
}

// What one statement of the layer's own answered on a connection.
struct SideAnswer {
    SQLRETURN rc = SQL_ERROR;
    bool cut = false;
    // The first column of the first row, where one was asked for.
    CString value;
    // The driver's message when the statement failed.
    CString message;
};

// The value asked for is in the first result with columns: a statement before it
// in the same text (BEGIN) answers with none.
SQLRETURN ToResultWithColumns(SQLHSTMT statement) {
    SQLSMALLINT columns = 0;
    SQLRETURN rc = SQL_SUCCESS;
    while (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(SQLNumResultCols(statement, &columns)) && columns == 0) {
        rc = SQLMoreResults(statement);
    }
    return rc;
}

// Where a statement of the layer's own runs: on the connection's kept statement
// where it has one, which spares the bridge's ODBC server an allocation and a
// release for each write, else on a statement of its own for the call.
struct SideStatement {
    SQLHDBC connection = nullptr;
    SQLHSTMT kept = nullptr;
};

// Runs sql on the side statement, its answer awaited within bound on its road
// (none known: as the driver waits), and reads the first value when asked.
SideAnswer RunSide(SideStatement on, AnswerRoad road, std::chrono::milliseconds bound, const CString& sql,
                   bool readsValue) {
    SideAnswer answer;
    const SQLHDBC connection = on.connection;
    SQLHSTMT statement = on.kept;
    if (statement == nullptr && !SQL_SUCCEEDED(SQLAllocStmt(connection, &statement))) {
        return answer;
    }
    // A kept statement is left without cursor or binding for its next text.
    const auto release = Orlevant::MakeScopeExitThatSwallowsExceptions([&on, statement, readsValue] {
        if (on.kept == nullptr) {
            SQLFreeStmt(statement, SQL_DROP);
        } else if (readsValue) {
            SQLFreeStmt(statement, SQL_CLOSE);
            SQLBindCol(statement, 1, SQL_C_CHAR, nullptr, 0, nullptr);
        }
    });
    std::array<char, 64> value{};
    SQLLEN indicator = SQL_NULL_DATA;
    if (readsValue) {
        SQLBindCol(statement, 1, SQL_C_CHAR, value.data(), static_cast<SQLLEN>(value.size()), &indicator);
    }
    const AnswerDeadline deadline(road, bound);
    answer.rc = ExecuteSql(statement, sql);
    if (SQL_SUCCEEDED(answer.rc) && readsValue) {
        answer.rc = ToResultWithColumns(statement);
    }
    if (SQL_SUCCEEDED(answer.rc) && readsValue) {
        answer.rc = SQLFetch(statement);
        if (SQL_SUCCEEDED(answer.rc) && indicator != SQL_NULL_DATA) {
            answer.value = value.data();
        }
    }
    answer.cut = deadline.Expired();
    if (!SQL_SUCCEEDED(answer.rc)) {
        char state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        char message[512] = {};
        SQLSMALLINT length = 0;
        if (SQL_SUCCEEDED(Orlevant::ReadDiagnosticRecord({nullptr, connection, statement}, 1,
                                                         {state, &native, message, sizeof message, &length}))) {
            answer.message = message;
        }
    }
    return answer;
}

// The slot's kept statement for the layer's own statements on its connection,
// allocated at its first use; the driver frees it with the connection.
SideStatement SideOf(CVxlMetaCom::SlotWaits& waits, SQLHDBC connection) {
    if (waits.side == nullptr && !SQL_SUCCEEDED(SQLAllocStmt(connection, &waits.side))) {
        waits.side = nullptr;
    }
    return {connection, waits.side};
}

// The caller's text sent as it is, and its answer read, within the bound.
SQLRETURN AwaitAlone(CVxlMetaCom& meta, int slot, SQLHDBC connection, const CVxlMetaCom::StatementCall& call) {
    return meta.AwaitAnswer(slot, connection, [&call] {
        const SQLRETURN sent = call.send(call.sql);
        if (!SQL_SUCCEEDED(sent) || !call.read) {
            return sent;
        }
        const SQLRETURN read = call.read();
        return SQL_SUCCEEDED(read) ? sent : read;
    });
}

}  // namespace

SQLRETURN CVxlMetaCom::AwaitStatement(int slot, SQLHDBC connection, const StatementCall& call) {
    SlotWaits& waits = slotWaits[slot];
    if (connection == nullptr || waits.connection != connection || waits.backendPid == 0) {
        return AwaitAlone(*this, slot, connection, call);
    }
    switch (KindOf(call.sql)) {
    case StatementKind::Begin:
        return AwaitBegin(slot, connection, call);
    case StatementKind::Rollback:
        waits.inTransaction = false;
        waits.transactionId.Empty();
        return AwaitAlone(*this, slot, connection, call);
    case StatementKind::Commit: {
        const CString transactionId = waits.transactionId;
        waits.inTransaction = false;
        waits.transactionId.Empty();
        const SQLRETURN rc = AwaitAlone(*this, slot, connection, call);
        if (SQL_SUCCEEDED(rc) || !(waits.cut || Orlevant::IsConnectionDead(connection))) {
            return rc;
        }
        return Settled(slot, rc, SettleTransaction(waits.backendPid, transactionId));
    }
    case StatementKind::Write:
        // A write inside the caller's transaction is stored only by its COMMIT.
        return waits.inTransaction ? AwaitInTransaction(slot, connection, call)
                                   : AwaitWriteOfItsOwn(slot, connection, call);
    case StatementKind::Other:
        break;
    }
    return AwaitAlone(*this, slot, connection, call);
}

SQLRETURN CVxlMetaCom::AwaitInTransaction(int slot, SQLHDBC connection, const StatementCall& call) {
    SlotWaits& waits = slotWaits[slot];
    const SQLRETURN rc = AwaitAlone(*this, slot, connection, call);
    const bool cut = waits.cut;
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA || !(cut || Orlevant::IsConnectionDead(connection))) {
        return rc;
    }
    // The transaction's COMMIT was never sent, so nothing of it can be stored; a
    // stopped session that goes on later is ended rather than left to hold its locks.
    waits.inTransaction = false;
    waits.transactionId.Empty();
    if (cut) {
        SettleTransaction(waits.backendPid, CString());
    }
    waits.cut = cut;
    waits.outcome = kTransactionNotStoredText;
    return rc;
}

SQLRETURN CVxlMetaCom::AwaitBegin(int slot, SQLHDBC connection, const StatementCall& call) {
    SlotWaits& waits = slotWaits[slot];
    const AnswerRoad road = AnswerRoadOf(slot, connection);
    CString transactionId;
    SQLRETURN rc = SQL_ERROR;
    if (call.fillsBuffers) {
        rc = AwaitAlone(*this, slot, connection, call);
        if (SQL_SUCCEEDED(rc)) {
            transactionId = RunSide(SideOf(waits, connection), road, AnswerBound(), kTransactionIdQuery, true).value;
        }
    } else {
        rc = AwaitAnswer(slot, connection,
                         [&] { return SendWithTransactionId(call, call.sql, false, transactionId); });
    }
    waits.inTransaction = SQL_SUCCEEDED(rc);
    waits.transactionId = waits.inTransaction ? transactionId : CString();
    if (!waits.inTransaction && (waits.cut || Orlevant::IsConnectionDead(connection))) {
        waits.outcome = kTransactionNotStoredText;
    }
    return rc;
}

SQLRETURN CVxlMetaCom::AwaitWriteOfItsOwn(int slot, SQLHDBC connection, const StatementCall& call) {
    SlotWaits& waits = slotWaits[slot];
    const AnswerRoad road = AnswerRoadOf(slot, connection);
    CString transactionId;
    SQLRETURN rc = SQL_ERROR;
    if (call.fillsBuffers) {
        // The write's answer comes only to a text of its own: the transaction and
        // its id are asked in an exchange before it.
        const SideAnswer started =
            RunSide(SideOf(waits, connection), road, AnswerBound(), CString("BEGIN; ") + kTransactionIdQuery, true);
        if (!SQL_SUCCEEDED(started.rc) || started.value.IsEmpty()) {
            // Nothing was written; a transaction that began is ended with the connection.
            if (!started.cut && !Orlevant::IsConnectionDead(connection)) {
                RunSide(SideOf(waits, connection), road, AnswerBound(), "ROLLBACK", false);
            }
            waits.cut = started.cut;
            waits.outcome = " " + started.message + kNotSentText;
            return SQL_ERROR;
        }
        transactionId = started.value;
        rc = AwaitAlone(*this, slot, connection, call);
    } else {
        // The transaction, its id and the write in one exchange.
        rc = AwaitAnswer(slot, connection, [&] { return SendWithTransactionId(call, "BEGIN", true, transactionId); });
    }
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        const bool cut = waits.cut;
        if (cut || Orlevant::IsConnectionDead(connection)) {
            // The COMMIT was never sent, so the server cannot store the write; a
            // stopped session that goes on later is ended rather than left to run
            // it and hold its locks.
            if (cut) {
                SettleTransaction(waits.backendPid, CString());
            }
            waits.outcome = kNotStoredText;
        } else {
            RunSide(SideOf(waits, connection), road, AnswerBound(), "ROLLBACK", false);
        }
        waits.cut = cut;
        return rc;
    }
    if (transactionId.IsEmpty()) {
        // A COMMIT whose answer were lost could not be settled: it is not sent.
        RunSide(SideOf(waits, connection), road, AnswerBound(), "ROLLBACK", false);
        waits.outcome = kNoIdText;
        return SQL_ERROR;
    }
    const SideAnswer commit = RunSide(SideOf(waits, connection), road, AnswerBound(), "COMMIT", false);
    if (SQL_SUCCEEDED(commit.rc)) {
        return rc;
    }
    waits.cut = commit.cut;
    if (commit.cut || Orlevant::IsConnectionDead(connection)) {
        const SQLRETURN settled = Settled(slot, SQL_ERROR, SettleTransaction(waits.backendPid, transactionId));
        return SQL_SUCCEEDED(settled) ? rc : settled;
    }
    waits.outcome = " " + commit.message;
    return SQL_ERROR;
}

SQLRETURN CVxlMetaCom::Settled(int slot, SQLRETURN failed, TransactionOutcome outcome) {
    SlotWaits& waits = slotWaits[slot];
    switch (outcome) {
    case TransactionOutcome::Stored:
        // The connection is gone all the same: the pool finds it dead and connects afresh.
        EndSharedWait();
        waits.cut = false;
        waits.outcome.Empty();
        TraceMessage(kStoredTrace);
        return SQL_SUCCESS;
    case TransactionOutcome::NotStored:
        waits.outcome = kNotStoredText;
        return failed;
    case TransactionOutcome::Unknown:
        waits.outcome = kUnknownText;
        return failed;
    }
    return failed;
}

CVxlMetaCom::TransactionOutcome CVxlMetaCom::SettleTransaction(int backendPid, const CString& transactionId) {
    // The whole settling, the login included, takes one bound more at most, and
    // the report of the write's failure shares it (sharedWaitEnd).
    const auto until = std::chrono::steady_clock::now() + AnswerBound();
    sharedWaitEnd = until;
    const auto left = [until] {
        return std::max(std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()),
                        std::chrono::milliseconds(1));
    };
    SQLHDBC connection = nullptr;
    if (backendPid <= 0 || !SQL_SUCCEEDED(SQLAllocConnect(henv, &connection))) {
        return transactionId.IsEmpty() ? TransactionOutcome::NotStored : TransactionOutcome::Unknown;
    }
    bool connected = false;
    const auto release = Orlevant::MakeScopeExitThatSwallowsExceptions([connection, &connected] {
        if (connected) {
            SQLDisconnect(connection);
        }
        SQLFreeConnect(connection);
    });
    CString refusal;
    AnswerRoad road{.bridged = !DriverInProcess()};
    connected = SQL_SUCCEEDED(LogIn(connection, refusal, road.socket));
    if (!connected) {
        return transactionId.IsEmpty() ? TransactionOutcome::NotStored : TransactionOutcome::Unknown;
    }
    if (!road.bridged && road.socket < 0) {
        road.socket = LearnServerSession(connection).socket;
    }
    CString sql;
    sql.Format("SET statement_timeout = %lld", static_cast<long long>((left() + LockWaitGrace).count()));
    RunSide({connection}, road, left() + LockWaitGrace, sql, false);
    if (transactionId.IsEmpty()) {
        // Nothing to learn: the session is only told to end.
        sql.Format("SELECT pg_terminate_backend(%d)", backendPid);
        RunSide({connection}, road, left(), sql, true);
        return TransactionOutcome::NotStored;
    }
    // The server waits for the session to be gone within the bound: a session that
    // ends commits what it was committing, or nothing.
    sql.Format("SELECT pg_terminate_backend(%d, %lld)", backendPid, static_cast<long long>(left().count()));
    RunSide({connection}, road, left() + LockWaitGrace, sql, true);
    sql.Format("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %d", backendPid);
    const SideAnswer still = RunSide({connection}, road, LockWaitGrace, sql, true);
    if (!SQL_SUCCEEDED(still.rc) || still.value != "0") {
        return TransactionOutcome::Unknown;
    }
    if (transactionId.SpanIncluding("0123456789") != transactionId) {
        return TransactionOutcome::Unknown;
    }
    sql.Format("SELECT txid_status(%s)", transactionId.GetString());
    const SideAnswer status = RunSide({connection}, road, LockWaitGrace, sql, true);
    if (status.value == "committed") {
        return TransactionOutcome::Stored;
    }
    return status.value == "aborted" ? TransactionOutcome::NotStored : TransactionOutcome::Unknown;
}

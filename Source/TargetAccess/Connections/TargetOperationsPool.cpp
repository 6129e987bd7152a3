// The pool of eleven target connections.
#include <sqlext.h>

#include <optional>

#include "CatalogTextRefusal.h"
#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "OdbcClientLib/OdbcClient.h"
#include "OdbcSlotPool/OdbcSlot.h"
#include "OdbcSlotPool/ResultColumns.h"
#include "OdbcSlotPool/ServerNameRules.h"
#include "Platform/Time/TickCount.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/WideConnectTexts.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/TargetOperations.h"
#include "ViewProgress.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/StatementNameWriter.h"

namespace Orlevant::TargetAccess {
namespace {

// Lends target connections by connect key. GetTargetConnection takes the open transaction's slot
// or one picked by ChooseSlot, has RenewSlot test it and ConnectSlot rebuild it where needed, and
// marks it in use before handing out its handles. A borrower gives it back through
// FreeTargetStatement or ReturnTargetConnection. For DbPdw the slot also remembers its current
// database, read at the first hand-out and entered again when the statement is freed.
constexpr std::uint32_t kIdleProbeAfterMs = 301000;
// The liveness test of every hand-out; the idle probe below asks the database itself.
constexpr SlotProbeRule kTargetProbe{.driverNameBufferLength = 128, .consultDeadFlag = false};
constexpr SQLSMALLINT kDbmsVersionBufferLength = 128;
constexpr const char* kPdwDatabaseQuery = "SELECT DB_NAME()";

// A statement that shows whether an idle connection still answers.
SQLRETURN ProbeConnection(SQLHSTMT statement, int dbType) {
    switch (dbType) {
        case DbSqlServer:
        case DbTeradata:
        case DbNetezza:
        case DbGreenplum: return ExecuteSql(statement, "SELECT 1;");
        case DbDb2: return ExecuteSql(statement, "SELECT 1 FROM sysibm.sysdummy1;");
        case DbOracle: return ExecuteSql(statement, "SELECT 1 FROM DUAL");
        // Types without a query above are asked through the ODBC catalog function, which needs no
        // SQL of their dialect.
        default: return SQLTablesW(statement, nullptr, SQL_NTS, nullptr, SQL_NTS, nullptr, SQL_NTS, nullptr, SQL_NTS);
    }
}

}  // namespace

// Prefers a free slot that already has this key, then one with a negative key, then the one used
// longest ago. It picks and, where needed, releases; connecting is left to GetTargetConnection.
int TargetOperations::ChooseSlot(int connectKey) {
    for (int slot = 0; slot < TargetPoolSize; ++slot) {
        if (slotKey[slot] == connectKey && !slotInUse[slot]) {
            // The unsigned difference survives a wrap of the 32-bit tick: last use at 4294967000
            // and now at 704 gives 1000 ms, well below the limit.
            if (slotStatement[slot] != nullptr &&
                static_cast<std::uint32_t>(tickCount() - slotLastUseTick[slot]) >= kIdleProbeAfterMs) {
                lastRetCode = ProbeConnection(slotStatement[slot], slotDbType[slot]);
                // The emptied slot is still the one returned: its handles are gone, so the
                // caller's renewal has to connect it afresh.
                if (IsDeadResult(lastRetCode)) {
                    ReleaseTargetConnection(slot);
                }
            }
            return slot;
        }
    }
    for (int slot = 0; slot < TargetPoolSize; ++slot) {
        if (slotKey[slot] < 0) {
            return slot;
        }
    }
    // The connection of a transaction is never taken: its statements would be undone.
    int oldest = transactionSlot == 0 ? 1 : 0;
    // With transactionSlot 0 the scan starts at slot 2 against slot 1; if slots 1 to 3 hold ticks
    // 500, 900 and 300 and the rest are higher, oldest ends as 3.
    for (int slot = oldest + 1; slot < TargetPoolSize; ++slot) {
        if (slot != transactionSlot && slotLastUseTick[slot] < slotLastUseTick[oldest]) {
            oldest = slot;
        }
    }
    slotInUse[oldest] = false;
    ReleaseTargetConnection(oldest);
    return oldest;
}

bool TargetOperations::ReadConnectValues(int connectKey, CString& user, CString& password, CString& dataSource,
                                         int& dbType, int& architecture) {
    // A key of 0 or less stands for the database of the Meta globals, so no connection record is
    // looked up.
    if (connectKey <= 0) {
        dataSource = MetaDsn;
        user = MetaUser;
        password = MetaPassword;
        dbType = MetaDatabaseType;
        architecture = MetaDsnArchitecture;
        return true;
    }
    if (repositoryAccess->GetConnectionAccessValues(connectKey, user, password, dataSource, dbType, architecture)) {
        return true;
    }
    // Copied so that callers find the reason in this object's own lastError.
    lastError = repositoryAccess->lastError;
    view->ShowErrorMessage(lastError);
    return false;
}

// Builds a connection from environment to login. The slot must have been released before, since
// the allocations write over its handles. Each failure releases the slot again, so no half-built
// one remains; key and in-use mark are set by GetTargetConnection.
bool TargetOperations::ConnectSlot(int slot, int connectKey) {
    if (!SQL_SUCCEEDED(SQLAllocEnv(&slotEnvironment[slot]))) {
        lastError = "Unable to re-allocate ODBC Environment";
        view->ShowErrorMessage(lastError);
        ReleaseTargetConnection(slot);
        return false;
    }
    const SQLRETURN allocated = SQLAllocConnect(slotEnvironment[slot], &slotConnection[slot]);
    // The error is reported before the release, because freeing a handle discards its diagnostics.
    if (ReportOdbcError(slot, allocated, "Allocate ODBC Connection",
                        "Unable to allocate ODBC Connection for Tgt database.\n", true, true, false, false, true)) {
        ReleaseTargetConnection(slot);
        return false;
    }
    CString user, password, dataSource;
    int dbType = 0, architecture = 0;
    if (!ReadConnectValues(connectKey, user, password, dataSource, dbType, architecture)) {
        ReleaseTargetConnection(slot);
        return false;
    }
    CString reason;
    // Texts that cannot be widened end the attempt before a login is tried, with reason shown to
    // the user.
    const std::optional<WideConnectTexts> texts = WidenConnectTexts(dataSource, user, password, reason);
    if (!texts) {
        lastError = "ODBC Tgt Connection failed. The error returned from the odbc connection attempt is:\n" + reason;
        view->ShowErrorMessage(lastError);
        ReleaseTargetConnection(slot);
        return false;
    }
    const auto arch = static_cast<OdbcArchitecture>(architecture);
    // Shared by both attempts, which differ only in how long they may wait.
    const auto connect = [&](int loginSeconds) {
        return OdbcClient::Connect(slotConnection[slot], texts->dataSource.c_str(), texts->user.c_str(),
                                   texts->password.c_str(), arch,
                                   OdbcClient::LoginBound(std::chrono::seconds(loginSeconds)));
    };
    {
        // The block destroys scope before a failed login is reported below.
        CString progress;
        progress.Format("Connecting to %s (%s-bit) ...", dataSource.GetString(),
                        OdbcArchitectureToUtf8(arch).c_str());
        const ViewProgress scope(*view, progress, true);
        lastRetCode = connect(view->GetLoginTimeout());
        // CanAskQuestions is tested first, so a view that cannot ask is spared the question and
        // gets a single attempt.
        if (view->CanAskQuestions() && !SQL_SUCCEEDED(lastRetCode) &&
            view->AskYesNo("The database appears to not be responding, continue to wait for a connection?") == 0) {
            lastRetCode = connect(view->GetExtendedLoginTimeout());
        }
    }
    if (ReportOdbcError(slot, lastRetCode, "Tgt Connect",
                        "ODBC Tgt Connection failed. The error returned from the odbc connection attempt is:\n", true,
                        true, false, false, true)) {
        ReleaseTargetConnection(slot);
        return false;
    }
    slotDbType[slot] = dbType;
    // Zeroed, so a driver that gives no version leaves slotDbmsVersion empty and the connection
    // still counts as made.
    char version[kDbmsVersionBufferLength] = {};
    SQLSMALLINT length = 0;
    SQLGetInfo(slotConnection[slot], SQL_DBMS_VER, version, sizeof version, &length);
    slotDbmsVersion[slot] = version;
    // A new session may start in another database than the old one; the blank makes
    // GetTargetConnection read the name again.
    slotPdwDatabase[slot].Empty();
    SQLSetConnectOption(slotConnection[slot], SQL_LOGIN_TIMEOUT, 0);
    return true;
}

// On failure slot is 0, which is also a valid index, so callers must go by the return value.
bool TargetOperations::GetTargetConnection(int connectKey, int& slot, SQLHENV& environment, SQLHDBC& connection,
                                           SQLHSTMT& statement) {
    slot = 0;
    const int inTransaction = TransactionSlotFor(connectKey);
    // Here -1 refuses the request, a value from 0 up is the transaction's slot, and another
    // negative value sends the request to ChooseSlot.
    if (inTransaction == -1) {
        return false;
    }
    const int chosen = inTransaction >= 0 ? inTransaction : ChooseSlot(connectKey);
    // The session user is a callback because ConnectSlot may have changed slotDbType by the time
    // it is asked for.
    const SlotRenewal renewal{
        .probe = kTargetProbe,
        .reconnect =
            [this, chosen, connectKey] {
                ReleaseTargetConnection(chosen);
                return ConnectSlot(chosen, connectKey);
            },
        .sessionUser = [this, chosen] { return slotDbType[chosen] == DbOracle ? MetaUserName : CString(); }};
    SQLRETURN lastStep = SQL_SUCCESS;
    // A transaction's connection is never connected afresh: that would leave the transaction.
    if (chosen == inTransaction) {
        // Closes a cursor left open by the transaction's previous statement, which would make the
        // next execution fail, and keeps the handle itself.
        SQLFreeStmt(slotStatement[chosen], SQL_CLOSE);
    } else if (!RenewSlot(TargetSlot(chosen), renewal, lastStep)) {
        return false;
    }
    // Success must mean a statement handle the caller can use, so a missing one is turned into a
    // failure here.
    if (slotStatement[chosen] == nullptr) {
        view->ShowErrorMessage("The connection to the tgt data database could not be established.");
        ReleaseTargetConnection(chosen);
        return false;
    }
    // The name is read once per connection: a stored one skips the query until ConnectSlot or
    // MarkSlotFree empties it.
    if (slotDbType[chosen] == DbPdw && slotPdwDatabase[chosen].IsEmpty() && !ReadPdwDatabase(chosen, connectKey)) {
        // The transaction's connection stays as it is: dropping it would end the transaction.
        if (chosen != inTransaction) {
            ReleaseTargetConnection(chosen);
        }
        return false;
    }
    // Set only after the last check that can fail. ChooseSlot and ReturnTargetConnection search by
    // this key, and idle time is counted from this hand-out, not from the return.
    slotKey[chosen] = connectKey;
    slotConnected[chosen] = true;
    slotInUse[chosen] = true;
    slotLastUseTick[chosen] = tickCount();
    slot = chosen;
    environment = slotEnvironment[chosen];
    connection = slotConnection[chosen];
    statement = slotStatement[chosen];
    return true;
}

// False only for a name that is cut or holds a NUL. A query that fails or gives no row leaves the
// name blank and counts as success; UseDatabase then has nothing to switch to.
bool TargetOperations::ReadPdwDatabase(int slot, int connectKey) {
    SQLHSTMT statement = slotStatement[slot];
    if (!SQL_SUCCEEDED(ExecuteSql(statement, kPdwDatabaseQuery))) {
        return true;
    }
    // A database is named by a sysname; every statement the slot hands out is run in it.
    TextColumn database(IdentifierLimitOf(DbPdw, false).most + 1);
    database.BindTo(statement, 1);
    if (SQL_SUCCEEDED(SQLFetch(statement))) {
        CString what;
        what.Format("The current database of connection %d", connectKey);
        if (ReportCatalogRefusal(*this, statement, kPdwDatabaseQuery, CatalogTextRefusal(database, what))) {
            return false;
        }
        // As the catalog spells it: a bare word of the language would be no name.
        slotPdwDatabase[slot] = CatalogAnswerAsName(database.Value(), DbPdw);
    }
    // The statement goes on to the caller while the bound buffer ends with this method, so a later
    // fetch must not write into it.
    CloseCursorAndUnbind(statement);
    return true;
}

// Returns the slot, then puts a DbPdw session back into its remembered database, which the
// borrower may have left with a USE of its own.
bool TargetOperations::FreeTargetStatement(int slot) {
    ReleaseSlot(TargetSlot(slot));
    // USE needs a statement handle, and the slot may have none.
    if (slotStatement[slot] != nullptr) {
        UseDatabase(slot, slotPdwDatabase[slot]);
    }
    return true;
}

bool TargetOperations::UseDatabase(int slot, const CString& database) {
    // Nothing to switch counts as success: another type, or a database whose name was not found.
    if (slotDbType[slot] != DbPdw || database.IsEmpty()) {
        return true;
    }
    // The name comes from the repository or, as the catalog spelled it, from the
    // catalog (CatalogAnswerAsName): written as statements take it, it must be one
    // identifier within the server's limit, or USE would enter another database.
    CString unasked;
    const std::optional<NameRules> asked = AskServerNameRules(slotConnection[slot], DbPdw, unasked);
    const NameRules rules = asked ? *asked : DocumentedNameRules(DbPdw);
    // A path such as a.b parses as two identifiers and is refused, since USE takes one.
    CString why = WhyNotOneStatementName(database, rules);
    // Trailing blanks only part the name from the next word: the door writes the name.
    CString bare = database;
    bare.TrimRight();
    // The door is asked only after the first test passes and fills why itself on a refusal, so the
    // message below has its reason either way.
    const std::optional<DoorName> written = why.IsEmpty() ? NameDoor(rules).Name(bare, NameKind::Any, why) : std::nullopt;
    if (!written) {
        lastError.Format("The database %s is %s; the connection was not switched to it", database.GetString(),
                         why.GetString());
        view->ShowErrorMessage(lastError);
        return false;
    }
    ExecuteSql(slotStatement[slot], "USE " + *written);
    CloseCursorAndUnbind(slotStatement[slot]);
    return true;
}

bool TargetOperations::ReturnTargetConnection(int connectKey, int slot) {
    // A negative slot asks for a search by key: with keys 7, 4, 4 and connectKey 4, slot becomes
    // 1.
    if (slot < 0) {
        for (int candidate = 0; candidate < TargetPoolSize; ++candidate) {
            if (slotKey[candidate] == connectKey) {
                slot = candidate;
                break;
            }
        }
    }
    // Catches a search that found nothing, which leaves slot negative, and keeps the index inside
    // the arrays.
    if (slot < 0 || slot >= TargetPoolSize) {
        view->ShowErrorNotice("A request to close a target connection could not be completed");
        return false;
    }
    // Only the mark is cleared. Handles, key and tick stay, so ChooseSlot can lend the same
    // connection for this key again.
    slotInUse[slot] = false;
    return true;
}

}  // namespace Orlevant::TargetAccess

// The pool of six repository connections with one statement each.
#include <sqlext.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "AnswerDeadline.h"
#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "RepositoryAccess/DbmsName.h"
#include "OdbcClientLib/OdbcClient.h"
#include "OdbcClientLib/ScopeExit.h"
#include "OdbcSlotPool/OdbcSlot.h"
#include "Platform/Net/NewSocket.h"
#include "Platform/Net/TcpSockets.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/WideConnectTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// Some drivers answer the driver name from memory, so the repository pool also
// believes the driver's own dead-connection flag.
constexpr Orlevant::SlotProbeRule kMetaProbe{.driverNameBufferLength = 129, .consultDeadFlag = true};

const char* const kWaitBoundMessage = "Unable to bound the waits of the Meta connection.\n";

}  // namespace

int CVxlMetaCom::TransactionSlotOfThisThread() const {
    const std::thread::id self = std::this_thread::get_id();
    for (int slot = 0; slot < MetaPoolSize; ++slot) {
        if (slotTransaction[slot].depth > 0 && slotTransaction[slot].owner == self) {
            return slot;
        }
    }
    return -1;
}

bool CVxlMetaCom::GetMetaStatement(int& slot, SQLHENV& environment, SQLHDBC& connection, SQLHSTMT& statement) {
    EndSharedWait();
    slot = 0;
    int free = 0;
    while (free < MetaPoolSize && stmtInUse[free]) {
        ++free;
    }
    if (free == MetaPoolSize) {
        lastError = "No Statements available for meta connectivity. Please contact Support.";
        TraceMessage(lastError);
        return false;
    }

    const Orlevant::SlotRenewal renewal{
        .probe = kMetaProbe,
        .reconnect = [this, free] { return ConnectMetaSlot(free); },
        .sessionUser = [] { return MetaDatabaseType == DbOracle ? MetaIdentifierUser : CString(); },
        .await = [this, free](const std::function<SQLRETURN()>& call) { return AwaitAnswer(free, hdbc[free], call); }};
    if (!Orlevant::RenewSlot(MetaSlot(free), renewal, retCode)) {
        return false;
    }
    if (hstmt[free] == nullptr) {
        lastError = "The connection to the metadata database could not be established.";
        TraceMessage(lastError);
        stmtInUse[free] = false;
        return false;
    }
    if (slotWaits[free].connection != hdbc[free] || slotWaits[free].applied != metaLockWait) {
        // Busy while its bounds are set, so that an error row written for a failure
        // takes another slot.
        stmtInUse[free] = true;
        const bool bounded = BoundWaits(free);
        stmtInUse[free] = false;
        if (!bounded) {
            return false;
        }
    }

    stmtInUse[free] = true;
    // A cut or outcome that the slot's last user left unreported is not this one's.
    slotWaits[free].cut = false;
    slotWaits[free].outcome.Empty();
    slot = free;
    environment = henv;
    connection = hdbc[free];
    statement = hstmt[free];
    return true;
}

// A slot without connection, or whose connection no longer answers, is connected
// afresh; the dead connection's handles are freed first so none leaks.
bool CVxlMetaCom::ConnectMetaSlot(int slot) {
    Orlevant::CloseSlotHandles(MetaSlot(slot));
    // The slot counts as busy while it connects, so that an error row written for
    // a failed connect takes another slot rather than probing this half-open one.
    // Every way out frees it again, and every way but success, a throw included,
    // gives its connection up.
    // While the check reports a failed login, the error row it writes would log
    // in once more with the same data source, and to a server that never
    // answers wait as long again: within one call the repository is logged in to
    // once. A connection already open still takes the row.
    if (reportingFailedLogin) {
        // The failed login's reason is the one the check reads now.
        lastError.Format("The login of another repository connection has just failed: %s", errorMessage);
        return false;
    }
    stmtInUse[slot] = true;
    bool connected = false;
    const auto settle = Orlevant::MakeScopeExitThatSwallowsExceptions([this, slot, &connected] {
        stmtInUse[slot] = false;
        if (!connected && hdbc[slot] != nullptr) {
            SQLFreeConnect(hdbc[slot]);
            hdbc[slot] = nullptr;
        }
    });

    retCode = SQLAllocConnect(henv, &hdbc[slot]);
    if (CheckMetaError(slot, retCode, "Allocate ODBC Connection",
                       "Unable to allocate ODBC Connection for Meta database.\n", true, true, false, false, true)) {
        return false;
    }

    const auto architecture = static_cast<Orlevant::OdbcArchitecture>(MetaDsnArchitecture);
    CString architectureText;
    architectureText.Format("(%sbit)", Orlevant::OdbcArchitectureToUtf8(architecture).c_str());
    CString message;
    message.Format("ODBC Meta Connection failed. %s on %s %s -", MetaUser.GetString(), MetaDsn.GetString(),
                   architectureText.GetString());
    message += "The error returned from the odbc connection attempt is:\n";
    CString refusal;
    int socket = -1;
    retCode = LogIn(hdbc[slot], refusal, socket);
    if (!refusal.IsEmpty()) {
        lastError = message + " " + refusal;
        TraceMessage(lastError);
        return false;
    }
    reportingFailedLogin = !SQL_SUCCEEDED(retCode);
    const bool failed = CheckMetaError(slot, retCode, "Meta Connect", message, true, true, false, false, true);
    reportingFailedLogin = false;
    if (failed) {
        return false;
    }
    slotWaits[slot] = {.connection = hdbc[slot], .socket = socket};
    connected = true;
    return true;
}

// A server that accepts the connection and never answers its login is given up
// at the same bound as any other answer.
// In process the driver's socket is the one stream socket its connect opened,
// of whatever kind: TCP to the server or to a proxy before it, or a Unix socket.
SQLRETURN CVxlMetaCom::LogIn(SQLHDBC connection, CString& refusal, int& socket) {
    socket = -1;
    const std::optional<WideConnectTexts> texts = WidenConnectTexts(MetaDsn, MetaUser, MetaPassword, refusal);
    if (!texts) {
        return SQL_ERROR;
    }
    const auto architecture = static_cast<Orlevant::OdbcArchitecture>(MetaDsnArchitecture);
    const bool inProcess = DriverInProcess();
    const std::set<int> before = inProcess ? Platform::Net::ConnectedStreamSockets() : std::set<int>();
    const SQLRETURN rc = Orlevant::OdbcClient::Connect(connection, texts->dataSource.c_str(), texts->user.c_str(),
                                                       texts->password.c_str(), architecture,
                                                       Orlevant::OdbcClient::LoginBound(AnswerBound()));
    if (inProcess && SQL_SUCCEEDED(rc)) {
        socket = Platform::Net::TheNewSocket(before, Platform::Net::ConnectedStreamSockets());
    }
    return rc;
}

SQLRETURN CVxlMetaCom::AwaitAnswer(int slot, SQLHDBC connection, const std::function<SQLRETURN()>& call) {
    const AnswerDeadline deadline(AnswerRoadOf(slot, connection), AnswerBound());
    const SQLRETURN rc = call();
    // The cut is this call's: a later call on the slot sets its own, and a
    // connection the pool connects afresh starts without.
    slotWaits[slot].cut = deadline.Expired();
    return rc;
}

// PostgreSQL waits for a row or table lock as long as its holder keeps it, and a
// holder may be this very process on another connection; it waits for ever with a
// bound of 0. It is given the one bound instead, its answers too: a lock wait fails
// with lock_not_available, a statement that runs on with query_canceled a grace
// later, and a server that no longer answers at all has its connection cut off
// (AnswerDeadline) a grace after that. The SQLite driver (sqliteodbc 0.9998) waits
// for a locked database in a loop of its own, for its data source's Timeout
// whatever busy timeout the session sets, so SQLite keeps that bound.
bool CVxlMetaCom::BoundWaits(int slot) {
    const CString dbms = DbmsName(hdbc[slot]);
    const auto lockWait = static_cast<long long>(LockWaitBound().count());
    std::vector<CString> settings;
    CString setting;
    if (dbms == "PostgreSQL") {
        if (slotWaits[slot].connection != hdbc[slot]) {
            slotWaits[slot] = {.connection = hdbc[slot]};
        }
        if (slotWaits[slot].backendPid == 0) {
            slotWaits[slot].bridged = !DriverInProcess();
            ServerSession session;
            AwaitAnswer(slot, hdbc[slot], [&] {
                session = LearnServerSession(hdbc[slot]);
                return SQL_SUCCESS;
            });
            if (slotWaits[slot].socket < 0) {
                slotWaits[slot].socket = session.socket;
            }
            slotWaits[slot].backendPid = session.backendPid;
        }
        setting.Format("SET lock_timeout = %lld", lockWait);
        settings.push_back(setting);
        setting.Format("SET statement_timeout = %lld", lockWait + static_cast<long long>(LockWaitGrace.count()));
        settings.push_back(setting);
    }
    for (const CString& sql : settings) {
        if (!RunSlotSetting(slot, sql)) {
            return false;
        }
    }
    slotWaits[slot].connection = hdbc[slot];
    slotWaits[slot].applied = metaLockWait;
    return true;
}

// Knowing the socket only bounds waits further, and the session's process only
// lets a write whose end was not seen be settled, so a failure to learn them
// fails nothing.
CVxlMetaCom::ServerSession CVxlMetaCom::LearnServerSession(SQLHDBC connection) {
    ServerSession session;
    SQLHSTMT statement = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocStmt(connection, &statement))) {
        return session;
    }
    const auto freeStatement =
        Orlevant::MakeScopeExitThatSwallowsExceptions([statement] { SQLFreeStmt(statement, SQL_DROP); });
    SQLINTEGER values[3] = {0, 0, 0};
    SQLLEN indicators[3] = {0, 0, 0};
    for (SQLUSMALLINT column = 1; column <= 3; ++column) {
        SQLBindCol(statement, column, SQL_C_SLONG, &values[column - 1], 0, &indicators[column - 1]);
    }
    if (SQL_SUCCEEDED(ExecuteSql(statement, "SELECT inet_client_port(), inet_server_port(), pg_backend_pid()")) &&
        SQL_SUCCEEDED(SQLFetch(statement))) {
        session.socket = indicators[0] == SQL_NULL_DATA ? -1 : Platform::Net::FindTcpSocket(values[0], values[1]);
        session.backendPid = indicators[2] == SQL_NULL_DATA ? 0 : values[2];
    }
    return session;
}

// Runs sql on a statement of its own on the slot's connection.
bool CVxlMetaCom::RunSlotSetting(int slot, const CString& sql) {
    SQLHSTMT statement = nullptr;
    retCode = SQLAllocStmt(hdbc[slot], &statement);
    if (CheckMetaErrorOn(nullptr, slot, retCode, "Allocate ODBC Statement", kWaitBoundMessage, true, true, false,
                         false, true)) {
        return false;
    }
    const auto freeStatement =
        Orlevant::MakeScopeExitThatSwallowsExceptions([statement] { SQLFreeStmt(statement, SQL_DROP); });
    retCode = AwaitAnswer(slot, hdbc[slot], [&] { return ExecuteSql(statement, sql); });
    return !CheckMetaErrorOn(statement, slot, retCode, sql, kWaitBoundMessage, true, true, false, false, true);
}

bool CVxlMetaCom::ReleaseAllMetaConnections(bool final) {
    templateClientSupport.reset();
    for (int slot = 0; slot < MetaPoolSize; ++slot) {
        const bool released = Orlevant::CloseSlotHandles(MetaSlot(slot));
        stmtInUse[slot] = false;
        if (released && !final) {
            CString text;
            text.Format("Meta Connection %d released.", slot);
            TraceMessage(text);
        }
    }
    if (henv != nullptr) {
        SQLFreeEnv(henv);
        henv = nullptr;
    }
    if (final) {
        return true;
    }
    if (!SQL_SUCCEEDED(SQLAllocEnv(&henv))) {
        TraceMessage("Unable to re-allocate ODBC Environment");
        return false;
    }
    return true;
}

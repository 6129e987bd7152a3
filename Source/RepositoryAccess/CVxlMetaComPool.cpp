// The pool of six repository connections with one statement each.
#include <sqlext.h>

#include <optional>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "RepositoryAccess/DbmsName.h"
#include "OdbcClientLib/OdbcClient.h"
#include "OdbcClientLib/ScopeExit.h"
#include "OdbcSlotPool/OdbcSlot.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/WideConnectTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// Some drivers answer the driver name from memory, so the repository pool also
// believes the driver's own dead-connection flag.
constexpr Orlevant::SlotProbeRule kMetaProbe{.driverNameBufferLength = 129, .consultDeadFlag = true};

const char* const kLockWaitMessage = "Unable to bound the lock waits of the Meta connection.\n";

}  // namespace

Orlevant::OdbcSlotView CVxlMetaCom::MetaSlot(int slot) { return {hdbc[slot], hstmt[slot], stmtInUse[slot]}; }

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
        .sessionUser = [] { return MetaDatabaseType == DbOracle ? MetaIdentifierUser : CString(); }};
    if (!Orlevant::RenewSlot(MetaSlot(free), renewal, retCode)) {
        return false;
    }
    if (hstmt[free] == nullptr) {
        lastError = "The connection to the metadata database could not be established.";
        TraceMessage(lastError);
        stmtInUse[free] = false;
        return false;
    }

    stmtInUse[free] = true;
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
    const std::optional<WideConnectTexts> texts = WidenConnectTexts(MetaDsn, MetaUser, MetaPassword, refusal);
    if (!texts) {
        lastError = message + " " + refusal;
        TraceMessage(lastError);
        return false;
    }
    retCode = Orlevant::OdbcClient::Connect(hdbc[slot], texts->dataSource.c_str(), texts->user.c_str(),
                                            texts->password.c_str(), architecture);
    if (CheckMetaError(slot, retCode, "Meta Connect", message, true, true, false, false, true)) {
        return false;
    }
    if (!BoundLockWaits(slot)) {
        return false;
    }
    connected = true;
    return true;
}

// PostgreSQL waits for a row or table lock as long as its holder keeps it, and a
// holder may be this very process on another connection: every wait of a repository
// statement ends at metaLockWait instead, failing with lock_not_available.
bool CVxlMetaCom::BoundLockWaits(int slot) {
    if (DbmsName(hdbc[slot]) != "PostgreSQL") {
        return true;
    }
    SQLHSTMT statement = nullptr;
    retCode = SQLAllocStmt(hdbc[slot], &statement);
    if (CheckMetaErrorOn(nullptr, slot, retCode, "Allocate ODBC Statement", kLockWaitMessage, true, true, false,
                         false, true)) {
        return false;
    }
    const auto freeStatement =
        Orlevant::MakeScopeExitThatSwallowsExceptions([statement] { SQLFreeHandle(SQL_HANDLE_STMT, statement); });
    CString sql;
    sql.Format("SET lock_timeout = %lld", static_cast<long long>(metaLockWait.count()));
    retCode = ExecuteSql(statement, sql);
    return !CheckMetaErrorOn(statement, slot, retCode, sql, kLockWaitMessage, true, true, false, false, true);
}

bool CVxlMetaCom::ReleaseMetaStatement(int slot) { return Orlevant::ReleaseSlot(MetaSlot(slot)); }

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

// The pool of six repository connections with one statement each.
#include <sqlext.h>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "CommonNonMfcLib/WideString.h"
#include "OdbcClientLib/OdbcClient.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "TemplateEngine/ClientSupport.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

bool IsDeadResult(SQLRETURN rc) { return rc == SQL_ERROR || rc == SQL_INVALID_HANDLE; }

// The driver answers the probe's driver name from memory, so a link that the server
// ended shows only in the driver's own dead-connection flag.
SQLRETURN ProbeConnection(SQLHDBC connection) {
    SQLCHAR driverName[129] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetInfo(connection, SQL_DRIVER_NAME, driverName, sizeof driverName, &length);
    return IsDeadResult(rc) || IsConnectionDead(connection) ? SQL_ERROR : rc;
}

std::wstring Wide(const CString& text) { return Orlevant::Utf8ToUtf16(text.str()); }

}  // namespace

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

    retCode = hdbc[free] == nullptr ? SQL_INVALID_HANDLE : ProbeConnection(hdbc[free]);
    if (!IsDeadResult(retCode)) {
        retCode = SQLFreeStmt(hstmt[free], SQL_CLOSE);
    } else {
        if (!ConnectMetaSlot(free)) {
            return false;
        }
        retCode = SQL_INVALID_HANDLE;
    }

    if (IsDeadResult(retCode)) {
        if (hstmt[free] != nullptr) {
            SQLFreeStmt(hstmt[free], SQL_DROP);
            hstmt[free] = nullptr;
        }
        SQLAllocStmt(hdbc[free], &hstmt[free]);
        if (hstmt[free] != nullptr && MetaDatabaseType == DbOracle && !MetaIdentifierUser.IsEmpty()) {
            AnnounceClientIdentifier(hstmt[free]);
        }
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
    if (hstmt[slot] != nullptr) {
        SQLFreeStmt(hstmt[slot], SQL_DROP);
        hstmt[slot] = nullptr;
    }
    if (hdbc[slot] != nullptr) {
        SQLDisconnect(hdbc[slot]);
        SQLFreeConnect(hdbc[slot]);
        hdbc[slot] = nullptr;
    }
    // The slot counts as busy while it connects, so that an error row written for
    // a failed connect takes another slot rather than probing this half-open one.
    stmtInUse[slot] = true;
    const auto giveUp = [this, slot] {
        stmtInUse[slot] = false;
        if (hdbc[slot] != nullptr) {
            SQLFreeConnect(hdbc[slot]);
            hdbc[slot] = nullptr;
        }
        return false;
    };

    retCode = SQLAllocConnect(henv, &hdbc[slot]);
    if (CheckMetaError(slot, retCode, "Allocate ODBC Connection",
                       "Unable to allocate ODBC Connection for Meta database.\n", true, true, false, false, true)) {
        return giveUp();
    }

    const auto architecture = static_cast<Orlevant::OdbcArchitecture>(MetaDsnArchitecture);
    CString architectureText;
    architectureText.Format("(%sbit)", Orlevant::OdbcArchitectureToUtf8(architecture).c_str());
    retCode = Orlevant::OdbcClient::Connect(hdbc[slot], Wide(MetaDsn).c_str(), Wide(MetaUser).c_str(),
                                            Wide(MetaPassword).c_str(), architecture);
    CString message;
    message.Format("ODBC Meta Connection failed. %s on %s %s -", MetaUser.GetString(), MetaDsn.GetString(),
                   architectureText.GetString());
    message += "The error returned from the odbc connection attempt is:\n";
    if (CheckMetaError(slot, retCode, "Meta Connect", message, true, true, false, false, true)) {
        return giveUp();
    }
    stmtInUse[slot] = false;
    return true;
}

// Oracle sessions carry the repository user as client identifier. The binding is
// reset straight after the call, so the local buffer never outlives it.
void CVxlMetaCom::AnnounceClientIdentifier(SQLHSTMT statement) {
    SQLINTEGER returned = 0;
    SQLLEN indicator = 256;
    SQLBindParameter(statement, 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &returned, sizeof returned,
                     &indicator);
    // The user name is quoted so it can only ever be the identifier's value.
    CString user = MetaIdentifierUser;
    user.Replace("'", "''");
    CString call;
    call.Format("{?=CALL DBMS_SESSION.set_identifier('%s')}", user.GetString());
    ExecuteSql(statement, call);
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
}

bool CVxlMetaCom::ReleaseMetaStatement(int slot) {
    bool allSucceeded = true;
    if (hstmt[slot] != nullptr) {
        for (const SQLUSMALLINT option : {SQL_CLOSE, SQL_UNBIND, SQL_RESET_PARAMS}) {
            allSucceeded = SQL_SUCCEEDED(SQLFreeStmt(hstmt[slot], option)) && allSucceeded;
        }
    }
    stmtInUse[slot] = false;
    return allSucceeded;
}

bool CVxlMetaCom::ReleaseAllMetaConnections(bool final) {
    templateClientSupport.reset();
    for (int slot = 0; slot < MetaPoolSize; ++slot) {
        bool released = false;
        if (hstmt[slot] != nullptr) {
            SQLFreeStmt(hstmt[slot], SQL_DROP);
            hstmt[slot] = nullptr;
            released = true;
        }
        if (hdbc[slot] != nullptr) {
            SQLDisconnect(hdbc[slot]);
            SQLFreeConnect(hdbc[slot]);
            hdbc[slot] = nullptr;
            released = true;
        }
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

bool IsConnectionDead(SQLHDBC connection) {
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttrW(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

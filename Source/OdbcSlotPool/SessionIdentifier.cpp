// The Oracle session identifier of pooled connections.
#include "OdbcSlotPool/SessionIdentifier.h"

#include <sqlext.h>

#include "OdbcSlotPool/OdbcSlot.h"
#include "OdbcSlotPool/TextParameters.h"

namespace Orlevant {
namespace {

// The returned value's length indicator before the call; the driver overwrites it.
constexpr SQLLEN kInitialReturnIndicator = 256;

// The user's name is the call's second parameter, a value the server never reads as SQL.
constexpr const char* kSessionIdentifierCall = "{?=CALL DBMS_SESSION.set_identifier(?)}";

}  // namespace

void AnnounceSessionIdentifier(SQLHSTMT statement, const CString& user) {
    SQLINTEGER returned = 0;
    SQLLEN indicator = kInitialReturnIndicator;
    SQLBindParameter(statement, 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &returned, sizeof returned,
                     &indicator);
    TextParameters name;
    name.Bind(statement, 2, user, SQL_VARCHAR);
    // The call-level interface takes a writable text.
    CString call = kSessionIdentifierCall;
    SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(call.GetBuffer()), SQL_NTS);
    // The bindings point into this frame: they are reset before the frame ends.
    CloseCursorAndUnbind(statement);
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
}

}  // namespace Orlevant

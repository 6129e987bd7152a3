// The Oracle session identifier of pooled connections.
#include "OdbcSlotPool/SessionIdentifier.h"

#include <sqlext.h>

#include "OdbcSlotPool/OdbcSlot.h"
#include "_COMMON/SqlLiterals.h"

namespace Orlevant {
namespace {

// The returned value's length indicator before the call; the driver overwrites it.
constexpr SQLLEN kInitialReturnIndicator = 256;

CString SessionIdentifierCall(const CString& user) {
    CString call;
    call.Format("{?=CALL DBMS_SESSION.set_identifier(%s)}", SqlTextLiteral(user).GetString());
    return call;
}

}  // namespace

void AnnounceSessionIdentifier(SQLHSTMT statement, const CString& user) {
    SQLINTEGER returned = 0;
    SQLLEN indicator = kInitialReturnIndicator;
    SQLBindParameter(statement, 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &returned, sizeof returned,
                     &indicator);
    // The call-level interface takes a writable text.
    CString call = SessionIdentifierCall(user);
    SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(call.GetBuffer()), SQL_NTS);
    // The binding points into this frame: it is reset before the frame ends.
    CloseCursorAndUnbind(statement);
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
}

}  // namespace Orlevant

// What the repository core asks of the run's target operations.
#pragma once

#include <sql.h>

#include "Platform/Mfc/CString.h"
#include "_COMMON/VxlConnection.h"

namespace Orlevant::TargetAccess {

// Pooled target connections and their failure reports, held through TargetStatement. The target operations
// implement it; the repository core sees them through it only, since the target
// operations are built on the repository core.
class TargetConnectionServices {
public:
    // A pooled connection for the key (0 or less: the data warehouse) with a fresh
    // statement; false when none can be had (the view has been told).
    virtual bool GetTargetConnection(int connectKey, int& slot, SQLHENV& environment, SQLHDBC& connection,
                                     SQLHSTMT& statement) = 0;
    // Readies the slot's statement for the next user and frees the slot.
    virtual bool FreeTargetStatement(int slot) = 0;
    // Whether the slot is handed out: false once a report or a dropped connection
    // gave it back.
    virtual bool IsTargetSlotInUse(int slot) const = 0;
    // True when rc is a failure and it was reported.
    virtual bool ReportOdbcError(int slot, SQLRETURN rc, CString caption, CString text, bool appendDriverText,
                                 bool infoIsSuccess, bool freeOnError, bool ignoreNative100, bool report) = 0;
    // Server, port, database and credentials of a connection; true when both the
    // server and the database are known.
    virtual bool GetConnectionDetails(structVxlConnection& connection, CString& server, CString& port,
                                      CString& database, CString& user, CString& password) = 0;

protected:
    ~TargetConnectionServices() = default;
};

}  // namespace Orlevant::TargetAccess

// HeldTarget: the pooled connection and statement one target operation works on.
#pragma once

#include <sql.h>

#include "TargetAccess/TargetOperations.h"

namespace Orlevant::TargetAccess {

struct HeldTarget {
    int slot = -1;
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
};

// GetTargetConnection for the key into held; false, with the view told, as it.
inline bool TakeTarget(TargetOperations& operations, int connectKey, HeldTarget& held) {
    return operations.GetTargetConnection(connectKey, held.slot, held.environment, held.connection, held.statement);
}

}  // namespace Orlevant::TargetAccess

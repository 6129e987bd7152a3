// The door of names for the statement builders' text tests: the documented rules of a type stand in for a server.
#pragma once

#include "TargetAccess/StatementNameDoor.h"
#include "_COMMON/IdentifierRules.h"

namespace Orlevant::TargetAccess {

// The builders take only names the door wrote. Their text tests compare statements with
// what each engine's documentation says, so its documented rules open the door here; the
// operations open it on the live server.
struct NameDoorTestAccess {
    static NameDoor Documented(int dbType) { return NameDoor(DocumentedNameRules(dbType)); }
};

}  // namespace Orlevant::TargetAccess

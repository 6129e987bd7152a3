// The catalog queries that read a target table's columns, per database type.
#pragma once

#include "CatalogNameCondition.h"
#include "Platform/Mfc/CString.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {

// The query of the object's effective type with its terminator; empty for a type
// whose columns are read through the ODBC catalog call. The names are the query's
// parameters. Never fails.
CatalogQuery DatabaseColumnsQuery(const structVxlObject& object);

}  // namespace Orlevant::TargetAccess

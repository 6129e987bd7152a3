// The catalog queries that read a target table's columns, per database type.
#pragma once

#include "Platform/Mfc/CString.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {

// The query of the object's effective type with its terminator; empty for a type
// whose columns are read through the ODBC catalog call. The names sit in literals
// with their quotes doubled. Never fails.
CString DatabaseColumnsQuery(const structVxlObject& object);

}  // namespace Orlevant::TargetAccess

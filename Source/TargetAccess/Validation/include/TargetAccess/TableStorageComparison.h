// How a table's storage on its target differs from the repository's, as alteration statements.
#pragma once

#include "Platform/Mfc/CString.h"
#include "_COMMON/VxlStorage.h"

namespace Orlevant::TargetAccess {

// The tablespaces of the comparison: the repository's after parameter substitution,
// the same as the object record holds it, and the one read back from the target.
struct TablespacesToCompare {
    CString metadata;
    CString asRecorded;
    CString target;
};

// The differences found: one description joined by " & \r\n", the statements that
// remove them (each followed by the separator), and whether only re-creating the
// table removes them.
struct StorageDifferences {
    CString description;
    CString statements;
    bool needsRecreation = false;
};

// Compares what the repository says (metadata) with what the target has for the
// table sqlName (as the statement writer writes it) on a target of dbType. Types
// without a storage comparison give no differences. Never fails.
StorageDifferences CompareTableStorage(int dbType, const CString& sqlName, const TablespacesToCompare& tablespaces,
                                       const structVxlStorage& metadata, const structVxlStorage& target);

}  // namespace Orlevant::TargetAccess

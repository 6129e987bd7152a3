// Storage texts: how catalog answers about a table's storage become storage options and flags.
#pragma once

#include "Platform/Mfc/CString.h"
#include "_COMMON/VxlStorage.h"

namespace Orlevant::TargetAccess {

// The DB2 table options as the catalog gives them, one letter each (empty for NULL)
// and the index-build logging word.
struct Db2TableOptions {
    CString compression;
    CString volatileFlag;
    CString appendMode;
    CString indexBuildLog;
};

// The option text with the append, volatile and compress tokens set from the
// catalog letters ("Y", "C", "R") and exactly one index-build logging token at its
// end; earlier copies of these tokens are removed. Never fails.
CString RewriteDb2StorageOptions(CString options, const Db2TableOptions& catalog);

// Sets the fallback and multiset flags from a Teradata table definition: fallback
// only when the text names it (NO FALLBACK wins), multiset from what comes before
// the first "TABLE" (the whole text when there is none). Never fails.
void ApplyTeradataTableDefinition(const CString& definition, structVxlStorage& storage);

// "Hash" when a distribution has key columns, else "Random".
inline CString DistributionKindOf(const CString& columns) { return columns.IsEmpty() ? "Random" : "Hash"; }

}  // namespace Orlevant::TargetAccess

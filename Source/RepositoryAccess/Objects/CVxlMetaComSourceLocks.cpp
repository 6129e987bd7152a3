// The source-table lock list of update options, kept in step with the tables the columns come from.
#include <algorithm>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlUpdateOptions.h"

namespace {

bool SameTable(const CString& a, const CString& b) { return a.CompareNoCase(b) == 0; }

// The entry of the lock list for table, or the list's end.
VxlNamedValues::iterator FindLock(VxlNamedValues& locks, const CString& table) {
    return std::find_if(locks.begin(), locks.end(), [&](const auto& lock) { return SameTable(lock.first, table); });
}

// An entry found keeps its lock mode and takes the caller's spelling of the name.
void AddOrRename(VxlNamedValues& locks, const CString& table, const CString& lockMode) {
    const auto found = FindLock(locks, table);
    if (found != locks.end()) {
        found->first = table;
    } else {
        locks.emplace_back(table, lockMode);
    }
}

}  // namespace

void CVxlMetaCom::RefreshSourceTableLocks(structVxlUpdateOptions& options, const structVxlColumnList& columns,
                                          const std::vector<CString>& furtherTables, const CString& tableName) {
    // Teradata reads its sources without waiting for writers unless told otherwise.
    const CString defaultLock = options.dbType == DbTeradata ? "ACCESS" : "";
    VxlNamedValues& locks = options.sourceLocks;
    for (int i = 1; i <= columns.count; ++i) {
        const CString table = GetColumnSourceTable(columns.columns[i]);
        if (!table.IsEmpty() && !SameTable(table, tableName)) {
            AddOrRename(locks, table, defaultLock);
        }
    }
    for (const CString& table : furtherTables) {
        if (!SameTable(table, tableName)) {
            AddOrRename(locks, table, "");
        }
    }
    const auto stillUsed = [&](const CString& table) {
        for (int i = 1; i <= columns.count; ++i) {
            if (SameTable(GetColumnSourceTable(columns.columns[i]), table)) {
                return true;
            }
        }
        return std::any_of(furtherTables.begin(), furtherTables.end(),
                           [&](const CString& further) { return SameTable(further, table); });
    };
    std::erase_if(locks, [&](const auto& lock) { return !stillUsed(lock.first); });
}

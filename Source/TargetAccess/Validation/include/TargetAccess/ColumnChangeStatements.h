// The statements that bring one target column into line with its repository column, per database type.
#pragma once

#include "Platform/Mfc/CString.h"
#include "_COMMON/VxlColumn.h"

namespace Orlevant::TargetAccess {

// The table whose columns are compared, with what its storage says of them.
struct ColumnComparisonTable {
    int dbType = 0;
    CString sqlName;  // as the statement writer writes it (TargetOperations::StatementName)
    CString objectName;
    int objectKey = 0;
    CString primaryIndexColumns;  // Teradata, from the repository's storage
    CString distributionColumns;  // PDW, from the repository's storage
    bool targetPartitioned = false;  // Hive, from the target's storage
};

// What differs between a repository column and its target column.
struct ColumnChange {
    bool name = false;
    bool type = false;
    bool nulls = false;
    bool defaultValue = false;
};

// The statements of one column, each followed by the separator. A change that only
// re-creating the table can make empties the statements made so far.
struct ColumnStatements {
    CString text;
    bool needsRecreation = false;
    bool throughTemporaryColumn = false;  // Teradata's type change
};

// The statements for a paired column with the changes found. Never fails.
void ChangedColumnStatements(const ColumnComparisonTable& table, const structVxlColumn& repository,
                             const structVxlColumn& target, const ColumnChange& change, ColumnStatements& out);
// The statements that add a repository column the target lacks. Never fails.
void NewColumnStatements(const ColumnComparisonTable& table, const structVxlColumn& repository,
                         ColumnStatements& out);
// The statements that drop a target column the repository no longer has; empty on
// types without them (and on Hive, which replaces all its columns at once).
CString DroppedColumnStatements(const ColumnComparisonTable& table, const structVxlColumn& target);

}  // namespace Orlevant::TargetAccess

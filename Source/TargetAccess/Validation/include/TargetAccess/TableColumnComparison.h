// The column level of table validation: repository columns against target columns, as change-list entries.
#pragma once

#include "TargetAccess/ColumnChangeStatements.h"
#include "TargetAccess/TableChangeList.h"

namespace Orlevant::TargetAccess {

struct ColumnComparisonOutcome {
    bool differences = false;   // an entry was written
    bool orderDiffers = false;  // a column is paired with one at another position
};

// Pairs the columns (their names as the statement writer writes them, which the
// statements take as they stand), then writes one entry per changed or new repository column and
// per dropped target column (on Hive one for all dropped columns). Once a change
// needs the table re-created, every later entry of the table has that kind. Never fails.
ColumnComparisonOutcome CompareTableColumns(const ColumnComparisonTable& table, const structVxlColumnList& target,
                                            const structVxlColumnList& repository, structVxlTableChangeList& list);

// The target's default as the repository would write it: SQL Server and PDW lose up
// to two enclosing pairs of parentheses, Teradata's and Oracle's "NULL" is no default,
// the PostgreSQL family loses its "::" cast (and a serial column its sequence call),
// Hive takes the repository's default. Never fails.
CString NormalizedTargetDefault(int dbType, const structVxlColumn& repository, const CString& targetDefault);

}  // namespace Orlevant::TargetAccess

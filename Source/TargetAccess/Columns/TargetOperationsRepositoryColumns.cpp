// A table's columns as the repository has them, beside its columns as the target's catalog has them.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {

bool TargetOperations::ReadBothColumnLists(structVxlObject& object, structVxlColumnList& databaseColumns,
                                           structVxlColumnList& repositoryColumns) {
    // The table's own column names come back as the identifiers that reach them.
    return GetDatabaseColumns(object, databaseColumns) && ReadRepositoryColumns(object, repositoryColumns);
}

bool TargetOperations::ReadRepositoryColumns(const structVxlObject& object, structVxlColumnList& columns) {
    columns.objKey = object.objKey;
    columns.objType = object.objType;
    columns.dbType = object.effectiveDbType;
    structVxlObject columnOwner = object;
    if (!repositoryAccess->GetColumnInfo(columnOwner, columns)) {
        lastError = repositoryAccess->lastError;
        return false;
    }
    return ColumnNamesFitStatements(object, columns);
}

}  // namespace Orlevant::TargetAccess

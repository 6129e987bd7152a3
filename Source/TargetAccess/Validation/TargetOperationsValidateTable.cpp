// Table validation: a repository table against its target table, as a change list with alteration statements.
#include <optional>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "TableChangeEntries.h"
#include "TargetAccess/TableChangeList.h"
#include "TargetAccess/TableColumnComparison.h"
#include "TargetAccess/TableStorageComparison.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlStorage.h"

namespace Orlevant::TargetAccess {

bool TargetOperations::ValidateTargetTable(structVxlObject object, structVxlTableChangeList& changes, int force) {
    // A failed test says nothing about the table: taking it as missing would offer
    // to create a table that may well be there.
    if (!NamesFitStatements(object) || !CheckTableExists(object)) {
        return false;
    }
    if (object.existsInTarget != 1) {
        return DescribeMissingTable(object, changes, force != 0);
    }
    lastRetCode = 0;
    ClearDiagnostics();
    // A name the server would cut is never the name of a column it has: the changes
    // would add it again and again and drop the column that holds its values.
    auto repositoryColumns = MakeColumnList();
    // The alteration statements name the repository's tablespace too.
    if (!ReadRepositoryColumns(object, *repositoryColumns) ||
        !NamesWithinServerLimit(object, {object.name}, repositoryColumns.get(), true) ||
        !StorageLocationFitsStatements(object, object.tablespace)) {
        return false;
    }
    structVxlStorage metadata;
    metadata.dbType = object.effectiveDbType;
    metadata.objKey = object.objKey;
    metadata.objType = object.objType;
    if (!repositoryAccess->GetTableStorageProperties(metadata, true)) {
        lastError = repositoryAccess->lastError;
        return false;
    }
    structVxlStorage target = metadata;
    structVxlObject readBack = object;
    if (!GetTargetTableStorage(readBack, target)) {
        return false;
    }
    const TablespacesToCompare tablespaces{repositoryAccess->SubstituteParameters(object.tablespace),
                                           object.tablespace, readBack.tablespace};
    const std::optional<DoorName> tableName = StatementName(object, object.sqlName, NameKind::Table);
    if (!tableName) {
        return false;
    }
    const StorageDifferences storage =
        CompareTableStorage(object.effectiveDbType, tableName->Text(), tablespaces, metadata, target);
    if (!storage.description.IsEmpty()) {
        AddTableChange(changes, storage.needsRecreation ? TableChangeRecreateTable : TableChangeStorageInPlace,
                       object.objKey, 0, object.name, storage.description, storage.statements);
    }

    // The table's own column names come back as the identifiers that reach them.
    auto targetColumns = MakeColumnList();
    if (!GetDatabaseColumns(object, *targetColumns)) {
        return false;
    }
    const ColumnComparisonTable table{object.effectiveDbType, tableName->Text(),      object.name,
                                      object.objKey,          metadata.indexColumns, metadata.distributionColumns,
                                      target.options.isPartitioned != 0};
    // The change statements name the columns as the statement writer writes them: the
    // repository's as it writes them, the catalog's quoted as read.
    bool written = true;
    if (!WithNameDoor(object, true, [&](const NameDoor& door) {
            for (structVxlColumnList* list : {targetColumns.get(), repositoryColumns.get()}) {
                for (int i = 1; written && i <= list->count; ++i) {
                    const std::optional<DoorName> name =
                        StatementName(door, object, list->columns[i].colName, NameKind::Column);
                    written = name.has_value();
                    list->columns[i].colName = written ? name->Text() : list->columns[i].colName;
                }
            }
        }) ||
        !written) {
        return false;
    }
    const ColumnComparisonOutcome columns = CompareTableColumns(table, *targetColumns, *repositoryColumns, changes);
    if (storage.description.IsEmpty() && !columns.differences) {
        if (columns.orderDiffers) {
            AddTableChange(changes, TableChangeNone, object.objKey, 0, object.name,
                           "Columns validate OK - but different column order.\n", CString());
        } else if (changes.quiet == 0) {
            AddTableChange(changes, TableChangeNone, object.objKey, 0, object.name, "Validate OK.\n", CString());
        }
    }
    return true;
}

bool TargetOperations::DescribeMissingTable(structVxlObject& object, structVxlTableChangeList& changes, bool force) {
    statementLog.Empty();
    if (!CreateTable(object, false, false, false, force, 1, false)) {
        statementLog.Empty();
        return false;
    }
    // The statements are joined as they come, without separators between them.
    CString statements;
    CString statement;
    bool more = true;
    while (more) {
        GetNextLogStatement(more, statement);
        statements += statement;
    }
    statementLog.Empty();
    CString description;
    description.Format("%s does not exist.\n", object.qualifiedName.GetString());
    AddTableChange(changes, TableChangeMissingTable, object.objKey, 0, object.name, description, statements);
    return true;
}

}  // namespace Orlevant::TargetAccess

// Storage read-back: how a table is stored on its target, read from the catalogs into storage records.
#include <optional>

#include "StorageCatalogReader.h"
#include "StorageReadBack.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/StorageTexts.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/StatementNameWriter.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlStorage.h"

namespace Orlevant::TargetAccess {
namespace {

// Buffer sizes of the catalog columns, terminator included: DB2's option letters are
// CHAR(1), its index build logging VARCHAR(3).
constexpr int kOptionLetterBufferSize = 2;
constexpr int kIndexBuildLogBufferSize = 5;
// SHOW TABLE answers in a character column, which Teradata holds to 64,000 characters.
constexpr int kTableDefinitionWidth = 64000;
// The partition reader looks at this many function and scheme names.
constexpr int kPartitionNameSlots = 5;

constexpr const char* kDbStorageExecuteFailed = "Attempt to Get DB Storage Info has failed for %s %s.\n";
constexpr const char* kDbStorageFetchFailed = "Attempt to fetch DB Storage Info has failed for %s %s has failed.\n";

// Whether the table is partitioned; nothing once a refused name has been reported.
std::optional<bool> IsPartitionedOnSqlServer(TargetOperations& operations, const structVxlObject& object) {
    CStringArray functionNames;
    CStringArray schemeNames;
    functionNames.SetSize(kPartitionNameSlots);
    schemeNames.SetSize(kPartitionNameSlots);
    if (operations.GetSqlServerPartitionSchemes(object, functionNames, schemeNames)) {
        return true;
    }
    // False from the call means either no names or a refused one. It empties lastError at its
    // start, so text found there now belongs to this read. A query that merely failed leaves no
    // rows and counts as not partitioned.
    if (!operations.lastError.IsEmpty()) {
        return std::nullopt;
    }
    return false;
}

bool ReadSqlServerFilegroup(TargetOperations& operations, structVxlObject& object) {
    const std::optional<bool> partitioned = IsPartitionedOnSqlServer(operations, object);
    if (!partitioned) {
        return false;
    }
    // For a partitioned table no single filegroup is read, and object.tablespace keeps what it
    // held.
    if (*partitioned) {
        return true;
    }
    // The CASE keeps the name PRIMARY out of object.tablespace; other filegroup names pass through
    // unchanged.
    const CatalogQuery query = "SELECT CASE s.groupname WHEN 'PRIMARY' THEN '' ELSE s.groupname END "
                               "FROM dbo.sysfilegroups s, dbo.sysindexes i "
                               "WHERE i.groupid = s.groupid "
                               "AND i.id = object_id(" +
                               CatalogValue(object.qualifiedName, DbSqlServer) + ") AND i.indid in (0, 1, 255)" +
                               object.terminator;
    StorageCatalogReader reader(operations, object);
    if (!reader.Connect() ||
        !reader.Execute(query, "Attempt to Get DB Storage Info has failed for %s %s has failed.\n")) {
        return false;
    }
    // A filegroup is named by a sysname.
    TextColumn filegroup(IdentifierLimitOf(DbSqlServer, false).most + 1);
    reader.Bind(1, filegroup, "The filegroup");
    if (reader.FetchRequired("Attempt to fetch DB Storage Info has failed for %s %s.\n") != FetchResult::Row) {
        return false;
    }
    object.tablespace = filegroup.Value();
    return true;
}

// Both variants select eleven columns in the same order, so one set of bindings reads either
// catalog: the tablespace, six numbers, three option letters and the index build logging. A column
// added, dropped or moved in one variant needs the same change in the other and in the bindings of
// ReadDb2OrOracleStorage. DB2 gives constant zeros for the five extent settings and only pctfree
// from its catalog; Oracle's NVL turns a null number into 0.
CatalogQuery Db2OrOracleStorageQuery(const structVxlObject& object) {
    const int dbType = object.effectiveDbType;
    const bool db2 = dbType == DbDb2;
    const CString columns = db2 ? "SELECT tbspace, 0, 0, 0, 0, 0, pctfree, compression, volatile, append_mode, "
                                  "logindexbuild FROM syscat.tables WHERE "
                                : "SELECT tablespace_name, NVL(initial_extent,0), NVL(next_extent,0), "
                                  "NVL(min_extents,0), NVL(max_extents,0), NVL(pct_increase,0),NVL(pct_free,0),"
                                  "'','','',''FROM all_tables WHERE ";
    return columns + CatalogNameCondition(db2 ? "tabschema" : "owner", object.schema, dbType) + " AND   " +
           CatalogNameCondition(db2 ? "tabname" : "table_name", object.name, dbType) + " " + object.terminator;
}

bool ReadDb2OrOracleStorage(TargetOperations& operations, structVxlObject& object, structVxlStorage& storage) {
    StorageCatalogReader reader(operations, object);
    if (!reader.Connect() || !reader.Execute(Db2OrOracleStorageQuery(object), kDbStorageExecuteFailed)) {
        return false;
    }
    TextColumn tablespace(IdentifierLimitOf(object.effectiveDbType, false).most + 1);
    reader.Bind(1, tablespace, "The tablespace");
    // The order is that of the selected columns: entry 0, initialKb, takes column 2 and entry 5,
    // pctFree, takes column 7.
    int* const numbers[] = {&storage.initialKb, &storage.nextKb,      &storage.minExtents,
                            &storage.maxExtents, &storage.pctIncrease, &storage.pctFree};
    IntColumn values[6];
    for (int i = 0; i < 6; ++i) {
        reader.Bind(i + 2, values[i]);
    }
    TextColumn letters[] = {TextColumn(kOptionLetterBufferSize), TextColumn(kOptionLetterBufferSize),
                            TextColumn(kOptionLetterBufferSize), TextColumn(kIndexBuildLogBufferSize)};
    const char* const letterNames[] = {"The compression", "The volatile flag", "The append mode",
                                       "The index build logging"};
    // Columns 8 to 11 follow the six numbers: i = 0 binds the compression to column 8, i = 3 the
    // build logging to column 11.
    for (int i = 0; i < 4; ++i) {
        reader.Bind(i + 8, letters[i], letterNames[i]);
    }
    if (reader.FetchRequired(kDbStorageFetchFailed) != FetchResult::Row) {
        return false;
    }
    // The records are written only from here on, after a whole row has been fetched, so a failure
    // above leaves the object and the storage as they were.
    object.tablespace = tablespace.Value();
    for (int i = 0; i < 6; ++i) {
        *numbers[i] = values[i].Value();
    }
    // Works on the present option text rather than a fresh one, so settings other than the
    // rewritten tokens are kept.
    storage.options.text = RewriteDb2StorageOptions(
        storage.options.text, {letters[0].Value(), letters[1].Value(), letters[2].Value(), letters[3].Value()});
    return true;
}

bool ReadTeradataDefinition(TargetOperations& operations, const structVxlObject& object, structVxlStorage& storage) {
    // SHOW TABLE takes the table as a name of the statement, not as a value: each part
    // that is no plain name of Teradata goes in its double quotes.
    CString why;
    std::optional<DoorName> name;
    // Two outcomes are kept apart: a false result means the door itself could not be had, while an
    // empty name after a true result means the door refused the name and put the reason into why.
    if (!operations.WithNameDoor(object, true, [&](const NameDoor& door) {
            name = door.Name(object.qualifiedName, NameKind::Table, why);
        })) {
        return false;  // reported by the pool, in lastError
    }
    if (!name) {
        // The pool has reported nothing in this case, so the text is both stored and shown here.
        operations.lastError = object.typeName + " " + object.name + " has a name that is " + why + ": " +
                               object.qualifiedName + "; nothing was read";
        operations.view->ShowErrorMessage(operations.lastError);
        return false;
    }
    const CString sql = "SHOW TABLE " + *name;
    StorageCatalogReader reader(operations, object);
    if (!reader.Connect() || !reader.Execute(sql + object.terminator, "Attempt to Show Table has failed for %s %s.\n")) {
        return false;
    }
    // One more than the width leaves room for the terminator. A longer definition is refused by
    // the reader instead of being searched in part, where a lost NO FALLBACK would leave the wrong
    // flag.
    TextColumn definition(kTableDefinitionWidth + 1);
    reader.Bind(1, definition, "The definition");
    if (reader.FetchRequired("Attempt to fetch Show Table has failed for %s %s.\n") != FetchResult::Row) {
        return false;
    }
    ApplyTeradataTableDefinition(definition.Value(), storage);
    return true;
}

// Hive tells partitioning only with the columns; a failed column read leaves the
// flag as it was and the read-back still succeeds.
void ReadHivePartitioning(TargetOperations& operations, structVxlObject& object, structVxlStorage& storage) {
    auto columns = MakeColumnList();
    if (!operations.GetDatabaseColumns(object, *columns)) {
        return;
    }
    // Cleared only once the columns have been read, so that a table without partition columns
    // loses a flag set earlier.
    storage.options.isPartitioned = 0;
    // The columns are numbered from 1, so the loop includes count and passes over entry 0. One
    // flagged column is enough.
    for (int i = 1; i <= columns->count; ++i) {
        if (columns->columns[i].partitionFlag) {
            storage.options.isPartitioned = 1;
        }
    }
}

// Picks the branch by the effective database type. False means the branch has failed; Hive gives
// true whatever its column read did, and a type without a branch gives true with both records
// untouched.
bool ReadStorageOfType(TargetOperations& operations, structVxlObject& object, structVxlStorage& storage) {
    switch (object.effectiveDbType) {
        case DbPdw:
            return ReadPdwDistribution(operations, object, storage);
        case DbGreenplum:
        case DbParAccel:
            return ReadPostgresFamilyStorage(operations, object, storage);
        case DbSqlServer:
            return ReadSqlServerFilegroup(operations, object);
        case DbDb2:
        case DbOracle:
            return ReadDb2OrOracleStorage(operations, object, storage);
        case DbTeradata:
            return ReadTeradataDefinition(operations, object, storage);
        case DbNetezza:
            return ReadNetezzaDistribution(operations, object, storage);
        case DbHive:
            ReadHivePartitioning(operations, object, storage);
            return true;
        default:
            return true;
    }
}

}  // namespace

// Reads the storage of one table into both records: the tablespace or filegroup goes to the
// object, the other settings to the storage. Views return true at once, before the diagnostics are
// cleared, and keep their loaded flag as it was. For other objects the flag is false during the
// read and becomes true only at the end, so after a failure it does not vouch for older settings
// still in the record.
bool TargetOperations::GetTargetTableStorage(structVxlObject& object, structVxlStorage& storage) {
    if (IsObjectType(object.objType, Orlevant::ObjectType::View) ||
        IsObjectType(object.objType, Orlevant::ObjectType::DimensionView)) {
        return true;
    }
    lastRetCode = 0;
    ClearDiagnostics();
    storage.loaded = false;
    // The order matters: when the names fail the limit check, no catalog is queried with them.
    if (!CatalogNamesWithinServerLimit(object) || !ReadStorageOfType(*this, object, storage)) {
        return false;
    }
    storage.loaded = true;
    return true;
}

}  // namespace Orlevant::TargetAccess

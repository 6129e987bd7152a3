// The storage record of a table: its row's storage columns, options, indexes and distribution.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SqlColumnTemplate.h"
#include "_COMMON/SqlPlaceholders.h"
#include "_COMMON/VxlStorage.h"

namespace {

using Orlevant::ObjectType;

// Clears what an earlier load left behind but keeps objType, objKey and dbType, which tell the
// load what table to read. A new text or number read from the repository has to be added here too,
// or a table without a row would show the previous table's value.
void ResetStorage(structVxlStorage& storage) {
    storage.loaded = false;
    storage.options.text.Empty();
    for (CString* text : {&storage.postFix, &storage.bufferPool, &storage.dataBlockSize, &storage.indexKindText,
                          &storage.indexName, &storage.indexColumns, &storage.distributionKind,
                          &storage.distributionColumns, &storage.organizeColumns, &storage.partFunction,
                          &storage.partScheme, &storage.indexSpace}) {
        text->Empty();
    }
    storage.initialKb = storage.nextKb = storage.minExtents = storage.maxExtents = 0;
    storage.pctIncrease = storage.pctFree = 0;
    storage.multiset = storage.fallback = false;
    storage.indexKey = storage.indexPresent = storage.indexUnique = 0;
}

// "The <what> of object <key>", how a refusal names a text of the table's row.
CString StorageTextWhat(const char* what, const structVxlStorage& storage) {
    CString text;
    text.Format("The %s of object %d", what, storage.objKey);
    return text;
}

// The index and distribution fields that the table's database type keeps.
bool ReadIndexAndDistribution(CVxlMetaCom& meta, structVxlStorage& storage, bool primaryIndexDefault) {
    // Only the database types named here cause queries; for the others the fields stay reset and
    // the result is true. DbPdw takes both a clustered index and a distribution, so its two
    // branches are separate tests and not alternatives.
    const int type = storage.objType;
    const int key = storage.objKey;
    const int dbType = storage.dbType;
    if (dbType == DbTeradata) {
        if (!meta.GetPrimaryIndex(type, key, storage.indexKey, storage.indexName, storage.indexPresent,
                                  storage.indexUnique, storage.indexColumns, primaryIndexDefault ? 1 : 0)) {
            return false;
        }
        // The text follows from the two flags GetPrimaryIndex has just set: present 0 gives NOPI
        // whatever the unique flag says, present 1 with unique 1 gives UPI, and present 1 with
        // unique 0 gives NUPI.
        storage.indexKindText = "No Primary Index (NOPI)";
        if (storage.indexPresent != 0) {
            storage.indexKindText =
                storage.indexUnique != 0 ? "Unique Primary Index (UPI)" : "Non-Unique Primary Index (NUPI)";
        }
    }
    // GetClusteredIndex supplies the kind text itself, so nothing is derived from the flags as it
    // is for Teradata.
    if (dbType == DbPdw && !meta.GetClusteredIndex(DbPdw, type, key, storage.indexKey, storage.indexPresent,
                                                   storage.indexName, storage.indexKindText, storage.indexColumns)) {
        return false;
    }
    if ((dbType == DbNetezza || dbType == DbGreenplum || dbType == DbPdw) &&
        !meta.GetDistribution(dbType, type, key, storage.distributionKind, storage.distributionColumns)) {
        return false;
    }
    // Only Netezza has organize columns to read; every other type is done at this point and
    // succeeds.
    return dbType != DbNetezza || meta.GetFlaggedColumnNames(type, key, storage.organizeColumns);
}

// The query of the storage columns of the table's row, whose missing columns read as NULL.
CString StorageTableRowSql(const structVxlStorage& storage) {
    // The select list and the column numbers bound in ReadStorageTableRow go together: 1 to 6 are
    // the numbers, 7 to 13 the texts. A column added or moved here has to be moved there as well.
    CString sql;
    sql.Format("SELECT vx_ZA_initial_kb, vx_ZA_next_kb, vx_ZA_min_extents, vx_ZA_max_extents, "
               "vx_ZA_pct_increase, vx_ZA_pct_free, vx_ZA_post_fix, vx_ZA_multiset_ind, vx_ZA_fallback_ind, "
               "vx_ZA_data_block_size, vx_ZA_attributes, vx_ZA_indexspace , vx_ZA_type_ind FROM vx_ZAAA_tab "
               "WHERE vx_ZA_obj_key = %d ",
               storage.objKey);
    // The placeholders are filled in for the object type first, so MapColumnTemplate works on the
    // finished statement. It changes sql in place.
    sql = ReplaceMetaTablePlaceholders(sql, storage.objType, "TABLE") + MetaTerminator;
    MapColumnTemplate(sql, MetaDatabaseType, "TABLE");
    return sql;
}

// The storage columns of the table's row; a missing row leaves them reset and typeInd empty.
bool ReadStorageTableRow(CVxlMetaCom& meta, structVxlStorage& storage, CString& typeInd) {
    const CString sql = StorageTableRowSql(storage);
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn initialKb, nextKb, minExtents, maxExtents, pctIncrease, pctFree;
    // A clause or option text cut at its width would create the table otherwise,
    // a cut index space put its indexes in another; an indicator stored longer
    // than its letter is none this reader knows.
    StoredTextColumn postFix(StoredText::TablePostFix), attributes(StoredText::TableStorageAttributes);
    StoredTextColumn dataBlockSize(StoredText::TableDataBlockSize);
    StoredTextColumn multiset(StoredText::TableMultisetIndicator), fallback(StoredText::TableFallbackIndicator);
    StoredTextColumn typeIndicator(StoredText::TableTypeIndicator);
    StoredTextColumn indexSpace(StoredText::TableIndexSpace);
    // The array order is the order of the first six selected columns, so initialKb is column 1 and
    // pctFree column 6.
    IntColumn* numbers[] = {&initialKb, &nextKb, &minExtents, &maxExtents, &pctIncrease, &pctFree};
    for (int i = 0; i < 6; ++i) {
        statement.Bind(i + 1, *numbers[i]);
    }
    postFix.BindTo(statement, 7);
    multiset.BindTo(statement, 8);
    fallback.BindTo(statement, 9);
    dataBlockSize.BindTo(statement, 10);
    attributes.BindTo(statement, 11);
    indexSpace.BindTo(statement, 12);
    typeIndicator.BindTo(statement, 13);
    const FetchResult fetched = ReadFirstRow(statement, sql, "Attempt to find table storage properties has failed!\n",
                                             "Attempt to read table storage properties has failed!\n");
    // End and Failed both leave here with the fields still reset, but only Failed makes the load
    // fail.
    if (fetched != FetchResult::Row) {
        return fetched == FetchResult::End;
    }
    CString postFixText, multisetFlag, fallbackFlag, blockSize, options, space, type;
    // The texts go into locals first, so one refused text leaves none of this row's values in
    // storage.
    if (ReportRefusal(meta,
                      ReadStoredTexts({{postFix, postFixText, StorageTextWhat("post-fix clause", storage)},
                                       {multiset, multisetFlag, StorageTextWhat("multiset indicator", storage)},
                                       {fallback, fallbackFlag, StorageTextWhat("fallback indicator", storage)},
                                       {dataBlockSize, blockSize, StorageTextWhat("data block size", storage)},
                                       {attributes, options, StorageTextWhat("storage option text", storage)},
                                       {indexSpace, space, StorageTextWhat("index space", storage)},
                                       {typeIndicator, type, StorageTextWhat("type indicator", storage)}}))) {
        return false;
    }
    const int dbType = storage.dbType;
    storage.initialKb = initialKb.Value();
    storage.nextKb = nextKb.Value();
    storage.minExtents = minExtents.Value();
    storage.maxExtents = maxExtents.Value();
    storage.pctIncrease = pctIncrease.Value();
    // A missing percent free becomes -1 for DB2 and Teradata, which keeps it apart from a stored
    // 0. For the other types a missing value and a stored 0 both read as 0.
    storage.pctFree = pctFree.IsNull() ? (dbType == DbDb2 || dbType == DbTeradata ? -1 : 0) : pctFree.Value();
    // Oracle keeps the percent free in the thousands of the percent increase.
    if (dbType == DbOracle && storage.pctIncrease > 1000) {
        // A stored 10050 gives 10 percent free and an increase of 50. The division has to come
        // before the remainder, which overwrites the combined value. The result replaces whatever
        // the percent free column held, and a value of 1000 or less is left as it is.
        storage.pctFree = storage.pctIncrease / 1000;
        storage.pctIncrease %= 1000;
    }
    storage.postFix = postFixText;
    // Only a capital Y sets these two flags; a null or any other letter reads as false.
    storage.multiset = multisetFlag == "Y";
    storage.fallback = fallbackFlag == "Y";
    storage.dataBlockSize = blockSize;
    storage.options.text = options;
    storage.indexSpace = space;
    typeInd = type;
    return true;
}

// Partitioned fact tables are marked by their type indicator; a database that cannot
// partition the type, or an exchange partition, never counts as partitioned.
void SettlePartitionedFlag(structVxlStorage& storage, const CString& typeInd) {
    // The second test overrides the first, so the order matters: a fact table marked P ends up as
    // 0 when its database cannot partition the type. When neither test applies, the value already
    // in the options stands.
    if (IsObjectType(storage.objType, ObjectType::FactTable) && (typeInd == "P" || typeInd == "Q")) {
        storage.options.isPartitioned = 1;
    }
    if (!SupportsPartitioning(storage.objType, storage.dbType) || typeInd == "E") {
        storage.options.isPartitioned = 0;
    }
}

// The buffer-pool indicator of an Oracle dimension; no row leaves it empty.
bool ReadBufferPool(CVxlMetaCom& meta, structVxlStorage& storage) {
    CString sql;
    sql.Format("SELECT vx_ZA_buffer_pool_ind FROM vx_ZAAA_tab WHERE vx_ZA_obj_key = %d ", storage.objKey);
    sql = ReplaceMetaTablePlaceholders(sql, storage.objType, "TABLE") + MetaTerminator;
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    // An indicator stored longer than its letter would, cut, name a pool it does not.
    StoredTextColumn bufferPool(StoredText::TableBufferPoolIndicator);
    bufferPool.BindTo(statement, 1);
    const FetchResult fetched = ReadFirstRow(statement, sql, "Attempt to find buffer pool has failed!\n",
                                             "Attempt to read buffer pool has failed!\n");
    // The raw indicator goes straight into storage.bufferPool, where GetTableStorageProperties
    // picks it up and replaces it with the display name.
    if (fetched == FetchResult::Row &&
        ReportRefusal(meta, bufferPool.Read(storage.bufferPool, StorageTextWhat("buffer pool indicator", storage)))) {
        return false;
    }
    return fetched != FetchResult::Failed;
}

// The display name of a buffer-pool indicator, in any letter case.
CString BufferPoolName(CString indicator) {
    // The parameter is a copy, so the caller's text keeps its case. An empty indicator, as left by
    // a missing row, matches no letter and gives "(None)".
    indicator.MakeUpper();
    return indicator == "K"   ? "Keep"
           : indicator == "R" ? "Recycle"
           : indicator == "D" ? "Default"
                              : "(None)";
}

// The partition function and scheme of a partitioned SQL Server table, trimmed.
bool ReadPartitioning(CVxlMetaCom& meta, structVxlStorage& storage) {
    CString sql;
    sql.Format("SELECT vx_ZA_part_function, vx_ZA_part_scheme FROM vx_ZAAA_tab WHERE vx_ZA_obj_key = %d ",
               storage.objKey);
    sql = ReplaceMetaTablePlaceholders(sql, storage.objType, "TABLE") + MetaTerminator;
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    // A statement cut at its width would partition the table otherwise, or fail at the target.
    StoredTextColumn function(StoredText::TablePartitionFunction), scheme(StoredText::TablePartitionScheme);
    function.BindTo(statement, 1);
    scheme.BindTo(statement, 2);
    const FetchResult fetched = ReadFirstRow(statement, sql, "Attempt to find partitioning has failed!\n",
                                             "Attempt to read partitioning has failed!\n");
    if (fetched == FetchResult::Row) {
        // The texts are read straight into storage, one after the other. A refused scheme
        // therefore leaves the function filled in, but the load fails and loaded stays false.
        if (ReportRefusal(meta, ReadStoredTexts({{function, storage.partFunction,
                                                  StorageTextWhat("partition function", storage)},
                                                 {scheme, storage.partScheme,
                                                  StorageTextWhat("partition scheme", storage)}}))) {
            return false;
        }
        // A text of blanks becomes empty here, so it looks the same as one that is not set.
        storage.partFunction.Trim();
        storage.partScheme.Trim();
    }
    return fetched != FetchResult::Failed;
}

}  // namespace

// Fills storage for the object named by its objType, objKey and dbType. The steps build on each
// other: the table's row supplies the option text and type indicator, the parsed options and the
// indicator settle whether the table is partitioned, and that decides whether the partitioning is
// read. Fields filled before a failing step are not taken back, so after a false return only
// loaded, which is then false, tells whether the record is complete.
bool CVxlMetaCom::GetTableStorageProperties(structVxlStorage& storage, bool primaryIndexDefault) {
    ResetStorage(storage);
    // Resolved before any other step, because the choice of queries depends on the database type.
    // The resolved type is written back and stays in storage for the caller.
    if (storage.dbType == DbLocal) {
        storage.dbType = MetaDatabaseType;
    }
    const int type = storage.objType;
    // An object that is neither a view nor a physical table has no storage record. The result is
    // false, with no error reported here.
    if (!IsViewObjectType(type) && !IsPhysicalTableObjectType(type)) {
        return false;
    }
    // Placed ahead of the exit for views, so views get these properties too.
    GetHiveStorageProperties(storage.objKey, storage.hive);
    // A view takes nothing from the table queries below; its other fields stay reset and it counts
    // as loaded.
    if (IsViewObjectType(type)) {
        storage.loaded = true;
        return true;
    }
    if (!ReadIndexAndDistribution(*this, storage, primaryIndexDefault)) {
        return false;
    }
    CString typeInd;
    if (!ReadStorageTableRow(*this, storage, typeInd)) {
        return false;
    }
    // Needs the option text that ReadStorageTableRow has just stored, and has to come before
    // SettlePartitionedFlag, whose type indicator rules have the last word on isPartitioned.
    ParseStorageOptions(storage.options);
    SettlePartitionedFlag(storage, typeInd);
    if (storage.dbType == DbHive && !GetHiveColumnStorage(storage)) {
        return false;
    }
    // The tests run left to right, so the query is sent only for an Oracle dimension.
    if (storage.dbType == DbOracle && IsObjectType(type, ObjectType::Dimension) && !ReadBufferPool(*this, storage)) {
        return false;
    }
    // Runs for every table, not only Oracle dimensions. The others still have the empty text from
    // ResetStorage and get "(None)".
    storage.bufferPool = BufferPoolName(storage.bufferPool);
    // Relies on the settled isPartitioned, so it cannot move above SettlePartitionedFlag. For an
    // unpartitioned table the function and scheme stay empty.
    if (storage.dbType == DbSqlServer && storage.options.isPartitioned != 0 && !ReadPartitioning(*this, storage)) {
        return false;
    }
    storage.loaded = true;
    return true;
}

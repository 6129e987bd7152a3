// Primary, clustered and other indexes of a table, its distribution and index owners.
#include <ctime>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/DisplayNames.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SqlDialectMacros.h"
#include "_COMMON/SqlPlaceholders.h"
#include "_COMMON/VxlIndexList.h"

namespace {

// Added to the current time by the End Month test in IsDue, which looks at the date one such step
// later.
constexpr std::time_t kSecondsPerDay = 86400;

// The names of the table's primary-index or distribution-key columns, in order.
bool ReadKeyColumns(CVxlMetaCom& meta, int objectType, int objectKey, const CString& findMessage,
                    const CString& readMessage, CString& columns) {
    // The indicator column does two jobs here: it marks a column as part of the key, and ORDER BY
    // sorts the marked columns by it, so the list comes out in key order.
    CString sql;
    sql.Format("SELECT vx_ZA_col_name FROM vx_ZAAA_col WHERE vx_ZA_obj_key = %d", objectKey);
    // Oracle treats an empty string as NULL, so a blank indicator becomes NULL once trimmed and
    // NVL turns it into 'N'. One condition therefore drops null, blank and N alike.
    if (MetaDatabaseType == DbOracle) {
        sql += " AND NVL(LTRIM(RTRIM(vx_ZA_primary_index_ind)),'N') <> 'N' ";
    } else {
        // Elsewhere an empty string is a value of its own, so a blank indicator needs its own
        // condition. NULL becomes 'N' and falls to the first test, a lone '0' to the second, and
        // an indicator of spaces to the third, where it is trimmed to ''.
        sql += " AND COALESCE(vx_ZA_primary_index_ind,'N') <> 'N'  AND COALESCE(vx_ZA_primary_index_ind,'N') <> '0' ";
        sql += MetaDatabaseType == DbTeradata
                   ? " AND COALESCE( TRIM ( BOTH FROM vx_ZA_primary_index_ind),'N') <> '' "
                   : " AND COALESCE( LTRIM ( RTRIM ( vx_ZA_primary_index_ind)),'N') <> '' ";
    }
    sql += " ORDER BY vx_ZA_primary_index_ind";
    sql = ReplaceMetaTablePlaceholders(sql, objectType, "COLUMN") + MetaTerminator;
    CString what;
    what.Format("A key column name of object %d", objectKey);
    // Names are appended to columns, so callers pass in an empty string. A table without marked
    // columns is no failure: the result is true and columns stays empty.
    return ReadStoredNameList(meta, sql, StoredText::ColumnName, what, findMessage, readMessage, columns);
}

// The columns of one index, in order.
bool ReadIndexColumns(CVxlMetaCom& meta, int indexKey, const CString& findMessage, const CString& readMessage,
                      CString& columns) {
    // The column number sets the order, and the order of the names is part of the index
    // definition, so the sort must stay.
    CString sql;
    sql.Format("SELECT ic_column FROM %svx_index_col WHERE ic_index_key = %d ORDER BY ic_column_no%s",
               MetaSchema.GetString(), indexKey, MetaTerminator.GetString());
    CString what;
    what.Format("A column name of index %d", indexKey);
    return ReadStoredNameList(meta, sql, StoredText::IndexColumnName, what, findMessage, readMessage, columns);
}

// "The <what> of index <key>", how a refusal names an index's text.
CString IndexTextWhat(const char* what, int indexKey) {
    CString text;
    text.Format("The %s of index %d", what, indexKey);
    return text;
}

// The count and the three arrays describe the same entries and must be emptied together. The
// list's objKey is left alone because GetIndexesToProcess clears the list first and only then
// reads the key to search by from it.
void ClearIndexList(structVxlIndexList& indexes) {
    indexes.count = 0;
    indexes.indexKeys.RemoveAll();
    indexes.indexNames.RemoveAll();
    indexes.preDropFlags.RemoveAll();
}

// The one-letter code of the table's row (unique primary index, or distribution).
bool ReadTableCode(CVxlMetaCom& meta, int objectType, int objectKey, const CString& findMessage,
                   const CString& readMessage, CString& code, bool& found) {
    // One column serves two callers: GetPrimaryIndex takes its code as the unique flag, while
    // GetDistribution hands it to NetezzaDistributionName to get the kind of distribution.
    CString sql;
    sql.Format("SELECT vx_ZA_primary_index_unique FROM   vx_ZAAA_tab WHERE vx_ZA_obj_key = %d ", objectKey);
    sql = ReplaceMetaTablePlaceholders(sql, objectType, "TABLE") + MetaTerminator;
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    // A code stored longer than its letter is none this reader knows.
    StoredTextColumn value(StoredText::TablePrimaryIndexCode);
    value.BindTo(statement, 1);
    const FetchResult fetched = ReadFirstRow(statement, sql, findMessage, readMessage);
    if (fetched == FetchResult::Failed) {
        return false;
    }
    // A missing row is a success with found false and an empty code. The return below then skips
    // the read, since the bound column holds no row's value. With a row, a refused code makes the
    // result false even though found is already true.
    found = fetched == FetchResult::Row;
    code.Empty();
    CString what;
    what.Format("The primary index code of object %d", objectKey);
    return !found || !ReportRefusal(meta, value.Read(code, what));
}

// Whether a rebuild frequency falls due on the local date of now.
bool IsDue(CString frequency, std::time_t now) {
    // Names are compared as whole texts in any letter case, so the caller has to trim padding
    // first. Daily is answered before the calendar is consulted.
    if (frequency.CompareNoCase("Daily") == 0) {
        return true;
    }
    // localtime may return the same static buffer on each call. The second call in the End Month
    // branch can overwrite what today points to, so today must not be read after it.
    const std::tm* today = std::localtime(&now);
    if (today == nullptr) {
        return false;
    }
    // Frequency 2 is Monday; tm_wday counts from Sunday, which is frequency 8.
    const int weekdayFrequency = today->tm_wday == 0 ? 8 : today->tm_wday + 1;
    // On a Wednesday tm_wday is 3, so the frequency is 4 and the text has to match the name given
    // for 4. On a Sunday tm_wday is 0, which would give 1 without the special case for 8.
    if (frequency.CompareNoCase(ScheduleFrequencyName(weekdayFrequency)) == 0) {
        return true;
    }
    if (frequency.CompareNoCase("Start Month") == 0) {
        return today->tm_mday == 1;
    }
    // The last day of a month is found without a table of month lengths: it is the day whose
    // tomorrow is a first. On 31 January the later date is 1 February, so the index is due; on 30
    // January it is the 31st, so it is not.
    if (frequency.CompareNoCase("End Month") == 0) {
        const std::time_t later = now + kSecondsPerDay;
        const std::tm* tomorrow = std::localtime(&later);
        return tomorrow != nullptr && tomorrow->tm_mday == 1;
    }
    return false;
}

}  // namespace

// Looks for an index header of type P first and, without one, falls back to the table's own row
// and its marked columns. Results gather in locals and reach the caller's variables only at the
// end, so a false return leaves those as they were. A returned indexKey of 0 means that no header
// was found.
bool CVxlMetaCom::GetPrimaryIndex(int objectType, int objectKey, int& indexKey, CString& indexName, int& hasIndex,
                                  int& unique, CString& indexColumns, int hasIndexDefault) {
    int key = 0;
    CString name;
    CString columns;
    int isUnique = 0;
    // The default survives only when there is neither a header nor a marked key column. A header
    // decides by its active flag, and marked columns set this to 1.
    int present = hasIndexDefault;
    {
        // The block ends this statement's life before the helpers below take statements of their
        // own.
        CString sql;
        sql.Format("SELECT ih_index_key, ih_index_name, ih_unique, ih_active FROM %svx_index_header "
                   "WHERE ih_obj_key =  %d AND ih_index_type = 'P'%s",
                   MetaSchema.GetString(), objectKey, MetaTerminator.GetString());
        MetaStatement statement(*this);
        if (!statement.Acquired()) {
            return false;
        }
        IntColumn keyColumn;
        // A name cut at its width would be another index's; a flag stored longer
        // than its letter is no "Y".
        StoredTextColumn nameColumn(StoredText::IndexName), uniqueColumn(StoredText::IndexUnique);
        StoredTextColumn activeColumn(StoredText::IndexActive);
        statement.Bind(1, keyColumn);
        nameColumn.BindTo(statement, 2);
        uniqueColumn.BindTo(statement, 3);
        activeColumn.BindTo(statement, 4);
        switch (ReadFirstRow(statement, sql, "Attempt to find index for PI has failed!\n",
                             "Attempt to read index for PI has failed!\n")) {
            case FetchResult::Failed: return false;
            case FetchResult::End: break;
            case FetchResult::Row: {
                const int read = keyColumn.Value();
                CString uniqueFlag, activeFlag;
                const CString refusal =
                    ReadStoredTexts({{nameColumn, name, IndexTextWhat("name", read)},
                                     {uniqueColumn, uniqueFlag, IndexTextWhat("unique flag", read)},
                                     {activeColumn, activeFlag, IndexTextWhat("active flag", read)}});
                if (ReportRefusal(*this, refusal)) {
                    return false;
                }
                key = read;
                // Only a capital Y counts for either flag. An inactive header gives present 0 but
                // still supplies its key, name and columns, so callers have to look at hasIndex
                // and not at the key.
                isUnique = uniqueFlag == "Y" ? 1 : 0;
                present = activeFlag == "Y" ? 1 : 0;
                break;
            }
        }
    }
    if (key != 0) {
        if (!ReadIndexColumns(*this, key, "Attempt to find index columns for PI has failed!\n",
                              "Attempt to read index columns for PI has failed!\n", columns)) {
            return false;
        }
    } else {
        CString code;
        bool found = false;
        if (!ReadTableCode(*this, objectType, objectKey, "Attempt to find PI unique setting has failed!\n",
                           "Attempt to read PI unique setting has failed!\n", code, found)) {
            return false;
        }
        // Without a table row isUnique keeps its 0, and the key columns are still looked up.
        if (found) {
            isUnique = code == "Y" ? 1 : 0;
        }
        if (!ReadKeyColumns(*this, objectType, objectKey, "Attempt to find PI Columns has failed!\n",
                            "Attempt to read PI Columns has failed!\n", columns)) {
            return false;
        }
        // Marked columns alone are enough for an index to count as present, even when
        // hasIndexDefault is 0.
        if (!columns.IsEmpty()) {
            present = 1;
        }
    }
    indexKey = key;
    unique = isUnique;
    indexName = name;
    indexColumns = columns;
    hasIndex = present;
    return true;
}

// Outputs are written in stages, unlike in GetPrimaryIndex. The header's values are set before the
// index columns are read, so a failure there returns false with the key, name and description
// already changed. Without a header only hasIndex and indexDescription are set, and the key, name
// and columns keep what the caller put in them.
bool CVxlMetaCom::GetClusteredIndex(int /*dbType*/, int objectType, int objectKey, int& indexKey, int& hasIndex,
                                    CString& indexName, CString& indexDescription, CString& indexColumns) {
    CString sql;
    // The doubled percent signs come out of Format as single ones, leaving %VXCOALESCE% for
    // TranslateSqlDialectMacros to replace, so the translation has to follow the formatting. 'Y'
    // sorts above 'N', which is why DESC puts an active index in the first row, the one row read.
    sql.Format("SELECT ih_index_key, ih_index_name, ih_index_type, %%VXCOALESCE%%(ih_active,'N'), ih_clustered_ind, "
               "ih_index_options FROM %svx_index_header WHERE ih_obj_key =  %d "
               "AND %%VXCOALESCE%%(ih_clustered_ind,'N') = 'Y' ORDER BY %%VXCOALESCE%%(ih_active,'N') DESC%s",
               MetaSchema.GetString(), objectKey, MetaTerminator.GetString());
    sql = TranslateSqlDialectMacros(sql, RepositoryDatabaseType);
    int key = 0;
    {
        MetaStatement statement(*this);
        if (!statement.Acquired()) {
            return false;
        }
        IntColumn keyColumn;
        // A name cut at its width would be another index's, options cut short
        // another kind of index; a flag stored longer than its letter is no "Y".
        StoredTextColumn name(StoredText::IndexName), options(StoredText::IndexOptions);
        StoredTextColumn type(StoredText::IndexType), active(StoredText::IndexActive);
        StoredTextColumn clustered(StoredText::IndexClustered);
        statement.Bind(1, keyColumn);
        name.BindTo(statement, 2);
        type.BindTo(statement, 3);
        active.BindTo(statement, 4);
        clustered.BindTo(statement, 5);
        options.BindTo(statement, 6);
        // An active index comes first; only it counts.
        switch (ReadFirstRow(statement, sql, "Attempt to find index for Table Index has failed!\n",
                             "Attempt to read index for Table Index has failed!\n")) {
            case FetchResult::Failed: return false;
            case FetchResult::End: break;
            case FetchResult::Row: {
                key = keyColumn.Value();
                CString readName, typeCode, activeFlag, clusteredFlag, optionText;
                const CString refusal =
                    ReadStoredTexts({{name, readName, IndexTextWhat("name", key)},
                                     {type, typeCode, IndexTextWhat("type", key)},
                                     {active, activeFlag, IndexTextWhat("active flag", key)},
                                     {clustered, clusteredFlag, IndexTextWhat("clustered flag", key)},
                                     {options, optionText, IndexTextWhat("option text", key)}});
                if (ReportRefusal(*this, refusal)) {
                    return false;
                }
                indexKey = key;
                indexName = readName;
                // An inactive index still passes on its key, name, description and columns, with
                // hasIndex 0.
                hasIndex = activeFlag == "Y" ? 1 : 0;
                // The query already asks for 'Y', so Heap remains only for a flag that the
                // database compares as equal but this exact test does not, such as 'y' under a
                // collation that ignores case.
                indexDescription = "Heap";
                if (clusteredFlag == "Y") {
                    // MakeLower changes the string in place, so the search works on a copy. An
                    // option text containing "ColumnStore=True" becomes "columnstore=true", which
                    // contains the searched part and gives the columnstore description.
                    CString lowered = optionText;
                    indexDescription = lowered.MakeLower().Find("columnstore=tr") >= 0 ? "Clustered Columnstore Index"
                                                                                     : "Clustered Index";
                }
                break;
            }
        }
    }
    // A table without a clustered index header is taken to have a clustered columnstore index,
    // except a load table, which gets hasIndex 0. The description is set in both cases, so
    // hasIndex has to be checked before it is used. There is no key to look up columns by, hence
    // the early return.
    if (key == 0) {
        indexDescription = "Clustered Columnstore Index";
        hasIndex = IsObjectType(objectType, Orlevant::ObjectType::LoadTable) ? 0 : 1;
        return true;
    }
    CString columns;
    if (!ReadIndexColumns(*this, key, "Attempt to find index columns for Table Index has failed!\n",
                          "Attempt to read index columns for PI has failed!\n", columns)) {
        return false;
    }
    indexColumns = columns;
    return true;
}

// The code in the table's row decides the kind of distribution, and only a HASH kind has columns
// to read. Both outputs are set together at the end, so a failure leaves them unchanged.
bool CVxlMetaCom::GetDistribution(int dbType, int objectType, int objectKey, CString& distributionType,
                                  CString& distributionColumns) {
    CString code;
    bool found = false;
    if (!ReadTableCode(*this, objectType, objectKey, "Attempt to find distribution type has failed!\n",
                       "Attempt to read distribution type has failed!\n", code, found)) {
        return false;
    }
    // Without a table row the kind is empty, the column query is skipped, and the call succeeds
    // with both outputs empty.
    const CString kind = found ? NetezzaDistributionName(dbType, objectType, code) : CString();
    CString columns;
    // The order of the operands matters: ReadKeyColumns runs only for HASH. It reads the same
    // marked columns that GetPrimaryIndex uses as primary index columns.
    if (kind.CompareNoCase("HASH") == 0 &&
        !ReadKeyColumns(*this, objectType, objectKey, "Attempt to find distribution columns has failed!\n",
                        "Attempt to read distribution columns has failed!\n", columns)) {
        return false;
    }
    distributionType = kind;
    distributionColumns = columns;
    return true;
}

// On entry objKey holds the key of an index; on success object has been looked up under the key of
// the table that owns it.
bool CVxlMetaCom::GetIndexOwner(structVxlObject& object) {
    CString sql;
    sql.Format("SELECT ih_obj_key FROM   %svx_index_header WHERE  ih_index_key = %d ", MetaSchema.GetString(),
               object.objKey);
    sql = TranslateSqlDialectMacros(sql, RepositoryDatabaseType) + MetaTerminator;
    int owner = 0;
    {
        MetaStatement statement(*this);
        if (!statement.Acquired()) {
            return false;
        }
        IntColumn ownerKey;
        statement.Bind(1, ownerKey);
        if (!ReadRows(statement, sql, "Attempt to find index owner has failed!\n",
                      "Attempt to read index owner has failed!\n", [&] { owner = ownerKey.Value(); })) {
            return false;
        }
    }
    // Zero means that no row gave an owner. The result is false, as for a failed query, but no
    // error is reported here.
    if (owner == 0) {
        return false;
    }
    // The index key is replaced before the lookup, so when GetObject does not find the owner,
    // object is left with the owner's key. A caller that still needs the index key has to keep its
    // own copy.
    object.objKey = owner;
    ObjectLookupResult result;
    const structVxlObjectLookup lookup{IsObjectType(object.objType, Orlevant::ObjectType::SourceMapping) ? 1 : 0, false, false, false};
    return GetObject(result, object, lookup) == ObjectLookupResult::Found;
}

// The meaning of indexes.objKey depends on byIndexKey: the key of one index when true, the key of
// a table when false. For a single index the active, primary, pre-drop and due filters are all
// passed over, so an index asked for by key is listed even when inactive or not due.
bool CVxlMetaCom::GetIndexesToProcess(structVxlObject& /*object*/, bool byIndexKey, structVxlIndexList& indexes,
                                      bool preDropOnly, bool dueOnly, bool excludePrimary) {
    ClearIndexList(indexes);
    // The clock is read once, so every row is judged by the same date even if the loop runs past
    // midnight.
    const std::time_t now = dueDateClock();
    CString sql;
    sql.Format("SELECT ih_index_name, ih_index_key, ih_pre_drop_flag, ih_rebuild_freq FROM   %svx_index_header ",
               MetaSchema.GetString());
    if (byIndexKey) {
        sql.AppendFormat("WHERE  ih_index_key = %d ", indexes.objKey);
    } else {
        // Percent signs are doubled here because the text goes through AppendFormat. The pieces
        // added with += below are not formatted and carry single ones; both forms reach the macro
        // translation alike.
        sql.AppendFormat("WHERE  ih_obj_key = %d AND    %%VXCOALESCE%%(ih_active,'N')      = 'Y' ", indexes.objKey);
        if (excludePrimary) {
            sql += "AND    %VXCOALESCE%(ih_index_type,'N') <> 'P' ";
        }
        if (preDropOnly) {
            sql += "AND    %VXCOALESCE%(ih_pre_drop_flag,'N') = 'Y'";
        }
        // 'Y' sorts before 'N' in descending order, so a clustered index leads the list.
        sql += " ORDER BY %VXCOALESCE%(ih_clustered_ind,'N') DESC";
    }
    sql = TranslateSqlDialectMacros(sql, RepositoryDatabaseType) + MetaTerminator;
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    // A name cut at its width would drop or rebuild another index; a cut frequency
    // would fall due on another day.
    StoredTextColumn name(StoredText::IndexName), preDrop(StoredText::IndexPreDrop);
    StoredTextColumn frequency(StoredText::IndexRebuildFrequency);
    IntColumn key;
    name.BindTo(statement, 1);
    statement.Bind(2, key);
    preDrop.BindTo(statement, 3);
    frequency.BindTo(statement, 4);
    CString refusal;
    const bool read = ReadRows(
        statement, sql, "Attempt to find all indexes has failed!\n", "Attempt to read indexes has failed!\n", [&] {
            CString indexName, preDropFlag, rebuild;
            // The remaining rows are still delivered after a refusal, so they are passed over
            // here. This keeps the first refusal as the one reported.
            if (!refusal.IsEmpty()) {
                return;
            }
            refusal = ReadStoredTexts({{name, indexName, IndexTextWhat("name", key.Value())},
                                       {preDrop, preDropFlag, IndexTextWhat("pre-drop flag", key.Value())},
                                       {frequency, rebuild, IndexTextWhat("rebuild frequency", key.Value())}});
            // A row without a name or with a key below 1 is skipped without an error. The cast to
            // unsigned in the Append below relies on this check.
            if (!refusal.IsEmpty() || indexName.IsEmpty() || key.Value() < 1) {
                return;
            }
            const bool isPreDrop = preDropFlag == "Y";
            // IsDue compares whole texts, so a padded "Daily  " would match nothing without the
            // trim.
            rebuild.TrimRight();
            // The pre-drop flag outweighs the frequency. With dueOnly set on a Tuesday, a Monday
            // index is left out, but the same index flagged for pre-drop is listed.
            if (dueOnly && !byIndexKey && !isPreDrop && !IsDue(rebuild, now)) {
                return;
            }
            indexes.Append(static_cast<unsigned int>(key.Value()), indexName, isPreDrop);
        });
    // When reading failed, ReportRefusal is not called, so the error of the query stands.
    if (!read || ReportRefusal(*this, refusal)) {
        // Half a list would pass for the indexes to drop or rebuild.
        ClearIndexList(indexes);
        return false;
    }
    return true;
}

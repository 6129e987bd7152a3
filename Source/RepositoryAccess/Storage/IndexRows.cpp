// Reading an index's header row and its columns from the repository.
#include "RepositoryAccess/IndexRows.h"

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/SqlDialectMacros.h"

namespace {

// The rows the header query reads: "FROM ... WHERE ..." and the terminator.
CString HeaderSource(int indexKey) {
    // HeaderQuery and HeaderCheck both build on this text, so the stored-value check looks at the
    // same row that is read afterwards. The terminator is already part of it, which means nothing
    // can be added behind the result.
    CString source;
    source.Format("FROM  %svx_index_header WHERE ih_index_key = %d ", MetaSchema.GetString(), indexKey);
    return source + MetaTerminator;
}

// The order of the select list is a contract with HeaderColumns::BindTo, which binds by position.
// A column added here needs its binding at the same place there, or the columns after it land in
// the wrong fields. Create selects 24 columns, the other part 8.
CString HeaderQuery(int indexKey, IndexHeaderPart part) {
    CString sql = "SELECT ih_index_name, ih_obj_key,ih_index_type, ih_key_type, ih_foreign_flag";
    if (part == IndexHeaderPart::Create) {
        sql += ",ih_unique,ih_tablespace, ih_initial_kb, ih_next_kb,ih_min_extents, ih_max_extents, ih_pct_increase"
               ",ih_partition_type, ih_parallel,ih_clustered_ind, ih_index_options, ih_buffer_pool_ind, ih_pct_free"
               ",ih_index_partition, ih_index_order_by,ih_pct_free2, ih_min_pct_used,ih_where ";
    } else {
        sql += ",ih_unique, ih_partition_type ";
    }
    // A NULL active flag is read as 'N'. The flag closes the list in both parts, so it is column
    // 24 for Create and column 8 otherwise. The macro is turned into the repository database's own
    // function by the translation below, which runs over the select list before the FROM text is
    // joined on.
    sql += ",%VXCOALESCE%(ih_active,'N')";
    return TranslateSqlDialectMacros(sql, RepositoryDatabaseType) + HeaderSource(indexKey);
}

// The texts and the owner's key of the header row as the part reads them, checked
// where the driver would hand them on in another form (StoredValueCheck.h).
StoredValueCheck HeaderCheck(int indexKey, IndexHeaderPart part) {
    std::vector<StoredColumn> columns{{"ih_obj_key", StoredForm::WholeNumber}};
    std::vector<const char*> texts{"ih_index_name", "ih_index_type", "ih_key_type", "ih_foreign_flag", "ih_unique",
                                   "ih_partition_type", "ih_active"};
    // The Create texts are checked only when that part selects them, so a bad where clause or
    // tablespace does not stop a read that never fetches it.
    if (part == IndexHeaderPart::Create) {
        texts.insert(texts.end(), {"ih_tablespace", "ih_clustered_ind", "ih_index_options", "ih_buffer_pool_ind",
                                   "ih_index_partition", "ih_index_order_by", "ih_where"});
    }
    for (const char* text : texts) {
        columns.push_back({text, StoredForm::Text});
    }
    return StoredValueCheck(std::move(columns), HeaderSource(indexKey));
}

// "The <what> of index <key>", how a refusal names a text of the index.
CString IndexRowWhat(const char* what, int indexKey) {
    CString text;
    text.Format("The %s of index %d", what, indexKey);
    return text;
}

// Case is ignored but blanks are not trimmed: "y" counts as set, while "Y ", "Yes" and an empty
// text do not.
bool IsYes(const CString& flag) {
    return flag.CompareNoCase("Y") == 0;
}

// DB2 leaves a clause out for a NULL percentage; every other type reads it as 0.
int Percentage(const IntColumn& column, int dbType) {
    // The -1 keeps a missing DB2 percentage apart from a stored 0. A NULL ih_pct_free gives -1 for
    // DB2 and 0 for another type; a stored 10 gives 10 for both.
    return column.IsNull() && dbType == DbDb2 ? -1 : column.Value();
}

// The header row's columns, bound in the order of HeaderQuery for the part. Each
// text goes into the index's statements: cut, it names another index, tablespace or
// column, or filters other rows.
struct HeaderColumns {
    StoredTextColumn name{StoredText::IndexName}, indexType{StoredText::IndexType};
    StoredTextColumn keyType{StoredText::IndexKeyType}, foreign{StoredText::IndexForeignFlag};
    StoredTextColumn unique{StoredText::IndexUnique}, tablespace{StoredText::IndexTablespace};
    StoredTextColumn partitionType{StoredText::IndexPartitionType}, clustered{StoredText::IndexClustered};
    StoredTextColumn options{StoredText::IndexOptions}, bufferPool{StoredText::IndexBufferPool};
    StoredTextColumn hashDistribution{StoredText::IndexHashDistribution};
    StoredTextColumn hashOrderBy{StoredText::IndexHashOrderBy}, where{StoredText::IndexWhere};
    StoredTextColumn active{StoredText::IndexActive};
    // BindTo ties these members to the statement and Read takes the fetched values out of them, so
    // the object has to outlive the row loop. When the part is not Create, the members bound in
    // BindCreateColumns stay unbound and Read leaves them alone.
    IntColumn owner, initialKb, nextKb, minExtents, maxExtents, pctIncrease, parallel, pctFree, pctFree2, minPctUsed;

    // Positions are counted up while binding instead of being written out, so the order of these
    // calls is what matches a member to its column in HeaderQuery.
    void BindTo(MetaStatement& statement, IndexHeaderPart part) {
        int column = 1;
        name.BindTo(statement, column++);
        statement.Bind(column++, owner);
        indexType.BindTo(statement, column++);
        keyType.BindTo(statement, column++);
        foreign.BindTo(statement, column++);
        unique.BindTo(statement, column++);
        if (part == IndexHeaderPart::Create) {
            BindCreateColumns(statement, column);
        } else {
            // The partition type is the one column whose place differs inside the list: it is
            // column 7 here, directly after the unique flag, but column 13 for Create, where
            // BindCreateColumns binds it.
            partitionType.BindTo(statement, column++);
        }
        active.BindTo(statement, column);
    }

    // The counter is taken by reference: it comes in as 7 and leaves as 24, the position at which
    // BindTo then binds the active flag.
    void BindCreateColumns(MetaStatement& statement, int& column) {
        tablespace.BindTo(statement, column++);
        statement.Bind(column++, initialKb);
        statement.Bind(column++, nextKb);
        statement.Bind(column++, minExtents);
        statement.Bind(column++, maxExtents);
        statement.Bind(column++, pctIncrease);
        partitionType.BindTo(statement, column++);
        statement.Bind(column++, parallel);
        clustered.BindTo(statement, column++);
        options.BindTo(statement, column++);
        bufferPool.BindTo(statement, column++);
        statement.Bind(column++, pctFree);
        hashDistribution.BindTo(statement, column++);
        hashOrderBy.BindTo(statement, column++);
        statement.Bind(column++, pctFree2);
        statement.Bind(column++, minPctUsed);
        where.BindTo(statement, column++);
    }

    // The fetched row into row; why it cannot be read whole (row then half filled),
    // or empty.
    CString Read(int indexKey, IndexHeaderPart part, int dbType, IndexHeaderRow& row) const {
        // The flags are read into local texts because the row keeps only the yes/no result of
        // IsYes, worked out once the texts have been accepted.
        CString foreignFlag, uniqueFlag, clusteredFlag;
        CString refusal = ReadStoredTexts({{name, row.name, IndexRowWhat("name", indexKey)},
                                           {indexType, row.indexType, IndexRowWhat("type", indexKey)},
                                           {keyType, row.keyType, IndexRowWhat("key type", indexKey)},
                                           {foreign, foreignFlag, IndexRowWhat("foreign flag", indexKey)},
                                           {unique, uniqueFlag, IndexRowWhat("unique flag", indexKey)},
                                           {partitionType, row.partitionType, IndexRowWhat("partition type", indexKey)},
                                           {active, row.active, IndexRowWhat("active flag", indexKey)}});
        // The second group is read only if the first raised no refusal, so the earlier reason is
        // the one returned.
        if (refusal.IsEmpty() && part == IndexHeaderPart::Create) {
            refusal = ReadStoredTexts({{tablespace, row.tablespace, IndexRowWhat("tablespace", indexKey)},
                                       {clustered, clusteredFlag, IndexRowWhat("clustered flag", indexKey)},
                                       {options, row.options, IndexRowWhat("option text", indexKey)},
                                       {bufferPool, row.bufferPool, IndexRowWhat("buffer pool", indexKey)},
                                       {hashDistribution, row.hashDistribution,
                                        IndexRowWhat("hash distribution", indexKey)},
                                       {hashOrderBy, row.hashOrderBy, IndexRowWhat("hash ordering", indexKey)},
                                       {where, row.where, IndexRowWhat("where clause", indexKey)}});
        }
        if (!refusal.IsEmpty()) {
            return refusal;
        }
        row.ownerKey = owner.Value();
        row.unique = IsYes(uniqueFlag);
        if (part == IndexHeaderPart::Create) {
            row.initialKb = initialKb.Value();
            row.nextKb = nextKb.Value();
            row.minExtents = minExtents.Value();
            row.maxExtents = maxExtents.Value();
            row.pctIncrease = pctIncrease.Value();
            row.parallel = parallel.Value();
            row.clustered = IsYes(clusteredFlag);
            row.pctFree = Percentage(pctFree, dbType);
            row.pctFree2 = Percentage(pctFree2, dbType);
            row.minPctUsed = Percentage(minPctUsed, dbType);
        }
        return CString();
    }
};

}  // namespace

bool ReadIndexHeader(CVxlMetaCom& meta, int indexKey, IndexHeaderPart part, int dbType, IndexHeaderRow& index,
                     bool& found) {
    // Cleared before the first early return. An index without a header row is no error: the result
    // is then true and found stays false, so a caller has to look at the result first and at found
    // second.
    found = false;
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    // A text its driver would cut at a NUL, or an owner key it would read as
    // another number, is refused before the row is read.
    StoredValueCheck stored = HeaderCheck(indexKey, part);
    if (!RefuseStoredValueFaults(statement, stored, "Attempt to read index header has failed!\n")) {
        return false;
    }
    // Declared outside the row callback because the callback reads the bound members after each
    // fetch.
    HeaderColumns columns;
    columns.BindTo(statement, part);
    CString refusal;
    const bool read = ReadRows(statement, HeaderQuery(indexKey, part), "Attempt to find index header has failed!\n",
                               "Attempt to read index header has failed!\n", [&] {
                                   // Once a row has been refused, later rows are skipped, which
                                   // keeps the first reason for the report below.
                                   if (!refusal.IsEmpty()) {
                                       return;
                                   }
                                   // Read works on a copy, so a half-filled row never reaches the
                                   // caller. Starting from index rather than from an empty row
                                   // also keeps the caller's values in the fields this part does
                                   // not read.
                                   IndexHeaderRow row = index;
                                   refusal = columns.Read(indexKey, part, dbType, row);
                                   if (refusal.IsEmpty()) {
                                       found = true;
                                       index = row;
                                   }
                               });
    if (!read) {
        return false;
    }
    // Half an index would be created or dropped as though it were whole.
    if (ReportRefusal(meta, refusal)) {
        // An earlier row may already have set found before a later one was refused.
        found = false;
        return false;
    }
    return true;
}

// Builds a comma list of the index's column names in ic_column_no order. The caller's columns
// change only when the whole read succeeds; an index without matching rows gives an empty list and
// true. For types other than SQL Server, include filters nothing and only changes the wording of
// the error messages.
bool ReadIndexColumnNames(CVxlMetaCom& meta, int indexKey, int dbType, bool include, CString& columns) {
    CString source;
    source.Format("FROM %svx_index_col WHERE ic_index_key = %d ", MetaSchema.GetString(), indexKey);
    if (dbType == DbSqlServer) {
        // A missing flag counts as 'N'. Blanks are trimmed first, an empty rest becomes NULL and
        // NULL becomes 'N', so "  " and NULL belong to the key columns, while " Y " is compared as
        // "Y" and belongs to the include columns.
        source.AppendFormat("AND COALESCE(NULLIF(RTRIM(LTRIM(ic_include_flag)),''),'N') = '%s' ", include ? "Y" : "N");
    }
    source += "ORDER BY ic_column_no " + MetaTerminator;
    // The select list and the check below share source, so the check covers the same rows,
    // including the SQL Server filter.
    const CString sql = "SELECT ic_column, ic_foreign_table, ic_foreign_column " + source;
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    const CString findMessage =
        include ? "Attempt to find index include columns has failed!\n" : "Attempt to find index columns has failed!\n";
    const CString readMessage =
        include ? "Attempt to read index include columns has failed!\n" : "Attempt to read index columns has failed!\n";
    // A name its driver would cut at a NUL is refused before it is read.
    StoredValueCheck stored({{"ic_column", StoredForm::Text},
                             {"ic_foreign_table", StoredForm::Text},
                             {"ic_foreign_column", StoredForm::Text}},
                            source);
    if (!RefuseStoredValueFaults(statement, stored, readMessage)) {
        return false;
    }
    // A name cut at its width would put another column into the index.
    StoredTextColumn name(StoredText::IndexColumnName), foreignTable(StoredText::IndexForeignTable);
    StoredTextColumn foreignColumn(StoredText::IndexForeignColumn);
    name.BindTo(statement, 1);
    foreignTable.BindTo(statement, 2);
    foreignColumn.BindTo(statement, 3);
    CString read, refusal;
    const bool fetched = ReadRows(statement, sql, findMessage, readMessage, [&] {
        CString column, table, foreignName;
        if (!refusal.IsEmpty()) {
            return;
        }
        // A refusal of any of the three texts gives up the whole list, though only the column name
        // goes into it.
        refusal = ReadStoredTexts({{name, column, IndexRowWhat("column name", indexKey)},
                                   {foreignTable, table, IndexRowWhat("foreign table", indexKey)},
                                   {foreignColumn, foreignName, IndexRowWhat("foreign column", indexKey)}});
        if (!refusal.IsEmpty()) {
            return;
        }
        // Blanks around a stored name would otherwise end up inside the list: " ID " followed by
        // "NAME" gives "ID,NAME".
        column.Trim();
        if (!read.IsEmpty()) {
            read += ",";
        }
        read += column;
    });
    // A failed fetch is tested first, so a refusal is reported only when the rows themselves were
    // read without error.
    if (!fetched || ReportRefusal(meta, refusal)) {
        return false;
    }
    // The list replaces what the caller passed in; it is not appended to it.
    columns = read;
    return true;
}

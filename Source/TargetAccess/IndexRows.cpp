// Reading an index's header row and its columns from the repository.
#include "IndexRows.h"

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/SqlDialectMacros.h"

namespace Orlevant::TargetAccess {
namespace {

CString HeaderQuery(int indexKey, IndexHeaderPart part) {
    CString sql = "SELECT ih_index_name, ih_obj_key,ih_index_type, ih_key_type, ih_foreign_flag";
    if (part == IndexHeaderPart::Create) {
        sql += ",ih_unique,ih_tablespace, ih_initial_kb, ih_next_kb,ih_min_extents, ih_max_extents, ih_pct_increase"
               ",ih_partition_type, ih_parallel,ih_clustered_ind, ih_index_options, ih_buffer_pool_ind, ih_pct_free"
               ",ih_index_partition, ih_index_order_by,ih_pct_free2, ih_min_pct_used,ih_where ";
    } else {
        sql += ",ih_unique, ih_partition_type ";
    }
    sql += ",%VXCOALESCE%(ih_active,'N')";
    sql.AppendFormat("FROM  %svx_index_header WHERE ih_index_key = %d ", MetaSchema.GetString(), indexKey);
    return TranslateSqlDialectMacros(sql, RepositoryDatabaseType) + MetaTerminator;
}

constexpr int kFlagWidth = ColumnWidth::Indicator + 1;
constexpr int kNameWidth = ColumnWidth::Name + 1;
constexpr int kTextWidth = ColumnWidth::LongText + 1;

bool IsYes(const CString& flag) {
    return flag.CompareNoCase("Y") == 0;
}

// DB2 leaves a clause out for a NULL percentage; every other type reads it as 0.
int Percentage(const IntColumn& column, int dbType) {
    return column.IsNull() && dbType == DbDb2 ? -1 : column.Value();
}

}  // namespace

bool ReadIndexHeader(CVxlMetaCom& meta, int indexKey, IndexHeaderPart part, int dbType, IndexDefinition& index,
                     bool& found) {
    found = false;
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    TextColumn name(kNameWidth), indexType(kFlagWidth), keyType(kFlagWidth), foreign(kFlagWidth);
    TextColumn unique(kFlagWidth), tablespace(kNameWidth), partitionType(kFlagWidth), clustered(kFlagWidth);
    TextColumn options(kTextWidth), bufferPool(kFlagWidth), hashDistribution(kTextWidth), hashOrderBy(kTextWidth);
    TextColumn where(kTextWidth), active(kFlagWidth);
    IntColumn owner, initialKb, nextKb, minExtents, maxExtents, pctIncrease, parallel, pctFree, pctFree2,
        minPctUsed;
    int column = 1;
    statement.Bind(column++, name);
    statement.Bind(column++, owner);
    statement.Bind(column++, indexType);
    statement.Bind(column++, keyType);
    statement.Bind(column++, foreign);
    statement.Bind(column++, unique);
    if (part == IndexHeaderPart::Create) {
        statement.Bind(column++, tablespace);
        statement.Bind(column++, initialKb);
        statement.Bind(column++, nextKb);
        statement.Bind(column++, minExtents);
        statement.Bind(column++, maxExtents);
        statement.Bind(column++, pctIncrease);
        statement.Bind(column++, partitionType);
        statement.Bind(column++, parallel);
        statement.Bind(column++, clustered);
        statement.Bind(column++, options);
        statement.Bind(column++, bufferPool);
        statement.Bind(column++, pctFree);
        statement.Bind(column++, hashDistribution);
        statement.Bind(column++, hashOrderBy);
        statement.Bind(column++, pctFree2);
        statement.Bind(column++, minPctUsed);
        statement.Bind(column++, where);
    } else {
        statement.Bind(column++, partitionType);
    }
    statement.Bind(column, active);
    return ReadRows(statement, HeaderQuery(indexKey, part), "Attempt to find index header has failed!\n",
                    "Attempt to read index header has failed!\n", [&] {
                        found = true;
                        index.name = name.Value();
                        index.ownerKey = owner.Value();
                        index.indexType = indexType.Value();
                        index.keyType = keyType.Value();
                        index.unique = IsYes(unique.Value());
                        index.partitionType = partitionType.Value();
                        index.active = active.Value();
                        if (part == IndexHeaderPart::Drop) {
                            return;
                        }
                        index.tablespace = tablespace.Value();
                        index.initialKb = initialKb.Value();
                        index.nextKb = nextKb.Value();
                        index.minExtents = minExtents.Value();
                        index.maxExtents = maxExtents.Value();
                        index.pctIncrease = pctIncrease.Value();
                        index.parallel = parallel.Value();
                        index.clustered = IsYes(clustered.Value());
                        index.options = options.Value();
                        index.bufferPool = bufferPool.Value();
                        index.pctFree = Percentage(pctFree, dbType);
                        index.hashDistribution = hashDistribution.Value();
                        index.hashOrderBy = hashOrderBy.Value();
                        index.pctFree2 = Percentage(pctFree2, dbType);
                        index.minPctUsed = Percentage(minPctUsed, dbType);
                        index.where = where.Value();
                    });
}

bool ReadIndexColumnNames(CVxlMetaCom& meta, int indexKey, int dbType, bool include, CString& columns) {
    CString sql;
    sql.Format("SELECT ic_column, ic_foreign_table, ic_foreign_column FROM %svx_index_col WHERE ic_index_key = %d ",
               MetaSchema.GetString(), indexKey);
    if (dbType == DbSqlServer) {
        sql.AppendFormat("AND COALESCE(NULLIF(RTRIM(LTRIM(ic_include_flag)),''),'N') = '%s' ", include ? "Y" : "N");
    }
    sql += "ORDER BY ic_column_no " + MetaTerminator;
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    TextColumn name(kNameWidth), foreignTable(kNameWidth), foreignColumn(kNameWidth);
    statement.Bind(1, name);
    statement.Bind(2, foreignTable);
    statement.Bind(3, foreignColumn);
    const CString findMessage =
        include ? "Attempt to find index include columns has failed!\n" : "Attempt to find index columns has failed!\n";
    const CString readMessage =
        include ? "Attempt to read index include columns has failed!\n" : "Attempt to read index columns has failed!\n";
    columns.Empty();
    return ReadRows(statement, sql, findMessage, readMessage, [&] {
        CString column = name.Value();
        column.Trim();
        if (!columns.IsEmpty()) {
            columns += ",";
        }
        columns += column;
    });
}

}  // namespace Orlevant::TargetAccess

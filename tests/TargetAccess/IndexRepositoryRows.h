// Index rows of the test repository: one header row per index and its column rows.
#pragma once

#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "TestRepository.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlObject.h"

namespace VxlTest {

// One vx_index_header row; "NULL" leaves a column NULL, texts are written as literals.
struct IndexRow {
    // Ties the header to its vx_index_col rows, which InsertIndexRow writes with the same key.
    // RemoveIndexRows finds both by this key, so it has to lie in the range a test later removes.
    int key = 0;
    int ownerKey = 0;
    std::string name;
    std::string indexType = "N";
    std::string keyType = "NULL";
    std::string unique = "N";
    std::string clustered = "N";
    std::string active = "Y";
    std::string preDrop = "N";
    std::string tablespace = "NULL";
    std::string options = "NULL";
    std::string partitionType = "NULL";
    std::string bufferPool = "NULL";
    std::string where = "NULL";
    std::string hashDistribution = "NULL";
    std::string hashOrderBy = "NULL";
    // From here to minPctUsed the values go into the INSERT without quotes, so each must be "NULL"
    // or a number in text form; "64" is written as 64.
    std::string initialKb = "NULL";
    std::string nextKb = "NULL";
    std::string minExtents = "NULL";
    std::string maxExtents = "NULL";
    std::string pctIncrease = "NULL";
    std::string parallel = "NULL";
    std::string pctFree = "NULL";
    std::string pctFree2 = "NULL";
    std::string minPctUsed = "NULL";
    // Order matters: the place in this list becomes ic_column_no, and includeColumns continue the
    // count.
    std::vector<std::string> columns;
    std::vector<std::string> includeColumns;
};

// The exact text "NULL" is the marker for a missing value, so a real text of those four letters
// cannot be stored through here. Any other value, "null" included, goes through SqlTextLiteral.
inline std::string LiteralOrNull(const std::string& text) {
    if (text == "NULL") {
        return text;
    }
    return SqlTextLiteral(CString(text.c_str())).str();
}

inline void InsertIndexRow(DirectConnection& db, const IndexRow& row) {
    // Both helpers put the comma in front of their value, so only the key stands without one. The
    // calls below must follow the order of the column list, because the values are matched by
    // place alone.
    const auto text = [](const std::string& value) { return ", " + LiteralOrNull(value); };
    const auto number = [](const std::string& value) { return ", " + value; };
    db.Execute("INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name, ih_index_type, ih_key_type, "
               "ih_unique, ih_clustered_ind, ih_active, ih_pre_drop_flag, ih_tablespace, ih_index_options, "
               "ih_partition_type, ih_buffer_pool_ind, ih_where, ih_index_partition, ih_index_order_by, "
               "ih_initial_kb, ih_next_kb, ih_min_extents, ih_max_extents, ih_pct_increase, ih_parallel, "
               "ih_pct_free, ih_pct_free2, ih_min_pct_used) VALUES (" +
               std::to_string(row.key) + ", " + std::to_string(row.ownerKey) + text(row.name) + text(row.indexType) +
               text(row.keyType) + text(row.unique) + text(row.clustered) + text(row.active) + text(row.preDrop) +
               text(row.tablespace) + text(row.options) + text(row.partitionType) + text(row.bufferPool) +
               text(row.where) + text(row.hashDistribution) + text(row.hashOrderBy) + number(row.initialKb) +
               number(row.nextKb) + number(row.minExtents) + number(row.maxExtents) + number(row.pctIncrease) +
               number(row.parallel) + number(row.pctFree) + number(row.pctFree2) + number(row.minPctUsed) + ")");
    // One counter serves both calls of addColumns, so the include columns are numbered after the
    // key columns. Columns {"customer_id", "region "} with include column "amount" give the
    // numbers 1 and 2 with flag N, then 3 with flag Y.
    int position = 0;
    const auto addColumns = [&](const std::vector<std::string>& names, const char* include) {
        for (const std::string& name : names) {
            db.Execute("INSERT INTO vx_index_col (ic_index_key, ic_column, ic_column_no, ic_include_flag) VALUES (" +
                       std::to_string(row.key) + ", " + LiteralOrNull(name) + ", " + std::to_string(++position) +
                       ", '" + include + "')");
        }
    };
    addColumns(row.columns, "N");
    addColumns(row.includeColumns, "Y");
}

// Fact table dw.sales of the given key on a target of the type, statements ended with ";".
inline structVxlObject SalesTable(int key, int dbType) {
    structVxlObject table;
    table.objKey = key;
    table.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
    // Both type fields get the same value, so the table looks the same to code that reads either
    // one.
    table.effectiveDbType = dbType;
    table.dbType = dbType;
    table.terminator = ";";
    table.typeName = "Fact Table";
    table.name = "sales";
    table.schema = "dw";
    table.qualifiedName = "dw.sales";
    // Equal to the other qualified names by default; a test that needs another spelling overwrites
    // it on the returned copy.
    table.sqlName = "dw.sales";
    table.schemaQualifiedName = "dw.sales";
    return table;
}

// Removes the index rows whose keys lie in [first, last].
inline void RemoveIndexRows(DirectConnection& db, int first, int last) {
    // Both deletes share this inclusive range, and a single index is removed by passing its key
    // twice. Column rows go before their headers, so none is left without one in between.
    const std::string range = " BETWEEN " + std::to_string(first) + " AND " + std::to_string(last);
    db.Execute("DELETE FROM vx_index_col WHERE ic_index_key" + range);
    db.Execute("DELETE FROM vx_index_header WHERE ih_index_key" + range);
}

}  // namespace VxlTest

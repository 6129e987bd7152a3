// Fixture tables for statement tests: columns of several kinds, a distribution, a tablespace, a post-fix, partitions.
#pragma once

#include <memory>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlStorage.h"

namespace VxlTest {

// The sales fact table "dw.sales" on a target of that database type, with its
// tablespace and owner.
inline structVxlObject SalesTable(int dbType) {
    structVxlObject object;
    object.objKey = 7501;
    object.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
    object.dbType = dbType;
    object.effectiveDbType = dbType;
    object.terminator = dbType == DbOracle ? "" : ";";
    object.typeName = "Fact Table";
    object.name = "sales";
    object.schema = "dw";
    object.qualifiedName = "dw.sales";
    object.sqlName = "dw.sales";
    object.tablespace = "ts_facts";
    object.owner = "etl_owner";
    return object;
}

// Storage with every option a type reads: hash distribution on the two keys,
// partitioning, compression, a post-fix and the Teradata primary index.
inline structVxlStorage SalesStorage(int dbType) {
    structVxlStorage storage;
    storage.loaded = true;
    storage.dbType = dbType;
    storage.objKey = 7501;
    storage.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
    storage.options.text = "IsPartitioned;vardecimal=TRUE;compress=TRUE;Append=TRUE;";
    storage.options.isPartitioned = 1;
    storage.options.vardecimal = 1;
    storage.options.compress = 1;
    storage.options.append = 1;
    storage.options.volatileTable = 1;
    storage.options.indexBuildLog = "ON";
    storage.options.dataCompression = dbType == DbGreenplum ? "zlib" : "PAGE";
    storage.options.compressionLevel = 5;
    storage.options.orientation = "column";
    storage.postFix = "PARTITION BY RANGE (sale_date)";
    storage.initialKb = 64;
    storage.nextKb = 128;
    storage.minExtents = 1;
    storage.maxExtents = 99;
    storage.pctIncrease = 10;
    storage.pctFree = 20;
    storage.bufferPool = "Keep";
    storage.multiset = true;
    storage.fallback = false;
    storage.dataBlockSize = "maximum";
    storage.indexPresent = 1;
    storage.indexUnique = 1;
    storage.indexName = "sales_pi";
    storage.indexColumns = "store_key,product_key";
    storage.distributionKind = "Hash";
    storage.distributionColumns = "store_key,product_key";
    storage.organizeColumns = "sale_date";
    storage.partFunction = "CREATE PARTITION FUNCTION pf_sales (date) AS RANGE RIGHT FOR VALUES ('2026-01-01')";
    storage.partScheme = "CREATE PARTITION SCHEME ps_sales AS PARTITION pf_sales ALL TO ([PRIMARY])";
    storage.indexSpace = "ts_index";
    return storage;
}

// Seven columns: keys, a date with a format and title, a decimal with a default,
// a compressed code with a case clause and character set, a long text, a comment
// source on each.
inline std::unique_ptr<structVxlColumnList> SalesColumns(int dbType) {
    auto list = MakeColumnList();
    list->loaded = true;
    list->objKey = 7501;
    list->objType = static_cast<int>(Orlevant::ObjectType::FactTable);
    list->dbType = dbType;
    const auto add = [&list](const char* name, const char* type, const char* nulls) -> structVxlColumn& {
        structVxlColumn& column = list->columns[++list->count];
        column.colName = name;
        column.dataType = type;
        column.nullsFlag = nulls;
        column.srcTable = "load_sales";
        column.srcColumn = name;
        return column;
    };
    add("store_key", "integer", "N");
    add("product_key", "integer", "N");
    structVxlColumn& date = add("sale_date", "date", "N");
    date.format = "YYYY-MM-DD";
    date.displayName = "Sale's date";
    add("quantity", "integer", "Y").defaultValue = "0";
    add("amount", "decimal(18,2)", "Y").defaultValue = "0.00";
    structVxlColumn& code = add("currency_code", "char(3)", "Y");
    code.compressFlag = true;
    code.compressValue = "('EUR','USD')";
    code.caseText = "NOT CASESPECIFIC";
    code.characterSet = "LATIN";
    structVxlColumn& note = add("a_rather_long_column_name_for_the_sales_note", "varchar(2000)", "Y");
    note.srcColumn = "note";
    return list;
}

}  // namespace VxlTest

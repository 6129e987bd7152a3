// Reading the columns of tables and source mappings into the column list.
#include <gtest/gtest.h>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ObjectMetadataFixture.h"

#include "RepositoryAccess/ObjectLookup.h"

namespace {

using VxlTest::ObjectMetadataTest;

// Keys in this suite are offsets into one range: "@2" in an SQL text and Key(2) in the code name
// the same repository key, so rows and expectations must use the same numbers.
constexpr VxlTest::KeyRange kColumnInfoKeys = VxlTest::RepositoryKeys("ColumnInfoTest");

// Every test starts from one fact table, FACT_COLS, with seven columns whose rows each exercise a
// different rule of GetColumnInfo. Read fills a fresh column list from it, or from a source
// mapping laid over it, and the tests then compare single entries. Changing a row in SetUp
// therefore affects the expectations of several tests.
class ColumnInfoTest : public ObjectMetadataTest {
protected:
    ColumnInfoTest() : ObjectMetadataTest(kColumnInfoKeys) {}

    void SetUp() override {
        ObjectMetadataTest::SetUp();
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@1, 'FACT_COLS', 5)");
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key) VALUES (@1)");
        // Keys and fc_order differ on purpose for the last two rows: @6 has order 7 and @7 has
        // order 6. A list read by key would swap 'hive' and 'derived', so the expectations on
        // entries 6 and 7 also prove the sort.
        db->Execute(
            "INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_data_type, fc_nulls_flag, "
            "fc_case_flag, fc_compress_flag, fc_compress_value, fc_src_table, fc_src_column, fc_transform_code, "
            "fc_join_flag, fc_pre_join_source, fc_attributes, fc_additive_flag, fc_doc_16) VALUES "
            "(@1, @1, 1, '  id   ', ' integer ', 'n', 'u', 'Y', ' zip ', '  stg', 'id', '-- only a comment', 'N', NULL, "
            "NULL, 'Y', 'doc'), "
            "(@2, @1, 2, 'manual', 'int', NULL, 'x', 'N', 'kept out', 'stg_a', 'm', NULL, 'Y', NULL, "
            "'MANUAL_JOIN;', NULL, NULL), "
            "(@3, @1, 3, 'shares', 'int', NULL, NULL, NULL, NULL, 'stg_a', 's', NULL, 'N', NULL, NULL, NULL, NULL), "
            "(@4, @1, 4, 'other', 'int', NULL, NULL, NULL, NULL, 'stg_b', 'x', NULL, 'Y', 'OTHER', NULL, NULL, "
            "NULL), "
            "(@5, @1, 5, 'own', 'int', NULL, NULL, NULL, NULL, 'stg_c', 'o', NULL, 'Y', 'FACT_COLS', NULL, NULL, "
            "NULL), "
            "(@6, @1, 7, 'hive', 'int', NULL, NULL, NULL, NULL, NULL, 'h', NULL, NULL, NULL, "
            "'VxPartFlag~;VxClust~=2;VxClustSort~=1;VxSkew~=3;CSET=0008;LATIN_CS;', NULL, NULL), "
            "(@7, @1, 6, 'derived', 'int', NULL, NULL, NULL, NULL, 'stg', 'd', "
            "'  a + b -- add\n + c  ', NULL, NULL, NULL, NULL, NULL)");
    }

    // The list says which object to read and for which database type, and receives the result. A
    // failed read is reported with EXPECT because the ASSERT macros return without a value and
    // cannot be used in a function that returns one; the caller gets the list either way.
    std::unique_ptr<structVxlColumnList> Read(int key, Orlevant::ObjectType type, int dbType, structVxlObject& object) {
        auto list = MakeColumnList();
        list->objKey = key;
        list->objType = static_cast<int>(type);
        list->dbType = dbType;
        EXPECT_TRUE(meta.GetColumnInfo(object, *list)) << meta.lastError.str();
        return list;
    }
};

// The texts of the first column carry blanks on both sides: all of them go.
TEST_P(ColumnInfoTest, ReadsColumnsInOrderWithDerivedFields) {
    structVxlObject object;
    // The name matters for the join kinds: column 5 has FACT_COLS as its pre-join source, which is
    // this object itself.
    object.name = "FACT_COLS";
    const auto list = Read(kColumnInfoKeys.Key(1), Orlevant::ObjectType::FactTable, DbTeradata, object);
    ASSERT_TRUE(list->loaded);
    ASSERT_EQ(list->count, 7);
    // Columns are counted from 1, so c[1] is the first column and c[7] the last.
    const structVxlColumn* c = list->columns;

    EXPECT_EQ(c[1].colName, "id");
    EXPECT_EQ(c[1].dataType, "integer");
    // Flags are stored here as lower-case 'n' and 'u' and come back in upper case.
    EXPECT_EQ(c[1].nullsFlag, "N");
    EXPECT_EQ(c[1].caseFlag, "U");
    EXPECT_EQ(c[1].caseText, "UPPERCASE CASESPECIFIC");
    EXPECT_TRUE(c[1].compressFlag);
    EXPECT_EQ(c[1].compressValue, "zip");
    EXPECT_EQ(c[1].sourceExpression, "stg.id");  // the transform is only a comment
    EXPECT_TRUE(c[1].additiveFlag);
    // Unlike the columns, the doc texts are counted from 0: fc_doc_16 lands in doc[15].
    EXPECT_EQ(c[1].doc[15], "doc");
    EXPECT_EQ(c[1].joinKind, 0);

    // The stored case flag 'x' stands for no known case rule, so it gives no text.
    EXPECT_EQ(c[2].caseText, "");
    // The row does store 'kept out', but its compress flag is 'N', and the value is dropped with
    // it.
    EXPECT_EQ(c[2].compressValue, "");
    // Join flag 'Y' together with MANUAL_JOIN in the attributes makes kind 2.
    EXPECT_EQ(c[2].joinKind, 2);
    // A column loaded from a manual join's table joins the same way.
    EXPECT_EQ(c[3].joinKind, 2);
    // The column's own flag is 'N', which is kept here as 0. Its joinKind became 2 only because it
    // shares the source table stg_a with column 2.
    EXPECT_EQ(c[3].joinKindAsRead, 0);
    EXPECT_EQ(c[4].joinKind, 3);
    // The pre-join source takes the place of the stored source table: OTHER.x, not stg_b.x.
    EXPECT_EQ(c[4].sourceExpression, "OTHER.x");
    // A pre-join source equal to the object's own name gives kind 1, where the foreign name OTHER
    // gave kind 3.
    EXPECT_EQ(c[5].joinKind, 1);
    EXPECT_EQ(c[6].colName, "derived");
    // The comment goes from the dashes up to the line break. The break itself and the blank before
    // the dashes stay, and only the outer blanks are trimmed.
    EXPECT_EQ(c[6].sourceExpression, "a + b \n + c");

    EXPECT_TRUE(c[7].partitionFlag);
    EXPECT_EQ(c[7].clusterPosition, 2);
    EXPECT_EQ(c[7].clusterSortPosition, 1);
    EXPECT_EQ(c[7].skewPosition, 3);
    EXPECT_EQ(c[7].characterSet, "LATIN_CS");  // read on Teradata only
    // Without a source table the expression is the bare column name, with no leading dot.
    EXPECT_EQ(c[7].sourceExpression, "h");

    // The same rows are read again with only the database type changed, so the missing character
    // set can come only from that type.
    const auto other = Read(kColumnInfoKeys.Key(1), Orlevant::ObjectType::FactTable, DbSqlServer, object);
    EXPECT_EQ(other->columns[7].characterSet, "");
}

// A source mapping has the columns of its parent table but its own source data. Only parent column
// @1 gets a mapping row here, so the list shows both a mapped column and unmapped ones.
TEST_P(ColumnInfoTest, SourceMappingTakesItsOwnSourceColumns) {
    db->Execute("INSERT INTO vx_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, smt_table_name) "
                "VALUES (@51, @1, 'SM_COLS')");
    db->Execute("INSERT INTO vx_source_mapping_col (smc_col_key, smc_source_mapping_key, smc_parent_col_key, "
                "smc_src_table, smc_src_column, smc_join_flag) VALUES (@51, @51, @1, 'sm_src', 'sid', 'N')");
    structVxlObject mapping;
    mapping.objType = static_cast<int>(Orlevant::ObjectType::SourceMapping);
    mapping.objKey = kColumnInfoKeys.Key(51);
    ASSERT_EQ(meta.LookupObject(mapping, true, false), ObjectLookupResult::Found) << meta.lastError.str();
    const auto list = Read(kColumnInfoKeys.Key(51), Orlevant::ObjectType::SourceMapping, DbTeradata, mapping);
    // All seven parent columns are listed although the mapping stores just one.
    ASSERT_EQ(list->count, 7);
    EXPECT_EQ(list->columns[1].colName, "id");
    EXPECT_EQ(list->columns[1].srcTable, "sm_src");
    EXPECT_EQ(list->columns[1].sourceExpression, "sm_src.sid");
    // No mapping row: no source data, and no join.
    EXPECT_EQ(list->columns[2].srcTable, "");
    // The same column has kind 2 when the fact table is read, so the parent's manual join must not
    // leak into the mapping.
    EXPECT_EQ(list->columns[2].joinKind, 0);
}

TEST_P(ColumnInfoTest, ListHoldsAtMost2048ColumnsAndSaysSo) {
    db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@2, 'WIDE', 5)");
    // The recursion yields i from 1 to 2048, giving the keys @101 to @2148 and the names c1 to
    // c2048. The next free key, @2149, is used for the column that is one too many.
    db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name) "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2048) "
                "SELECT @100 + i, @2, i, 'c' || i FROM n");
    structVxlObject object;
    auto list = MakeColumnList();
    list->objKey = kColumnInfoKeys.Key(2);
    list->objType = static_cast<int>(Orlevant::ObjectType::FactTable);
    ASSERT_TRUE(meta.GetColumnInfo(object, *list)) << meta.lastError.str();
    EXPECT_EQ(list->count, 2048);
    // Since counting starts at 1, the array needs an element with index 2048 for the last allowed
    // column.
    EXPECT_EQ(list->columns[2048].colName, "c2048");

    db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name) "
                "VALUES (@2149, @2, 2049, 'c2049')");
    EXPECT_FALSE(meta.GetColumnInfo(object, *list));
    EXPECT_EQ(meta.lastError,
              kColumnInfoKeys.Fill(
                  "The object (key - @2) has more than 2048 columns, more than a column list can hold."));
    // A list that is too long counts as not read at all: count goes back to 0 and loaded to false,
    // though old entries remain in the array. Callers must go by these two members and not by the
    // contents.
    EXPECT_FALSE(list->loaded);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->columns[2048].colName, "c2048");  // never overwritten by a later column
    db->Execute("DELETE FROM vx_fact_col WHERE fc_obj_key = @2");

    // The object type is still valid, so key 0 alone is enough to have the call refused.
    list->objKey = 0;
    EXPECT_FALSE(meta.GetColumnInfo(object, *list));
    EXPECT_EQ(meta.lastError, "Invalid Key or Object Type passed to GetColumn Info");
}

// Keys and names are filled side by side for the rows whose column equals the given value. Here
// stg_a matches columns 2 and 3.
TEST_P(ColumnInfoTest, SelectColumnValuesComparesTheValueAsText) {
    std::vector<int> keys;
    std::vector<CString> names;
    meta.SelectColumnValues("vx_fact_col", "fc_col_key", "fc_col_name", "fc_src_table", keys, names, "stg_a");
    EXPECT_EQ(keys, (std::vector<int>{kColumnInfoKeys.Key(2), kColumnInfoKeys.Key(3)}));
    ASSERT_EQ(names.size(), 2u);

    keys.clear();
    // The quotes belong to the value. If it were pasted into the statement, the condition would
    // hold for every row and keys would not stay empty.
    meta.SelectColumnValues("vx_fact_col", "fc_col_key", "fc_col_name", "fc_src_table", keys, names,
                            "x' OR '1' = '1");
    EXPECT_TRUE(keys.empty());
    // Table and column names cannot be compared as values, so they are checked as names instead. A
    // text that is no plain name yields no rows and sets lastError.
    meta.SelectColumnValues("vx_fact_col", "fc_col_key", "fc_col_name", "1 = 1 OR fc_src_table", keys, names, "");
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(meta.lastError, "\"1 = 1 OR fc_src_table\" is not a table or column name.");
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, ColumnInfoTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

}  // namespace

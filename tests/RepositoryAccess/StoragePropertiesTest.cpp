// The storage record of tables and views for each target database type.
#include <gtest/gtest.h>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ObjectMetadataFixture.h"

#include "_COMMON/VxlStorage.h"

namespace {

using Orlevant::ObjectType;
using VxlTest::ObjectMetadataTest;

constexpr VxlTest::KeyRange kStoragePropertiesKeys = VxlTest::RepositoryKeys("StoragePropertiesTest");

class StoragePropertiesTest : public ObjectMetadataTest {
protected:
    StoragePropertiesTest() : ObjectMetadataTest(kStoragePropertiesKeys) {}

    void SetUp() override {
        ObjectMetadataTest::SetUp();
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES "
                    "(@1, 'ST_FACT', 5), (@2, 'ST_DIM', 6), (@3, 'ST_VIEW', 18)");
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_initial_kb, ft_next_kb, ft_min_extents, ft_max_extents, "
                    "ft_pct_increase, ft_pct_free, ft_post_fix, ft_multiset_ind, ft_fallback_ind, ft_data_block_size, "
                    "ft_attributes, ft_indexspace, ft_type_ind, ft_part_function, ft_part_scheme) VALUES "
                    "(@1, 64, 128, 1, 99, 2010, NULL, 'WITH DATA', 'Y', 'N', '32K', 'vardecimal=TRUE;', 'IDXSPACE', "
                    "'P', '  pf_month ', ' ps_month')");
        db->Execute("INSERT INTO vx_dim_tab (dt_obj_key, dt_pct_increase, dt_pct_free, dt_buffer_pool_ind, "
                    "dt_attributes, dt_type_ind) VALUES (@2, 1000, 7, 'k', 'IsPartitioned;', 'E')");
        db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES "
                    "(@3, 'T', 'VxExternal~;VxExtLocn~=5;/data;VxTabularProcessingType~=2;')");
    }

    structVxlStorage Read(int key, Orlevant::ObjectType type, int dbType, bool expected = true) {
        structVxlStorage storage;
        storage.objKey = key;
        storage.objType = static_cast<int>(type);
        storage.dbType = dbType;
        EXPECT_EQ(meta.GetTableStorageProperties(storage, true), expected) << meta.lastError.str();
        EXPECT_EQ(storage.loaded, expected);
        return storage;
    }
};

TEST_P(StoragePropertiesTest, TableRowAndOptionsPerDatabaseType) {
    const structVxlStorage sqlServer = Read(kStoragePropertiesKeys.Key(1), ObjectType::FactTable, DbSqlServer);
    EXPECT_EQ(sqlServer.initialKb, 64);
    EXPECT_EQ(sqlServer.maxExtents, 99);
    EXPECT_EQ(sqlServer.pctIncrease, 2010);  // only Oracle packs the percent free
    EXPECT_EQ(sqlServer.pctFree, 0);
    EXPECT_EQ(sqlServer.postFix, "WITH DATA");
    EXPECT_TRUE(sqlServer.multiset);
    EXPECT_FALSE(sqlServer.fallback);
    EXPECT_EQ(sqlServer.dataBlockSize, "32K");
    EXPECT_EQ(sqlServer.indexSpace, "IDXSPACE");
    EXPECT_EQ(sqlServer.options.vardecimal, 1);
    EXPECT_EQ(sqlServer.options.isPartitioned, 1);  // a 'P' fact table partitions on SQL Server
    EXPECT_EQ(sqlServer.partFunction, "pf_month");
    EXPECT_EQ(sqlServer.partScheme, "ps_month");
    EXPECT_EQ(sqlServer.bufferPool, "(None)");

    const structVxlStorage oracle = Read(kStoragePropertiesKeys.Key(1), ObjectType::FactTable, DbOracle);
    EXPECT_EQ(oracle.pctFree, 2);
    EXPECT_EQ(oracle.pctIncrease, 10);
    EXPECT_EQ(oracle.partFunction, "");

    const structVxlStorage oracleDimension = Read(kStoragePropertiesKeys.Key(2), ObjectType::Dimension, DbOracle);
    EXPECT_EQ(oracleDimension.pctIncrease, 1000);
    EXPECT_EQ(oracleDimension.pctFree, 7);
    EXPECT_EQ(oracleDimension.bufferPool, "Keep");
    EXPECT_EQ(oracleDimension.options.isPartitioned, 0);  // dimensions do not partition on Oracle

    const structVxlStorage db2 = Read(kStoragePropertiesKeys.Key(1), ObjectType::FactTable, DbDb2);
    EXPECT_EQ(db2.pctFree, -1);

    // No row in the type's table: the reset values, options from an empty text.
    const structVxlStorage missing = Read(kStoragePropertiesKeys.Key(99), ObjectType::StageTable, DbSqlServer);
    EXPECT_EQ(missing.initialKb, 0);
    EXPECT_EQ(missing.options.isPartitioned, 0);

    Read(kStoragePropertiesKeys.Key(1), ObjectType::Index, DbSqlServer, false);  // an index is no table
}

TEST_P(StoragePropertiesTest, ViewsGetTheirHiveStorageOnly) {
    const structVxlStorage view = Read(kStoragePropertiesKeys.Key(3), ObjectType::View, DbSqlServer);
    EXPECT_EQ(view.hive.external, 1);
    EXPECT_EQ(view.hive.externalLocation, "/data");
    EXPECT_EQ(view.hive.tabularProcessingType, 2);
    EXPECT_EQ(view.bufferPool, "");
}

TEST_P(StoragePropertiesTest, TeradataPrimaryIndexAndPdwClusteredIndex) {
    db->Execute("INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name, ih_index_type, ih_unique, "
                "ih_active, ih_clustered_ind) VALUES (@11, @1, 'PI', 'P', 'Y', 'Y', 'Y')");
    db->Execute("INSERT INTO vx_index_col (ic_index_key, ic_column, ic_column_no) VALUES (@11, 'k', 1)");
    const structVxlStorage teradata = Read(kStoragePropertiesKeys.Key(1), ObjectType::FactTable, DbTeradata);
    EXPECT_EQ(teradata.indexKey, kStoragePropertiesKeys.Key(11));
    EXPECT_EQ(teradata.indexKindText, "Unique Primary Index (UPI)");
    EXPECT_EQ(teradata.indexColumns, "k");
    EXPECT_EQ(teradata.pctFree, -1);
    EXPECT_EQ(teradata.options.isPartitioned, 0);

    if (IsPostgreSql()) {  // the distribution of a PDW table reads its marked columns with TRIM(BOTH FROM ...)
        const structVxlStorage pdw = Read(kStoragePropertiesKeys.Key(1), ObjectType::FactTable, DbPdw);
        EXPECT_EQ(pdw.indexKindText, "Clustered Index");
        EXPECT_EQ(pdw.indexPresent, 1);
        EXPECT_EQ(pdw.distributionKind, "Hash");

        db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_col_name, fc_ind_1) VALUES "
                    "(@11, @1, 'org_b', '2'), (@12, @1, 'org_a', '1'), (@13, @1, 'plain', 'N')");
        const structVxlStorage netezza = Read(kStoragePropertiesKeys.Key(1), ObjectType::FactTable, DbNetezza);
        EXPECT_EQ(netezza.organizeColumns, "org_a,org_b");
        EXPECT_EQ(netezza.distributionKind, "Random (Round-Robin)");
    }
}

TEST_P(StoragePropertiesTest, HiveTablesListTheirColumnsByToken) {
    db->Execute("UPDATE vx_fact_tab SET ft_attributes = 'IsPartitioned;' WHERE ft_obj_key = @1");
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES "
                "(@1, 'T', 'VxClust~;VxClustBuck~=8;')");
    db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_attributes) VALUES "
                "(@1, @1, 1, 'a', 'it''s VxClust~=2;'), (@2, @1, 2, 'b', 'VxPartFlag~;VxClust~=1;'), "
                "(@3, @1, 3, 'c', 'VxClust~=2;VxClustSort~=1;VxSkew~=1;'), (@4, @1, 4, 'd', 'VxPartFlag~;')");
    const structVxlStorage hive = Read(kStoragePropertiesKeys.Key(1), ObjectType::FactTable, DbHive);
    EXPECT_EQ(hive.hive.buckets, 8);
    EXPECT_EQ(hive.hivePartitionColumns, "b,d");
    EXPECT_EQ(hive.hiveClusterColumns, "b,a,c");  // equal positions keep column order
    EXPECT_EQ(hive.hiveSortColumns, "c");
    EXPECT_EQ(hive.hiveSkewColumns, "c");

    // Writing the lists back moves the tokens; names match whatever their case.
    structVxlStorage changed = hive;
    changed.hivePartitionColumns = " D ";
    changed.hiveClusterColumns = " A ,c,a";
    changed.hiveSortColumns = "";
    changed.hiveSkewColumns = "c";
    auto columns = MakeColumnList();
    columns->objKey = kStoragePropertiesKeys.Key(1);
    columns->objType = static_cast<int>(ObjectType::FactTable);
    structVxlObject object;
    ASSERT_TRUE(meta.GetColumnInfo(object, *columns));
    ASSERT_TRUE(meta.UpdateHiveColumnAttributes(changed, *columns)) << meta.lastError.str();
    EXPECT_EQ(db->Query("SELECT fc_col_name, fc_attributes FROM vx_fact_col WHERE fc_obj_key = @1 "
                        "ORDER BY fc_order"),
              (std::vector<VxlTest::Row>{{"a", "it's VxClust~=1;"},
                                         {"b", ""},
                                         {"c", "VxClust~=2;VxSkew~=1;"},
                                         {"d", "VxPartFlag~;"}}));  // unchanged: not written
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, StoragePropertiesTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

}  // namespace

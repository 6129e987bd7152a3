// Reading objects by key, by name and by source-mapping key from a real repository.
#include <gtest/gtest.h>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ObjectMetadataFixture.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "_COMMON/ObjectTypes.h"

namespace {

using Orlevant::ObjectType;
using VxlTest::ObjectMetadataTest;

constexpr VxlTest::KeyRange kObjectLookupKeys = VxlTest::RepositoryKeys("ObjectLookupTest");

class ObjectLookupTest : public ObjectMetadataTest {
protected:
    ObjectLookupTest() : ObjectMetadataTest(kObjectLookupKeys) {}

    void SetUp() override {
        ObjectMetadataTest::SetUp();
        // A SQL Server target whose identifiers are encapsulated in double quotes.
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind, dc_database_id) "
                    "VALUES (@1, 'SQLSERVER', 'O', 2, 'ConnDb')");
        db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_database, dt_schema, "
                    "dt_tgt_attributes) VALUES (@1, @1, 'SalesDb', 'dbo', "
                    "'TGTOWNER=own;TGTTEMPDB=tmp;TGTENCAP=\"\";TGTCOLOR=000000255;')");
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) "
                    "VALUES (@1, 'FACT_SALES', 5, @1)");
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_short_name, ft_display_name, ft_description, "
                    "ft_tablespace, ft_build_key, ft_update_key, ft_get_key, ft_type_ind, ft_doc_1, ft_doc_16) "
                    "VALUES (@1, 'fsal', 'Sales', 'All sales', 'ts1', 11, 12, 13, 'P', 'first', 'last')");
        db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_col_name, fc_data_type, "
                    "fc_artificial_key_ind) VALUES (@1, @1, 'sales_key   ', 'integer', 'Y')");
        db->Execute("INSERT INTO vx_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, smt_table_name, "
                    "smt_short_name, smt_description, smt_build_key, smt_update_key) "
                    "VALUES (@51, @1, 'SM_SALES', 'sms', 'mapping', 21, 22)");
    }

    ObjectLookupResult Lookup(structVxlObject& object, int lookupType = 0, bool basicOnly = false) {
        ObjectLookupResult result;
        return meta.GetObject(result, object, structVxlObjectLookup{lookupType, true, basicOnly, false});
    }
};

TEST_P(ObjectLookupTest, ReadsATableWithTargetPerTypeRowAndArtificialKey) {
    structVxlObject object;
    object.objKey = kObjectLookupKeys.Key(1);
    ASSERT_EQ(Lookup(object), ObjectLookupResult::Found) << meta.lastError.str();
    EXPECT_TRUE(object.loaded);
    EXPECT_EQ(object.name, "FACT_SALES");
    EXPECT_EQ(object.objType, static_cast<int>(ObjectType::FactTable));
    EXPECT_EQ(object.typeName, GetObjectTypeName(static_cast<int>(ObjectType::FactTable)));
    EXPECT_EQ(object.connectKey, kObjectLookupKeys.Key(1));
    EXPECT_EQ(object.targetKey, kObjectLookupKeys.Key(1));
    EXPECT_EQ(object.dbType, DbSqlServer);
    EXPECT_EQ(object.effectiveDbType, DbSqlServer);
    EXPECT_EQ(object.terminator, ";");
    EXPECT_EQ(object.database, "SalesDb");
    EXPECT_EQ(object.schema, "dbo");
    EXPECT_EQ(object.owner, "own");
    EXPECT_EQ(object.tempDatabase, "tmp");
    EXPECT_EQ(object.shortName, "fsal");
    EXPECT_EQ(object.displayName, "Sales");
    EXPECT_EQ(object.description, "All sales");
    EXPECT_EQ(object.tablespace, "ts1");
    EXPECT_EQ(object.buildKey, 11);
    EXPECT_EQ(object.updateKey, 12);
    EXPECT_EQ(object.getKey, 13);
    EXPECT_EQ(object.typeInd, "P");
    EXPECT_FALSE(object.historyFlag);
    EXPECT_EQ(object.doc[0], "first");
    EXPECT_EQ(object.doc[15], "last");
    EXPECT_EQ(object.qualifiedName, "\"SalesDb\".\"dbo\".FACT_SALES");
    EXPECT_EQ(object.schemaQualifiedName, "\"dbo\".FACT_SALES");
    EXPECT_EQ(object.sqlName, object.qualifiedName);
    EXPECT_EQ(object.artificialKeyColumn, "sales_key");
    EXPECT_EQ(object.artificialKeyDataType, "integer");
    EXPECT_FALSE(object.usesSequence);  // SQL Server has no sequences
    EXPECT_EQ(object.sequenceName, "fsal_seq");
    EXPECT_EQ(object.qualifiedSequenceName, "SalesDb.dbo.fsal_seq");
    EXPECT_EQ(object.parentKey, -1);

    // The object row alone: no defaults, no per-type row, no names.
    structVxlObject basic;
    basic.objKey = kObjectLookupKeys.Key(1);
    ASSERT_EQ(meta.LookupObjectBasic(basic, true), ObjectLookupResult::Found);
    EXPECT_FALSE(basic.loaded);
    EXPECT_EQ(basic.database, "SalesDb");
    EXPECT_TRUE(basic.shortName.IsEmpty());
    EXPECT_TRUE(basic.qualifiedName.IsEmpty());
}

TEST_P(ObjectLookupTest, ReusedRecordKeepsNothingOfTheEarlierObject) {
    db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@2, 'O''Brien View', 18)");
    db->Execute("INSERT INTO vx_view_tab (vt_obj_key, vt_short_name, vt_tablespace) VALUES (@2, 'obv', 'VIEWDB')");
    db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@3, 'PROC_A', 1)");

    structVxlObject object;
    object.name = "o'brien view";  // by name: compared upper-cased, the quote doubled
    ASSERT_EQ(Lookup(object), ObjectLookupResult::Found) << meta.lastError.str();
    EXPECT_EQ(object.name, "O'Brien View");
    EXPECT_TRUE(object.isView);
    // No target: the repository's type (Teradata) with the tablespace as database.
    EXPECT_EQ(object.dbType, DbTeradata);
    EXPECT_EQ(object.database, "VIEWDB");
    EXPECT_EQ(object.qualifiedName, "VIEWDB.O'Brien View");

    object.objKey = kObjectLookupKeys.Key(3);
    ASSERT_EQ(Lookup(object), ObjectLookupResult::Found) << meta.lastError.str();
    EXPECT_TRUE(object.loaded);
    EXPECT_FALSE(object.isView);
    EXPECT_TRUE(object.shortName.IsEmpty());
    EXPECT_TRUE(object.displayName.IsEmpty());
    EXPECT_EQ(object.qualifiedName, "PROC_A");
}

TEST_P(ObjectLookupTest, MissingObjectsAndBadRequests) {
    structVxlObject object;
    object.name = "ghost's";
    EXPECT_EQ(Lookup(object), ObjectLookupResult::NotFound);
    EXPECT_EQ(meta.lastError, "Referenced object (GHOST'S) could not be found.");
    EXPECT_EQ(object.name, "GHOST'S");

    object.objKey = kObjectLookupKeys.Key(99);
    EXPECT_EQ(Lookup(object), ObjectLookupResult::NotFound);
    EXPECT_EQ(meta.lastError, kObjectLookupKeys.Fill("Referenced object (key - @99) could not be found."));

    structVxlObject mapping;
    mapping.objKey = kObjectLookupKeys.Key(53);
    EXPECT_EQ(Lookup(mapping, 1), ObjectLookupResult::NotFound);
    EXPECT_EQ(meta.lastError, kObjectLookupKeys.Fill("Referenced source mapping (key - @53) could not be found."));

    const struct {
        int key;
        int lookupType;
        const char* message;
    } refused[] = {{0, 0, "No Object Key or Name Provided for GetObject"},
                   {0, 1, "No Source Mapping Key for GetObject"},
                   {kObjectLookupKeys.Key(1), 2, "Invalid Object Lookup Type for GetObject"}};
    for (const auto& r : refused) {
        structVxlObject bad;
        bad.objKey = r.key;
        EXPECT_EQ(Lookup(bad, r.lookupType), ObjectLookupResult::Error) << r.message;
        EXPECT_EQ(meta.lastError, r.message);
    }

    // A stage table without its row in vx_stage_tab.
    db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@4, 'STAGE_X', 7)");
    structVxlObject stage;
    stage.objKey = kObjectLookupKeys.Key(4);
    EXPECT_EQ(Lookup(stage), ObjectLookupResult::Error);
    EXPECT_EQ(meta.lastError, "The specified object detail could not be found.");
    for (const bool inUse : meta.stmtInUse) {
        EXPECT_FALSE(inUse);
    }
}

TEST_P(ObjectLookupTest, SourceMappingIsReadAsItsOwnerThenOverlaid) {
    const int sourceMapping = static_cast<int>(ObjectType::SourceMapping);
    structVxlObject mapping;
    mapping.objType = sourceMapping;
    mapping.objKey = kObjectLookupKeys.Key(51);
    ASSERT_EQ(meta.LookupObject(mapping, true, false), ObjectLookupResult::Found) << meta.lastError.str();
    EXPECT_EQ(mapping.objKey, kObjectLookupKeys.Key(51));
    EXPECT_EQ(mapping.objType, sourceMapping);
    EXPECT_EQ(mapping.parentKey, kObjectLookupKeys.Key(1));
    EXPECT_EQ(mapping.parentType, static_cast<int>(ObjectType::FactTable));
    EXPECT_EQ(mapping.typeName, "Source Mapping");
    EXPECT_EQ(mapping.typeInd, "Source Mapping");
    EXPECT_EQ(mapping.parentTypeInd, "P");
    EXPECT_EQ(mapping.name, "SM_SALES");
    EXPECT_EQ(mapping.parentName, "FACT_SALES");
    EXPECT_EQ(mapping.shortName, "sms");
    EXPECT_EQ(mapping.description, "mapping");
    EXPECT_EQ(mapping.buildKey, 21);
    EXPECT_EQ(mapping.updateKey, 22);
    EXPECT_EQ(mapping.getKey, 13);  // the owner's
    EXPECT_EQ(mapping.database, "SalesDb");

    // Without an owner the mapping is still a source-mapping record, and not found.
    db->Execute("INSERT INTO vx_source_mapping_tab (smt_source_mapping_key, smt_table_name) VALUES (@52, 'ORPHAN')");
    structVxlObject orphan;
    orphan.objType = sourceMapping;
    orphan.objKey = kObjectLookupKeys.Key(52);
    EXPECT_EQ(meta.LookupObject(orphan, true, false), ObjectLookupResult::NotFound);
    EXPECT_EQ(meta.lastError, "Referenced object () could not be found.");
    EXPECT_EQ(orphan.objType, sourceMapping);
    EXPECT_EQ(orphan.objKey, kObjectLookupKeys.Key(52));
    EXPECT_EQ(orphan.name, "ORPHAN");
    EXPECT_EQ(orphan.typeName, "Source Mapping");
}

TEST_P(ObjectLookupTest, TypeRulesForKeysFlagsTerminatorsAndNames) {
    db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_db_type_ind) VALUES (@5, 'ORA', 5)");
    db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_database, dt_schema) "
                "VALUES (@5, @5, 'orcl', 'SCOTT')");
    db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_db_type_ind) VALUES (@6, 'HIVE', 8)");
    db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_database, dt_schema) "
                "VALUES (@6, @6, 'lake', 'ignored')");
    db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_db_type_ind) VALUES (@7, 'TD', 4)");
    db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key) VALUES (@7, @7)");
    db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES "
                "(@11, 'LOAD_A', 8, @5), (@12, 'STAGE_H', 7, @6), (@13, 'RETRO_H', 21, @1), "
                "(@14, 'DIM_VIEW', 12, @5), (@15, 'TD_STAGE', 7, @7), (@16, 'PROC_SS', 1, @1)");
    db->Execute("INSERT INTO vx_load_tab (lt_obj_key, lt_short_name, lt_procedure_key, lt_script_key) "
                "VALUES (@11, 'la', 31, 32)");
    db->Execute("INSERT INTO vx_stage_tab (st_obj_key, st_short_name, st_build_key, st_type_ind) "
                "VALUES (@12, 'sh', 41, 'H'), (@15, 'td', 0, 'S')");
    db->Execute("INSERT INTO vx_retro_tab (rt_obj_key, rt_short_name, rt_type_ind) VALUES (@13, 'rh', 'H')");
    db->Execute("INSERT INTO vx_dim_tab (dt_obj_key, dt_short_name, dt_type_ind) VALUES (@14, 'dv', 'R')");

    structVxlObject load;
    load.objKey = kObjectLookupKeys.Key(11);
    ASSERT_EQ(Lookup(load), ObjectLookupResult::Found) << meta.lastError.str();
    EXPECT_EQ(load.buildKey, 0);
    EXPECT_EQ(load.updateKey, 31);  // a load table's procedure
    EXPECT_EQ(load.scriptKey, 32);
    EXPECT_EQ(load.terminator, "");  // Oracle
    EXPECT_EQ(load.qualifiedName, "SCOTT.LOAD_A");
    EXPECT_EQ(load.sqlName, "SCOTT.LOAD_A");

    structVxlObject hive;
    hive.objKey = kObjectLookupKeys.Key(12);
    ASSERT_EQ(Lookup(hive), ObjectLookupResult::Found) << meta.lastError.str();
    EXPECT_EQ(hive.terminator, "");
    EXPECT_EQ(hive.schema, "");
    EXPECT_TRUE(hive.historyFlag);
    EXPECT_EQ(hive.buildKey, 41);
    EXPECT_EQ(hive.qualifiedName, "lake.STAGE_H");

    structVxlObject retro;
    retro.objKey = kObjectLookupKeys.Key(13);
    ASSERT_EQ(Lookup(retro), ObjectLookupResult::Found) << meta.lastError.str();
    EXPECT_FALSE(retro.historyFlag);  // retro tables keep history of their own kind

    structVxlObject view;
    view.objKey = kObjectLookupKeys.Key(14);
    ASSERT_EQ(Lookup(view), ObjectLookupResult::Found) << meta.lastError.str();
    EXPECT_TRUE(view.isView);
    EXPECT_TRUE(view.rangedFlag);

    // A Teradata target without a database asks the target for the user's default.
    structVxlObject teradata;
    teradata.objKey = kObjectLookupKeys.Key(15);
    ASSERT_EQ(Lookup(teradata), ObjectLookupResult::Found) << meta.lastError.str();
    EXPECT_EQ(targets.requestedKeys, std::vector<int>{kObjectLookupKeys.Key(7)});
    EXPECT_EQ(teradata.database, "");  // no target connection: left as it was
    EXPECT_EQ(teradata.qualifiedName, "TD_STAGE");

    // A SQL Server procedure is named by its schema only.
    structVxlObject procedure;
    procedure.objKey = kObjectLookupKeys.Key(16);
    ASSERT_EQ(Lookup(procedure), ObjectLookupResult::Found) << meta.lastError.str();
    EXPECT_EQ(procedure.qualifiedName, "\"dbo\".PROC_SS");
    EXPECT_EQ(procedure.sqlName, "\"dbo\".PROC_SS");
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, ObjectLookupTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

}  // namespace

// Procedure and script information and the update procedure's modification on real repositories.
#include <gtest/gtest.h>

#include <string>

#include "ObjectMetadataFixture.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlProcedureInfo.h"
#include "_COMMON/VxlScriptInfo.h"

namespace {

using VxlTest::ObjectMetadataTest;

class ProcedureInfoTest : public ObjectMetadataTest {
protected:
    void SetUp() override {
        ObjectMetadataTest::SetUp();
        MetaDatabase = "REPO";  // the repository's database qualifies names on Teradata
        CleanHeaders();
        // A SQL Server connection with its database, and two targets on it.
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_db_type_ind, dc_database_id) VALUES "
                    "(7611, 'SQLSRV', 2, 'CONNDB'), (7612, 'NODBTYPE', NULL, NULL)");
        db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_database, dt_schema, "
                    "dt_tgt_attributes) VALUES (7621, 7611, 'WH ', 'dbo ', 'TGTENCAP=\"\";'), "
                    "(7622, 7611, NULL, 'stage', NULL), (7623, 7612, 'TD', NULL, NULL)");
        db->Execute("INSERT INTO vx_user_adm (ua_user_key, ua_name) VALUES (7631, 'ann')");
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES "
                    "(7601, 'load_it''s', 1, 7621), (7602, 'plain', 1, 7622), (7603, 'no_target', 1, NULL), "
                    "(7604, 'bteq', 1, NULL), (7605, 'run_it', 3, 7623), (7606, 'FACT_UPD', 5, NULL), "
                    "(7607, 'FACT_NEW', 5, NULL)");
        db->Execute("INSERT INTO vx_pro_header (ph_obj_key, ph_name, ph_type, ph_connect_key, ph_template_key, "
                    "ph_lock_ind, ph_author, ph_purpose, ph_status, ph_doc_3, ph_user_key, ph_created, ph_updated) "
                    "VALUES (7601, 'load_it''s', 'P', 7699, 7698, 'Y', 'bob', 'loads', 'ok', 'doc', 7631, "
                    "'2026-01-02 03:04:05', '2026-02-03 04:05:06'), "
                    "(7602, 'plain', 'B', 0, 0, NULL, NULL, NULL, NULL, NULL, 0, '2026-01-02 03:04:05', NULL), "
                    "(7603, 'no_target', 'B', 7611, 0, NULL, NULL, NULL, NULL, NULL, 7632, NULL, NULL), "
                    "(7604, 'bteq', 'T', 7611, 7612, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        db->Execute("INSERT INTO vx_script_language (sl_key, sl_name) VALUES (7641, 'Python')");
        db->Execute("INSERT INTO vx_scr_header (sh_obj_key, sh_name, sh_type, sh_connect_key, sh_template_key, "
                    "sh_script_language_key, sh_author, sh_user_key, sh_created, sh_updated) VALUES "
                    "(7605, 'run_it', 'X', 7612, 7697, 7641, 'cy', 7631, '2026-03-01 00:00:00', "
                    "'2026-01-01 00:00:00')");
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_update_key) VALUES (7606, 7601), (7607, 7602)");
    }
    void TearDown() override {
        CleanHeaders();
        ObjectMetadataTest::TearDown();
    }
    void CleanHeaders() {
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key BETWEEN 7600 AND 7699");
        db->Execute("DELETE FROM vx_scr_header WHERE sh_obj_key BETWEEN 7600 AND 7699");
        db->Execute("DELETE FROM vx_user_adm WHERE ua_user_key BETWEEN 7600 AND 7699");
        db->Execute("DELETE FROM vx_script_language WHERE sl_key BETWEEN 7600 AND 7699");
    }
};

struct ProcedureCase {
    const char* name;
    int key;
    const char* lookupName;
    const char* sqlName;
    const char* callName;
    int connectKey;
    int dbType;
};

const ProcedureCase kProcedureCases[] = {
    // Database and schema in quotes as the target encapsulates them, trimmed inside.
    {"by key with a quoting target", 7601, "", "\"WH \".\"dbo \".load_it's", "dbo.load_it's", 7611, 2},
    // A name with a quote is looked up as a value.
    {"by name", 0, "load_it's", "\"WH \".\"dbo \".load_it's", "dbo.load_it's", 7611, 2},
    // SQL Server without a target database takes the connection's.
    {"the connection's database", 7602, "", "CONNDB.stage.plain", "stage.plain", 7611, 2},
    // No target: the connection key of the header, the repository's database on Teradata.
    {"no target", 7603, "", "REPO.no_target", "REPO.no_target", 7611, 4},
    // A Teradata BTEQ procedure without a target runs on its template key.
    {"BTEQ without a target", 7604, "", "REPO.bteq", "REPO.bteq", 7612, 4},
};

TEST_P(ProcedureInfoTest, ProcedureInfoNamesTheProcedureAsItsTargetCallsIt) {
    for (const ProcedureCase& item : kProcedureCases) {
        structVxlProcedureInfo info;
        info.procKey = item.key;
        info.procName = item.lookupName;
        ASSERT_TRUE(meta.GetProcedureInfo(info)) << item.name << ": " << meta.lastError.str();
        EXPECT_EQ(info.procSqlName.str(), item.sqlName) << item.name;
        EXPECT_EQ(info.callName.str(), item.callName) << item.name;
        EXPECT_EQ(info.procConnectKey, item.connectKey) << item.name;
        EXPECT_EQ(info.dbType, item.dbType) << item.name;
        EXPECT_EQ(info.terminator, MetaTerminator);
        EXPECT_FALSE(info.useProcConnection);
    }
}

TEST_P(ProcedureInfoTest, ProcedureInfoCarriesTheHeaderTexts) {
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_ind_1) VALUES (7601, 'P', 'Y')");
    structVxlProcedureInfo info;
    info.procKey = 7601;
    info.parameters.emplace_back("stale", "value");
    ASSERT_TRUE(meta.GetProcedureInfo(info)) << meta.lastError.str();
    EXPECT_EQ(info.procName, "load_it's");
    EXPECT_EQ(info.procTypeCode, "P");
    EXPECT_EQ(info.lockInd, "Y");
    EXPECT_EQ(info.templateKey, 7698);
    EXPECT_EQ(info.targetKey, 7621);
    EXPECT_EQ(info.author, "bob");
    EXPECT_EQ(info.purpose, "loads");
    EXPECT_EQ(info.status, "ok");
    EXPECT_EQ(info.documentation, "doc");
    EXPECT_EQ(info.userName, "ann");
    EXPECT_EQ(info.created, "2026-01-02 03:04:05");
    EXPECT_EQ(info.updated, "2026-02-03 04:05:06");
    EXPECT_EQ(info.state, "Modified");
    EXPECT_TRUE(info.parameters.empty());
    EXPECT_TRUE(info.useProcConnection);

    info = {};
    info.procKey = 7603;
    ASSERT_TRUE(meta.GetProcedureInfo(info));
    EXPECT_EQ(info.userName, "Unknown User");
    EXPECT_EQ(info.state, "Generated");
}

TEST_P(ProcedureInfoTest, MissingProceduresAndScriptsAreReported) {
    structVxlProcedureInfo procedure;
    EXPECT_FALSE(meta.GetProcedureInfo(procedure));
    EXPECT_EQ(meta.lastError, "No Procedure Key or Name Provided for call to Get Procedure Info");
    procedure.procName = "x' OR '1'='1";
    EXPECT_FALSE(meta.GetProcedureInfo(procedure));
    EXPECT_EQ(meta.lastError, "The specified procedure could not be found.");

    structVxlScriptInfo script;
    EXPECT_FALSE(meta.GetScriptInfo(script));
    EXPECT_EQ(meta.lastError, "No Script Key or Name Provided for call to Get Script Info");
    script.scriptKey = 7699;
    EXPECT_FALSE(meta.GetScriptInfo(script));
    EXPECT_EQ(meta.lastError, "The specified script could not be found.");
}

TEST_P(ProcedureInfoTest, ScriptInfoByKeyAndByName) {
    for (const bool byName : {false, true}) {
        structVxlScriptInfo info;
        if (byName) {
            info.scriptName = "run_it";
        } else {
            info.scriptKey = 7605;
        }
        ASSERT_TRUE(meta.GetScriptInfo(info)) << meta.lastError.str();
        EXPECT_EQ(info.scriptKey, 7605);
        EXPECT_EQ(info.scriptName, "run_it");
        EXPECT_EQ(info.scriptConnectKey, 7612);
        EXPECT_EQ(info.templateKey, 7697);
        EXPECT_EQ(info.targetKey, 7623);
        EXPECT_EQ(info.database, "TD");
        EXPECT_EQ(info.dbType, MetaDatabaseType);  // the connection has no type
        EXPECT_TRUE(info.scriptType.userDefined);
        EXPECT_EQ(info.scriptType.key, 7641);
        EXPECT_EQ(info.scriptType.name, "Python");
        EXPECT_EQ(info.userName, "ann");
        EXPECT_EQ(info.state, "Generated");  // updated before it was created
    }
}

TEST_P(ProcedureInfoTest, UpdateProcedureIsModifiedOnceItHasAnUpdateTime) {
    EXPECT_TRUE(meta.IsUpdateProcedureModified(5, 7606));
    EXPECT_FALSE(meta.IsUpdateProcedureModified(5, 7607));
    EXPECT_FALSE(meta.IsUpdateProcedureModified(5, 7699));
}

INSTANTIATE_TEST_SUITE_P(Databases, ProcedureInfoTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

}  // namespace

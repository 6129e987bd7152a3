// Procedure and script information and the update procedure's modification on real repositories.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ObjectMetadataFixture.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlProcedureInfo.h"
#include "_COMMON/VxlScriptInfo.h"

namespace {

using VxlTest::ObjectMetadataTest;

// Reads procedures and scripts back through GetProcedureInfo, GetScriptInfo and
// IsUpdateProcedureModified and checks how header, object, target, connection and user rows
// combine into one result. SetUp stores one small set of linked rows, and the tests then ask for
// them by key or by name. In the SQL texts "@n" stands for key n of this range, the same number
// that Key(n) yields in the expectations, so a row and its expectation must be changed together.
// MetaDatabase is global and has to be set before a name is built.
constexpr VxlTest::KeyRange kProcedureInfoKeys = VxlTest::RepositoryKeys("ProcedureInfoTest");

class ProcedureInfoTest : public ObjectMetadataTest {
protected:
    ProcedureInfoTest() : ObjectMetadataTest(kProcedureInfoKeys) {}

    // The base class goes first because it provides the db that the inserts use. CleanHeaders then
    // runs before the inserts too, so rows left by an interrupted run can't collide with the new
    // ones.
    void SetUp() override {
        ObjectMetadataTest::SetUp();
        MetaDatabase = "REPO";  // the repository's database qualifies names on Teradata
        CleanHeaders();
        // A SQL Server connection with its database, and two targets on it.
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_db_type_ind, dc_database_id) VALUES "
                    "(@11, 'SQLSRV', 2, 'CONNDB'), (@12, 'NODBTYPE', NULL, NULL)");
        // Target @21 has trailing blanks and an encapsulation attribute, @22 has no database so
        // the one of its connection is needed, and @23 hangs on the connection without a type.
        // Each gap drives one expectation below, so filling one in would make its case pass for
        // the wrong reason.
        db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_database, dt_schema, "
                    "dt_tgt_attributes) VALUES (@21, @11, 'WH ', 'dbo ', 'TGTENCAP=\"\";'), "
                    "(@22, @11, NULL, 'stage', NULL), (@23, @12, 'TD', NULL, NULL)");
        db->Execute("INSERT INTO vx_user_adm (ua_user_key, ua_name) VALUES (@31, 'ann')");
        // The doubled quote in the SQL literal stores the name load_it's with a single quote.
        // Objects @3 and @4 have no target on purpose, which leaves their connection to be found
        // from the header.
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES "
                    "(@1, 'load_it''s', 1, @21), (@2, 'plain', 1, @22), (@3, 'no_target', 1, NULL), "
                    "(@4, 'bteq', 1, NULL), (@5, 'run_it', 3, @23), (@6, 'FACT_UPD', 5, NULL), "
                    "(@7, 'FACT_NEW', 5, NULL)");
        // Header @1 names connection @99 while its target @21 names @11; the tests expect @11, so
        // the target's connection wins over the header's. Header @3 belongs to user @32, for whom
        // no user row exists. Header @2 has a creation time but no update time, which makes it the
        // unmodified counterpart of @1.
        db->Execute("INSERT INTO vx_pro_header (ph_obj_key, ph_name, ph_type, ph_connect_key, ph_template_key, "
                    "ph_lock_ind, ph_author, ph_purpose, ph_status, ph_doc_3, ph_user_key, ph_created, ph_updated) "
                    "VALUES (@1, 'load_it''s', 'P', @99, @98, 'Y', 'bob', 'loads', 'ok', 'doc', @31, "
                    "'2026-01-02 03:04:05', '2026-02-03 04:05:06'), "
                    "(@2, 'plain', 'B', 0, 0, NULL, NULL, NULL, NULL, NULL, 0, '2026-01-02 03:04:05', NULL), "
                    "(@3, 'no_target', 'B', @11, 0, NULL, NULL, NULL, NULL, NULL, @32, NULL, NULL), "
                    "(@4, 'bteq', 'T', @11, @12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        db->Execute("INSERT INTO vx_script_language (sl_key, sl_name) VALUES (@41, 'Python')");
        // The update time lies before the creation time, so a check that only asks whether an
        // update time is present would give the wrong state for this script.
        db->Execute("INSERT INTO vx_scr_header (sh_obj_key, sh_name, sh_type, sh_connect_key, sh_template_key, "
                    "sh_script_language_key, sh_author, sh_user_key, sh_created, sh_updated) VALUES "
                    "(@5, 'run_it', 'X', @12, @97, @41, 'cy', @31, '2026-03-01 00:00:00', "
                    "'2026-01-01 00:00:00')");
        // The update key is the only link from a fact table to its procedure: @6 leads to header
        // @1 with an update time, @7 to header @2 without one.
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_update_key) VALUES (@6, @1), (@7, @2)");
    }
    // The deletes need db, so they come before the base class tears down.
    void TearDown() override {
        CleanHeaders();
        ObjectMetadataTest::TearDown();
    }
    // Deletes by the whole key range, both ends included, rather than by the keys SetUp inserts. A
    // test may therefore add header, user or language rows under any key from 0 to 99 without
    // cleaning up itself.
    void CleanHeaders() {
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_scr_header WHERE sh_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_user_adm WHERE ua_user_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_script_language WHERE sl_key BETWEEN @0 AND @99");
    }
};

// One lookup and what it must yield. The lookup is by key when key is not 0 and lookupName is
// empty, and by name when key is 0; the remaining fields are expectations.
struct ProcedureCase {
    const char* name;
    int key;
    const char* lookupName;
    const char* sqlName;
    const char* callName;
    int connectKey;
    int dbType;
};

// The two cases without a target expect DbTeradata although connection @11, which header @3 names,
// is stored with the type that gives DbSqlServer elsewhere. Without a target the type is thus not
// taken from the connection. callName leaves the database out where there is a schema, as in
// stage.plain against CONNDB.stage.plain.
const ProcedureCase kProcedureCases[] = {
    // Database and schema in quotes as the target encapsulates them, trimmed inside.
    {"by key with a quoting target", kProcedureInfoKeys.Key(1), "", "\"WH \".\"dbo \".load_it's", "dbo.load_it's",
     kProcedureInfoKeys.Key(11), DbSqlServer},
    // A name with a quote is looked up as a value.
    {"by name", 0, "load_it's", "\"WH \".\"dbo \".load_it's", "dbo.load_it's", kProcedureInfoKeys.Key(11), DbSqlServer},
    // SQL Server without a target database takes the connection's.
    {"the connection's database", kProcedureInfoKeys.Key(2), "", "CONNDB.stage.plain", "stage.plain",
     kProcedureInfoKeys.Key(11), DbSqlServer},
    // No target: the connection key of the header, the repository's database on Teradata.
    {"no target", kProcedureInfoKeys.Key(3), "", "REPO.no_target", "REPO.no_target", kProcedureInfoKeys.Key(11),
     DbTeradata},
    // A Teradata BTEQ procedure without a target runs on its template key.
    {"BTEQ without a target", kProcedureInfoKeys.Key(4), "", "REPO.bteq", "REPO.bteq", kProcedureInfoKeys.Key(12),
     DbTeradata},
};

TEST_P(ProcedureInfoTest, ProcedureInfoNamesTheProcedureAsItsTargetCallsIt) {
    for (const ProcedureCase& item : kProcedureCases) {
        // A fresh structure for each case, so that no value of the previous lookup can satisfy an
        // expectation of this one.
        structVxlProcedureInfo info;
        info.procKey = item.key;
        info.procName = item.lookupName;
        ASSERT_TRUE(meta.GetProcedureInfo(info)) << item.name << ": " << meta.lastError.str();
        EXPECT_EQ(info.procSqlName.str(), item.sqlName) << item.name;
        EXPECT_EQ(info.callName.str(), item.callName) << item.name;
        EXPECT_EQ(info.procConnectKey, item.connectKey) << item.name;
        EXPECT_EQ(info.dbType, item.dbType) << item.name;
        EXPECT_EQ(info.terminator, MetaTerminator);
        // No attribute row of type 'P' exists in this test; the next test adds one and expects the
        // flag to be set.
        EXPECT_FALSE(info.useProcConnection);
    }
}

TEST_P(ProcedureInfoTest, ProcedureInfoCarriesTheHeaderTexts) {
    // ta_ind_1 = 'Y' in the attribute row of type 'P' is what turns useProcConnection on for
    // procedure @1.
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_ind_1) VALUES (@1, 'P', 'Y')");
    structVxlProcedureInfo info;
    info.procKey = kProcedureInfoKeys.Key(1);
    // A parameter from an earlier use of the structure must be gone after the call, since callers
    // may reuse it for another procedure.
    info.parameters.emplace_back("stale", "value");
    ASSERT_TRUE(meta.GetProcedureInfo(info)) << meta.lastError.str();
    EXPECT_EQ(info.procName, "load_it's");
    EXPECT_EQ(info.procTypeCode, "P");
    EXPECT_EQ(info.lockInd, "Y");
    EXPECT_EQ(info.templateKey, kProcedureInfoKeys.Key(98));
    EXPECT_EQ(info.targetKey, kProcedureInfoKeys.Key(21));
    EXPECT_EQ(info.author, "bob");
    EXPECT_EQ(info.purpose, "loads");
    EXPECT_EQ(info.status, "ok");
    EXPECT_EQ(info.documentation, "doc");
    EXPECT_EQ(info.userName, "ann");
    EXPECT_EQ(info.created, "2026-01-02 03:04:05");
    EXPECT_EQ(info.updated, "2026-02-03 04:05:06");
    // The update time is later than the creation time. Procedure @3 below has neither time and
    // counts as "Generated".
    EXPECT_EQ(info.state, "Modified");
    EXPECT_TRUE(info.parameters.empty());
    EXPECT_TRUE(info.useProcConnection);

    // Resetting the structure keeps the texts of @1 from passing as those of @3.
    info = {};
    info.procKey = kProcedureInfoKeys.Key(3);
    ASSERT_TRUE(meta.GetProcedureInfo(info));
    EXPECT_EQ(info.userName, "Unknown User");
    EXPECT_EQ(info.state, "Generated");
}

// PostgreSQL renders a time with its six fractional digits, 26 characters; the
// headers' times are read whole, as the driver gives them.
TEST_P(ProcedureInfoTest, HeaderTimesKeepTheirFraction) {
    const char* const created = "2026-12-16 10:11:12.123456";
    const char* const updated = "2026-12-16 11:12:13.654321";
    // A single fractional digit, to show that the text is neither padded to six digits nor cut to
    // whole seconds.
    const char* const compiled = "2026-12-16 12:13:14.5";
    // The fragment begins with the bare value for the creation time and goes on with two further
    // assignments, so it only makes sense directly after "ph_created = ".
    const std::string times = std::string("'") + created + "', ph_updated = '" + updated + "', ph_compiled = '" +
                              compiled + "'";
    db->Execute("UPDATE vx_pro_header SET ph_created = " + times + " WHERE ph_obj_key = @1");
    std::string scriptTimes = times;
    // Turns the column prefix of the two embedded assignments into that of the script header. The
    // loop ends because the replacement "sh_" does not contain "ph_", so each pass leaves one
    // occurrence fewer.
    for (size_t at; (at = scriptTimes.find("ph_")) != std::string::npos;) {
        scriptTimes.replace(at, 3, "sh_");
    }
    db->Execute("UPDATE vx_scr_header SET sh_created = " + scriptTimes + " WHERE sh_obj_key = @5");

    structVxlProcedureInfo procedure;
    procedure.procKey = kProcedureInfoKeys.Key(1);
    ASSERT_TRUE(meta.GetProcedureInfo(procedure)) << meta.lastError.str();
    structVxlScriptInfo script;
    script.scriptKey = kProcedureInfoKeys.Key(5);
    ASSERT_TRUE(meta.GetScriptInfo(script)) << meta.lastError.str();
    // Both kinds of info are reduced to three texts in the order created, updated, compiled, so
    // one set of expectations serves both; the indexes below rely on that order.
    for (const auto& [what, read] : {std::pair{"procedure", std::array{procedure.created, procedure.updated,
                                                                        procedure.compiled}},
                                     std::pair{"script", std::array{script.created, script.updated, script.compiled}}}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(read[0].str(), created);
        EXPECT_EQ(read[1].str(), updated);
        EXPECT_EQ(read[2].str(), compiled);
    }
    // Fact table @6 is updated by procedure @1, whose update time is now about an hour after its
    // creation. The comparison has to cope with times that carry a fraction.
    EXPECT_TRUE(meta.IsUpdateProcedureModified(static_cast<int>(Orlevant::ObjectType::FactTable),
                                               kProcedureInfoKeys.Key(6)));
}

TEST_P(ProcedureInfoTest, MissingProceduresAndScriptsAreReported) {
    // Key 0 and an empty name: the call is turned down for want of anything to look up, with a
    // text different from that of a lookup that finds nothing.
    structVxlProcedureInfo procedure;
    EXPECT_FALSE(meta.GetProcedureInfo(procedure));
    EXPECT_EQ(meta.lastError, "No Procedure Key or Name Provided for call to Get Procedure Info");
    // Compared as a value this text matches no name. Pasted into the statement as it is, its
    // quotes would end the literal and the condition would hold for each header, so the call would
    // find a procedure.
    procedure.procName = "x' OR '1'='1";
    EXPECT_FALSE(meta.GetProcedureInfo(procedure));
    EXPECT_EQ(meta.lastError, "The specified procedure could not be found.");

    structVxlScriptInfo script;
    EXPECT_FALSE(meta.GetScriptInfo(script));
    EXPECT_EQ(meta.lastError, "No Script Key or Name Provided for call to Get Script Info");
    // Key 99 lies in the suite's range, but no script header is stored under it.
    script.scriptKey = kProcedureInfoKeys.Key(99);
    EXPECT_FALSE(meta.GetScriptInfo(script));
    EXPECT_EQ(meta.lastError, "The specified script could not be found.");
}

TEST_P(ProcedureInfoTest, ScriptInfoByKeyAndByName) {
    // Whichever of key and name is given, the call must fill in the other, which is why both are
    // checked after either lookup.
    for (const bool byName : {false, true}) {
        structVxlScriptInfo info;
        if (byName) {
            info.scriptName = "run_it";
        } else {
            info.scriptKey = kProcedureInfoKeys.Key(5);
        }
        ASSERT_TRUE(meta.GetScriptInfo(info)) << meta.lastError.str();
        EXPECT_EQ(info.scriptKey, kProcedureInfoKeys.Key(5));
        EXPECT_EQ(info.scriptName, "run_it");
        EXPECT_EQ(info.scriptConnectKey, kProcedureInfoKeys.Key(12));
        EXPECT_EQ(info.templateKey, kProcedureInfoKeys.Key(97));
        // The script header has no target column in the insert; this key comes from the object row
        // of @5, and the database "TD" in turn from that target.
        EXPECT_EQ(info.targetKey, kProcedureInfoKeys.Key(23));
        EXPECT_EQ(info.database, "TD");
        EXPECT_EQ(info.dbType, MetaDatabaseType);  // the connection has no type
        EXPECT_TRUE(info.scriptType.userDefined);
        EXPECT_EQ(info.scriptType.key, kProcedureInfoKeys.Key(41));
        // The name is resolved through the language key @41 of the header, not from the header's
        // type 'X'.
        EXPECT_EQ(info.scriptType.name, "Python");
        EXPECT_EQ(info.userName, "ann");
        EXPECT_EQ(info.state, "Generated");  // updated before it was created
    }
}

TEST_P(ProcedureInfoTest, UpdateProcedureIsModifiedOnceItHasAnUpdateTime) {
    const int fact = static_cast<int>(Orlevant::ObjectType::FactTable);
    EXPECT_TRUE(meta.IsUpdateProcedureModified(fact, kProcedureInfoKeys.Key(6)));
    EXPECT_FALSE(meta.IsUpdateProcedureModified(fact, kProcedureInfoKeys.Key(7)));
    // No fact table has this key. The answer is a plain false, the same as for an unmodified
    // procedure.
    EXPECT_FALSE(meta.IsUpdateProcedureModified(fact, kProcedureInfoKeys.Key(99)));
}

// Runs each test above once for each data source that TestDataSources returns, with DatabaseName
// supplying the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Databases, ProcedureInfoTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

}  // namespace

// Targets read, selected, rewritten and moved on real repositories, and the small target lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "TargetRepositoryFixture.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlConnection.h"

namespace {

using VxlTest::TargetRepositoryTest;

constexpr VxlTest::KeyRange kTargetsKeys = VxlTest::kTargetRepositoryKeys;

class TargetsTest : public TargetRepositoryTest {
protected:
    // Renames a table for the guard's lifetime, so that statements on it fail.
    class TableAway {
    public:
        TableAway(VxlTest::DirectConnection& db, std::string table) : db_(db), table_(std::move(table)) {
            db_.Execute("ALTER TABLE " + table_ + " RENAME TO " + table_ + "_away");
        }
        ~TableAway() { db_.Execute("ALTER TABLE " + table_ + "_away RENAME TO " + table_); }

    private:
        VxlTest::DirectConnection& db_;
        std::string table_;
    };

    std::string TargetOf(int objectKey) {
        return Value("SELECT oo_target_key FROM vx_obj_object WHERE oo_obj_key = " + std::to_string(objectKey));
    }
    std::string ProcedureConnection() {
        return Value("SELECT ph_connect_key FROM vx_pro_header WHERE ph_obj_key = @209");
    }
};

TEST_P(TargetsTest, GetTargetReadsRowAttributesAndConnection) {
    const struct {
        int key;
        const char* name;
        const char* owner;
        const char* tempDatabase;
        int color;
        int connectKey;
    } cases[] = {
        // no temporary database: the target's database
        {kTargetsKeys.Key(101), "beta", "own", "whdb", 255, kTargetsKeys.Key(1)},
        {kTargetsKeys.Key(102), "alpha", "", "scratch", 0, kTargetsKeys.Key(1)},
        // NULL texts read as empty
        {kTargetsKeys.Key(103), "gamma", "", "", 0, kTargetsKeys.Key(1)},
        // no target: the data warehouse's connection
        {0, "", "", "", 0, kTargetsKeys.Key(1)},
        // a target without connection: the same
        {kTargetsKeys.Key(107), "orphan", "", "", 0, kTargetsKeys.Key(1)},
    };
    for (const auto& c : cases) {
        structVxlTarget target;
        target.targetKey = c.key;
        target.name = "stale";
        target.connection.name = "stale";
        ASSERT_TRUE(meta.GetTarget(target)) << c.key << ": " << meta.lastError.str();
        EXPECT_EQ(target.name, c.name) << c.key;
        EXPECT_EQ(target.attributes.owner, c.owner) << c.key;
        EXPECT_EQ(target.attributes.tempDatabase, c.tempDatabase) << c.key;
        EXPECT_EQ(target.attributes.color, c.color) << c.key;
        EXPECT_EQ(target.connection.connectKey, c.connectKey) << c.key;
        EXPECT_EQ(target.connection.name, "Tgt Warehouse") << c.key;
    }
    structVxlTarget beta;
    beta.targetKey = kTargetsKeys.Key(101);
    ASSERT_TRUE(meta.GetTarget(beta));
    EXPECT_EQ(beta.schema, "dbo");
    EXPECT_EQ(beta.workUrl, "http://u");
    EXPECT_EQ(beta.workDir, "/w");
    EXPECT_EQ(beta.connection.odbcSource, "WhDsn");

    structVxlTarget missing;
    missing.targetKey = kTargetsKeys.Key(499);
    EXPECT_FALSE(meta.GetTarget(missing));
    EXPECT_EQ(meta.lastError, "The specified target could not be found.");
}

TEST_P(TargetsTest, SelectTargetGivesTheBareRowAndFailsForAMissingKey) {
    structVxlTarget target;
    target.attributes.owner = "stale";
    target.connection.name = "stale";
    ASSERT_TRUE(meta.SelectTarget(kTargetsKeys.Key(101), target)) << meta.lastError.str();
    EXPECT_EQ(target.targetKey, kTargetsKeys.Key(101));
    EXPECT_EQ(target.name, "beta");
    EXPECT_EQ(target.database, "whdb");
    EXPECT_EQ(target.attributes.text, "TGTOWNER=own;TGTCOLOR=000000255;");
    EXPECT_EQ(target.attributes.owner, "");  // not parsed
    EXPECT_EQ(target.connection.connectKey, kTargetsKeys.Key(1));
    EXPECT_EQ(target.connection.name, "");  // not read

    ASSERT_TRUE(meta.SelectTarget(kTargetsKeys.Key(107), target));
    EXPECT_EQ(target.connection.connectKey, 0);

    db->Execute("DELETE FROM vx_wrk_error_log WHERE we_message = 'No such target exists'");
    EXPECT_FALSE(meta.SelectTarget(kTargetsKeys.Key(499), target));
    EXPECT_EQ(meta.lastError.Left(21), "No such target exists");
    // Error rows are written through a procedure, which only PostgreSQL has.
    if (GetParam().database == VxlTest::TestDatabase::PostgreSql) {
        EXPECT_EQ(Value("SELECT COUNT(*) FROM vx_wrk_error_log WHERE we_message = 'No such target exists'"), "1");
    }
    db->Execute("DELETE FROM vx_wrk_error_log WHERE we_message = 'No such target exists'");
}

// A database name holding a NUL, which the SQLite driver hands on cut at it, is
// refused by both target readers rather than read as the name before the NUL.
TEST_P(TargetsTest, ATargetTextHoldingANulIsRefused) {
    if (GetParam().database == VxlTest::TestDatabase::PostgreSql) {
        GTEST_SKIP() << "PostgreSQL stores no NUL in a text";
    }
    db->Execute("UPDATE vx_dbc_target SET dt_database = 'prod' || char(0) || '_archive' WHERE dt_target_key = @101");
    structVxlTarget target;
    EXPECT_FALSE(meta.SelectTarget(kTargetsKeys.Key(101), target));
    EXPECT_EQ(meta.lastError, "The value of dt_database in row 1 holds a NUL character; it is never used cut.");
    EXPECT_EQ(target.database, "");
    target.targetKey = kTargetsKeys.Key(101);
    EXPECT_FALSE(meta.GetTarget(target));
    EXPECT_EQ(meta.lastError, "The value of dt_database in row 1 holds a NUL character; it is never used cut.");
}

TEST_P(TargetsTest, UpdateTargetStoresTextsAsDataAndRebuildsTheAttributes) {
    structVxlTarget target;
    ASSERT_TRUE(meta.SelectTarget(kTargetsKeys.Key(103), target));
    target.name = "O'Brien's";
    target.database = "d'b";
    target.schema = "s";
    target.workUrl = "u";
    target.workDir = "C:\\w'";
    target.connection.connectKey = kTargetsKeys.Key(6);
    target.attributes.owner = "  o'wn ";
    target.attributes.tempDatabase = "";
    target.attributes.encapsulation = "(None)";
    target.attributes.color = 255;
    ASSERT_TRUE(meta.UpdateTarget(target)) << meta.lastError.str();
    const auto rows = db->Query("SELECT dt_name, dt_connect_key, dt_database, dt_schema, dt_work_url, dt_work_dir, "
                                "dt_tgt_attributes FROM vx_dbc_target WHERE dt_target_key = @103");
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<std::string> expected = {"O'Brien's", kTargetsKeys.KeyText(6), "d'b", "s", "u", "C:\\w'",
                                               "TGTOWNER=o'wn;TGTCOLOR=000000255;"};
    for (size_t column = 0; column < expected.size(); ++column) {
        EXPECT_EQ(rows[0][column].value_or("<NULL>"), expected[column]) << column;
    }
    EXPECT_EQ(target.attributes.owner, "  o'wn ");  // the caller's record is left alone

    // No attribute set: only the colour entry.
    structVxlTarget bare;
    ASSERT_TRUE(meta.SelectTarget(kTargetsKeys.Key(102), bare));
    bare.attributes = structVxlTargetAttributes{};
    ASSERT_TRUE(meta.UpdateTarget(bare)) << meta.lastError.str();
    EXPECT_EQ(Value("SELECT dt_tgt_attributes FROM vx_dbc_target WHERE dt_target_key = @102"), "TGTCOLOR=000000000;");
}

TEST_P(TargetsTest, UpdateTargetRefusesWhatItCannotStoreAndWritesNothing) {
    const std::string row = "SELECT dt_name || dt_tgt_attributes FROM vx_dbc_target WHERE dt_target_key = @101";
    const std::string before = Value(row);
    const struct {
        const char* what;
        int key;
        const char* owner;
        const char* tempDatabase;
    } cases[] = {
        {"a missing row", kTargetsKeys.Key(499), "", ""},
        {"a value with ';'", kTargetsKeys.Key(101), "a;b", ""},
        {"a value with a key", kTargetsKeys.Key(101), "", "TGTCOLOR=1"},
    };
    for (const auto& c : cases) {
        structVxlTarget target;
        target.targetKey = c.key;
        target.name = "changed";
        target.attributes.owner = c.owner;
        target.attributes.tempDatabase = c.tempDatabase;
        EXPECT_FALSE(meta.UpdateTarget(target)) << c.what;
        EXPECT_FALSE(meta.lastError.IsEmpty()) << c.what;
    }
    EXPECT_EQ(Value(row), before);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM vx_dbc_target WHERE dt_target_key = @499"), "0");
}

TEST_P(TargetsTest, ProcedureMovesWithItsConnectionOrNotAtAll) {
    ASSERT_TRUE(meta.UpdateProcedureTarget(kTargetsKeys.Key(209), kTargetsKeys.Key(106))) << meta.lastError.str();
    EXPECT_EQ(TargetOf(kTargetsKeys.Key(209)), kTargetsKeys.KeyText(106));
    EXPECT_EQ(ProcedureConnection(), kTargetsKeys.KeyText(6));

    ASSERT_TRUE(meta.UpdateProcedureTarget(kTargetsKeys.Key(209), 0)) << meta.lastError.str();
    EXPECT_EQ(TargetOf(kTargetsKeys.Key(209)), "0");
    EXPECT_EQ(ProcedureConnection(), "0");

    EXPECT_FALSE(meta.UpdateProcedureTarget(kTargetsKeys.Key(209), -1));
    EXPECT_FALSE(meta.UpdateProcedureTarget(0, kTargetsKeys.Key(101)));
    EXPECT_EQ(TargetOf(kTargetsKeys.Key(209)), "0");

    {
        // The header cannot be written: the object row keeps its target too.
        TableAway away(*db, "vx_pro_header");
        EXPECT_FALSE(meta.UpdateProcedureTarget(kTargetsKeys.Key(209), kTargetsKeys.Key(101)));
    }
    EXPECT_EQ(TargetOf(kTargetsKeys.Key(209)), "0");
    EXPECT_EQ(ProcedureConnection(), "0");
}

TEST_P(TargetsTest, ObjectMovesWithItsIndexesOrNotAtAll) {
    structVxlObject view;
    view.objKey = kTargetsKeys.Key(202);
    view.objType = static_cast<int>(Orlevant::ObjectType::View);
    view.targetKey = kTargetsKeys.Key(106);
    ASSERT_TRUE(meta.UpdateObjectTarget(view)) << meta.lastError.str();
    EXPECT_EQ(TargetOf(kTargetsKeys.Key(202)), kTargetsKeys.KeyText(106));
    EXPECT_EQ(TargetOf(kTargetsKeys.Key(203)), kTargetsKeys.KeyText(102));

    structVxlObject fact;
    fact.objKey = kTargetsKeys.Key(201);
    fact.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
    fact.name = "Fact O'Neil";
    fact.targetKey = kTargetsKeys.Key(102);
    ASSERT_TRUE(meta.UpdateObjectTarget(fact)) << meta.lastError.str();
    EXPECT_EQ(TargetOf(kTargetsKeys.Key(201)), kTargetsKeys.KeyText(102));
    EXPECT_EQ(TargetOf(kTargetsKeys.Key(210)), kTargetsKeys.KeyText(102));

    fact.targetKey = kTargetsKeys.Key(103);
    {
        TableAway away(*db, "vx_index_header");
        EXPECT_FALSE(meta.UpdateObjectTarget(fact));
    }
    EXPECT_EQ(meta.lastError.Find("Attempt to update target for indexes of object 'Fact O'Neil' has failed!"), 0)
        << meta.lastError.str();
    // The name's quote does not keep the error row from being written.
    if (GetParam().database == VxlTest::TestDatabase::PostgreSql) {
        const std::string row = "FROM vx_wrk_error_log WHERE we_message = 'Attempt to update target for indexes of "
                                "object ''Fact O''Neil'' has failed!'";
        EXPECT_NE(Value("SELECT COUNT(*) " + row), "0");
        db->Execute("DELETE " + row);
    }
    EXPECT_EQ(TargetOf(kTargetsKeys.Key(201)), kTargetsKeys.KeyText(102));
    EXPECT_EQ(TargetOf(kTargetsKeys.Key(210)), kTargetsKeys.KeyText(102));
}

TEST_P(TargetsTest, ConnectionOfATarget) {
    const struct {
        int targetKey;
        bool ok;
        int connectKey;  // -5: left unchanged
    } cases[] = {
        {0, true, 1},                  // target 0: connection 1, no query
        {kTargetsKeys.Key(101), true, kTargetsKeys.Key(1)},
        {kTargetsKeys.Key(499), true, -5},    // no row: unchanged
        {kTargetsKeys.Key(107), false, -5},   // no connection
    };
    for (const auto& c : cases) {
        int connectKey = -5;
        EXPECT_EQ(meta.GetTargetConnectKey(c.targetKey, connectKey), c.ok) << c.targetKey;
        EXPECT_EQ(connectKey, c.connectKey) << c.targetKey;
    }
}

TEST_P(TargetsTest, ConnectionInfoOfATargetTestsTheConnectionsOwnDataSource) {
    CString user, password, dataSource;
    int dbType = -1, architecture = -1;
    ASSERT_TRUE(meta.GetTargetConnectionInfo(kTargetsKeys.Key(101), user, password, dataSource, dbType, architecture))
        << meta.lastError.str();
    EXPECT_EQ(dataSource, "WhDsn");
    EXPECT_EQ(user, "etl");
    EXPECT_EQ(password, "pw");
    EXPECT_EQ(dbType, DbTeradata);  // stored 0: the repository's type
    EXPECT_EQ(architecture, 0);

    ASSERT_TRUE(meta.GetTargetConnectionInfo(0, user, password, dataSource, dbType, architecture));
    EXPECT_EQ(dataSource, MetaDsn);
    EXPECT_EQ(dbType, DbLocal);

    const struct {
        int targetKey;
        const char* error;
    } failures[] = {
        {kTargetsKeys.Key(106), "No ODBC connection defined for the target database"},
        {kTargetsKeys.Key(499), "The specified Target Connection could not be found."},
    };
    for (const auto& f : failures) {
        EXPECT_FALSE(meta.GetTargetConnectionInfo(f.targetKey, user, password, dataSource, dbType, architecture));
        EXPECT_EQ(meta.lastError, f.error);
        EXPECT_EQ(dataSource, MetaDsn) << f.targetKey;  // the repository's values stay
    }
}

TEST_P(TargetsTest, TargetKeyCountAndColourOfObjects) {
    const struct {
        int objectKey;
        bool ok;
        int targetKey;
    } keys[] = {{kTargetsKeys.Key(201), true, kTargetsKeys.Key(101)},
                {kTargetsKeys.Key(211), true, 0},
                {kTargetsKeys.Key(208), false, -1},
                {kTargetsKeys.Key(499), false, -1}};
    for (const auto& k : keys) {
        int targetKey = 77;
        EXPECT_EQ(meta.GetObjectTargetKey(k.objectKey, targetKey), k.ok) << k.objectKey;
        EXPECT_EQ(targetKey, k.targetKey) << k.objectKey;
    }

    const struct {
        int connectKey;
        int count;
    } counts[] = {{kTargetsKeys.Key(1), 3}, {kTargetsKeys.Key(3), 0}};
    for (const auto& c : counts) {
        int count = -1;
        EXPECT_TRUE(meta.CountConnectionTargets(c.connectKey, count));
        EXPECT_EQ(count, c.count) << c.connectKey;
    }

    const struct {
        int objectKey;
        const char* name;
        int color;
    } colors[] = {
        {kTargetsKeys.Key(201), "", 255},
        {0, "Fact O'Neil", 255},  // by its exact name, quote and all
        {0, "fact o'neil", 0},
        {0, "x' OR '1'='1", 0},
        {kTargetsKeys.Key(202), "", 0},
        {kTargetsKeys.Key(208), "", 0},
    };
    for (const auto& c : colors) {
        EXPECT_EQ(meta.GetObjectTargetColor(c.objectKey, c.name), c.color) << c.objectKey << " " << c.name;
    }
}

TEST_P(TargetsTest, TabularObjects) {
    const struct {
        int targetKey;
        std::vector<int> keys;
    } cases[] = {{-1, {kTargetsKeys.Key(207)}}, {kTargetsKeys.Key(104), {kTargetsKeys.Key(207)}},
                 {kTargetsKeys.Key(101), {}}};
    for (const auto& c : cases) {
        std::vector<int> keys = {1, 2};
        ASSERT_TRUE(meta.GetTabularObjectKeys(keys, c.targetKey)) << meta.lastError.str();
        std::vector<int> ours;
        for (int key : keys) {
            if (key >= kTargetsKeys.Key(201) && key <= kTargetsKeys.Key(211)) {
                ours.push_back(key);
            }
        }
        EXPECT_EQ(ours, c.keys) << c.targetKey;
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, TargetsTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DataSourceTestName);

}  // namespace

// The repository's questions about connections, answered by real repositories and targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/WideString.h"
#include "EscapingLogin.h"
#include "RecordingView.h"
#include "ScriptedTargetSuite.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "RepositoryAccess/TestOdbcConnect.h"
#include "TargetAccess/TargetOperations.h"
#include "RepositorySuite.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlObject.h"

namespace {

using VxlTest::TestDataSource;

constexpr VxlTest::KeyRange kConnectionQueriesKeys = VxlTest::RepositoryKeys("ConnectionQueriesTest");

constexpr int kGreenplum = kConnectionQueriesKeys.Key(1);  // a connection of type Greenplum on the test database
constexpr int kHiveAlone = kConnectionQueriesKeys.Key(2);  // a Hive connection without a target
constexpr int kHiveTarget = kConnectionQueriesKeys.Key(3); // a Hive connection with a target
constexpr int kConnectionQueriesTarget = kConnectionQueriesKeys.Key(4);
constexpr int kObject = kConnectionQueriesKeys.Key(5);     // a table on the Hive target
constexpr int kPdw = kConnectionQueriesKeys.Key(10);       // a PDW connection answered by the scripted back end

std::string Utf8(const std::wstring& text) { return Orlevant::Utf16ToUtf8(text); }

class ConnectionQueriesTest : public VxlTest::RepositorySuite {
protected:
    ConnectionQueriesTest() : RepositorySuite(kConnectionQueriesKeys) {}

    void Arrange() override {
        AddConnection(kGreenplum, DbGreenplum);
        meta = std::make_unique<CVxlMetaCom>();
        operations = std::make_unique<Orlevant::TargetAccess::TargetOperations>(&view);
        operations->repositoryAccess = meta.get();
        meta->targetOperations = operations.get();
    }

    void TearDown() override {
        operations.reset();
        meta.reset();
        RepositorySuite::TearDown();
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_fact_tab WHERE ft_obj_key BETWEEN @0 AND @99");
        if (Postgres()) {
            db->Execute("DROP SCHEMA IF EXISTS \"Lc6Sch\" CASCADE");
            db->Execute("DROP SCHEMA IF EXISTS lc6sch CASCADE");
        }
    }

    void AddConnection(int key, int databaseType) {
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_extract_userid, "
                    "dc_extract_pwd, dc_db_type_ind, dc_attributes) VALUES (" + std::to_string(key) + ", 'Q" +
                    std::to_string(key) + "', 'O', '" + Utf8(GetParam().dsn) + "', '" + Utf8(GetParam().user) +
                    "', '" + Utf8(GetParam().password) + "', " + std::to_string(databaseType) +
                    ", 'OdbcDsnArch~=02;64;')");
    }

    bool Postgres() const { return GetParam().database == VxlTest::TestDatabase::PostgreSql; }

    VxlTest::RecordingView view;
    std::unique_ptr<CVxlMetaCom> meta;
    std::unique_ptr<Orlevant::TargetAccess::TargetOperations> operations;
};

}  // namespace

TEST_P(ConnectionQueriesTest, FixedSchemasNeedNoConnection) {
    InitializeMetaGlobals("Dsn", "repo", "pw", "repodb", "", "repo_name", DbTeradata, 1);
    const struct {
        int dbType;
        const char* schema;
    } fixed[] = {
        {DbSqlServer, "dbo"}, {DbDb2, "repodb"}, {DbTeradata, "repodb"}, {DbOracle, "repo"}, {DbHive, "default"}};
    for (const auto& c : fixed) {
        CString schema = "before";
        EXPECT_TRUE(meta->GetCurrentSchema(schema, c.dbType, -12345)) << c.dbType;
        EXPECT_EQ(schema, c.schema) << c.dbType;
    }
    for (const int unknown : {DbOther, DbNetezza, DbMultidimensional, DbParAccel, DbTabular, DbCustom}) {
        CString schema = "before";
        EXPECT_FALSE(meta->GetCurrentSchema(schema, unknown, kGreenplum)) << unknown;
        EXPECT_EQ(schema, "before") << unknown;
    }
    CString database = "kept";
    EXPECT_TRUE(meta->GetMetaDatabaseName(database, DbSqlServer));
    EXPECT_EQ(database, "kept");
    EXPECT_TRUE(meta->GetMetaDatabaseName(database, DbTeradata));
    EXPECT_EQ(database, "repodb");
}

// PostgreSQL answers Greenplum's query; SQLite does not know it, and PDW's query
// runs nowhere here: a failed query is a failed answer, the schema as passed.
TEST_P(ConnectionQueriesTest, SchemaAskedOfTheTarget) {
    CString schema = "as passed  ";
    EXPECT_EQ(meta->GetCurrentSchema(schema, DbGreenplum, kGreenplum), Postgres());
    EXPECT_EQ(schema, Postgres() ? "public" : "as passed");
    schema = "as passed";
    EXPECT_FALSE(meta->GetCurrentSchema(schema, DbPdw, kGreenplum));
    EXPECT_EQ(schema, "as passed");

    // An object without a schema of its own is in the schema its connection is in.
    structVxlObject object;
    object.effectiveDbType = DbGreenplum;
    object.connectKey = kGreenplum;
    object.database = "not the schema";
    EXPECT_EQ(meta->GetObjectSchema(object), Postgres() ? "public" : "");
    object.schema = "own";
    EXPECT_EQ(meta->GetObjectSchema(object), "own");
}

// A schema name as long as PostgreSQL's names can be is answered whole: its cut
// form would name another schema for every statement of the object.
TEST_P(ConnectionQueriesTest, ASchemaAsLongAsTheServersNamesIsReadWhole) {
    if (!Postgres()) {
        GTEST_SKIP() << "SQLite has no schemas to ask for";
    }
    const std::string schemaName = "vxl_long_" + std::string(54, 's');
    ASSERT_EQ(schemaName.size(), 63u);
    const std::string role = VxlTest::ClusterWideName("vxl_schema91");
    db->Execute("DROP ROLE IF EXISTS " + role);
    db->Execute("DROP SCHEMA IF EXISTS " + schemaName);
    db->Execute("CREATE SCHEMA " + schemaName);
    db->Execute("CREATE ROLE " + role + " LOGIN PASSWORD '" + role + "_pw' IN ROLE " + Utf8(GetParam().user));
    db->Execute("ALTER ROLE " + role + " SET search_path = " + schemaName);
    const int connection = kConnectionQueriesKeys.Key(12);
    db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_extract_userid, "
                "dc_extract_pwd, dc_db_type_ind, dc_attributes) VALUES (@12, 'Q12', 'O', '" + Utf8(GetParam().dsn) +
                "', '" + role + "', '" + role + "_pw', " + std::to_string(DbGreenplum) + ", 'OdbcDsnArch~=02;64;')");
    CString schema = "as passed";
    const bool read = meta->GetCurrentSchema(schema, DbGreenplum, connection);
    // The pooled connection goes before its role does.
    operations.reset();
    meta.reset();
    db->Execute("DROP ROLE IF EXISTS " + role);
    db->Execute("DROP SCHEMA IF EXISTS " + schemaName);
    EXPECT_TRUE(read);
    EXPECT_EQ(schema.str(), schemaName);
}

// The current schema is a name as the catalog spells it: the mixed-case schema on the
// search path is the object's, not its folded twin beside it.
TEST_P(ConnectionQueriesTest, CurrentSchemaIsNamedAsTheCatalogSpellsIt) {
    if (!Postgres()) {
        GTEST_SKIP() << "SQLite has no schemas to ask for";
    }
    db->Execute("CREATE SCHEMA \"Lc6Sch\"");
    db->Execute("CREATE SCHEMA lc6sch");
    db->Execute("CREATE TABLE \"Lc6Sch\".t6 (a integer)");
    db->Execute("INSERT INTO \"Lc6Sch\".t6 VALUES (1), (2)");
    db->Execute("CREATE TABLE lc6sch.t6 (a integer)");
    db->Execute("INSERT INTO lc6sch.t6 VALUES (1), (2), (3)");
    db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (@20, @1, 'gp')");
    db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (@21, 't6', 5, @20)");
    db->Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_short_name) VALUES (@21, 't6')");
    {
        Orlevant::TargetAccess::TargetStatement target(*operations, kGreenplum);
        ASSERT_TRUE(target.Acquired());
        ASSERT_TRUE(SQL_SUCCEEDED(ExecuteSql(target.Handle(), "SET search_path TO \"Lc6Sch\"")));
    }
    structVxlObject object;
    object.objKey = kConnectionQueriesKeys.Key(21);
    ASSERT_EQ(meta->LookupObject(object, true, false), ObjectLookupResult::Found) << meta->lastError.str();
    EXPECT_EQ(object.schema, "\"Lc6Sch\"");
    EXPECT_EQ(object.sqlName, "\"Lc6Sch\".t6");
    object.existsInTarget = 1;
    EXPECT_EQ(operations->GetRowCount(object), 2) << operations->lastError.str();
    EXPECT_TRUE(operations->TruncateTable(object, "", true)) << operations->lastError.str();
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM \"Lc6Sch\".t6"), "0");
    EXPECT_TRUE(operations->DropTable(object, true)) << operations->lastError.str();
    EXPECT_EQ(db->Scalar("SELECT to_regclass('\"Lc6Sch\".t6') IS NULL"), "1");
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM lc6sch.t6"), "3");
    // A plain name that reads back as itself stays bare.
    CString schema;
    {
        Orlevant::TargetAccess::TargetStatement target(*operations, kGreenplum);
        ASSERT_TRUE(SQL_SUCCEEDED(ExecuteSql(target.Handle(), "SET search_path TO lc6sch")));
    }
    EXPECT_TRUE(meta->GetCurrentSchema(schema, DbGreenplum, kGreenplum));
    EXPECT_EQ(schema, "lc6sch");
}

TEST_P(ConnectionQueriesTest, TeradataDefaultDatabaseLeavesOtherTypesAlone) {
    structVxlObject object;
    object.effectiveDbType = DbGreenplum;
    object.connectKey = kGreenplum;
    object.database = "mine";
    EXPECT_TRUE(meta->GetTeradataDefaultDatabase(object));
    EXPECT_EQ(object.database, "mine");
}

TEST_P(ConnectionQueriesTest, HiveConnectionsCountOnlyWithATarget) {
    AddConnection(kHiveAlone, DbHive);
    EXPECT_FALSE(meta->IsThereAnyHiveTargetConnection());
    int key = -1;
    bool isHive = true;
    db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (" +
                std::to_string(kObject) + ", 'q_table', 5, " + std::to_string(kConnectionQueriesTarget) + ")");
    EXPECT_FALSE(meta->GetQraConnectionKey(kObject, key, isHive));
    EXPECT_EQ(key, 0);
    EXPECT_FALSE(isHive);

    AddConnection(kHiveTarget, DbHive);
    db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (" +
                std::to_string(kConnectionQueriesTarget) + ", " + std::to_string(kHiveTarget) + ", 'hive')");
    EXPECT_TRUE(meta->IsThereAnyHiveTargetConnection());
    EXPECT_TRUE(meta->GetQraConnectionKey(kObject, key, isHive)) << meta->lastError.str();
    EXPECT_EQ(key, kHiveTarget);
    EXPECT_TRUE(isHive);
}

TEST_P(ConnectionQueriesTest, ConnectionDatabaseNeedsAConnection) {
    CString database = "kept";
    EXPECT_FALSE(meta->GetConnectionDatabase(kConnectionQueriesKeys.Key(99), database));
    EXPECT_EQ(database, "kept");
}

TEST_P(ConnectionQueriesTest, TestConnectNamesTheDatabaseOrNothing) {
    const std::string dsn = Utf8(GetParam().dsn);
    const std::string user = Utf8(GetParam().user);
    EXPECT_FALSE(
        TestOdbcConnect(dsn.c_str(), user.c_str(), Utf8(GetParam().password).c_str(), Orlevant::OdbcArchitecture::Bits64)
            .IsEmpty());
    EXPECT_TRUE(TestOdbcConnect("NoSuchTestDsn", "u", "p", Orlevant::OdbcArchitecture::Bits64).IsEmpty());
    // Texts that are not UTF-8 reach no driver.
    EXPECT_TRUE(TestOdbcConnect(dsn.c_str(), user.c_str(), "pass\xffword", Orlevant::OdbcArchitecture::Bits64).IsEmpty());
    EXPECT_TRUE(TestOdbcConnect(dsn.c_str(), "us\xc0" "er", "p", Orlevant::OdbcArchitecture::Bits64).IsEmpty());
    if (Postgres()) {
        EXPECT_TRUE(TestOdbcConnect(dsn.c_str(), user.c_str(), "wrong", Orlevant::OdbcArchitecture::Bits64).IsEmpty());
    }
}


// PDW, which we cannot run, answers its query through the scripted back end; the
// repository is the real SQLite test database.
namespace {

class ScriptedObjectSchemaTest : public VxlTest::ScriptedTargetSuite {
protected:
    ScriptedObjectSchemaTest() : ScriptedTargetSuite(VxlTest::TestDatabase::Sqlite, kConnectionQueriesKeys) {}

    void Arrange() override { AddScriptedTarget(kPdw, DbPdw); }
    void Cleanup() override { db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key = @10"); }
};

}  // namespace

TEST_F(ScriptedObjectSchemaTest, PdwObjectWithoutASchemaIsInItsConnectionsSchema) {
    // SCHEMA_NAME() without an argument gives the default schema of the caller.
    scripted->AnswerSqlContaining("SELECT SCHEMA_NAME() ", VxlTest::RowsAnswer({""}, {{"sales"}}));
    structVxlObject object;
    object.effectiveDbType = DbPdw;
    object.connectKey = kPdw;
    object.database = "dw";
    EXPECT_EQ(linked->meta->GetObjectSchema(object), "sales");
    object.schema = "own";
    EXPECT_EQ(linked->meta->GetObjectSchema(object), "own");
    const std::vector<std::string> recorded = scripted->RecordedSql();
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), "SELECT SCHEMA_NAME() ;"), 1) << "asked once, when needed";
}

// A default schema that is no plain name, or a word of the language, comes back bracketed.
TEST_F(ScriptedObjectSchemaTest, APdwSchemaThatIsNoPlainNameIsBracketed) {
    for (const auto& [answer, name] : {std::pair{"Sales Team", "[Sales Team]"}, std::pair{"select", "[select]"},
                                       std::pair{"a]b", "[a]]b]"}, std::pair{"Sales", "Sales"}}) {
        VxlTest::ScriptedAnswer answered = VxlTest::RowsAnswer({""}, {{answer}});
        answered.times = 1;
        scripted->AnswerSqlContaining("SELECT SCHEMA_NAME() ", answered);
        CString schema;
        EXPECT_TRUE(linked->meta->GetCurrentSchema(schema, DbPdw, kPdw)) << answer;
        EXPECT_EQ(schema, name) << answer;
    }
}

// A schema of sysname's 128 characters is answered whole.
TEST_F(ScriptedObjectSchemaTest, APdwSchemaAsLongAsItsNamesCanBeIsReadWhole) {
    scripted->AnswerSqlContaining("SELECT SCHEMA_NAME() ", VxlTest::RowsAnswer({""}, {{std::string(128, 's')}}));
    CString schema = "as passed";
    EXPECT_TRUE(linked->meta->GetCurrentSchema(schema, DbPdw, kPdw)) << linked->meta->lastError.str();
    EXPECT_EQ(schema.str(), std::string(128, 's'));
}

// A longer answer is no schema name of the server's: it is refused rather than
// handed on cut, and the whole answer before it is not taken either.
TEST_F(ScriptedObjectSchemaTest, APdwSchemaLongerThanItsNamesCanBeIsRefused) {
    scripted->AnswerSqlContaining("SELECT SCHEMA_NAME() ",
                                  VxlTest::RowsAnswer({""}, {{"sales"}, {std::string(129, 's')}}));
    CString schema = "as passed";
    EXPECT_FALSE(linked->meta->GetCurrentSchema(schema, DbPdw, kPdw));
    EXPECT_EQ(schema, "as passed");
    EXPECT_EQ(linked->meta->lastError.str(),
              "The current schema of connection " + std::to_string(kPdw) + " is too long; maximum allowed length is 128.");
}

// A Teradata connection's default database is asked of its catalog by the user's
// name, a value: on a session that reads backslash escapes in literals (PostgreSQL
// answering for Teradata's catalog through the login below), a name holding a
// backslash before a quote finds its own row alone, and a name no row has finds none.
class TeradataDefaultDatabaseTest : public ConnectionQueriesTest {
protected:
    void Arrange() override {
        ConnectionQueriesTest::Arrange();
        login.Create(*db);
        db->Execute("CREATE SCHEMA dbc");
        // Wider than Teradata's own, so that an answer longer than its names can be is seen.
        db->Execute("CREATE TABLE dbc.users (username VARCHAR(128), defaultdatabase VARCHAR(256))");
        // The arranging connection reads literals as the standard says.
        db->Execute("INSERT INTO dbc.users VALUES ('vxl91\\'' OR 1=1 --', 'own_db'), ('vxl91 a', 'other_db'), "
                    "('vxl91 b', 'other_db')");
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_extract_userid, "
                    "dc_extract_pwd, dc_db_type_ind, dc_attributes) VALUES (@11, 'Q11', 'O', '" + Utf8(GetParam().dsn) +
                    "', '" + login.User() + "', '" + login.Password() + "', " + std::to_string(DbTeradata) +
                    ", 'OdbcDsnArch~=02;64;')");
        savedUser = MetaUserName;
    }
    void TearDown() override {
        MetaUserName = savedUser;
        ConnectionQueriesTest::TearDown();
    }
    void Cleanup() override {
        ConnectionQueriesTest::Cleanup();
        db->Execute("DROP TABLE IF EXISTS dbc.users");
        db->Execute("DROP SCHEMA IF EXISTS dbc");
        login.Drop(*db);
    }

    // An object on the Teradata connection that reaches the catalog above.
    static structVxlObject TeradataObject() {
        structVxlObject object;
        object.effectiveDbType = DbTeradata;
        object.connectKey = kConnectionQueriesKeys.Key(11);
        return object;
    }

    const VxlTest::EscapingLogin login{GetParam(), "vxl_teradata91"};
    CString savedUser;
};

TEST_P(TeradataDefaultDatabaseTest, TheUsersOwnRowAlone) {
    ASSERT_EQ(VxlTest::DirectConnection(login.Source()).Scalar("SHOW standard_conforming_strings"), "off");
    const struct {
        const char* user;
        const char* database;
    } cases[] = {
        {"vxl91\\' OR 1=1 --", "own_db"},
        // none: the user's own name
        {"nobody91\\' OR 1=1 --", "nobody91\\' OR 1=1 --"},
    };
    for (const auto& c : cases) {
        MetaUserName = c.user;
        structVxlObject object = TeradataObject();
        EXPECT_TRUE(meta->GetTeradataDefaultDatabase(object)) << c.user;
        EXPECT_EQ(object.database.str(), c.database) << c.user;
    }
}

// The catalog's answer is a name as the catalog spells it: one that is no plain name,
// or a word of the language, is quoted; a plain one stays as it was.
TEST_P(TeradataDefaultDatabaseTest, ADatabaseThatIsNoPlainNameIsQuoted) {
    db->Execute("INSERT INTO dbc.users VALUES ('vxl91 blank', 'Sales DB'), ('vxl91 word', 'select'), "
                "('vxl91 plain', 'Sales_DB')");
    const struct {
        const char* user;
        const char* database;
    } cases[] = {{"vxl91 blank", "\"Sales DB\""}, {"vxl91 word", "\"select\""}, {"vxl91 plain", "Sales_DB"}};
    for (const auto& c : cases) {
        MetaUserName = c.user;
        structVxlObject object = TeradataObject();
        EXPECT_TRUE(meta->GetTeradataDefaultDatabase(object)) << c.user;
        EXPECT_EQ(object.database, c.database) << c.user;
    }
}

// A default database of Teradata's 128 characters is answered whole; a longer
// answer is refused, and the object keeps no database rather than a cut one.
TEST_P(TeradataDefaultDatabaseTest, ADatabaseLongerThanTeradatasNamesIsRefused) {
    db->Execute("INSERT INTO dbc.users VALUES ('vxl91 long', '" + std::string(128, 'd') + "'), ('vxl91 longer', '" +
                std::string(129, 'd') + "')");
    const struct {
        const char* user;
        bool read;
        std::string database;
        std::string lastError;
    } cases[] = {
        {"vxl91 long", true, std::string(128, 'd'), ""},
        {"vxl91 longer", false, "",
         "The default database of connection " + std::to_string(kConnectionQueriesKeys.Key(11)) +
             " is too long; maximum allowed length is 128."},
    };
    for (const auto& c : cases) {
        MetaUserName = c.user;
        structVxlObject object = TeradataObject();
        meta->lastError = "";
        EXPECT_EQ(meta->GetTeradataDefaultDatabase(object), c.read) << c.user;
        EXPECT_EQ(object.database.str(), c.database) << c.user;
        EXPECT_EQ(meta->lastError.str(), c.lastError) << c.user;
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, ConnectionQueriesTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });

// Only PostgreSQL's family has a setting under which literals read escapes.
INSTANTIATE_TEST_SUITE_P(Databases, TeradataDefaultDatabaseTest, ::testing::ValuesIn(VxlTest::PostgreSqlSources()),
                         [](const ::testing::TestParamInfo<TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });

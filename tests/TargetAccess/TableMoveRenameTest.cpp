// Tables renamed and moved to another schema on both test databases, in the forms both can run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RecordingView.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"

namespace {

// Renames a one-row table and moves it between schemas on a real database, then checks the return
// values, the logged statement text and the name under which the row can be counted. One helper
// builds the source and target objects, which differ only in name, schema or database type. The
// log grows across calls within a test, so the expected text lists the statements in call order.
constexpr VxlTest::KeyRange kTableMoveRenameKeys = VxlTest::RepositoryKeys("TableMoveRenameTest");

// Given both to the base fixture and to each object's connectKey, so that the objects name the
// connection the fixture was set up with.
constexpr int kTableMoveRenameConnection = kTableMoveRenameKeys.Key(70);

class TableMoveRenameTest : public VxlTest::RealTargetTest {
protected:
    TableMoveRenameTest() : RealTargetTest(kTableMoveRenameKeys, kTableMoveRenameConnection) {}

    void Arrange() override {
        db->Execute("CREATE TABLE vxl_t82 (a integer)");
        db->Execute("INSERT INTO vxl_t82 VALUES (7)");
    }

    // A test can stop with the table under either name or inside the other schema, hence IF EXISTS
    // for each and CASCADE for the schema. SQLite has no DROP SCHEMA, so that statement is kept
    // from it.
    void Cleanup() override {
        db->Execute("DROP TABLE IF EXISTS vxl_t82");
        db->Execute("DROP TABLE IF EXISTS vxl_t82_renamed");
        if (IsPostgreSql()) {
            db->Execute("DROP SCHEMA IF EXISTS vxl_s82 CASCADE");
        }
    }

    static structVxlObject Table(int dbType, const char* name, const char* schema = "") {
        structVxlObject object;
        object.objKey = kTableMoveRenameKeys.Key(71);
        object.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
        object.connectKey = kTableMoveRenameConnection;
        object.effectiveDbType = dbType;
        object.terminator = ";";
        object.name = name;
        object.schema = schema;
        // "public" and "vxl_t82" give "public.vxl_t82"; an empty schema gives the bare name
        // without a leading dot. The schema is dereferenced, so it must not be null.
        object.qualifiedName = *schema == '\0' ? CString(name) : CString(schema) + "." + name;
        object.sqlName = object.qualifiedName;
        object.schemaQualifiedName = object.qualifiedName;
        return object;
    }

    std::string RowsIn(const std::string& table) { return db->Scalar("SELECT COUNT(*) FROM " + table).value_or(""); }
};

// Greenplum's "ALTER TABLE ... RENAME TO" is also what SQLite and PostgreSQL take.
TEST_P(TableMoveRenameTest, RenameKeepsTheRows) {
    const structVxlObject oldTable = Table(DbGreenplum, "vxl_t82");
    const structVxlObject newTable = Table(DbGreenplum, "vxl_t82_renamed");
    // Filled beforehand so that the empty check proves the call cleared it.
    CString reason = "stale";
    ASSERT_TRUE(operations->CanRenameTable(oldTable, newTable, reason));
    EXPECT_TRUE(reason.IsEmpty());

    ASSERT_TRUE(operations->RenameTable(oldTable, newTable, false));
    EXPECT_EQ(RowsIn("vxl_t82"), "1");  // only logged
    ASSERT_TRUE(operations->RenameTable(oldTable, newTable, true)) << operations->lastError.str();
    EXPECT_EQ(RowsIn("vxl_t82_renamed"), "1");
    // The same statement appears twice: once from the call that only logs, once from the one that
    // ran it.
    EXPECT_EQ(operations->statementLog,
              "ALTER TABLE vxl_t82 RENAME TO vxl_t82_renamed;{VX_EOS}ALTER TABLE vxl_t82 RENAME TO vxl_t82_renamed;{VX_EOS}");

    // The old table is gone now: a second rename fails and is reported.
    EXPECT_FALSE(operations->RenameTable(oldTable, newTable, true));
    // Position 0 means the text starts with this heading. What follows comes from the database and
    // differs between the two, so it is not compared.
    EXPECT_EQ(operations->lastError.Find("Attempt to rename has failed!\n"), 0) << operations->lastError.str();
    EXPECT_FALSE(view.CallsOf("ShowErrorMessage").empty());
}

TEST_P(TableMoveRenameTest, CustomDatabasesRenameNothing) {
    EXPECT_FALSE(operations->RenameTable(Table(DbCustom, "vxl_t82"), Table(DbCustom, "vxl_t82_renamed"), true));
    EXPECT_EQ(operations->lastError.Find("Renaming is not supported for custom databases ("), 0);
    // The refusal comes before anything is logged, even though execution was asked for.
    EXPECT_TRUE(operations->statementLog.IsEmpty());
    EXPECT_EQ(RowsIn("vxl_t82"), "1");
}

// SQLite has no schemas to move between, so these run on PostgreSQL alone.
using TableMoveRenameOnPostgreSqlTest = TableMoveRenameTest;

// Greenplum and ParAccel move with "SET SCHEMA", which PostgreSQL runs.
TEST_P(TableMoveRenameOnPostgreSqlTest, TableMovesToAnotherSchemaAndBack) {
    db->Execute("CREATE SCHEMA vxl_s82");
    const structVxlObject inPublic = Table(DbGreenplum, "vxl_t82", "public");
    const structVxlObject inOther = Table(DbGreenplum, "vxl_t82", "vxl_s82");
    CString message;
    ASSERT_TRUE(operations->MoveTable(inPublic, inOther, true, message)) << operations->lastError.str();
    EXPECT_TRUE(message.IsEmpty());
    EXPECT_EQ(RowsIn("vxl_s82.vxl_t82"), "1");

    structVxlObject back = inPublic;
    structVxlObject from = inOther;
    // The way back uses the same two objects with their roles swapped, under the other database
    // type, so one round trip covers both.
    back.effectiveDbType = from.effectiveDbType = DbParAccel;
    ASSERT_TRUE(operations->MoveTable(from, back, true, message)) << operations->lastError.str();
    EXPECT_EQ(RowsIn("public.vxl_t82"), "1");
    EXPECT_EQ(operations->statementLog, "ALTER TABLE public.vxl_t82 SET SCHEMA vxl_s82;{VX_EOS}"
                                        "ALTER TABLE vxl_s82.vxl_t82 SET SCHEMA public;{VX_EOS}");

    // Moving into a schema that does not exist fails with the database's report.
    EXPECT_FALSE(operations->MoveTable(inPublic, Table(DbGreenplum, "vxl_t82", "vxl_s82_missing"), true, message));
    EXPECT_EQ(operations->lastError.Find("Attempt to alter db/schema has failed!\n"), 0) << operations->lastError.str();
    // The failed move leaves the table where it was.
    EXPECT_EQ(RowsIn("public.vxl_t82"), "1");
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, TableMoveRenameTest, VxlTest::EverySourceAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);
// The alias gives these tests a suite name of their own, so they get PostgreSQL-only parameters
// while sharing the fixture class.
INSTANTIATE_TEST_SUITE_P(PostgreSql, TableMoveRenameOnPostgreSqlTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

}  // namespace

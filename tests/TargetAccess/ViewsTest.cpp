// Views created from their columns, replicated and dropped again on both test databases.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "RecordingView.h"
#include "RepositoryAccess/VxlViewInfo.h"
#include "TargetTestFixture.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/VxlViewInfo.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlObject.h"

namespace {

constexpr VxlTest::KeyRange kViewsKeys = VxlTest::RepositoryKeys("ViewsTest");

constexpr int kViewsConnection = kViewsKeys.Key(10);
constexpr int kViewsTarget = kViewsKeys.Key(11);
constexpr int kViewsViewKey = kViewsKeys.Key(12);

class ViewsTest : public VxlTest::RealTargetTest {
protected:
    ViewsTest() : RealTargetTest(kViewsKeys, kViewsConnection) {}

    void Arrange() override {
        db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (@11, @10, 'T')");
        db->Execute("CREATE TABLE vxl_t79 (a integer, b varchar(10))");
        for (const char* row : {"1, 'one'", "2, 'two'", "3, 'three'"}) {
            db->Execute(std::string("INSERT INTO vxl_t79 VALUES (") + row + ")");
        }
        // Two columns name their table in different letter case: one FROM entry.
        AddColumn(1, "ca", "vxl_t79", "a", "");
        AddColumn(2, "cb", "VXL_T79", "b", "");
        AddColumn(3, "cc", "", "", "a * 10");
    }

    void Cleanup() override {
        // The longest name is the cut form of a replica's name stored too long.
        for (const std::string& name : {std::string("vxl_v79_a"), std::string("vxl_v79_b"), std::string("vxl_v79"),
                                        "vxl_v79_a" + std::string(55, 'a')}) {
            db->Execute("DROP VIEW IF EXISTS " + name);
        }
        db->Execute("DROP TABLE IF EXISTS vxl_t79");
        db->Execute("DELETE FROM vx_view_repl WHERE vr_obj_key = @12");
        db->Execute("DELETE FROM vx_view_col WHERE vc_obj_key = @12");
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key = @11");
    }

    void AddColumn(int order, const char* name, const char* table, const char* column, const char* transform) {
        db->Execute("INSERT INTO vx_view_col (vc_col_key, vc_obj_key, vc_col_name, vc_src_table, vc_src_column, "
                    "vc_transform_code, vc_order) VALUES (" + std::to_string(kViewsKeys.Key(order)) + ", @12, '" +
                    name + "', '" + table + "', '" + column + "', '" + transform + "', " + std::to_string(order) + ")");
    }

    // A replica without a target lands on the data warehouse, one with a target on its connection.
    void AddReplica(int key, const char* name, int targetKey, const char* where, const char* active = "Y") {
        db->Execute("INSERT INTO vx_view_repl (vr_repl_key, vr_obj_key, vr_view_name, vr_target_key, vr_active, "
                    "vr_order, vr_view_where) VALUES (" + std::to_string(key) + ", @12, '" + name + "', " +
                    std::to_string(targetKey) + ", '" + active + "', 1, " + SqlTextLiteral(where).str() + ")");
    }

    static structVxlObject View(int dbType, const char* name = "vxl_v79") {
        structVxlObject object;
        object.objKey = kViewsViewKey;
        object.objType = static_cast<int>(Orlevant::ObjectType::View);
        object.connectKey = kViewsConnection;
        object.effectiveDbType = dbType;
        object.dbType = dbType;
        object.typeName = "View";
        object.name = name;
        object.qualifiedName = name;
        object.sqlName = name;
        object.schemaQualifiedName = name;
        object.isView = true;
        return object;
    }

    bool Exists(const char* name) {
        structVxlObject probe = View(DbOther, name);
        EXPECT_TRUE(operations->CheckTableExists(probe)) << operations->lastError.str();
        return probe.existsInTarget == 1;
    }

    std::string Count(const std::string& name) {
        return db->Scalar("SELECT COUNT(*) FROM " + name).value_or("NULL");
    }
};

TEST_P(ViewsTest, GeneratedViewIsCreatedReplicatedAndDroppedAgain) {
    for (const int dbType : {static_cast<int>(DbOther), static_cast<int>(DbCustom)}) {
        SCOPED_TRACE(dbType);
        structVxlObject source = View(dbType);
        structVxlViewInfo info;
        info.viewWhere = "WHERE a > 1";
        ASSERT_TRUE(operations->CreateView(source, info, true, false, false)) << operations->lastError.str();
        EXPECT_EQ(source.existsInTarget, 1);
        EXPECT_EQ(Count("vxl_v79"), "2");
        EXPECT_EQ(db->Scalar("SELECT cc FROM vxl_v79 WHERE ca = 3").value_or("NULL"), "30");
        // Running the block reworks the log; the generated text is still in it.
        EXPECT_NE(operations->statementLog.Find("FROM vxl_t79 vxl_t79  \nWHERE a > 1"), -1)
            << operations->statementLog.str();
        EXPECT_EQ(operations->statementLog.Find("\n   , "), -1) << operations->statementLog.str();

        // An existing view that may not be replaced is left alone.
        structVxlViewInfo again;
        EXPECT_FALSE(operations->CreateView(source, again, true, false, false));
        EXPECT_EQ(operations->lastError, "View vxl_v79 already exists.");

        // An inactive replica is made all the same.
        AddReplica(kViewsKeys.Key(13), "vxl_v79_a", 0, "WHERE ca > 2", "N");
        AddReplica(kViewsKeys.Key(14), "vxl_v79_b", kViewsTarget, "");
        ASSERT_TRUE(operations->ReplicateViews(source, true, false)) << operations->lastError.str();
        EXPECT_EQ(Count("vxl_v79_a"), "1");
        EXPECT_EQ(Count("vxl_v79_b"), "2");

        // Only the replicas go; the source stays.
        ASSERT_TRUE(operations->DropReplicatedViews(source, true)) << operations->lastError.str();
        EXPECT_FALSE(Exists("vxl_v79_a"));
        EXPECT_FALSE(Exists("vxl_v79_b"));
        EXPECT_TRUE(Exists("vxl_v79"));
        // Replicas already gone are not dropped again.
        operations->statementLog.Empty();
        ASSERT_TRUE(operations->DropReplicatedViews(source, true)) << operations->lastError.str();
        EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();

        ASSERT_TRUE(operations->DropView(source, true)) << operations->lastError.str();
        EXPECT_EQ(source.existsInTarget, 0);
        EXPECT_FALSE(Exists("vxl_v79"));
        EXPECT_TRUE(operations->DropView(source, true));
        EXPECT_EQ(operations->lastError, "View vxl_v79 does not exist.");
        db->Execute("DELETE FROM vx_view_repl WHERE vr_obj_key = @12");
    }
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
}

// A view's columns are named as the writer writes a column's name: one the repository
// quotes (a blank, capitals) keeps its quotes in the view's column list, and the view
// answers by it.
TEST_P(ViewsTest, AQuotedColumnNameNamesTheViewsColumn) {
    db->Execute("UPDATE vx_view_col SET vc_col_name = '\"Ca Total\"' WHERE vc_col_key = " +
                std::to_string(kViewsKeys.Key(1)));
    structVxlObject source = View(DbOther);
    structVxlViewInfo info;
    ASSERT_TRUE(operations->CreateView(source, info, true, false, false)) << operations->lastError.str();
    EXPECT_NE(operations->statementLog.Find("(\n\"Ca Total\", \ncb"), -1) << operations->statementLog.str();
    EXPECT_EQ(db->Scalar("SELECT cb FROM vxl_v79 WHERE \"Ca Total\" = 2").value_or("NULL"), "two");
}

// A replica selects the source's columns by their names as the writer writes them for
// its type: a quoted one keeps its quotes, and the replica answers with the source's rows.
TEST_P(ViewsTest, AReplicaSelectsAQuotedSourceColumn) {
    db->Execute("UPDATE vx_view_col SET vc_col_name = '\"Ca Total\"' WHERE vc_col_key = " +
                std::to_string(kViewsKeys.Key(1)));
    // The source is made by hand, so that only the replica's statement is judged here.
    db->Execute("CREATE VIEW vxl_v79 (\"Ca Total\", cb, cc) AS SELECT a, b, a * 10 FROM vxl_t79");
    structVxlObject source = View(DbOther);
    AddReplica(kViewsKeys.Key(13), "vxl_v79_a", 0, "WHERE \"Ca Total\" > 1");
    ASSERT_TRUE(operations->ReplicateViews(source, true, false)) << operations->lastError.str();
    EXPECT_NE(operations->statementLog.Find("SELECT \"Ca Total\", \n       cb"), -1) << operations->statementLog.str();
    EXPECT_EQ(db->Scalar("SELECT SUM(\"Ca Total\") FROM vxl_v79_a").value_or("NULL"), "5");
    ASSERT_TRUE(operations->DropReplicatedViews(source, true)) << operations->lastError.str();
    EXPECT_FALSE(Exists("vxl_v79_a"));
}

TEST_P(ViewsTest, CustomDropStatementNamesEachReplica) {
    structVxlConnectionAttributes attributes;
    attributes.odbcDsnArch = std::get<1>(GetParam());
    attributes.dropViewSql = "-- the connection's own drop\nDROP VIEW $OBJECT$";
    linked->meta->FormatConnectionAttributes(attributes);
    db->Execute("UPDATE vx_dbc_connect SET dc_attributes = " + SqlTextLiteral(attributes.text).str() +
                " WHERE dc_obj_key = @10");
    db->Execute("CREATE VIEW vxl_v79 AS SELECT a AS ca, b AS cb, a * 10 AS cc FROM vxl_t79");
    AddReplica(kViewsKeys.Key(13), "vxl_v79_b", kViewsTarget, "");
    structVxlObject source = View(DbCustom);
    ASSERT_TRUE(operations->ReplicateViews(source, true, false)) << operations->lastError.str();
    ASSERT_TRUE(operations->DropReplicatedViews(source, true)) << operations->lastError.str();
    EXPECT_FALSE(Exists("vxl_v79_b"));
    EXPECT_TRUE(Exists("vxl_v79"));
    EXPECT_EQ(operations->statementLog.Right(27), "DROP VIEW vxl_v79_b{VX_EOS}") << operations->statementLog.str();
}

TEST_P(ViewsTest, FailingReplicaStopsWithItsStatement) {
    db->Execute("CREATE VIEW vxl_v79 AS SELECT a AS ca, b AS cb, a * 10 AS cc FROM vxl_t79");
    AddReplica(kViewsKeys.Key(13), "vxl_v79_a", 0, "WHERE WHERE");
    AddReplica(kViewsKeys.Key(14), "vxl_v79_b", kViewsTarget, "");
    structVxlObject source = View(DbOther);
    EXPECT_FALSE(operations->ReplicateViews(source, true, false));
    EXPECT_EQ(operations->lastError.Find("Create View vxl_v79 has failed.\n"), 0) << operations->lastError.str();
    EXPECT_FALSE(Exists("vxl_v79_b"));
    ASSERT_FALSE(view.CallsOf("ShowErrorMessage").empty());
    // Without the source the replicas cannot be made.
    structVxlObject missing = View(DbOther, "vxl_v79_missing");
    EXPECT_FALSE(operations->ReplicateViews(missing, true, false));
    EXPECT_EQ(operations->lastError, "View vxl_v79_missing does not exist.");
}

// A text of a replica's row stored longer than its field (SQLite keeps any length),
// or holding a NUL, makes and drops no replica: it is refused, naming it and the
// replica, instead of making a view of another name, or elsewhere, from its cut form.
TEST_P(ViewsTest, AReplicaTextStoredLongerThanItsFieldMakesNoReplica) {
    if (IsPostgreSql()) {
        GTEST_SKIP() << "PostgreSQL stores no value longer than its column, nor a NUL";
    }
    db->Execute("CREATE VIEW vxl_v79 AS SELECT a AS ca, b AS cb, a * 10 AS cc FROM vxl_t79");
    const std::string longName = "vxl_v79_a" + std::string(56, 'a');
    const struct {
        const char* what;
        int width;
        std::string change;
    } cases[] = {
        {"view name", 64, "vr_view_name = '" + longName + "'"},
        {"database", 64, "vr_database = 'main" + std::string(61, 'd') + "'"},
        {"where clause", 4000, "vr_view_where = 'WHERE ca > 1" + std::string(3990, ' ') + "'"},
        {"lock mode", 24, "vr_lock_mode = 'LOCKING ROW FOR ACCESS   x'"},
        // SQLite's driver would hand the name on cut at its NUL
        {"", 0, "vr_view_name = 'vxl_v79_a' || char(0) || 'x'"},
    };
    const structVxlObject source = View(DbOther);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db->Execute("DELETE FROM vx_view_repl WHERE vr_obj_key = @12");
        AddReplica(kViewsKeys.Key(13), "vxl_v79_a", 0, "");
        db->Execute("UPDATE vx_view_repl SET " + c.change + " WHERE vr_repl_key = @13");
        const std::string refusal =
            c.width == 0 ? "The value of vr_view_name in row 1 holds a NUL character; it is never used cut."
                         : kViewsKeys.Fill(std::string("The ") + c.what +
                                           " of view replica @13 is too long; maximum allowed length is " +
                                           std::to_string(c.width) + ".");
        operations->statementLog.Empty();
        structVxlObject replicated = source;
        EXPECT_FALSE(operations->ReplicateViews(replicated, true, false));
        EXPECT_EQ(operations->lastError.str(), refusal);
        EXPECT_FALSE(Exists("vxl_v79_a"));
        structVxlObject dropped = source;
        EXPECT_FALSE(operations->DropReplicatedViews(dropped, true));
        EXPECT_EQ(operations->lastError.str(), refusal);
        EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
    }
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'vxl_v79_a%'").value_or("NULL"), "0");
}

// The Greenplum statement forms run on PostgreSQL alone.
using ViewsOnPostgreSqlTest = ViewsTest;

// A view column named past the server's limit would be made under its cut name, one
// the repository never names: the view is not made.
TEST_P(ViewsOnPostgreSqlTest, AColumnNameLongerThanTheServerKeepsMakesNoView) {
    const std::string name(64, 'q');
    db->Execute("UPDATE vx_view_col SET vc_col_name = '" + name + "' WHERE vc_col_key = " +
                std::to_string(kViewsKeys.Key(1)));
    for (const int dbType : {static_cast<int>(DbOther), static_cast<int>(DbGreenplum)}) {
        structVxlObject source = View(dbType);
        structVxlViewInfo info;
        EXPECT_FALSE(operations->CreateView(source, info, true, false, false)) << dbType;
        EXPECT_NE(operations->lastError.Find(("its column " + name + " has a name of 64 bytes").c_str()), -1)
            << operations->lastError.str();
        EXPECT_FALSE(Exists("vxl_v79"));
    }
}

// A replica's name stands after its place's dot as one name: a dotted one would
// replace and drop another schema's view (there being no place of its own on Greenplum).
TEST_P(ViewsOnPostgreSqlTest, AReplicaNamedByAPathLeavesAnotherSchemasViewAlone) {
    db->Execute("DROP SCHEMA IF EXISTS vxl_s79 CASCADE");
    db->Execute("CREATE SCHEMA vxl_s79");
    db->Execute("CREATE VIEW vxl_s79.vxl_v79_a AS SELECT 7 AS other");
    const auto definition = [&] {
        return db->Scalar("SELECT definition FROM pg_views WHERE schemaname = 'vxl_s79'").value_or("NULL");
    };
    const std::string before = definition();
    structVxlObject source = View(DbGreenplum);
    structVxlViewInfo info;
    ASSERT_TRUE(operations->CreateView(source, info, true, false, false)) << operations->lastError.str();
    AddReplica(kViewsKeys.Key(13), "vxl_s79.vxl_v79_a", 0, "");
    operations->statementLog.Empty();
    EXPECT_FALSE(operations->ReplicateViews(source, true, false));
    EXPECT_NE(operations->lastError.Find("has a name that is not one identifier of Greenplum: vxl_s79.vxl_v79_a"), -1)
        << operations->lastError.str();
    EXPECT_FALSE(operations->DropReplicatedViews(source, true));
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
    EXPECT_EQ(definition(), before);
    db->Execute("DROP SCHEMA IF EXISTS vxl_s79 CASCADE");
}

TEST_P(ViewsOnPostgreSqlTest, GreenplumFormsReplaceReplicasAndCascade) {
    structVxlObject source = View(DbGreenplum);
    source.schema = "public";
    structVxlViewInfo info;
    info.viewWhere = "  From vxl_t79 WHERE a < 3";  // the user's own FROM: no generated list
    ASSERT_TRUE(operations->CreateView(source, info, true, false, false)) << operations->lastError.str();
    EXPECT_EQ(operations->statementLog.Find("CREATE VIEW vxl_v79("), 0) << operations->statementLog.str();
    EXPECT_EQ(Count("vxl_v79"), "2");
    AddReplica(kViewsKeys.Key(13), "vxl_v79_a", 0, "");
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(operations->ReplicateViews(source, true, false)) << operations->lastError.str();
    }
    EXPECT_EQ(Count("vxl_v79_a"), "2");
    EXPECT_NE(operations->statementLog.Find("CREATE OR REPLACE VIEW vxl_v79_a \nAS \nSELECT ca, \n       cb"), -1)
        << operations->statementLog.str();
    // CASCADE takes the replica with the source.
    ASSERT_TRUE(operations->DropView(source, true)) << operations->lastError.str();
    EXPECT_FALSE(Exists("vxl_v79_a"));
    EXPECT_NE(operations->statementLog.Find("DROP VIEW vxl_v79 CASCADE{VX_EOS}"), -1);
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, ViewsTest, VxlTest::EverySourceAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);
INSTANTIATE_TEST_SUITE_P(PostgreSql, ViewsOnPostgreSqlTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

}  // namespace

// View and replica statements of the target types we cannot run, against golden texts; the
// repository is the SQLite test database, the targets a scripted back end.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "GoldenTexts.h"
#include "RepositoryAccess/VxlViewInfo.h"
#include "ScriptedTargetSuite.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlObject.h"

namespace {

using VxlTest::ScriptedResultSet;

constexpr VxlTest::KeyRange kViewStatementsKeys = VxlTest::RepositoryKeys("ViewStatementsTest");

constexpr int kViewStatementsConnection = kViewStatementsKeys.Key(20);
constexpr int kViewStatementsViewKey = kViewStatementsKeys.Key(23);

struct TypeCase {
    int dbType = DbOther;
    const char* terminator = ";";
};

void PrintTo(const TypeCase& c, std::ostream* out) { *out << VxlTest::GoldenFolder(c.dbType); }

std::string TypeCaseName(const ::testing::TestParamInfo<TypeCase>& parameter) {
    return VxlTest::GoldenFolder(parameter.param.dbType);
}

class ViewStatementsTest : public VxlTest::ScriptedTargetSuite, public ::testing::WithParamInterface<TypeCase> {
protected:
    ViewStatementsTest() : ScriptedTargetSuite(VxlTest::TestDatabase::Sqlite, kViewStatementsKeys) {}

    void Arrange() override {
        // Every replica exists already, so the existing forms show.
        scripted->AnswerSqlContaining("COUNT(1)", {SQL_SUCCESS, {ScriptedResultSet{{"n"}, {{"1"}}}}});
        AddScriptedTarget(kViewStatementsConnection, GetParam().dbType);
        db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database, dt_schema) "
                    "VALUES (@21, @20, 'T1', 'rdb', 'rsch')");
        db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (@22, @20, 'T2')");
        AddColumn(1, "ca", "src_a", "a", "", "Amount's");
        AddColumn(2, "cb", "SRC_A", "b", "", "");
        AddColumn(3, "cc", "src_b", "c", "", "");
        AddColumn(4, "cd", "src_b", "", "a + 1", "");
        AddReplica(kViewStatementsKeys.Key(24), "v79_r1", kViewStatementsKeys.Key(21), "", "ACCESS");
        AddReplica(kViewStatementsKeys.Key(25), "v79_r2", kViewStatementsKeys.Key(22), "WHERE ca > 1",
                   "LOCK ROW FOR ACCESS");
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_view_repl WHERE vr_obj_key = @23");
        db->Execute("DELETE FROM vx_view_col WHERE vc_obj_key = @23");
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key = @20");
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key BETWEEN @20 AND @29");
    }

    void AddColumn(int order, const char* name, const char* table, const char* column, const char* transform,
                   const char* displayName) {
        db->Execute("INSERT INTO vx_view_col (vc_col_key, vc_obj_key, vc_col_name, vc_src_table, vc_src_column, "
                    "vc_transform_code, vc_display_name, vc_order) VALUES (" +
                    std::to_string(kViewStatementsKeys.Key(20 + order)) + ", @23, '" + name + "', '" + table + "', '" +
                    column + "', '" + transform + "', " + SqlTextLiteral(displayName).str() + ", " +
                    std::to_string(order) + ")");
    }

    void AddReplica(int key, const char* name, int targetKey, const char* where, const char* lockMode) {
        db->Execute("INSERT INTO vx_view_repl (vr_repl_key, vr_obj_key, vr_view_name, vr_target_key, vr_order, "
                    "vr_view_where, vr_lock_mode) VALUES (" + std::to_string(key) + ", @23, '" + name + "', " +
                    std::to_string(targetKey) + ", 1, '" + where + "', '" + lockMode + "')");
    }

    structVxlObject View() const {
        structVxlObject object;
        object.objKey = kViewStatementsViewKey;
        object.objType = static_cast<int>(Orlevant::ObjectType::View);
        object.connectKey = kViewStatementsConnection;
        object.targetKey = kViewStatementsKeys.Key(21);
        object.effectiveDbType = GetParam().dbType;
        object.dbType = GetParam().dbType;
        object.terminator = GetParam().terminator;
        object.typeName = "View";
        object.name = "v79";
        object.database = "dw";
        object.schema = "sales";
        object.qualifiedName = "dw.sales.v79";
        object.sqlName = "sales.v79";
        object.schemaQualifiedName = "sales.v79";
        object.isView = true;
        object.existsInTarget = 1;
        return object;
    }
};

// Generated (with the lock and title lines on Teradata), previewed, replicated and dropped.
TEST_P(ViewStatementsTest, StatementsMatchTheGoldenText) {
    structVxlObject source = View();
    structVxlViewInfo generated;
    generated.viewWhere = "WHERE a > 0";
    generated.lockMode = "ACCESS";
    generated.distinct = 1;
    ASSERT_TRUE(operations->CreateView(source, generated, false, false, false)) << operations->lastError.str();
    // A preview keeps the create form and the tokens; the user's FROM stands as written.
    structVxlViewInfo preview;
    preview.viewWhere = " FROM src_a JOIN src_b ON src_a.a = src_b.c";
    preview.lockMode = "LOCK ROW FOR ACCESS";
    ASSERT_TRUE(operations->CreateView(source, preview, false, false, true)) << operations->lastError.str();
    ASSERT_TRUE(operations->ReplicateViews(source, false, false)) << operations->lastError.str();
    ASSERT_TRUE(operations->DropReplicatedViews(source, false)) << operations->lastError.str();
    ASSERT_TRUE(operations->DropView(source, false)) << operations->lastError.str();
    EXPECT_TRUE(
        VxlTest::MatchesGolden(GetParam().dbType, "ViewStatements.sql", VxlTest::LogAsLines(operations->statementLog)));
    // Without execute nothing but the existence tests reaches the target.
    for (const std::string& sql : scripted->RecordedSql()) {
        EXPECT_EQ(sql.find(" VIEW "), std::string::npos) << sql;
    }
}

// A replica's name comes from its replication row: one that is more than a name is
// refused, naming the replica, before its create or drop statement is built.
TEST_P(ViewStatementsTest, AReplicaNameThatIsMoreThanANameIsRefused) {
    db->Execute("UPDATE vx_view_repl SET vr_view_name = 'v79_r1; DROP TABLE t' WHERE vr_repl_key = @24");
    structVxlObject source = View();
    EXPECT_FALSE(operations->ReplicateViews(source, false, false));
    const CString refusal = "View v79_r1; DROP TABLE t has a name that is not an identifier of " +
                            DatabaseTypeName(GetParam().dbType) + ": v79_r1; DROP TABLE t";
    EXPECT_EQ(operations->lastError, refusal);
    EXPECT_FALSE(operations->DropReplicatedViews(source, false));
    EXPECT_EQ(operations->lastError, refusal);
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
}

INSTANTIATE_TEST_SUITE_P(OtherTypes, ViewStatementsTest,
                         ::testing::Values(TypeCase{DbSqlServer, ";"}, TypeCase{DbTeradata, ";"},
                                           TypeCase{DbOracle, ""}, TypeCase{DbDb2, ";"}, TypeCase{DbNetezza, ";"},
                                           TypeCase{DbPdw, ";"}),
                         TypeCaseName);

class ReplicaUseStatementTest : public ViewStatementsTest {};

// A source without a target reaches a replica's database through a USE statement first.
TEST_P(ReplicaUseStatementTest, DatabaseIsEnteredFirstAndMustBeAnIdentifier) {
    structVxlObject source = View();
    source.targetKey = 0;
    ASSERT_TRUE(operations->ReplicateViews(source, true, false)) << operations->lastError.str();
    EXPECT_EQ(operations->statementLog.Find("USE rdb ;{VX_EOS}ALTER VIEW rsch.v79_r1 \nAS"), 0)
        << operations->statementLog.str();
    EXPECT_EQ(operations->statementLog.Find("USE", 1), -1) << operations->statementLog.str();
    // The statement runs after the USE, its line ends as the target expects them.
    const std::vector<std::string> sent = scripted->RecordedSql();
    const auto use = std::find(sent.begin(), sent.end(), "USE rdb ;");
    ASSERT_NE(use, sent.end());
    ASSERT_NE(use + 1, sent.end());
    EXPECT_EQ((use + 1)->rfind("ALTER VIEW rsch.v79_r1 \r\nAS \r\nSELECT ca, \r\n", 0), 0u) << *(use + 1);

    db->Execute("UPDATE vx_dbc_target SET dt_database = 'rdb; DROP TABLE t' WHERE dt_target_key = @21");
    operations->statementLog.Empty();
    EXPECT_FALSE(operations->ReplicateViews(source, true, false));
    EXPECT_EQ(operations->lastError, "Invalid database name 'rdb; DROP TABLE t' for view v79_r1.");
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
    const std::vector<std::string> sentAfter = scripted->RecordedSql();
    EXPECT_EQ(std::count(sentAfter.begin(), sentAfter.end(), "USE rdb ;"), 1);
}

INSTANTIATE_TEST_SUITE_P(SqlServer, ReplicaUseStatementTest, ::testing::Values(TypeCase{DbSqlServer, ";"}),
                         TypeCaseName);

class PdwUseStatementTest : public ViewStatementsTest {};

// PDW drops a view from inside its database: a database whose name is no name is
// refused before anything, USE included, reaches the target.
TEST_P(PdwUseStatementTest, AViewsDatabaseThatIsNoNameIsRefused) {
    structVxlObject source = View();
    source.database = "d]w; DROP TABLE t";
    EXPECT_FALSE(operations->DropView(source, true));
    EXPECT_EQ(operations->lastError, "View v79 has a name that is not an identifier of PDW: d]w; DROP TABLE t");
    for (const std::string& sql : scripted->RecordedSql()) {
        EXPECT_EQ(sql.find("d]w"), std::string::npos) << sql;
        EXPECT_EQ(sql.find("DROP VIEW"), std::string::npos) << sql;
    }
}

// USE takes one database: a path would switch the connection to a database of that
// whole name, or to none, and the drop would run wherever it stood.
TEST_P(PdwUseStatementTest, AViewsDatabaseThatIsAPathIsRefusedBeforeUse) {
    structVxlObject source = View();
    source.database = "dw.sales";
    EXPECT_FALSE(operations->DropView(source, true));
    EXPECT_EQ(operations->lastError,
              "The database dw.sales is not one identifier of PDW; the connection was not switched to it");
    for (const std::string& sql : scripted->RecordedSql()) {
        EXPECT_EQ(sql.find("USE "), std::string::npos) << sql;
        EXPECT_EQ(sql.find("DROP VIEW"), std::string::npos) << sql;
    }
}

INSTANTIATE_TEST_SUITE_P(Pdw, PdwUseStatementTest, ::testing::Values(TypeCase{DbPdw, ";"}), TypeCaseName);

// The select list names a source table as its columns name it, and the from list
// gives it that name as its alias: on every type, one that is more than a name is
// refused before the view's text is made, with or without lock lines.
TEST_P(ViewStatementsTest, ASourceTableThatIsMoreThanANameMakesNoView) {
    structVxlObject source = View();
    structVxlViewInfo info;
    db->Execute("UPDATE vx_view_col SET vc_src_table = 'src_b x; DELETE FROM victim --' "
                "WHERE vc_src_table = 'src_b' AND vc_obj_key = @23");
    EXPECT_FALSE(operations->CreateView(source, info, false, false, false));
    EXPECT_EQ(operations->lastError, "View v79 has a name that is not an identifier of " +
                                         DatabaseTypeName(GetParam().dbType) + ": src_b x; DELETE FROM victim --");
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
}

// What follows the view's column list, by the view's settings: the user's definition
// as it stands; a select list with the user's FROM, which Teradata takes only with
// source tables for its lock lines; with no source table and no FROM of the user's,
// no view.
TEST_P(ViewStatementsTest, TheTextAfterTheColumnListFollowsTheViewsSettings) {
    const char* const noSourceTables = "The specified view had no src tables defined. Aborting...";
    const bool teradata = GetParam().dbType == DbTeradata;
    struct Case {
        const char* name;
        bool sourceTables;
        int userDefined;
        const char* viewWhere;
        const char* refusal;  // nullptr: made, ending in tail
        const char* tail;
    };
    const Case cases[] = {
        {"the user's definition", true, 1, "WHERE a > 0", nullptr, "ca, \ncb, \ncc, \ncd) \nAS\nSELECT 1 AS x"},
        {"the user's definition, no source table", false, 1, "", nullptr, ") \nAS\nSELECT 1 AS x"},
        {"the user's FROM, no source table", false, 0, "FROM t1", teradata ? noSourceTables : nullptr,
         ")\nAS\nSELECT \nc, \nc, \nc, \na + 1 \nFROM t1"},
        {"no FROM, no source table", false, 0, "WHERE a > 0", noSourceTables, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.sourceTables) {
            db->Execute("UPDATE vx_view_col SET vc_src_table = '', vc_src_column = 'c', vc_display_name = NULL "
                        "WHERE vc_obj_key = @23");
        }
        structVxlObject source = View();
        structVxlViewInfo info;
        info.userDefined = c.userDefined;
        info.definition = "SELECT 1 AS x";
        info.viewWhere = c.viewWhere;
        operations->statementLog.Empty();
        if (c.refusal != nullptr) {
            EXPECT_FALSE(operations->CreateView(source, info, false, false, true));
            EXPECT_EQ(operations->lastError, c.refusal);
            EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
            continue;
        }
        ASSERT_TRUE(operations->CreateView(source, info, false, false, true)) << operations->lastError.str();
        const CString expectedEnd = CString(c.tail) + "{VX_EOS}";
        EXPECT_EQ(operations->statementLog.Right(expectedEnd.GetLength()), expectedEnd)
            << operations->statementLog.str();
    }
}

class TeradataLockLineTest : public ViewStatementsTest {};

// A replica's lock mode is a Teradata locking mode or nothing enters the statement: a
// replica whose row holds more is refused, naming it, before anything is logged.
TEST_P(TeradataLockLineTest, AReplicasLockModeThatIsNoLockModeMakesNoReplica) {
    db->Execute("UPDATE vx_view_repl SET vr_lock_mode = 'ACCESS; DROP TABLE t' WHERE vr_repl_key = @24");
    structVxlObject source = View();
    EXPECT_FALSE(operations->ReplicateViews(source, false, false));
    EXPECT_EQ(operations->lastError, "View replica v79_r1 has the lock mode ACCESS; DROP TABLE t, which is none of "
                                     "Teradata's; nothing was changed");
    EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{operations->lastError.str()});
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
}

// Each lock line names a source table as written where the repository does not know
// it: one that is more than a name is refused before the view's text is made; a
// database-qualified one is taken.
TEST_P(TeradataLockLineTest, ASourceTableThatIsMoreThanANameMakesNoLockLine) {
    structVxlObject source = View();
    structVxlViewInfo info;
    info.lockMode = "ACCESS";
    db->Execute("UPDATE vx_view_col SET vc_src_table = 'stage.src_b' "
                "WHERE vc_src_table = 'src_b' AND vc_obj_key = @23");
    ASSERT_TRUE(operations->CreateView(source, info, false, false, false)) << operations->lastError.str();
    EXPECT_NE(operations->statementLog.Find("LOCK TABLE stage.src_b FOR ACCESS"), -1) << operations->statementLog.str();

    db->Execute("UPDATE vx_view_col SET vc_src_table = 'src_b FOR ACCESS; DELETE FROM victim' "
                "WHERE vc_src_table = 'stage.src_b' AND vc_obj_key = @23");
    operations->statementLog.Empty();
    EXPECT_FALSE(operations->CreateView(source, info, false, false, false));
    EXPECT_EQ(operations->lastError,
              "View v79 has a name that is not an identifier of Teradata: src_b FOR ACCESS; DELETE FROM victim");
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
}

INSTANTIATE_TEST_SUITE_P(Teradata, TeradataLockLineTest, ::testing::Values(TypeCase{DbTeradata, ";"}),
                         TypeCaseName);

}  // namespace

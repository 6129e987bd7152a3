// Existence, drop and truncate texts and the pre-load action for target types we cannot run, on a scripted target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"

namespace {

// The data warehouse (connection key 0) is the scripted target.
class TableStatementsTest : public ::testing::Test, protected VxlTest::ScriptedWarehouse {
protected:
    // The name holds an apostrophe and the three name forms all differ, so an expected text shows
    // which form a statement was built from and whether the name was quoted or passed as a
    // parameter. Fields not set here keep the defaults of structVxlObject; a test that needs one,
    // such as schemaQualifiedName, sets it itself.
    static structVxlObject Table(int dbType) {
        structVxlObject object;
        object.objKey = 8020;
        object.effectiveDbType = dbType;
        object.typeName = "Stage Table";
        object.name = "t'x";
        object.database = "db";
        object.schema = "s";
        object.qualifiedName = "db.s.t'x";
        object.sqlName = "s.\"t'x\"";
        object.terminator = ";";
        return object;
    }

    // The same table with its name written quoted wherever it stands as SQL.
    static structVxlObject QuotedTable(int dbType) {
        // sqlName is quoted in Table already, so only the two forms that hold the bare name are
        // replaced.
        structVxlObject object = Table(dbType);
        object.name = "\"t'x\"";
        object.qualifiedName = "db.s.\"t'x\"";
        return object;
    }

    // The list grows over the whole test: back() is the latest statement, and size() counts
    // everything sent since the test began.
    std::vector<std::string> Sent() const { return scripted->RecordedSqlWithParameters(); }
};

// One result set with the single column n and a single row. The count is given as text, and "1"
// makes CheckTableExists set existsInTarget to 1.
VxlTest::ScriptedAnswer CountRow(const char* count) {
    VxlTest::ScriptedAnswer answer;
    answer.resultSets = {{{"n"}, {{count}}}};
    return answer;
}

// Types differ in how they meet the catalog's letter case: DB2, Oracle and Netezza get name and
// schema in capitals (t'x is sent as T'X), while Teradata gets them as written and applies UPPER
// to both sides. SQL Server and PDW pass one joined name to object_id, with the database only for
// PDW.
TEST_F(TableStatementsTest, ExistenceStatementsPerTypeQuoteTheNames) {
    struct Case {
        const char* name;
        int dbType;
        bool isView;
        const char* sql;
    };
    // The names are the query's parameters, shown after it as the back end received them.
    const std::vector<Case> cases = {
        {"SQL Server", DbSqlServer, false,
         "SELECT COUNT(1) FROM sysobjects WHERE id = object_id(?) ; -- parameters: [s.t'x]"},
        {"DB2", DbDb2, false,
         "SELECT COUNT(1) FROM syscat.tables WHERE tabname = CAST(? AS VARCHAR(128)) AND   "
         "TabSchema = CAST(? AS VARCHAR(128)) ; -- parameters: [T'X] [S]"},
        {"Teradata", DbTeradata, false,
         "SELECT COUNT(1) FROM DBC.TablesV WHERE UPPER(TableName) = UPPER(?) AND   UPPER(DatabaseName) = "
         "UPPER(?) ; -- parameters: [t'x] [db]"},
        {"Oracle view", DbOracle, true,
         "SELECT COUNT(1) FROM all_views WHERE view_name = ? AND   owner = ? ; -- parameters: [T'X] [S]"},
        {"Oracle table", DbOracle, false,
         "SELECT COUNT(1) FROM all_tables WHERE table_name = ? AND   owner = ? ; -- parameters: [T'X] [S]"},
        {"Netezza table", DbNetezza, false,
         "SELECT COUNT(1) FROM _v_table WHERE tablename = ? AND   schema = ? ; -- parameters: [T'X] [S]"},
        {"PDW", DbPdw, false, "SELECT COUNT(1) FROM sys.objects WHERE object_id = object_id(?) ; -- parameters: [db.s.t'x]"},
    };
    // One answer serves the whole table of cases, as each expected statement contains this text;
    // the cases are told apart by the SQL compared below.
    scripted->AnswerSqlContaining("SELECT COUNT(1)", CountRow("1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        structVxlObject object = Table(c.dbType);
        // For Oracle this flag chooses between all_views and all_tables.
        object.isView = c.isView;
        ASSERT_TRUE(operations->CheckTableExists(object)) << operations->lastError.str();
        EXPECT_EQ(object.existsInTarget, 1);
        EXPECT_EQ(Sent().back(), c.sql);
    }
    // A type without an existence statement makes the call itself fail, which callers must keep
    // apart from a table that was looked for and not found.
    structVxlObject multidimensional = Table(DbMultidimensional);
    EXPECT_FALSE(operations->CheckTableExists(multidimensional));
    EXPECT_EQ(operations->lastError, "Unsupported DBType for testing of table exist");
}

TEST_F(TableStatementsTest, HiveExistenceListsTheDatabase) {
    VxlTest::ScriptedAnswer listed;
    listed.resultSets = {{{"tab_name"}, {{"t_x"}}}};
    scripted->AnswerSqlContaining("SHOW TABLES", listed);
    structVxlObject object = Table(DbHive);
    object.name = "t_x";
    object.qualifiedName = "db.s.t_x";
    object.sqlName = "s.t_x";
    ASSERT_TRUE(operations->CheckTableExists(object)) << operations->lastError.str();
    EXPECT_EQ(object.existsInTarget, 1);
    EXPECT_EQ(Sent().back(), "SHOW TABLES IN db 't_x'");
    // A name in back quotes is listed by the name itself, as the metastore keeps it.
    structVxlObject backQuoted = object;
    // The copy carries the 1 of the first check; it is reset so that the 1 expected below can only
    // come from the second.
    backQuoted.existsInTarget = -1;
    backQuoted.name = "`t_x`";
    backQuoted.qualifiedName = "db.s.`t_x`";
    backQuoted.sqlName = "s.`t_x`";
    ASSERT_TRUE(operations->CheckTableExists(backQuoted)) << operations->lastError.str();
    EXPECT_EQ(backQuoted.existsInTarget, 1);
    EXPECT_EQ(Sent().back(), "SHOW TABLES IN db 't_x'");
    // A Hive table's name can hold no quote: the test is refused, not sent.
    structVxlObject quoted = Table(DbHive);
    EXPECT_FALSE(operations->CheckTableExists(quoted));
    // Still the two statements of the checks above, so the refused one sent nothing.
    EXPECT_EQ(Sent().size(), 2U);
    // Within back quotes it can; neither it nor a backslash reaches the pattern.
    structVxlObject escaped = backQuoted;
    escaped.existsInTarget = -1;
    escaped.name = "`it's\\`";
    escaped.qualifiedName = "db.s.`it's\\`";
    escaped.sqlName = "s.`it's\\`";
    ASSERT_TRUE(operations->CheckTableExists(escaped)) << operations->lastError.str();
    EXPECT_EQ(Sent().back(), "SHOW TABLES IN db 'it*s*'");
}

// The listing's pattern only narrows what is listed: a table exists when a listed
// name is its own, not when a wildcard or a choice of the pattern matched another.
TEST_F(TableStatementsTest, HiveExistenceComparesTheListedNamesExactly) {
    struct Case {
        const char* database;
        const char* name;
        // What the server is made to return, which may hold more than the table asked for. For d3
        // the pattern a*b brings both a and a|b, and only the second is the table's own name, so
        // it exists; d2 lists a and b and finds nothing.
        std::vector<std::string> listed;
        const char* sql;
        int exists;
    };
    const std::vector<Case> cases = {
        {"d1", "`a*b`", {"axb", "a_b"}, "SHOW TABLES IN d1 'a*b'", 0},
        {"d2", "`a|b`", {"a", "b"}, "SHOW TABLES IN d2 'a*b'", 0},
        {"d3", "`a|b`", {"a", "a|b"}, "SHOW TABLES IN d3 'a*b'", 1},
        {"d4", "`a.b`", {"axb"}, "SHOW TABLES IN d4 'a*b'", 0},
        {"d5", "`it's\\`", {"it's\\"}, "SHOW TABLES IN d5 'it*s*'", 1},
        // The metastore keeps names in small letters.
        {"d6", "T_X", {"t_x"}, "SHOW TABLES IN d6 'T_X'", 1},
        {"d7", "t_x", {}, "SHOW TABLES IN d7 't_x'", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        VxlTest::ScriptedAnswer answer;
        answer.resultSets = {{{"tab_name"}, {}}};
        for (const std::string& name : c.listed) {
            answer.resultSets.front().rows.push_back({name});
        }
        // Each case has a database of its own, so an answer scripted for an earlier case cannot
        // match a later case's statement.
        scripted->AnswerSqlContaining(std::string("SHOW TABLES IN ") + c.database + " ", answer);
        structVxlObject object = Table(DbHive);
        object.database = c.database;
        object.name = c.name;
        object.qualifiedName = CString(c.database) + "." + c.name;
        object.sqlName = object.qualifiedName;
        // Success means that the question was answered: cases that expect 0 return true as well.
        ASSERT_TRUE(operations->CheckTableExists(object)) << operations->lastError.str();
        EXPECT_EQ(Sent().back(), c.sql);
        EXPECT_EQ(object.existsInTarget, c.exists);
    }
}

TEST_F(TableStatementsTest, OracleDropsPurgeAfterRelease9AndDropTheMaterializedViewFirst) {
    struct Case {
        const char* version;
        const char* drop;
    };
    // The release is read out of free text in varying spelling. 19c also guards the reading of two
    // digits: taken as 1, it would fall below 10 and lose the PURGE.
    const std::vector<Case> cases = {
        {"Oracle9i Enterprise", "DROP TABLE s.\"t'x\";"},
        {"oracle8 release", "DROP TABLE s.\"t'x\";"},
        {"Oracle Database 19c", "DROP TABLE s.\"t'x\" PURGE;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Connections are given up before the version text changes, so that the drop connects anew
        // and does not go by the release of the case before.
        operations->ReleaseAllTargetConnections(true);
        scripted->SetInfoText(SQL_DBMS_VER, c.version);
        structVxlObject object = QuotedTable(DbOracle);
        // The object type matters here: for an Aggregate the log must show the materialized view
        // dropped before the table.
        object.objType = static_cast<int>(Orlevant::ObjectType::Aggregate);
        object.existsInTarget = 1;
        // The log collects statements across calls, and the comparison below is with its whole
        // text.
        operations->statementLog.Empty();
        ASSERT_TRUE(operations->DropTable(object, false)) << operations->lastError.str();
        EXPECT_EQ(operations->statementLog,
                  CString("DROP MATERIALIZED VIEW s.\"t'x\" ;{VX_EOS}") + c.drop + "{VX_EOS}");
    }
}

TEST_F(TableStatementsTest, TruncateFormsPerType) {
    struct Case {
        int dbType;
        const char* sql;
    };
    // The option text passed to TruncateTable reaches only the TRUNCATE statement; the DELETE
    // forms leave it out. The DELETE forms also name the table with its database, the TRUNCATE
    // form without it.
    const std::vector<Case> cases = {
        {DbTeradata, "DELETE FROM db.s.\"t'x\" ALL;"},
        {DbDb2, "DELETE FROM db.s.\"t'x\" ;"},
        {DbSqlServer, "TRUNCATE TABLE s.\"t'x\" REUSE STORAGE;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_TRUE(operations->TruncateTable(QuotedTable(c.dbType), "REUSE STORAGE", true)) << operations->lastError.str();
        EXPECT_EQ(Sent().back(), c.sql);
    }
}

TEST_F(TableStatementsTest, PreLoadOnATeradataTableBeingLoadedSkipsTheTruncate) {
    VxlTest::ScriptedAnswer loading;
    loading.result = SQL_ERROR;
    loading.sqlState = "HY000";
    loading.nativeError = -2652;
    loading.message = "Operation not allowed: table is being loaded";
    // The error answers a SELECT on the table, not the truncate itself: the load is noticed before
    // any DELETE is sent.
    scripted->AnswerSqlContaining("SELECT TOP 1 1", loading);
    structVxlObject object = QuotedTable(DbTeradata);
    structVxlTaskContext context;
    // This value comes back as the last field of each report checked below.
    context.extraValue = 9;
    // A table being loaded does not fail the action: the truncate is skipped with a report and the
    // Pre-SQL still runs, so the call returns true.
    ASSERT_TRUE(operations->PerformPreLoadAction(object, context, "Both", "  UPDATE x SET y = 1  ", ""))
        << operations->lastError.str();
    // On Teradata a truncate is a DELETE FROM, so its absence from all that was sent proves the
    // skip.
    for (const std::string& sql : Sent()) {
        EXPECT_EQ(sql.find("DELETE FROM"), std::string::npos) << sql;
    }
    const auto reports = view.CallsOf("ReportActionResult");
    ASSERT_FALSE(reports.empty());
    // The skipped truncate is reported first, with code 4; the Pre-SQL that ran comes last, with
    // code 2.
    EXPECT_EQ(reports.front(), "4|8020|\"t'x\"|Load|Truncate was not completed as table db.s.\"t'x\" is being loaded. "
                               "Do restart.\n|Truncate was not completed as table db.s.\"t'x\" is being loaded. Do "
                               "restart.\n|9");
    EXPECT_EQ(reports.back(),
              "2|8020|\"t'x\"|Load|Table db.s.\"t'x\" PreSQL Executed.\n|Table db.s.\"t'x\" PreSQL Executed.\n|9");
    ASSERT_FALSE(view.CallsOf("WriteAuditMessage").empty());
    // The blanks around the statement passed in are gone and a full stop follows it.
    EXPECT_NE(view.CallsOf("WriteAuditMessage").back().find("Executed PreSQL UPDATE x SET y = 1.\n"),
              std::string::npos);
}

TEST_F(TableStatementsTest, PreLoadWithoutPreStatementFails) {
    structVxlTaskContext context;
    // A statement of blanks alone counts as none. The failure is also left in the context, as code
    // and message.
    EXPECT_FALSE(operations->PerformPreLoadAction(Table(DbTeradata), context, "E", "   ", ""));
    EXPECT_EQ(context.resultCode, -2);
    EXPECT_EQ(context.resultMessage, "No Pre-SQL exists for load table!\n");
}

TEST_F(TableStatementsTest, RenamingReplacesTheNameInEveryQualifiedForm) {
    structVxlObject object = Table(DbOracle);
    object.schemaQualifiedName = "s.t'x";
    // The new name is returned, and quotes stay where a form had them: sqlName becomes s."t_new"
    // while qualifiedName gets the bare name.
    EXPECT_EQ(operations->SetObjectTableName(object, "t_new"), "t_new");
    EXPECT_EQ(object.qualifiedName, "db.s.t_new");
    EXPECT_EQ(object.sqlName, "s.\"t_new\"");
    EXPECT_EQ(object.schemaQualifiedName, "s.t_new");
}

// Each form is made from its parts with the new name as the last: a schema or database
// whose name holds the table's keeps its name.
TEST_F(TableStatementsTest, RenamingKeepsQualifiersThatHoldTheName) {
    // Replacing the text t8 wherever it occurs would turn st8.t8 into swc_copy_1.wc_copy_1, a
    // table in another schema.
    structVxlObject object = Table(DbGreenplum);
    object.name = "t8";
    object.qualifiedName = object.sqlName = "st8.t8";
    object.schemaQualifiedName = "t8.st8.t8";
    operations->SetObjectTableName(object, "wc_copy_1");
    EXPECT_EQ(object.qualifiedName, "st8.wc_copy_1");
    EXPECT_EQ(object.sqlName, "st8.wc_copy_1");
    EXPECT_EQ(object.schemaQualifiedName, "t8.st8.wc_copy_1");
    object.name = "sales";
    // The dot inside the quotes belongs to the schema's name and must not be taken for a
    // separator; only the part after the closing quote is replaced.
    object.qualifiedName = "\"sales.eu\".sales";
    operations->SetObjectTableName(object, "wc_copy_2");
    EXPECT_EQ(object.qualifiedName, "\"sales.eu\".wc_copy_2");
}

}  // namespace

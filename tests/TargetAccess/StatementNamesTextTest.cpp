// Names in the statements of target types we cannot run, on a scripted target: each type's own quoting is
// taken as written, plain names stay plain, and anything else is refused before a statement is built.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "GoldenTexts.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "RepositoryAccess/VxlViewInfo.h"
#include "TargetAccess/ColumnChangeStatements.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlProcedureInfo.h"
#include "_COMMON/VxlStorage.h"

namespace {

// The data warehouse (connection key 0) is the scripted target.
class StatementNamesTextTest : public ::testing::Test, protected VxlTest::ScriptedWarehouse {
protected:
    // A table known to exist whose every name form is the given text.
    static structVxlObject Table(int dbType, const char* name) {
        structVxlObject object;
        object.objKey = 8021;
        object.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
        object.effectiveDbType = dbType;
        object.dbType = dbType;
        object.typeName = "Fact Table";
        object.terminator = ";";
        object.name = name;
        object.qualifiedName = name;
        object.sqlName = name;
        object.schemaQualifiedName = name;
        object.existsInTarget = 1;
        return object;
    }
};

struct NameCase {
    const char* what;
    int dbType;
    const char* name;
    bool accepted;
};

const NameCase kNameCases[] = {
    {"plain", DbOracle, "dw.sales", true},
    {"plain with a dollar inside", DbGreenplum, "dw.sales$1", true},
    {"a dollar first", DbGreenplum, "$1", false},
    {"double quotes with a doubled quote", DbDb2, "\"D w\".\"sa\"\"les\"", true},
    {"double quotes with an undoubled quote", DbDb2, "\"sa\"les\"", false},
    {"an empty quoted name", DbDb2, "\"\"", false},
    {"an unclosed double quote", DbTeradata, "db.\"sales", false},
    {"brackets on SQL Server", DbSqlServer, "[d w].[sa]]les]", true},
    {"brackets on PDW", DbPdw, "dw.[sales]", true},
    {"an undoubled closing bracket", DbSqlServer, "[sa]les]", false},
    {"an unclosed bracket", DbPdw, "dw.[sales", false},
    {"brackets where the type has none", DbNetezza, "[sales]", false},
    {"brackets on Greenplum", DbGreenplum, "[sales]", false},
    {"back quotes on Hive", DbHive, "`db`.`sa``les`", true},
    {"back quotes where the type has none", DbOracle, "`sales`", false},
    {"double quotes on Hive, a string there", DbHive, "\"sales\"", false},
    {"a temporary table on SQL Server", DbSqlServer, "#sales", true},
    {"a number sign on Oracle", DbOracle, "SYS#T", true},
    {"a number sign on a type we do not know", DbOther, "sa#les", false},
    {"the default schema of SQL Server", DbSqlServer, "dw..sales", true},
    {"a point at the end", DbSqlServer, "dw.", false},
    {"a point at the start", DbDb2, ".sales", false},
    {"a blank", DbTeradata, "db.sa les", false},
    {"a separator", DbNetezza, "sales;", false},
    {"a line break", DbOracle, "sales\nx", false},
    {"a line comment", DbSqlServer, "sales--", false},
    {"a block comment", DbPdw, "sales/*", false},
    {"a comma list", DbGreenplum, "sales,victim", false},
    {"a single quote", DbParAccel, "o'sales", false},
};

// The rename statement takes the old table's name as SQL on every type that renames.
TEST_F(StatementNamesTextTest, EachTypeTakesItsOwnIdentifiersAndRefusesTheRest) {
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(c.what);
        operations->statementLog.Empty();
        const structVxlObject table = Table(c.dbType, c.name);
        EXPECT_EQ(operations->RenameTable(table, Table(c.dbType, "sales_new"), false), c.accepted);
        if (c.accepted) {
            EXPECT_NE(operations->statementLog.Find(c.name), -1) << operations->statementLog.str();
        } else {
            EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
            EXPECT_EQ(operations->lastError, "Fact Table " + CString(c.name) + " has a name that is not an identifier of " +
                                                 DatabaseTypeName(c.dbType) + ": " + c.name);
        }
    }
    for (const std::string& sql : scripted->RecordedSql()) {
        EXPECT_EQ(sql.find("RENAME"), std::string::npos) << sql;
    }
}

// Each operation refuses before its statement: drop, truncate, move, rename, views,
// indexes, statistics and maintenance of the types that have them, table creation and
// re-creation, comments, sequences and procedure drops.
TEST_F(StatementNamesTextTest, EveryOperationRefusesBeforeItsStatement) {
    const char* const bad = "sales; DROP TABLE victim";
    const auto refused = [&](const char* what, bool result, const CString& text) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(result);
        EXPECT_NE(text.Find(bad), -1) << text.str();
        EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
    };
    structVxlObject table = Table(DbTeradata, bad);
    refused("Teradata drop", operations->DropTable(table, false), operations->lastError);
    refused("Teradata truncate", operations->TruncateTable(table, "", false), operations->lastError);
    refused("Teradata row count", operations->GetRowCount(table) != -1, operations->lastError);
    structVxlTaskContext context;
    refused("Teradata pre-load truncate", operations->PerformPreLoadAction(table, context, "T", "", ""),
            operations->lastError);
    refused("Teradata column statistics", operations->DropColumnStatistics(table, "c1", false), operations->lastError);
    structVxlObject db2 = Table(DbDb2, bad);
    refused("DB2 reorganisation", operations->ReorgTable(db2), operations->lastError);
    structVxlObject netezza = Table(DbNetezza, bad);
    CString resultText;
    refused("Netezza groom", operations->GroomTable(netezza, "", false, resultText), resultText);
    structVxlObject sqlServer = Table(DbSqlServer, bad);
    CString message;
    refused("SQL Server move", operations->MoveTable(sqlServer, Table(DbSqlServer, "dw.sales"), false, message),
            message);
    refused("SQL Server move into the schema",
            operations->MoveTable(Table(DbSqlServer, "dw.sales"), Table(DbSqlServer, bad), false, message), message);
    refused("Oracle rename to the name", operations->RenameTable(Table(DbOracle, "sales"), Table(DbOracle, bad), false),
            operations->lastError);
    refused("Oracle index rename to the name", operations->RenameIndex(Table(DbOracle, "dw.sales"), "ix", bad, false),
            operations->lastError);
    structVxlObject pdwView = Table(DbPdw, bad);
    pdwView.objType = static_cast<int>(Orlevant::ObjectType::View);
    refused("PDW view drop", operations->DropView(pdwView, false), operations->lastError);
    structVxlViewInfo definition;
    definition.completeStatement = 1;
    definition.definition = "CREATE VIEW $OBJECT$ AS SELECT 1 AS a";
    refused("PDW view creation", operations->CreateView(pdwView, definition, false, false, true), operations->lastError);
    refused("PDW view replication", operations->ReplicateViews(pdwView, false, true), operations->lastError);
    refused("Teradata creation text",
            operations->BuildCreateTableText(table, structVxlStorage(), resultText, false, false, false),
            operations->lastError);
    refused("Teradata creation", operations->CreateTable(table, false, false, false, true, 1, false),
            operations->lastError);
    refused("Teradata re-creation", operations->RecreateTableWithData(table, false, true), operations->lastError);
    structVxlObject oracle = Table(DbOracle, "dw.sales");
    refused("Oracle column comment", operations->ApplyComment(oracle, bad, "x", false), operations->lastError);
    oracle.qualifiedSequenceName = bad;
    refused("Oracle sequence creation", operations->CreateSequence(oracle, false), operations->lastError);
    refused("Oracle sequence drop", operations->DropSequence(oracle, false), operations->lastError);
    refused("SQL Server comment", operations->ApplyComment(sqlServer, "", "x", false), operations->lastError);
    for (const int dbType : {DbTeradata, DbSqlServer, DbDb2}) {
        structVxlProcedureInfo procedure;
        procedure.effectiveDbType = dbType;
        procedure.procTypeCode = "P";
        procedure.procName = "p_load";
        procedure.callName = bad;
        refused(("procedure drop on " + DatabaseTypeName(dbType)).GetString(),
                operations->DropProcedure(procedure, false), operations->lastError);
    }
    for (const std::string& sql : scripted->RecordedSql()) {
        EXPECT_EQ(sql.find("victim"), std::string::npos) << sql;
    }
}

// Names the types write quoted stay as written, plain ones stay plain: nothing is
// quoted for them, so a target that folds plain names still folds them.
TEST_F(StatementNamesTextTest, StatementsCarryTheNamesAsWritten) {
    EXPECT_TRUE(operations->TruncateTable(Table(DbTeradata, "db.\"Sales \"\"Q\"\"\""), "", false));
    structVxlObject sqlServer = Table(DbSqlServer, "[d w].[sa]]les]");
    EXPECT_TRUE(operations->DropTable(sqlServer, false)) << operations->lastError.str();
    structVxlObject greenplum = Table(DbGreenplum, "dw.Sales");
    EXPECT_TRUE(operations->DropTable(greenplum, false)) << operations->lastError.str();
    structVxlObject hive = Table(DbHive, "`db`.`sales`");
    hive.database = "`db`";
    hive.name = "`sales`";
    structVxlObject moved = hive;
    moved.database = "`d``2`";
    moved.name = "`sales`";
    CString message;
    EXPECT_TRUE(operations->MoveTable(hive, moved, false, message)) << message.str();
    EXPECT_EQ(VxlTest::LogAsLines(operations->statementLog),
              "DELETE FROM db.\"Sales \"\"Q\"\"\" ALL;{VX_EOS}\n"
              "DROP TABLE [d w].[sa]]les];{VX_EOS}\n"
              "DROP TABLE dw.Sales CASCADE;{VX_EOS}\n"
              "ALTER TABLE `db`.`sales` RENAME TO `d``2`.`sales`;{VX_EOS}\n");
}

struct CatalogCase {
    const char* what;
    int dbType;
    const char* name;
    const char* schema;
    const char* database;
    bool view;
    // The catalog count the target is sent, terminator included, and the values it is sent.
    const char* sent;
};

// The catalogs keep a quoted name without its quotes and with its doubled quotes
// undone, letters as written; a plain name folded as the parser folds it: to lower
// case on the PostgreSQL family, to upper case on DB2, Oracle and Netezza (ASCII
// letters only). Each test compares that form exactly, so a plain sales does not find
// a table made as "sales"; Teradata, whose names never differ by case, compares
// without regard to case. Trailing blanks of a schema or database are no part of it.
const CatalogCase kCatalogCases[] = {
    {"DB2 quoted", DbDb2, "\"Sales Q\"", "DW", "", false,
     "SELECT COUNT(1) FROM syscat.tables WHERE tabname = CAST(? AS VARCHAR(128)) AND   TabSchema = "
     "CAST(? AS VARCHAR(128)) ; -- parameters: [Sales Q] [DW]"},
    {"DB2 quoted with both quotes inside", DbDb2, "\"it's \"\"Q\"\"\"", "\"Dw\"", "", false,
     "SELECT COUNT(1) FROM syscat.tables WHERE tabname = CAST(? AS VARCHAR(128)) AND   TabSchema = "
     "CAST(? AS VARCHAR(128)) ; -- parameters: [it's \"Q\"] [Dw]"},
    {"DB2 plain", DbDb2, "sales", "dw", "", false,
     "SELECT COUNT(1) FROM syscat.tables WHERE tabname = CAST(? AS VARCHAR(128)) AND   "
     "TabSchema = CAST(? AS VARCHAR(128)) ; -- parameters: [SALES] [DW]"},
    {"DB2 quoted in small letters", DbDb2, "\"sales\"", "dw", "", false,
     "SELECT COUNT(1) FROM syscat.tables WHERE tabname = CAST(? AS VARCHAR(128)) AND   "
     "TabSchema = CAST(? AS VARCHAR(128)) ; -- parameters: [sales] [DW]"},
    {"Teradata quoted", DbTeradata, "\"Sales Q\"", "", "\"db 1\"", false,
     "SELECT COUNT(1) FROM DBC.TablesV WHERE UPPER(TableName) = UPPER(?) "
     "AND   UPPER(DatabaseName) = UPPER(?) ; -- parameters: [Sales Q] [db 1]"},
    {"Teradata database with trailing blanks", DbTeradata, "sales", "", "db1   ", false,
     "SELECT COUNT(1) FROM DBC.TablesV WHERE UPPER(TableName) = UPPER(?) "
     "AND   UPPER(DatabaseName) = UPPER(?) ; -- parameters: [sales] [db1]"},
    {"Oracle quoted table", DbOracle, "\"Sales\"", "DW", "", false,
     "SELECT COUNT(1) FROM all_tables WHERE table_name = ? AND   owner = ? ; -- parameters: [Sales] [DW]"},
    {"Oracle plain", DbOracle, "sales", "dw", "", false,
     "SELECT COUNT(1) FROM all_tables WHERE table_name = ? AND   owner = ? ; -- parameters: [SALES] [DW]"},
    {"Oracle quoted view", DbOracle, "\"Sales V\"", "\"Dw\"", "", true,
     "SELECT COUNT(1) FROM all_views WHERE view_name = ? AND   owner = ? ; -- parameters: [Sales V] [Dw]"},
    {"Netezza quoted, no schema", DbNetezza, "\"Sales\"", "", "", false,
     "SELECT COUNT(1) FROM _v_table WHERE tablename = ? ; -- parameters: [Sales]"},
    {"Netezza quoted view", DbNetezza, "\"Sales\"", "ADMIN", "", true,
     "SELECT COUNT(1) FROM _v_view WHERE viewname = ? AND   schema = ? ; -- parameters: [Sales] [ADMIN]"},
    {"Netezza plain", DbNetezza, "sales", "admin", "", false,
     "SELECT COUNT(1) FROM _v_table WHERE tablename = ? AND   schema = ? ; -- parameters: [SALES] [ADMIN]"},
    {"Netezza quoted in small letters", DbNetezza, "\"sales\"", "admin", "", false,
     "SELECT COUNT(1) FROM _v_table WHERE tablename = ? AND   schema = ? ; -- parameters: [sales] [ADMIN]"},
    {"ParAccel quoted", DbParAccel, "\"Mixed Case\"", "public", "", false,
     "SELECT COUNT(1) FROM INFORMATION_SCHEMA.TABLES WHERE table_name = ? AND   table_schema = ? ; "
     "-- parameters: [Mixed Case] [public]"},
    {"ParAccel plain, folded", DbParAccel, "Sales", "DW", "", false,
     "SELECT COUNT(1) FROM INFORMATION_SCHEMA.TABLES WHERE table_name = ? AND   table_schema = ? ; "
     "-- parameters: [sales] [dw]"},
    {"SQL Server bracketed, schema with trailing blanks", DbSqlServer, "[Sales Q]", "dbo   ", "", false,
     "SELECT COUNT(1) FROM sysobjects WHERE id = object_id(?) ; -- parameters: [dbo.[Sales Q]]"},
    {"Greenplum plain beyond ASCII", DbGreenplum, "T\xC3\x8BST", "public   ", "", true,
     "SELECT COUNT(1) FROM INFORMATION_SCHEMA.VIEWS WHERE table_name = ? AND   table_schema = ? ; "
     "-- parameters: [t\xC3\x8Bst] [public]"},
    // A backslash is a character of the name, whatever a server makes of one in a literal.
    {"Greenplum quoted with a backslash before a quote", DbGreenplum, "\"lc_x\\'; DROP TABLE v; --\"", "public", "",
     false,
     "SELECT COUNT(1) FROM INFORMATION_SCHEMA.TABLES WHERE table_name = ? AND   table_schema = ? ; "
     "-- parameters: [lc_x\\'; DROP TABLE v; --] [public]"},
};

TEST_F(StatementNamesTextTest, CatalogTestsCompareTheNameAsTheCatalogKeepsIt) {
    scripted->AnswerSqlContaining("SELECT COUNT(1)", VxlTest::RowsAnswer({"n"}, {{"1"}}));
    for (const CatalogCase& c : kCatalogCases) {
        SCOPED_TRACE(c.what);
        structVxlObject table = Table(c.dbType, c.name);
        table.schema = c.schema;
        table.database = c.database;
        table.isView = c.view;
        table.existsInTarget = -1;
        const std::size_t before = scripted->RecordedSql().size();
        ASSERT_TRUE(operations->CheckTableExists(table)) << operations->lastError.str();
        EXPECT_EQ(table.existsInTarget, 1);
        // The catalog's one question, after the door's question for the server's rules
        // of names where the type has a catalog of them (ServerNameRules.h).
        std::vector<std::string> sent = scripted->RecordedSqlWithParameters();
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
        std::erase_if(sent, [](const std::string& sql) {
            return sql.rfind("SELECT current_setting('max_identifier_length')", 0) == 0;
        });
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent.back(), c.sent);
    }
}

// A Teradata database or a schema stored with trailing blanks names the object the
// statements reach without them; it is not refused.
TEST_F(StatementNamesTextTest, TrailingBlanksOfADatabaseAreNoPartOfTheName) {
    structVxlObject teradata = Table(DbTeradata, "db1.sales");
    teradata.database = "db1   ";
    teradata.name = "sales";
    EXPECT_TRUE(operations->TruncateTable(teradata, "", false)) << operations->lastError.str();
    EXPECT_TRUE(operations->DropTable(teradata, false)) << operations->lastError.str();
    structVxlObject greenplum = Table(DbGreenplum, "public.sales");
    greenplum.schema = "public   ";
    greenplum.name = "sales";
    EXPECT_TRUE(operations->TruncateTable(greenplum, "", false)) << operations->lastError.str();
    EXPECT_EQ(VxlTest::LogAsLines(operations->statementLog),
              "DELETE FROM db1.sales ALL;{VX_EOS}\n"
              "DROP TABLE db1.sales;{VX_EOS}\n"
              "TRUNCATE TABLE public.sales ;{VX_EOS}\n");
}

struct ProcedureNameCase {
    const char* what;
    // The name as SQL writes it, and the name itself.
    const char* written;
    const char* itself;
};

const ProcedureNameCase kProcedureNames[] = {
    {"brackets", "[my table]", "my table"},
    {"a doubled closing bracket and a single quote", "[it's]]x]", "it''s]x"},
    {"double quotes with a doubled quote", "\"a\"\"b\"", "a\"b"},
    {"plain", "sales", "sales"},
};

// SQL Server's procedures read an object's current name as SQL reads a name, but take
// a new name and the levels of an extended property as they stand: those get the
// name itself inside the literal, so the table is not named with its brackets.
TEST_F(StatementNamesTextTest, SqlServerProceduresGetTheNameItselfWhereTheyTakeAName) {
    for (const ProcedureNameCase& c : kProcedureNames) {
        SCOPED_TRACE(c.what);
        operations->statementLog.Empty();
        const std::string written = c.written;
        structVxlObject table = Table(DbSqlServer, ("dbo." + written).c_str());
        table.schema = "dbo";
        table.name = c.written;
        ASSERT_TRUE(operations->RenameTable(Table(DbSqlServer, "dbo.wc_copy_1"), table, false))
            << operations->lastError.str();
        structVxlObject inSchema = table;
        inSchema.schema = c.written;
        ASSERT_TRUE(operations->ApplyComment(inSchema, c.written, "x", false)) << operations->lastError.str();
        ASSERT_TRUE(operations->RenameIndex(Table(DbSqlServer, "dbo.sales"), "ix_1", c.written, false))
            << operations->lastError.str();
        const std::string itself = c.itself;
        EXPECT_EQ(VxlTest::LogAsLines(operations->statementLog),
                  "execute sp_rename N'dbo.wc_copy_1', N'" + itself + "';{VX_EOS}\n"
                  "EXECUTE sp_addextendedproperty N'Comment', N'x' , N'schema' , N'" + itself + "', N'table' ,N'" +
                      itself + "', N'column', N'" + itself + "';{VX_EOS}\n"
                  "sp_rename @objname = N'dbo.sales.ix_1' ,@newname = N'" + itself + "' ,@objtype = 'INDEX';{VX_EOS}\n");

        Orlevant::TargetAccess::ColumnComparisonTable alteredTable;
        alteredTable.dbType = DbSqlServer;
        alteredTable.sqlName = "dbo.sales";
        alteredTable.objectName = "sales";
        structVxlColumn repository;
        repository.colName = c.written;
        repository.dataType = "integer";
        structVxlColumn target = repository;
        target.colName = "old_col";
        Orlevant::TargetAccess::ColumnChange change;
        change.name = true;
        Orlevant::TargetAccess::ColumnStatements out;
        Orlevant::TargetAccess::ChangedColumnStatements(alteredTable, repository, target, change, out);
        EXPECT_EQ(out.text.Find(("EXEC sp_rename N'dbo.sales.old_col',N'" + itself + "', 'COLUMN'").c_str()), 0)
            << out.text.str();
    }
}

}  // namespace

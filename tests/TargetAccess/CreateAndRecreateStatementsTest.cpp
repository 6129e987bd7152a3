// Table creation and re-creation with rows on target types we cannot run: the statements a caller's
// request sends, from a real PostgreSQL repository to a scripted target.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ScriptedTargetSuite.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"

namespace {

using Orlevant::ObjectType;
using VxlTest::RowsAnswer;
using VxlTest::ScriptedAnswer;

constexpr VxlTest::KeyRange kCreateAndRecreateStatementsKeys =
    VxlTest::RepositoryKeys("CreateAndRecreateStatementsTest");

constexpr int kCreateAndRecreateStatementsConnection = kCreateAndRecreateStatementsKeys.Key(10);
constexpr int kFactKey = kCreateAndRecreateStatementsKeys.Key(11);
constexpr int kLoadKey = kCreateAndRecreateStatementsKeys.Key(12);

ScriptedAnswer Count(const char* count) { return RowsAnswer({"n"}, {{count}}); }

class CreateAndRecreateStatementsTest : public VxlTest::ScriptedTargetSuite {
protected:
    CreateAndRecreateStatementsTest()
        : ScriptedTargetSuite(VxlTest::TestDatabase::PostgreSql, kCreateAndRecreateStatementsKeys) {}

    void Arrange() override {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES "
                    "(@11, 'sales_87', 5), (@12, 'load_87', 8)");
        db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_data_type, "
                    "fc_nulls_flag) VALUES (@11, @11, 1, 'sale_key', 'integer', 'N'), "
                    "(@12, @11, 2, 'amount', 'decimal(10,2)', 'Y')");
        db->Execute("INSERT INTO vx_load_col (lc_col_key, lc_obj_key, lc_order, lc_col_name, lc_data_type, "
                    "lc_nulls_flag) VALUES (@13, @12, 1, 'code', 'varchar2(10)', 'Y')");
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key = @10");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key IN (@11, @12)");
        db->Execute("DELETE FROM vx_fact_col WHERE fc_obj_key = @11");
        db->Execute("DELETE FROM vx_load_col WHERE lc_obj_key = @12");
        db->Execute("DELETE FROM vx_load_tab WHERE lt_obj_key = @12");
    }

    // The target connection, of that database type, reached through the scripted back end.
    void UseTarget(int dbType) {
        operations->ReleaseAllTargetConnections(true);
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key = @10");
        AddScriptedTarget(kCreateAndRecreateStatementsConnection, dbType);
        // A server of the PostgreSQL family tells the limit and character set of its
        // names and its keywords, as PostgreSQL 15 built with the default NAMEDATALEN does.
        scripted->AnswerSqlContaining("current_setting('max_identifier_length')",
                                      RowsAnswer({"limit", "encoding", "words"},
                                                 {{"63", "UTF8", "all,analyse,analyze,and,any,array,as,asc"}}));
    }

    static structVxlObject Table(int dbType, int objKey, ObjectType objType, const char* name) {
        structVxlObject object;
        object.loaded = true;
        object.objKey = objKey;
        object.objType = static_cast<int>(objType);
        object.connectKey = kCreateAndRecreateStatementsConnection;
        object.dbType = dbType;
        object.effectiveDbType = dbType;
        object.terminator = dbType == DbOracle ? "" : ";";
        object.typeName = objType == ObjectType::LoadTable ? "Load Table" : "Fact Table";
        object.name = name;
        object.database = "dw";
        object.schema = "dw";
        object.qualifiedName = CString("dw.") + name;
        object.sqlName = object.qualifiedName;
        object.schemaQualifiedName = object.qualifiedName;
        return object;
    }

    // The table's two columns as SQL Server's syscolumns describes them.
    void AnswerSqlServerColumns() {
        scripted->AnswerSqlContaining("FROM syscolumns",
                                      RowsAnswer({"name", "type", "length", "precision", "scale", "nulls", "default",
                                                  "constraint"},
                                                 {{"sale_key", "int", "10", "10", "0", "0", std::nullopt, std::nullopt},
                                                  {"amount", "decimal", "10", "10", "2", "1", std::nullopt,
                                                   std::nullopt}}));
    }

    struct Sent {
        std::string sql;
        Orlevant::VxOdbcHandle connection;
    };

    // The texts sent to the target that change it (every catalog read is a SELECT),
    // each with the connection it was sent on.
    std::vector<Sent> SentChanges() const {
        const std::vector<std::string> texts = scripted->RecordedSql();
        const std::vector<Orlevant::VxOdbcHandle> connections = scripted->RecordedSqlConnections();
        std::vector<Sent> changes;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (texts[i].rfind("SELECT", 0) != 0) {
                changes.push_back({texts[i], connections[i]});
            }
        }
        return changes;
    }

    static std::vector<std::string> Texts(const std::vector<Sent>& sent) {
        std::vector<std::string> texts;
        for (const Sent& one : sent) {
            texts.push_back(one.sql);
        }
        return texts;
    }
};

struct RecreateCase {
    const char* name;
    int dbType;
    const char* artificialKey;
    // The key column's type in the repository: SQL Server's artificial key is an identity.
    const char* keyType;
    bool execute;
    // What runs right before and right after the rows are copied.
    std::vector<std::string> before;
    std::vector<std::string> after;
    // The names the copy reads, quoted in the spelling of the type's catalog.
    const char* read = "";
};

// The copy is made under wc_copy_1, filled from the table, the table dropped and the
// copy renamed. SQL Server lets the copy take the rows' identity values only while
// IDENTITY_INSERT is on, a setting of the session, so the copy must run on the
// connection that set it; Netezza gives the copy the table's privileges first. Both
// are run, never logged.
TEST_F(CreateAndRecreateStatementsTest, RowsAreCopiedBetweenTheTargetsOwnStatements) {
    const std::vector<RecreateCase> cases = {
        {"SQL Server table with an artificial key", DbSqlServer, "sale_key", "integer IDENTITY(1,1)", true,
         {"SET IDENTITY_INSERT dw.wc_copy_1 ON"}, {"SET IDENTITY_INSERT dw.wc_copy_1 OFF"}, "[sale_key], [amount]"},
        {"SQL Server table without one", DbSqlServer, "", "integer", true, {}, {}, "[sale_key], [amount]"},
        {"SQL Server preview", DbSqlServer, "sale_key", "integer IDENTITY(1,1)", false, {}, {}},
        {"Netezza table", DbNetezza, "", "integer", true, {"ALTER TABLE dw.wc_copy_1 SET PRIVILEGES TO dw.sales_87"},
         {}, "\"SALE_KEY\", \"AMOUNT\""},
        {"Netezza preview", DbNetezza, "", "integer", false, {}, {}},
    };
    // The table as the catalogs describe it: SQL Server's syscolumns, Netezza's _v_relation_column.
    AnswerSqlServerColumns();
    scripted->AnswerSqlContaining("FROM _v_relation_column",
                                  RowsAnswer({"attname", "format_type", "length", "precision", "scale", "attnotnull",
                                        "coldefault", "constraint"},
                                       {{"SALE_KEY", "INTEGER", "0", "0", "0", "t", std::nullopt, ""},
                                        {"AMOUNT", "NUMERIC(10,2)", "0", "0", "0", "f", std::nullopt, ""}}));
    // The existence tests are sent the names as their values, as the catalog keeps them.
    for (const char* name : {"wc_copy_1]", "WC_COPY_1]"}) {
        scripted->AnswerSqlContaining(name, Count("0"));
    }
    for (const char* name : {"sales_87]", "SALES_87]"}) {
        scripted->AnswerSqlContaining(name, Count("1"));
    }
    // Outside a transaction the rows are counted in the copy and in the table before the drop.
    scripted->AnswerSqlContaining("SELECT COUNT(1) FROM dw.", Count("2"));
    // sp_rename warns of the scripts a new name can break: SQL Server's message 15477.
    ScriptedAnswer renamed;
    renamed.result = SQL_SUCCESS_WITH_INFO;
    renamed.sqlState = "01000";
    renamed.nativeError = 15477;
    renamed.message = "[Microsoft][ODBC Driver 17 for SQL Server][SQL Server]Caution: Changing any part of an "
                      "object name could break scripts and stored procedures.";
    scripted->AnswerSqlContaining("sp_rename", renamed);

    for (const RecreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed assertion ends its own case only: each case is judged on its own.
        [&] {
            UseTarget(c.dbType);
            db->Execute(std::string("UPDATE vx_fact_col SET fc_data_type = '") + c.keyType + "' WHERE fc_col_key = @11");
            structVxlObject table = Table(c.dbType, kFactKey, ObjectType::FactTable, "sales_87");
            table.artificialKeyColumn = c.artificialKey;
            const std::vector<Sent> earlier = SentChanges();
            ASSERT_TRUE(operations->RecreateTableWithData(table, c.execute, false)) << operations->lastError.str();
            std::vector<Sent> changes = SentChanges();
            changes.erase(changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(earlier.size()));
            if (!c.execute) {
                EXPECT_EQ(Texts(changes), std::vector<std::string>{});
                return;
            }
            // From the CREATE of the copy to the DROP of the table.
            ASSERT_FALSE(changes.empty());
            EXPECT_EQ(changes.front().sql.rfind("CREATE TABLE dw.wc_copy_1 ", 0), 0u) << changes.front().sql;
            const auto drop = std::find_if(changes.begin(), changes.end(),
                                           [](const Sent& sent) { return sent.sql == "DROP TABLE dw.sales_87;"; });
            ASSERT_NE(drop, changes.end());
            const std::vector<Sent> copy(changes.begin() + 1, drop);
            for (const Sent& sent : copy) {
                EXPECT_EQ(sent.connection, copy.front().connection)
                    << sent.sql << " ran on another connection than " << copy.front().sql;
            }
            std::vector<std::string> expected = c.before;
            expected.push_back(std::string("INSERT INTO dw.wc_copy_1 ( sale_key, amount) SELECT  ") + c.read +
                               " FROM dw.sales_87 ");
            expected.insert(expected.end(), c.after.begin(), c.after.end());
            EXPECT_EQ(Texts(copy), expected);
            const CString& log = operations->statementLog;
            EXPECT_EQ(log.Find("IDENTITY_INSERT"), -1) << log.str();
            EXPECT_EQ(log.Find("SET PRIVILEGES"), -1) << log.str();
        }();
    }
}

struct LockCase {
    const char* name;
    int dbType;
    // The statement that keeps writers out, as the type documents it, terminator included.
    const char* lock;
};

// Where the driver takes the whole re-creation in one transaction, other sessions are
// kept from writing to the table before anything of it is read: a row committed between
// the copy and the drop would go with the table. SQL Server takes its table lock with
// a count, held to the transaction's end.
TEST_F(CreateAndRecreateStatementsTest, InATransactionWritersAreLockedOutBeforeTheCopy) {
    const std::vector<LockCase> cases = {
        {"SQL Server", DbSqlServer, "SELECT COUNT(1) FROM dw.sales_87 WITH (TABLOCKX, HOLDLOCK);"},
        {"DB2", DbDb2, "LOCK TABLE dw.sales_87 IN EXCLUSIVE MODE;"},
        {"Netezza", DbNetezza, "LOCK TABLE dw.sales_87 IN EXCLUSIVE MODE;"},
        {"ParAccel", DbParAccel, "LOCK dw.sales_87;"},
        {"Greenplum", DbGreenplum, "LOCK TABLE dw.sales_87 IN EXCLUSIVE MODE;"},
    };
    scripted->SetInfoSmallInt(SQL_TXN_CAPABLE, SQL_TC_ALL);
    AnswerSqlServerColumns();
    const std::vector<std::optional<std::string>> key = {"sale_key", "INTEGER", "0", "0", "0", "N", std::nullopt, ""};
    const std::vector<std::optional<std::string>> amount = {"amount", "DECIMAL", "10", "10", "2", "Y", std::nullopt, ""};
    for (const char* catalog : {"FROM _v_relation_column", "FROM syscat.columns", "FROM information_schema.columns"}) {
        scripted->AnswerSqlContaining(catalog, RowsAnswer({"name", "type", "length", "precision", "scale", "nulls",
                                                           "default", "constraint"},
                                                          {key, amount}));
    }
    // Greenplum's question of what the drop's CASCADE removes is sent the table's name as a value too.
    scripted->AnswerSqlContaining("SELECT kind, name FROM", RowsAnswer({"kind", "name"}, {}));
    for (const char* name : {"wc_copy_1]", "WC_COPY_1]"}) {
        scripted->AnswerSqlContaining(name, Count("0"));
    }
    for (const char* name : {"sales_87]", "SALES_87]"}) {
        scripted->AnswerSqlContaining(name, Count("1"));
    }
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        [&] {
            UseTarget(c.dbType);
            const std::size_t earlier = scripted->RecordedSql().size();
            EXPECT_TRUE(operations->RecreateTableWithData(Table(c.dbType, kFactKey, ObjectType::FactTable, "sales_87"),
                                                          true, false))
                << operations->lastError.str();
            std::vector<std::string> sent = scripted->RecordedSql();
            sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(earlier));
            const auto lock = std::find(sent.begin(), sent.end(), c.lock);
            const auto create = std::find_if(sent.begin(), sent.end(), [](const std::string& sql) {
                return sql.rfind("CREATE TABLE dw.wc_copy_1 ", 0) == 0;
            });
            ASSERT_NE(lock, sent.end());
            EXPECT_LT(lock, create);
            // Once writers are out, the rows are not counted again before the drop.
            EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                                    [](const std::string& sql) { return sql.rfind("SELECT COUNT(1) FROM dw.", 0) == 0; }),
                      c.dbType == DbSqlServer ? 1 : 0);
            EXPECT_EQ(scripted->RecordedClosesAndTransactionEnds().back(), "commit");
        }();
    }
}

// What Greenplum's CASCADE removes is told before the drop; a name longer than the
// catalog's answer can be would tell of another object, so it is refused and the
// transaction ends with the table as it was.
TEST_F(CreateAndRecreateStatementsTest, ACascadeDependentLongerThanItsAnswerCanBeKeepsTheTable) {
    scripted->SetInfoSmallInt(SQL_TXN_CAPABLE, SQL_TC_ALL);
    scripted->AnswerSqlContaining("FROM information_schema.columns",
                                  RowsAnswer({"name", "type", "length", "precision", "scale", "nulls", "default",
                                              "constraint"},
                                             {{"sale_key", "INTEGER", "0", "0", "0", "N", std::nullopt, ""},
                                              {"amount", "DECIMAL", "10", "10", "2", "Y", std::nullopt, ""}}));
    scripted->AnswerSqlContaining("SELECT kind, name FROM",
                                  RowsAnswer({"kind", "name"}, {{"index", "dw.sales_87_ix"},
                                                                {"view", "dw." + std::string(509, 'v')}}));
    for (const char* name : {"wc_copy_1]", "WC_COPY_1]"}) {
        scripted->AnswerSqlContaining(name, Count("0"));
    }
    for (const char* name : {"sales_87]", "SALES_87]"}) {
        scripted->AnswerSqlContaining(name, Count("1"));
    }
    UseTarget(DbGreenplum);
    EXPECT_FALSE(operations->RecreateTableWithData(Table(DbGreenplum, kFactKey, ObjectType::FactTable, "sales_87"),
                                                   true, false));
    const std::string refusal = "The name of an object the drop of dw.sales_87 removes is too long; maximum allowed "
                                "length is 511.";
    EXPECT_EQ(operations->lastError.str().substr(0, refusal.size()), refusal);
    EXPECT_NE(std::find(view.calls.begin(), view.calls.end(), "ShowErrorMessage: " + refusal), view.calls.end());
    const std::vector<std::string> changes = Texts(SentChanges());
    EXPECT_EQ(std::find(changes.begin(), changes.end(), "DROP TABLE dw.sales_87;"), changes.end());
    EXPECT_EQ(scripted->RecordedClosesAndTransactionEnds().back(), "rollback");
}

struct LeftoverCase {
    const char* name;
    // The table's rows when they are counted after the copy; the copy has 2.
    const char* tableRows;
    bool renameFails;
    bool dropped;
    const char* failureEnd;
};

// Where the driver takes no DDL in a transaction (the scripted one takes none), the rows
// are counted in the copy and in the table before the table is dropped: a row another
// session wrote meanwhile keeps the table. A failure once the copy exists names the copy.
TEST_F(CreateAndRecreateStatementsTest, WithoutATransactionRowsAreCountedAndALeftoverCopyIsNamed) {
    const std::vector<LeftoverCase> cases = {
        {"a row was written after the copy", "3", false, false,
         "dw.sales_87 holds 3 rows but 2 were copied to dw.wc_copy_1: another session wrote to it meanwhile.\n"
         "dw.sales_87 keeps its rows; the copy dw.wc_copy_1 is left in place."},
        {"the rename fails after the drop", "2", true, true,
         "\ndw.sales_87 was dropped: its rows are in dw.wc_copy_1."},
    };
    AnswerSqlServerColumns();
    // The existence tests are sent the names as their values.
    scripted->AnswerSqlContaining("wc_copy_1]", Count("0"));
    scripted->AnswerSqlContaining("sales_87]", Count("1"));
    scripted->AnswerSqlContaining("SELECT COUNT(1) FROM dw.wc_copy_1 ", Count("2"));
    // SQL Server's answer to a rename of an object it cannot find: message 15248.
    ScriptedAnswer refused;
    refused.result = SQL_ERROR;
    refused.sqlState = "42000";
    refused.nativeError = 15248;
    refused.message = "[Microsoft][ODBC Driver 17 for SQL Server][SQL Server]Either the parameter @objname is "
                      "ambiguous or the claimed @objtype (OBJECT) is wrong.";
    for (const LeftoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseTarget(DbSqlServer);
        ScriptedAnswer counted = Count(c.tableRows);
        counted.times = 1;
        scripted->AnswerSqlContaining("SELECT COUNT(1) FROM dw.sales_87 ", counted);
        if (c.renameFails) {
            refused.times = 1;
            scripted->AnswerSqlContaining("sp_rename", refused);
        }
        const std::size_t earlier = SentChanges().size();
        EXPECT_FALSE(operations->RecreateTableWithData(Table(DbSqlServer, kFactKey, ObjectType::FactTable, "sales_87"),
                                                       true, false));
        const CString& error = operations->lastError;
        ASSERT_GE(error.GetLength(), static_cast<int>(std::string(c.failureEnd).size())) << error.str();
        EXPECT_EQ(error.Right(static_cast<int>(std::string(c.failureEnd).size())), c.failureEnd) << error.str();
        std::vector<Sent> changes = SentChanges();
        changes.erase(changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(earlier));
        const bool dropSent = std::any_of(changes.begin(), changes.end(),
                                          [](const Sent& sent) { return sent.sql == "DROP TABLE dw.sales_87;"; });
        EXPECT_EQ(dropSent, c.dropped);
    }
}

struct NoLoggingCase {
    const char* name;
    ObjectType objType;
    const char* postFix;
    std::optional<std::int32_t> choice;
    bool execute;
    bool noLogging;
};

// Oracle writes no redo for a load table's direct loads once it is NOLOGGING; the
// view decides, unless the table's own post-fix already says how it logs.
TEST_F(CreateAndRecreateStatementsTest, OracleLoadTableIsMadeNologgingWhenTheViewChoosesIt) {
    const std::vector<NoLoggingCase> cases = {
        {"chosen", ObjectType::LoadTable, "", 1, true, true},
        {"chosen, preview", ObjectType::LoadTable, "", 1, false, true},
        {"no choice", ObjectType::LoadTable, "", std::nullopt, true, false},
        {"another choice", ObjectType::LoadTable, "", 2, true, false},
        {"post-fix says how it logs", ObjectType::LoadTable, "PARALLEL 4 Logging", 1, true, false},
        {"not a load table", ObjectType::FactTable, "", 1, true, false},
    };
    UseTarget(DbOracle);
    scripted->AnswerSqlContaining("FROM all_tables", Count("0"));
    for (const NoLoggingCase& c : cases) {
        SCOPED_TRACE(c.name);
        db->Execute("DELETE FROM vx_load_tab WHERE lt_obj_key = @12");
        db->Execute(std::string("INSERT INTO vx_load_tab (lt_obj_key, lt_post_fix) VALUES (@12, '") + c.postFix +
                    "')");
        view.noLoggingChoice = c.choice;
        structVxlObject table = c.objType == ObjectType::LoadTable
                                    ? Table(DbOracle, kLoadKey, ObjectType::LoadTable, "load_87")
                                    : Table(DbOracle, kFactKey, ObjectType::FactTable, "sales_87");
        const std::string alter = "ALTER TABLE " + table.sqlName.str() + " NOLOGGING";
        const std::size_t sentBefore = scripted->RecordedSql().size();
        ASSERT_TRUE(operations->CreateTable(table, c.execute, false, false, false, 1, false))
            << operations->lastError.str();
        std::vector<std::string> sent = scripted->RecordedSql();
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(sentBefore));
        const auto create = std::find_if(sent.begin(), sent.end(), [&table](const std::string& sql) {
            return sql.rfind("CREATE TABLE " + table.sqlName.str() + " ", 0) == 0;
        });
        EXPECT_EQ(create != sent.end(), c.execute);
        const auto alterSent = std::find(sent.begin(), sent.end(), alter);
        EXPECT_EQ(alterSent != sent.end(), c.noLogging && c.execute);
        if (alterSent != sent.end()) {
            EXPECT_LT(create, alterSent);
            EXPECT_EQ(std::count(sent.begin(), sent.end(), alter), 1);
        }
        // Run or not, the statement is the last one logged.
        const CString& log = operations->statementLog;
        const CString logged = CString(alter.c_str()) + "{VX_EOS}";
        EXPECT_EQ(log.Right(logged.GetLength()) == logged, c.noLogging) << log.str();
    }
}

}  // namespace

// Tables re-created with their rows on the test databases while other sessions write, renames are
// refused, dependents hang on them or the server ends a pooled connection; every table read back.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RecordingView.h"
#include "RepeatedText.h"
#include "RepositoryAccess/TableAttributeRequest.h"
#include "TargetAccess/TableChangeList.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"

namespace {

using namespace std::chrono_literals;

constexpr VxlTest::KeyRange kTableRecreationKeys = VxlTest::RepositoryKeys("TableRecreationTest");

constexpr int kTableRecreationConnection = kTableRecreationKeys.Key(10);
constexpr int kTableRecreationObjectKey = kTableRecreationKeys.Key(11);
constexpr int kRows = 2000;
// The table as it is made: rows 1 to kRows, so its contents read "2000:2001000".
constexpr const char* kContents = "2000:2001000";
// Rows that another session adds have ids above this one.
constexpr int kWriterIds = 100000;

class TableRecreationTest : public VxlTest::RealTargetTest {
protected:
    TableRecreationTest() : RealTargetTest(kTableRecreationKeys, kTableRecreationConnection) {}

    void Arrange() override {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@11, 'vxl_t89', 5)");
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key) VALUES (@11)");
        db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_data_type, "
                    "fc_nulls_flag) VALUES (@11, @11, 1, 'id', 'integer', 'N'), "
                    "(@12, @11, 2, 'label', 'varchar(20)', 'Y')");
        MakeTable();
    }

    // The table with rows 1 to kRows.
    void MakeTable() {
        db->Execute("CREATE TABLE vxl_t89 (id integer PRIMARY KEY, label varchar(20))");
        db->Execute("INSERT INTO vxl_t89 (id, label) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                    "WHERE i < " + std::to_string(kRows) + ") SELECT i, 'row ' || i FROM n");
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key = @11");
        db->Execute("DELETE FROM vx_fact_tab WHERE ft_obj_key = @11");
        db->Execute("DELETE FROM vx_fact_col WHERE fc_obj_key = @11");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @11");
        if (IsPostgreSql()) {
            db->Execute("DROP EVENT TRIGGER IF EXISTS vxl_e89_arm");
            db->Execute("DROP EVENT TRIGGER IF EXISTS vxl_e89_refuse");
            db->Execute("DROP VIEW IF EXISTS vxl_v89");
        }
        for (const char* table : {"vxl_c89", "vxl_t89", "wc_copy_1", "vxl_t89_race"}) {
            db->Execute(std::string("DROP TABLE IF EXISTS ") + table);
        }
    }

    static structVxlObject Table(int dbType) {
        structVxlObject object;
        object.loaded = true;
        object.objKey = kTableRecreationObjectKey;
        object.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
        object.connectKey = kTableRecreationConnection;
        object.dbType = dbType;
        object.effectiveDbType = dbType;
        object.terminator = ";";
        object.typeName = "Fact Table";
        object.name = "vxl_t89";
        object.qualifiedName = "vxl_t89";
        object.sqlName = "vxl_t89";
        object.schemaQualifiedName = "vxl_t89";
        return object;
    }

    // The copy is made by a stored statement, so that every type makes the same table.
    void StoreCreateStatement() {
        ASSERT_TRUE(
            linked->meta->SetTableAttribute(kTableRecreationObjectKey, RequestTargetText,
                                            "CREATE TABLE $OBJECT$ (id integer PRIMARY KEY, label varchar(20))"));
    }

    // "<row count>:<sum of the ids>" of the table.
    std::string Contents(const std::string& table) {
        return db->Scalar("SELECT COUNT(*) || ':' || COALESCE(SUM(id), 0) FROM " + table).value_or("NULL");
    }

    // Whether the repository holds a creation time for the table.
    std::string Stamped() {
        return db->Scalar("SELECT COUNT(ft_dbcreated_dt) FROM vx_fact_tab WHERE ft_obj_key = @11").value_or("NULL");
    }

    // "<rows> rows, <values> values of the column, summing to <sum>" of the table and
    // its integer column, or what of them is missing.
    std::string ColumnState(const std::string& column) {
        if (!Exists("vxl_t89")) {
            return "no table vxl_t89";
        }
        if (db->Scalar("SELECT COUNT(*) FROM information_schema.columns WHERE table_name = 'vxl_t89' AND "
                       "column_name = '" + column + "'") == "0") {
            return "vxl_t89 without the column";
        }
        return db->Scalar("SELECT COUNT(*) || ' rows, ' || COUNT(" + column + ") || ' values of the column, summing to ' "
                          "|| COALESCE(SUM(" + column + "), 0) FROM vxl_t89")
            .value_or("NULL");
    }

    bool Exists(const std::string& table) {
        return db->Scalar(IsPostgreSql() ? "SELECT COUNT(*) FROM pg_class WHERE relname = '" + table + "'"
                                         : "SELECT COUNT(*) FROM sqlite_master WHERE name = '" + table + "'") != "0";
    }
};

struct RefusedCase {
    const char* name;
    int dbType;
    const char* errorStart;
};

// A copy that cannot take the table's name must never cost the table: a custom type
// renames nothing, and the "RENAME ... TO ..." of the types without a form of their own
// is neither SQLite's nor PostgreSQL's. Every statement of the re-creation runs in one
// transaction on both, so the failed rename undoes the drop.
TEST_P(TableRecreationTest, ACopyThatCannotTakeTheNameLeavesTheTableAsItWas) {
    const std::vector<RefusedCase> cases = {
        {"custom type: refused before anything runs", DbCustom,
         "vxl_t89 cannot be re-created with its rows: Cannot rename vxl_t89; recreate required."},
        {"type Other: the rename fails after the drop", DbOther, "Attempt to rename has failed!\n"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case from the table as it is made: what one case leaves must not decide the next.
        [&] {
            Cleanup();
            Arrange();
            StoreCreateStatement();
            view.calls.clear();
            EXPECT_FALSE(operations->RecreateTableWithData(Table(c.dbType), true, false));
            EXPECT_EQ(operations->lastError.Find(c.errorStart), 0) << operations->lastError.str();
            EXPECT_FALSE(view.CallsOf("ShowErrorMessage").empty());
            EXPECT_FALSE(Exists("wc_copy_1"));
            ASSERT_TRUE(Exists("vxl_t89"));
            EXPECT_EQ(Contents("vxl_t89"), kContents);
            EXPECT_EQ(Stamped(), "0");  // a creation that was undone made nothing
        }();
    }
}

TEST_P(TableRecreationTest, AMissingTableIsNamedAndNoCopyIsMade) {
    db->Execute("DROP TABLE vxl_t89");
    EXPECT_FALSE(operations->RecreateTableWithData(Table(DbOther), true, false));
    EXPECT_EQ(operations->lastError, "Fact Table vxl_t89 does not exist.");
    EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{"Fact Table vxl_t89 does not exist."});
    EXPECT_FALSE(Exists("wc_copy_1"));
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
}

// Event triggers, locks and catalogs of the PostgreSQL family: these run on PostgreSQL alone.
using TableRecreationOnPostgreSqlTest = TableRecreationTest;

TEST_P(TableRecreationOnPostgreSqlTest, ARenameRefusedAfterTheDropUndoesEveryStep) {
    StoreCreateStatement();
    db->Execute("CREATE OR REPLACE FUNCTION vxl_f89_refuse() RETURNS event_trigger LANGUAGE plpgsql AS $$ BEGIN "
                "IF current_query() ILIKE '%wc_copy_1 RENAME%' THEN RAISE EXCEPTION 'renames are refused here'; "
                "END IF; END $$");
    db->Execute("CREATE EVENT TRIGGER vxl_e89_refuse ON ddl_command_start WHEN TAG IN ('ALTER TABLE') "
                "EXECUTE FUNCTION vxl_f89_refuse()");
    EXPECT_FALSE(operations->RecreateTableWithData(Table(DbGreenplum), true, false));
    const CString& error = operations->lastError;
    EXPECT_EQ(error.Find("Attempt to rename has failed!\n"), 0) << error.str();
    EXPECT_NE(error.Find("renames are refused here"), -1) << error.str();
    EXPECT_NE(error.Find("Every step was undone: vxl_t89 is as it was and no copy is left."), -1) << error.str();
    EXPECT_EQ(Contents("vxl_t89"), kContents);
    EXPECT_FALSE(Exists("wc_copy_1"));

    // Nothing of the failed attempt is in the way of the next one.
    db->Execute("DROP EVENT TRIGGER vxl_e89_refuse");
    ASSERT_TRUE(operations->RecreateTableWithData(Table(DbGreenplum), true, false)) << error.str();
    EXPECT_EQ(Contents("vxl_t89"), kContents);
    EXPECT_FALSE(Exists("wc_copy_1"));
}

// A repository column whose name is longer than the server keeps: PostgreSQL cuts it
// to 63 bytes (at a character's end) without an error, so a copy made with it would
// lack the column the table has, its values would go with the drop, and validation
// would offer to add the long name and drop the cut one. Both are refused, the table
// untouched: on Greenplum, on the Other type and on ParAccel, whose documentation
// allows 127 bytes, the limit is the one the server answers.
TEST_P(TableRecreationOnPostgreSqlTest, AColumnNameLongerThanTheServerKeepsChangesNothing) {
    const struct {
        std::string name;
        std::string cut;
    } names[] = {{std::string(64, 'q'), std::string(63, 'q')},
                 {VxlTest::Repeated("\xc3\xa9", 32), VxlTest::Repeated("\xc3\xa9", 31)}};
    for (const auto& n : names) {
        // ParAccel's documentation allows 127 bytes: only the server's own limit refuses there.
        for (const auto& [dbType, validatedAs] : {std::pair{DbGreenplum, DbParAccel}, std::pair{DbOther, DbOther}}) {
            SCOPED_TRACE(n.name + " " + DatabaseTypeName(dbType).str());
            Cleanup();
            Arrange();
            db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_data_type, "
                        "fc_nulls_flag) VALUES (@13, @11, 3, '" + n.name + "', 'integer', 'Y')");
            db->Execute("ALTER TABLE vxl_t89 ADD COLUMN " + n.name + " integer");
            db->Execute("UPDATE vxl_t89 SET " + n.cut + " = id");
            // The copy is made as the repository defines the table, by a stored statement
            // that runs on PostgreSQL for every type.
            ASSERT_TRUE(linked->meta->SetTableAttribute(
                kTableRecreationObjectKey, RequestTargetText,
                ("CREATE TABLE $OBJECT$ (id integer PRIMARY KEY, label varchar(20), " + n.name + " integer)").c_str()));
            const std::string asMade = ColumnState(n.cut);
            ASSERT_EQ(asMade, "2000 rows, 2000 values of the column, summing to 2001000");

            operations->statementLog.Empty();
            const bool recreated = operations->RecreateTableWithData(Table(dbType), true, false);
            // What the table holds afterwards tells the harm of a re-creation let through.
            EXPECT_EQ(ColumnState(n.cut), asMade) << "the re-creation cost the column's values";
            EXPECT_FALSE(recreated) << "the table was re-created with a column name the server cuts";
            EXPECT_EQ(operations->statementLog, "") << "statements ran on the target";
            const CString& error = operations->lastError;
            EXPECT_NE(error.Find(("its column " + n.name + " has a name of 64 bytes, more than the 63").c_str()), -1)
                << error.str();
            EXPECT_NE(error.Find("nothing was changed"), -1) << error.str();
            EXPECT_FALSE(Exists("wc_copy_1"));

            structVxlTableChangeList changes;
            for (const int validated : {dbType, validatedAs}) {
                EXPECT_FALSE(operations->ValidateTargetTable(Table(validated), changes, 0));
                EXPECT_NE(operations->lastError.Find(("its column " + n.name).c_str()), -1)
                    << operations->lastError.str();
            }
            EXPECT_EQ(changes.count, 0);
        }
    }
}

// The copy's INSERT ... SELECT reads the table as it was when the statement began. A
// trigger on the copy holds the copy back until the writer has either committed rows
// the copy cannot see or waits for the table, so the writer provably writes while the
// copy runs; every row it was told it committed must be in the table afterwards.
TEST_P(TableRecreationOnPostgreSqlTest, RowsAnotherSessionCommitsMeanwhileAreKept) {
    StoreCreateStatement();
    db->Execute("CREATE TABLE vxl_t89_race (reason varchar(20))");
    db->Execute("CREATE OR REPLACE FUNCTION vxl_f89_wait() RETURNS trigger LANGUAGE plpgsql AS $$ "
                "DECLARE before bigint; waited int := 0; reason text := 'timeout'; BEGIN "
                // The trigger goes with the copy when it takes the table's name: the writer's rows pass.
                "IF TG_TABLE_NAME NOT LIKE 'wc_copy_%' THEN RETURN NULL; END IF; "
                "SELECT COUNT(*) INTO before FROM vxl_t89 WHERE id > " + std::to_string(kWriterIds) + "; "
                "LOOP "
                "IF (SELECT COUNT(*) FROM vxl_t89 WHERE id > " + std::to_string(kWriterIds) + ") >= before + 3 "
                "THEN reason := 'committed'; EXIT; END IF; "
                "IF EXISTS (SELECT 1 FROM pg_locks WHERE NOT granted AND relation = 'vxl_t89'::regclass) "
                "THEN reason := 'waiting'; EXIT; END IF; "
                "EXIT WHEN waited >= 3000; PERFORM pg_sleep(0.01); waited := waited + 1; "
                "END LOOP; INSERT INTO vxl_t89_race VALUES (reason); RETURN NULL; END $$");
    db->Execute("CREATE OR REPLACE FUNCTION vxl_f89_arm() RETURNS event_trigger LANGUAGE plpgsql AS $$ "
                "DECLARE made record; BEGIN FOR made IN SELECT * FROM pg_event_trigger_ddl_commands() LOOP "
                "IF made.object_type = 'table' AND made.object_identity LIKE '%.wc_copy_%' THEN EXECUTE format('CREATE TRIGGER vxl_g89 BEFORE "
                "INSERT ON %s FOR EACH STATEMENT EXECUTE FUNCTION vxl_f89_wait()', made.object_identity); END IF; "
                "END LOOP; END $$");
    db->Execute("CREATE EVENT TRIGGER vxl_e89_arm ON ddl_command_end WHEN TAG IN ('CREATE TABLE') "
                "EXECUTE FUNCTION vxl_f89_arm()");

    // The writer commits one row a statement until told to stop, for a minute at most.
    std::atomic<bool> stop{false};
    std::atomic<int> committedCount{0};
    std::vector<int> committed;
    std::thread writer([&] {
        VxlTest::DirectConnection session(std::get<0>(GetParam()));
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        for (int id = kWriterIds + 1; !stop && std::chrono::steady_clock::now() < deadline; ++id) {
            try {
                session.Execute("INSERT INTO vxl_t89 VALUES (" + std::to_string(id) + ", 'writer')");
                committed.push_back(id);
                ++committedCount;
            } catch (const std::exception&) {
                // Not committed: the table was away for the moment.
            }
        }
    });
    const auto waitForRows = [&](int count) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (committedCount < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
    };
    waitForRows(1);
    const bool recreated = operations->RecreateTableWithData(Table(DbGreenplum), true, false);
    // A few rows after the re-creation show that the writer goes on into the new table.
    waitForRows(committedCount + 5);
    stop = true;
    writer.join();

    ASSERT_TRUE(recreated) << operations->lastError.str();
    const std::string reason = db->Scalar("SELECT MIN(reason) FROM vxl_t89_race").value_or("none");
    EXPECT_TRUE(reason == "committed" || reason == "waiting") << reason;
    long long sum = static_cast<long long>(kRows) * (kRows + 1) / 2;
    for (const int id : committed) {
        sum += id;
    }
    EXPECT_EQ(Contents("vxl_t89"), std::to_string(kRows + committed.size()) + ":" + std::to_string(sum));
    EXPECT_FALSE(Exists("wc_copy_1"));
}

// "DROP TABLE ... CASCADE" also removes what hangs on the table; the view is told each one.
TEST_P(TableRecreationOnPostgreSqlTest, TheViewIsToldWhatTheCascadeRemoved) {
    StoreCreateStatement();
    db->Execute("CREATE VIEW vxl_v89 AS SELECT id, label FROM vxl_t89");
    db->Execute("CREATE TABLE vxl_c89 (parent integer CONSTRAINT vxl_c89_fk REFERENCES vxl_t89 (id))");
    db->Execute("CREATE INDEX vxl_i89 ON vxl_t89 (label)");
    ASSERT_TRUE(operations->RecreateTableWithData(Table(DbGreenplum), true, false)) << operations->lastError.str();
    const std::vector<std::string> expected = {
        "Dropping vxl_t89 with CASCADE removes the foreign key vxl_c89_fk of vxl_c89.",
        "Dropping vxl_t89 with CASCADE removes the index vxl_i89.",
        "Dropping vxl_t89 with CASCADE removes the view vxl_v89.",
    };
    EXPECT_EQ(view.CallsOf("ShowInformation"), expected);
    EXPECT_EQ(Contents("vxl_t89"), kContents);
    EXPECT_EQ(Stamped(), "1");
    EXPECT_FALSE(Exists("vxl_v89"));
    EXPECT_FALSE(Exists("vxl_i89"));
}

// The server ends a pooled connection between two calls: the next call fails with the
// driver's words and gives the connection up, so the call after it connects anew.
using TargetConnectionLossOnPostgreSqlTest = TableRecreationTest;

TEST_P(TargetConnectionLossOnPostgreSqlTest, AConnectionTheServerEndedIsReplacedAtOnce) {
    int slot = 0;
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
    ASSERT_TRUE(operations->GetTargetConnection(kTableRecreationConnection, slot, environment, connection, statement));
    SQLINTEGER pid = 0;
    SQLLEN indicator = 0;
    SQLBindCol(statement, 1, SQL_C_SLONG, &pid, sizeof pid, &indicator);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(
                                                           "SELECT pg_backend_pid()")), SQL_NTS)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(statement)));
    operations->FreeTargetStatement(slot);
    ASSERT_EQ(db->Scalar("SELECT pg_terminate_backend(" + std::to_string(pid) + ")"), "1");
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (db->Scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + std::to_string(pid)) != "0" &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }

    structVxlObject first = Table(DbGreenplum);
    EXPECT_FALSE(operations->CheckTableExists(first));
    const CString failure = operations->lastError;
    EXPECT_EQ(failure.Find("Attempt to test if table exists has failed!\n "), 0) << failure.str();
    EXPECT_GT(failure.GetLength(), CString("Attempt to test if table exists has failed!\n ").GetLength())
        << failure.str();

    structVxlObject second = Table(DbGreenplum);
    ASSERT_TRUE(operations->CheckTableExists(second)) << operations->lastError.str();
    EXPECT_EQ(second.existsInTarget, 1);
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, TableRecreationTest, VxlTest::EverySourceAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);
INSTANTIATE_TEST_SUITE_P(PostgreSql, TableRecreationOnPostgreSqlTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);
INSTANTIATE_TEST_SUITE_P(PostgreSql, TargetConnectionLossOnPostgreSqlTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

}  // namespace

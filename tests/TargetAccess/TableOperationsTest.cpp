// Table existence, row count, drop and truncate on both test databases, on Hive through the stand-in QRA
// service and on Tabular targets through the stand-in tabular-model tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "HostileQraPeers.h"
#include "QraRepositoryRows.h"
#include "RecordingView.h"
#include "ScopedVariable.h"
#include "TargetTestFixture.h"
#include "TempDir.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlObject.h"

namespace {

// Checks existence tests, row counts, drops and truncates for several database types, comparing
// the cached existsInTarget state, statementLog and lastError with what is left in the database.
// Most types run real SQL on vxl_t80, while Hive calls go to a local HTTP service and Tabular
// calls to an external tool, which the tests set up themselves. The log and error text outlive a
// single call, so tests empty them before a step whose output must match exactly. Whether
// existsInTarget is already known decides if a drop first looks for the table.
constexpr VxlTest::KeyRange kTableOperationsKeys = VxlTest::RepositoryKeys("TableOperationsTest");

constexpr int kTableOperationsConnection = kTableOperationsKeys.Key(10);
// Besides marking the table objects, this key selects the scripted answers of the Hive service and
// shows up in its error text as @11.
constexpr int kTableOperationsObjectKey = kTableOperationsKeys.Key(11);

class TableOperationsTest : public VxlTest::RealTargetTest {
protected:
    TableOperationsTest() : RealTargetTest(kTableOperationsKeys, kTableOperationsConnection) {}

    void Arrange() override { CreateTable(); }

    void Cleanup() override {
        // The @ marks stand for keys of this test's own range, as @10 does for the connection, so
        // rows of other tests stay.
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key BETWEEN @0 AND @99");
        VxlTest::RemoveQraRows(*db, kTableOperationsConnection);
        db->Execute("DROP TABLE IF EXISTS vxl_t80");
    }

    // vxl_t80 with three rows.
    void CreateTable() {
        // Plain CREATE, so the table must be absent. The PostgreSQL test also calls this after
        // dropping the table.
        db->Execute("CREATE TABLE vxl_t80 (a integer)");
        for (const char* value : {"1", "2", "3"}) {
            db->Execute(std::string("INSERT INTO vxl_t80 VALUES (") + value + ")");
        }
    }

    // The connection's custom statements, stored as the connection keeps them.
    void StoreCustomStatements(const char* rowCount, const char* drop, const char* truncate) {
        structVxlConnectionAttributes attributes;
        // The update below replaces the whole attribute text, so the architecture has to be
        // written again along with the statements.
        attributes.odbcDsnArch = std::get<1>(GetParam());
        attributes.rowCountSql = rowCount;
        attributes.dropTableSql = drop;
        attributes.truncateSql = truncate;
        linked->meta->FormatConnectionAttributes(attributes);
        // The formatted text goes into a quoted literal; a single quote in one of the statements
        // would end it early if it were not doubled.
        db->Execute("UPDATE vx_dbc_connect SET dc_attributes = '" + SqlQuotesDoubled(attributes.text).str() +
                    "' WHERE dc_obj_key = @10");
    }

    // Leaves the terminator unset, so expected statements end without a semicolon unless a test
    // sets one. existsInTarget is left unset too, which makes the first check ask the database.
    // The schema must not be null, as its first character is read.
    static structVxlObject Table(int dbType, const char* name, const char* schema = "") {
        structVxlObject object;
        object.objKey = kTableOperationsObjectKey;
        object.connectKey = kTableOperationsConnection;
        object.effectiveDbType = dbType;
        object.dbType = dbType;
        object.typeName = "Load Table";
        object.name = name;
        object.schema = schema;
        object.qualifiedName = *schema == '\0' ? CString(name) : CString(schema) + "." + name;
        object.sqlName = object.qualifiedName;
        return object;
    }

    // "NULL" can't be mistaken for a count, so a query without a value fails the comparison.
    std::string RowsLeft() { return db->Scalar("SELECT COUNT(*) FROM vxl_t80").value_or("NULL"); }

    bool TableLeft() {
        // A new object each time, because one with a known state would be answered from its cache.
        // The probe uses DbOther whatever type the test is about.
        structVxlObject probe = Table(DbOther, "vxl_t80");
        EXPECT_TRUE(operations->CheckTableExists(probe));
        return probe.existsInTarget == 1;
    }
};

// The types whose statements both databases run: the probe of Other and custom types.
TEST_P(TableOperationsTest, ExistenceIsTestedOnceAndCached) {
    for (const int dbType : {static_cast<int>(DbOther), static_cast<int>(DbCustom)}) {
        SCOPED_TRACE(dbType);
        structVxlObject present = Table(dbType, "vxl_t80");
        ASSERT_TRUE(operations->CheckTableExists(present)) << operations->lastError.str();
        EXPECT_EQ(present.existsInTarget, 1);
        structVxlObject missing = Table(dbType, "vxl_t80_missing");
        ASSERT_TRUE(operations->CheckTableExists(missing)) << operations->lastError.str();
        EXPECT_EQ(missing.existsInTarget, 0);
    }
    // A known state is kept without asking the database again.
    structVxlObject known = Table(DbOther, "vxl_t80_missing");
    // The table does not exist, so a real check would turn this into 0. Still finding 1 afterwards
    // shows that the cached state was used.
    known.existsInTarget = 1;
    ASSERT_TRUE(operations->CheckTableExists(known));
    EXPECT_EQ(known.existsInTarget, 1);
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
}

TEST_P(TableOperationsTest, RowsAreCountedUnlessTheTableIsKnownMissing) {
    structVxlObject table = Table(DbOther, "vxl_t80");
    EXPECT_EQ(operations->GetRowCount(table), 3);
    EXPECT_TRUE(operations->statementLog.IsEmpty());  // counting is not logged
    // The table still holds three rows, so the -1 below comes from the cached state alone. A count
    // that fails in the database gives -1 as well, but with an error text.
    table.existsInTarget = 0;
    EXPECT_EQ(operations->GetRowCount(table), -1);
    // A table that is not there fails the count with its report.
    structVxlObject missing = Table(DbOther, "vxl_t80_missing");
    EXPECT_EQ(operations->GetRowCount(missing), -1);
    EXPECT_EQ(operations->lastError.Find("Attempt to count rows has failed!\n"), 0) << operations->lastError.str();
    EXPECT_FALSE(view.CallsOf("ShowErrorMessage").empty());
}

TEST_P(TableOperationsTest, CustomStatementsOfTheConnectionAreUsed) {
    // Each statement has an effect the built-in one would not: three rows times ten gives 30
    // instead of 3, and the truncate deletes 2 and 3 but keeps 1.
    StoreCustomStatements("SELECT COUNT(1) * 10 FROM vxl_t80 -- counted ten times", "DROP TABLE vxl_t80",
                          "DELETE FROM vxl_t80 WHERE a > 1");
    // No table has this name. The custom statements name vxl_t80 themselves, so the object's name
    // plays no part in them.
    structVxlObject table = Table(DbCustom, "ignored_name");
    EXPECT_EQ(operations->GetRowCount(table), 30) << operations->lastError.str();
    ASSERT_TRUE(operations->TruncateTable(table, "", true)) << operations->lastError.str();
    EXPECT_EQ(RowsLeft(), "1");
    // With the state unknown, the drop would look for "ignored_name", find nothing and be skipped
    // as a missing table.
    table.existsInTarget = 1;
    ASSERT_TRUE(operations->DropTable(table, true)) << operations->lastError.str();
    EXPECT_EQ(table.existsInTarget, 0);
    EXPECT_FALSE(TableLeft());
    EXPECT_EQ(operations->statementLog, "DELETE FROM vxl_t80 WHERE a > 1{VX_EOS}DROP TABLE vxl_t80{VX_EOS}");
}

TEST_P(TableOperationsTest, WithoutCustomStatementsTheBuiltInOnesRun) {
    // Empty entries count as not set, so the custom type falls back to statements built from the
    // object's name.
    StoreCustomStatements("", "", "");
    structVxlObject table = Table(DbCustom, "vxl_t80");
    EXPECT_EQ(operations->GetRowCount(table), 3) << operations->lastError.str();
    ASSERT_TRUE(operations->DropTable(table, true)) << operations->lastError.str();
    EXPECT_EQ(operations->statementLog, "DROP TABLE vxl_t80{VX_EOS}");
    EXPECT_FALSE(TableLeft());
}

TEST_P(TableOperationsTest, DropLogsOnlyWithoutExecuteAndSkipsAMissingTable) {
    structVxlObject table = Table(DbOther, "vxl_t80");
    table.terminator = ";";
    ASSERT_TRUE(operations->DropTable(table, false));
    EXPECT_EQ(operations->statementLog, "DROP TABLE vxl_t80;{VX_EOS}");
    EXPECT_TRUE(TableLeft());

    structVxlObject missing = Table(DbOther, "vxl_t80_missing");
    operations->statementLog.Empty();
    // With the state unknown, the drop looks for the table first. Finding none counts as success,
    // yet lastError is filled, so callers must go by the return value and not by the text.
    ASSERT_TRUE(operations->DropTable(missing, true));
    EXPECT_EQ(operations->lastError, "Load Table vxl_t80_missing does not exist.");
    EXPECT_TRUE(operations->statementLog.IsEmpty());
}

TEST_P(TableOperationsTest, AFailedDropIsReportedAndKeepsTheState) {
    structVxlObject table = Table(DbOther, "vxl_t80_missing");
    // This skips the existence check and lets the statement reach the database, which rejects it.
    // Without it the drop would be skipped and return true.
    table.existsInTarget = 1;  // believed there, but it is not
    EXPECT_FALSE(operations->DropTable(table, true));
    EXPECT_EQ(operations->lastError.Find("Drop failed!\n"), 0) << operations->lastError.str();
    EXPECT_EQ(table.existsInTarget, 1);
}

// The PostgreSQL family's forms, run on PostgreSQL alone.
using TableOperationsOnPostgreSqlTest = TableOperationsTest;

// Greenplum and ParAccel share PostgreSQL's catalog and statements.
TEST_P(TableOperationsOnPostgreSqlTest, GreenplumAndParAccelFormsRunOnPostgreSql) {
    for (const int dbType : {static_cast<int>(DbGreenplum), static_cast<int>(DbParAccel)}) {
        SCOPED_TRACE(dbType);
        for (const char* schema : {"", "public"}) {
            // The table was created in lower case, so finding it under this spelling shows that
            // the lookup ignores case.
            structVxlObject present = Table(dbType, "VXL_T80", schema);
            ASSERT_TRUE(operations->CheckTableExists(present)) << operations->lastError.str();
            EXPECT_EQ(present.existsInTarget, 1);
            // An unknown schema is an answer of 0, not a failed check, even though the table
            // exists elsewhere.
            structVxlObject otherSchema = Table(dbType, "vxl_t80", "no_such_schema");
            ASSERT_TRUE(operations->CheckTableExists(otherSchema)) << operations->lastError.str();
            EXPECT_EQ(otherSchema.existsInTarget, 0);
            // A quote in the name stays inside its literal.
            structVxlObject quoted = Table(dbType, "vxl_t80' OR '1' = '1", schema);
            ASSERT_TRUE(operations->CheckTableExists(quoted)) << operations->lastError.str();
            // If the quote ended the literal, the OR part would be true for every row and the
            // state would come back as 1.
            EXPECT_EQ(quoted.existsInTarget, 0);
        }
        structVxlObject table = Table(dbType, "vxl_t80", "public");
        EXPECT_EQ(operations->GetRowCount(table), 3);
        operations->statementLog.Empty();
        ASSERT_TRUE(operations->TruncateTable(table, "", true)) << operations->lastError.str();
        EXPECT_EQ(RowsLeft(), "0");
        ASSERT_TRUE(operations->DropTable(table, true)) << operations->lastError.str();
        // The two types differ in the drop alone: Greenplum adds CASCADE. The blank before the
        // first end mark belongs to the truncate statement.
        EXPECT_EQ(operations->statementLog, dbType == DbGreenplum
                                                ? "TRUNCATE TABLE public.vxl_t80 {VX_EOS}DROP TABLE public.vxl_t80 CASCADE{VX_EOS}"
                                                : "TRUNCATE TABLE public.vxl_t80 {VX_EOS}DROP TABLE public.vxl_t80{VX_EOS}");
        EXPECT_FALSE(TableLeft());
        // The next database type again expects three rows, and this round has dropped the table.
        CreateTable();
    }
}

TEST_P(TableOperationsTest, HiveDropAndTruncateGoThroughTheQraService) {
    Orlevant::Testing::StandInQraService service{VxlTest::QraTestSecret, "qra"};
    // Needed before the first call: without a stored secret the operations give up before sending
    // a request.
    VxlTest::StoreQraSecret(*db);
    ASSERT_TRUE(VxlTest::PointAtService(*linked->meta, kTableOperationsConnection, service));
    // A short wait between status requests keeps the scripted jobs from slowing the test.
    linked->meta->qraPollInterval = std::chrono::milliseconds(1);
    structVxlObject table = Table(DbHive, "vxl_t80");
    table.existsInTarget = 1;

    Orlevant::Testing::ScriptedReply dropDdl;
    dropDdl.body = R"(["DROP TABLE h.vxl_t80", "DROP VIEW h.v80"])";
    service.ScriptDdl(kTableOperationsObjectKey, "DROP", dropDdl);
    // Without execution the drop fetches its DDL and logs it, each array element as its own
    // statement with its own end mark. With execution, further down, it runs a job on the service
    // instead.
    ASSERT_TRUE(operations->DropTable(table, false)) << operations->lastError.str();
    EXPECT_EQ(operations->statementLog, "DROP TABLE h.vxl_t80{VX_EOS}DROP VIEW h.v80{VX_EOS}");

    // Truncate DDL that the service does not have: its failure text is logged.
    operations->statementLog.Empty();
    EXPECT_FALSE(operations->TruncateTable(table, "", false));
    // Only the drop DDL was scripted, so the service reports the object as not found. The text may
    // stand anywhere in the message, hence a comparison with 0 or more.
    EXPECT_GE(operations->lastError.Find(kTableOperationsKeys.Fill("Object @11 not found").c_str()), 0)
        << operations->lastError.str();
    EXPECT_EQ(operations->statementLog, operations->lastError + "{VX_EOS}");

    // The first status, "R", carries no lines, so the drop has to ask again before "C" ends the
    // job. A message with a line break becomes two log lines, each with its own time and letter:
    // "dropped" and "stats gone".
    service.ScriptTask(kTableOperationsObjectKey, {{"R", {}}, {"C", {{"I", "dropped\nstats gone"}, {"W", "slow"}}}});
    operations->statementLog.Empty();
    ASSERT_TRUE(operations->DropTable(table, true)) << operations->lastError.str();
    EXPECT_EQ(table.existsInTarget, 0);
    EXPECT_EQ(operations->statementLog, "2026-12-13 01:00:00: [I] dropped{VX_EOS}2026-12-13 01:00:00: [I] stats gone"
                                        "{VX_EOS}2026-12-13 01:00:00: [W] slow{VX_EOS}");

    service.ScriptTask(kTableOperationsObjectKey, {{"F", {{"E", "no such table"}}}});
    operations->statementLog.Empty();
    EXPECT_FALSE(operations->TruncateTable(table, "", true));
    EXPECT_EQ(operations->lastError, "no such table");
    // The error text appears twice: first alone, as lastError, and then as the job's own "E" line.
    EXPECT_EQ(operations->statementLog, "no such table{VX_EOS}2026-12-13 01:00:00: [E] no such table{VX_EOS}");
    EXPECT_NE(service.Requests().back().body.find("\"actionType\":19"), std::string::npos);

    // A job that fails without an error message leaves only its lines.
    service.ScriptTask(kTableOperationsObjectKey, {{"F", {{"W", "gave up"}}}});
    operations->statementLog.Empty();
    operations->lastError.Empty();
    EXPECT_FALSE(operations->RunQraJobAndLog(kTableOperationsConnection, kTableOperationsObjectKey, 1));
    EXPECT_EQ(operations->statementLog, "2026-12-13 01:00:00: [W] gave up{VX_EOS}");
}

// A QRA service that points elsewhere: neither the other host's DDL nor its job report
// is taken, and the drop fails naming where it pointed.
TEST_P(TableOperationsTest, AHiveDropRedirectedElsewhereFailsAndTakesNothingFromThere) {
    // This peer would give believable answers, so a followed redirect would not show up as a
    // connection error.
    Orlevant::Testing::RawHttpPeer target(Orlevant::Testing::AnswerPlausibly, "127.0.0.2");
    Orlevant::Testing::RawHttpPeer redirector(Orlevant::Testing::Redirect(302, target.Url()));
    VxlTest::StoreQraSecret(*db);
    ASSERT_TRUE(linked->meta->SetQraConnectionSettings(
        kTableOperationsConnection, {"127.0.0.1", std::to_string(redirector.Port()).c_str(), "qra", ""}));
    structVxlObject table = Table(DbHive, "vxl_t80");
    // The flag is passed as the execute argument: false asks for the drop DDL, true starts a job.
    // These are separate requests on separate paths, so each is tried against the redirect.
    for (const bool asJob : {false, true}) {
        SCOPED_TRACE(asJob ? "job" : "DDL");
        table.existsInTarget = 1;
        operations->statementLog.Empty();
        EXPECT_FALSE(operations->DropTable(table, asJob));
        const std::string path = asJob
                                     ? "/qra/rest/v1/task"
                                     : "/qra/rest/v1/object/" + std::to_string(kTableOperationsObjectKey) + "/ddl/DROP";
        // The message is built from the step that failed, the status and the full place pointed
        // to, which is the target's URL followed by the path first requested.
        EXPECT_EQ(operations->lastError.str(), std::string(asJob ? "invoke job" : "get drop DDL") +
                                                   ": The service answered 302 Elsewhere pointing to '" +
                                                   target.Url() + path + "'; a redirect is not followed");
        EXPECT_EQ(operations->statementLog, operations->lastError + "{VX_EOS}");
        EXPECT_EQ(table.existsInTarget, 1);
    }
    // Checked after both rounds, so it covers the DDL request and the job request.
    EXPECT_TRUE(target.Requests().empty());
}

TEST_P(TableOperationsTest, AHiveConnectionWithoutSecretFailsWithItsMessage) {
    Orlevant::Testing::StandInQraService service{VxlTest::QraTestSecret, "qra"};
    // The service is running and the connection points to it, so the missing secret is the only
    // reason to fail. The empty request list at the end shows that nothing was sent.
    ASSERT_TRUE(VxlTest::PointAtService(*linked->meta, kTableOperationsConnection, service));
    structVxlObject table = Table(DbHive, "vxl_t80");
    table.existsInTarget = 1;
    EXPECT_FALSE(operations->DropTable(table, true));
    EXPECT_EQ(operations->lastError, "No shared secret found");
    EXPECT_EQ(operations->statementLog, "No shared secret found{VX_EOS}");
    // Holds an entry beforehand to show that a failed fetch leaves the caller's list as it was.
    std::vector<CString> statements{"kept"};
    EXPECT_FALSE(operations->GetQraCreateDdlAndLog(table, kTableOperationsObjectKey, false, false, statements));
    EXPECT_EQ(statements, std::vector<CString>{"kept"});
    EXPECT_TRUE(service.Requests().empty());
}

// Tabular targets are asked of the tabular-model tool (the stand-in answers by the
// object's name): "ok" tables exist, "warn" ones do not, a failing tool is a failure.
TEST_P(TableOperationsTest, TabularTablesAreAskedOfTheTool) {
    const VxlTest::ScopedVariable comSpec{"ComSpec", std::nullopt};
    // Ties target @12 to the test's connection @10. Tabular objects carry that target key, which
    // Table does not set.
    db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (@12, @10, 'model')");
    // Table is a static member, so the lambda can call it without a capture.
    const auto tabular = [](const char* name) {
        structVxlObject object = Table(DbTabular, name);
        object.targetKey = kTableOperationsKeys.Key(12);
        return object;
    };
    structVxlObject present = tabular("ok_table");
    ASSERT_TRUE(operations->CheckTableExists(present)) << operations->lastError.str();
    EXPECT_EQ(present.existsInTarget, 1);
    structVxlObject missing = tabular("warn_table");
    ASSERT_TRUE(operations->CheckTableExists(missing)) << operations->lastError.str();
    EXPECT_EQ(missing.existsInTarget, 0);
    // Rows of Tabular tables are not counted: the result is -1 even for a table the tool reports
    // as present.
    EXPECT_EQ(operations->GetRowCount(tabular("ok_table")), -1);

    structVxlObject dropped = tabular("ok_table");
    ASSERT_TRUE(operations->DropTable(dropped, true)) << operations->lastError.str();
    EXPECT_EQ(dropped.existsInTarget, 0);
    EXPECT_NE(operations->statementLog.Find("--drop-table ok_table"), -1) << operations->statementLog.str();

    structVxlObject failing = tabular("fail_table");
    failing.existsInTarget = 1;
    EXPECT_FALSE(operations->TruncateTable(failing, "", true));
    // The tool's own output reaches the log when it fails, so the cause can be read there.
    EXPECT_NE(operations->statementLog.Find("Error line one"), -1) << operations->statementLog.str();
    // A second object is needed because the first has a known state, which would be returned
    // without starting the tool.
    structVxlObject unknown = tabular("fail_table");
    EXPECT_FALSE(operations->CheckTableExists(unknown));
}

// A preview only shows what would run. The tool's drop and truncate have no statement
// to show, so a preview must not start the tool: the stand-in notes each start in
// the file VXL_TABTOOL_PID_FILE names.
TEST_P(TableOperationsTest, ATabularPreviewStartsNoTool) {
    const VxlTest::ScopedVariable comSpec{"ComSpec", std::nullopt};
    // Declared before the variable that points into it, so on leaving the test the variable is
    // restored before the directory goes.
    const VxlTest::TempDir temporary;
    const std::filesystem::path started = temporary / "started";
    const VxlTest::ScopedVariable pidFile{"VXL_TABTOOL_PID_FILE", started.string()};
    db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (@12, @10, 'model')");
    structVxlObject table = Table(DbTabular, "ok_table");
    table.targetKey = kTableOperationsKeys.Key(12);
    table.existsInTarget = 1;  // known, so the drop need not ask the tool whether it exists

    // Both previews return true although they log nothing, so an empty log here is no sign of
    // failure.
    ASSERT_TRUE(operations->DropTable(table, false)) << operations->lastError.str();
    ASSERT_TRUE(operations->TruncateTable(table, "", false)) << operations->lastError.str();
    EXPECT_FALSE(std::filesystem::exists(started));
    EXPECT_EQ(table.existsInTarget, 1);
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();

    // Executed, the same truncate does start it.
    ASSERT_TRUE(operations->TruncateTable(table, "", true)) << operations->lastError.str();
    // Gives the earlier check its meaning: the file does appear once the tool starts, so its
    // absence after the previews was not down to a wrong path.
    EXPECT_TRUE(std::filesystem::exists(started));
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, TableOperationsTest, VxlTest::EverySourceAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);
// The same fixture class under a second suite name, which keeps the catalog and CASCADE forms away
// from SQLite.
INSTANTIATE_TEST_SUITE_P(PostgreSql, TableOperationsOnPostgreSqlTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

}  // namespace

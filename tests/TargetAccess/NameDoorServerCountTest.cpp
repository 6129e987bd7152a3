// The door of names on a real PostgreSQL server that counts names in its own character set (EUC_TW), where a
// name within the documented limit in UTF-8 is past the server's: every operation must ask the live server.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RepositoryAccess/TableAttributeRequest.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"

namespace {

using Orlevant::TargetAccess::TargetOperations;

constexpr VxlTest::KeyRange kServerCountKeys = VxlTest::RepositoryKeys("NameDoorServerCountTest");
constexpr int kServerCountConnection = kServerCountKeys.Key(10);
constexpr int kServerCountObject = kServerCountKeys.Key(11);

// Sixteen characters: 48 bytes in UTF-8, within the 63 that the documentation gives,
// and 64 in EUC_TW, where the server keeps the first fifteen: its twin.
const std::string kName16 = "万与价仨仡丮丱丳丼乂乇乜乿亃亄亓";
const std::string kTwin15 = "万与价仨仡丮丱丳丼乂乇乜乿亃亄";
// The same characters the other way round, for an index beside the table.
const std::string kIndex16 = "亓亄亃乿乜乇乂丼丳丱丮仡仨价与万";
const std::string kIndexTwin15 = "亓亄亃乿乜乇乂丼丳丱丮仡仨价与";
const std::string kQuoted16 = "\"" + kName16 + "\"";
const std::string kQuotedTwin = "\"" + kTwin15 + "\"";
// Past the limit in every character set: 64 bytes, and its twin of 63.
const std::string kAscii64 = "nsc_" + std::string(60, 'a');
const std::string kAsciiTwin = kAscii64.substr(0, 63);
constexpr const char* kServerCounts = "a name of 64 bytes in EUC_TW, more than the 63";

// The test database's twin of another character set: tables of its own, the repository
// staying where the suite's parameter puts it.
VxlTest::TestDataSource EucTwSource(const VxlTest::TestDataSource& source) {
    VxlTest::TestDataSource eucTw = source;
    eucTw.dsn = L"VxlTestPostgresEucTw";
    return eucTw;
}

class NameDoorServerCountTest : public VxlTest::RealTargetTest {
protected:
    NameDoorServerCountTest() : RealTargetTest(kServerCountKeys, kServerCountConnection) {}

    void Arrange() override {
        db->Execute("UPDATE vx_dbc_connect SET dc_odbc_source = 'VxlTestPostgresEucTw' WHERE dc_obj_key = @10");
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@11, 't8', 5)");
        db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_data_type, "
                    "fc_nulls_flag) VALUES (@11, @11, 1, 'a', 'integer', 'Y')");
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_fact_col WHERE fc_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key BETWEEN @0 AND @99");
        for (const std::string& table : {kQuoted16, kQuotedTwin, kAsciiTwin, std::string("nsc_owned")}) {
            Target().Execute("DROP TABLE IF EXISTS public." + table);
        }
        for (const char* schema : {"st8", "swc_copy_1"}) {
            Target().Execute(std::string("DROP SCHEMA IF EXISTS ") + schema + " CASCADE");
        }
    }

    VxlTest::DirectConnection& Target() {
        if (!target_) {
            target_ = std::make_unique<VxlTest::DirectConnection>(EucTwSource(std::get<0>(GetParam())));
        }
        return *target_;
    }

    std::string TargetScalar(const std::string& sql) { return Target().Scalar(sql).value_or("NULL"); }
    bool TableExists(const std::string& qualified) {
        return TargetScalar("SELECT to_regclass('" + qualified + "') IS NOT NULL") == "1";
    }

    // A Greenplum table of public with that name, its one column a, on the EUC_TW database.
    static structVxlObject Table(const std::string& name) {
        structVxlObject object;
        object.objKey = kServerCountObject;
        object.objType = 5;
        object.connectKey = kServerCountConnection;
        object.effectiveDbType = object.dbType = DbGreenplum;
        object.typeName = "Fact Table";
        object.name = name.c_str();
        object.schema = "public";
        object.qualifiedName = object.sqlName = object.schemaQualifiedName = ("public." + name).c_str();
        object.loaded = true;
        return object;
    }

    void StoreDdl(const std::string& ddl) {
        ASSERT_TRUE(linked->meta->SetTableAttribute(kServerCountObject, RequestTargetText, ddl.c_str()))
            << linked->meta->lastError.str();
    }

private:
    std::unique_ptr<VxlTest::DirectConnection> target_;
};

// The role a table is given, through the stored statement's $OWNER$ and through the
// generated ALTER TABLE ... OWNER TO: sixteen characters are refused before anything
// runs, where the server would give the table to the role of the first fifteen.
TEST_P(NameDoorServerCountTest, AnOwnerIsCountedAsTheServerCountsIt) {
    // Roles belong to the cluster, whose lanes may make this one side by side; it owns
    // nothing once the test's tables are gone, so it stays.
    Target().Execute("DO $$BEGIN CREATE ROLE " + kQuotedTwin +
                     "; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END$$");
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored statement" : "generated statement");
        if (stored) {
            StoreDdl("CREATE TABLE $OBJECT$ (a integer)<EOS>ALTER TABLE $OBJECT$ OWNER TO $OWNER$");
        }
        structVxlObject owned = Table("nsc_owned");
        owned.owner = kName16.c_str();
        owned.existsInTarget = 0;
        EXPECT_FALSE(operations->CreateTable(owned, true, !stored, false, true, 0, false));
        EXPECT_NE(operations->lastError.Find(kServerCounts), -1) << operations->lastError.str();
        EXPECT_FALSE(TableExists("public.nsc_owned"));
    }
}

// A stored create statement names other tables beside $OBJECT$: a name the server would
// cut to its twin's refuses the statement, and nothing of it runs.
TEST_P(NameDoorServerCountTest, NamesWrittenInAStoredStatementAreHeldBeforeItRuns) {
    const struct {
        std::string name;
        std::string twin;
        const char* why;
    } cases[] = {
        {kQuoted16, kQuotedTwin, kServerCounts},
        {kAscii64, kAsciiTwin, "a name of 64 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.twin);
        Target().Execute("CREATE TABLE public." + c.twin + " (a integer)");
        Target().Execute("INSERT INTO public." + c.twin + " VALUES (1), (2)");
        for (const std::string& ddl :
             {"DROP TABLE IF EXISTS public." + c.name + "<EOS>CREATE TABLE $OBJECT$ (a integer)",
              "CREATE TABLE $OBJECT$ (a integer)<EOS>INSERT INTO $OBJECT$ SELECT count(*) FROM public." + c.name}) {
            SCOPED_TRACE(ddl);
            StoreDdl(ddl);
            structVxlObject table = Table("nsc_owned");
            table.existsInTarget = 0;
            EXPECT_FALSE(operations->CreateTable(table, true, false, false, true, 0, false));
            EXPECT_NE(operations->lastError.Find(c.why), -1) << operations->lastError.str();
            EXPECT_FALSE(TableExists("public.nsc_owned"));
            EXPECT_EQ(TargetScalar("SELECT count(*) FROM public." + c.twin), "2");
        }
        Target().Execute("DROP TABLE public." + c.twin);
    }
}

// The catalog's relname = ? is cut as the server counts: the questions refuse the name
// rather than answer for the twin of fifteen characters.
TEST_P(NameDoorServerCountTest, CatalogQuestionsDoNotAnswerForTheTwin) {
    Target().Execute("CREATE TABLE public." + kQuotedTwin + " (twin_column integer)");
    structVxlObject table = Table(kName16);
    table.existsInTarget = -1;
    EXPECT_FALSE(operations->CheckTableExists(table));
    EXPECT_NE(operations->lastError.Find(kServerCounts), -1) << operations->lastError.str();
    EXPECT_NE(table.existsInTarget, 1);
    auto columns = MakeColumnList();
    EXPECT_FALSE(operations->GetDatabaseColumns(table, *columns));
    EXPECT_NE(operations->lastError.Find(kServerCounts), -1) << operations->lastError.str();
    EXPECT_EQ(columns->count, 0);
}

// The operations that write a name, with a name the documentation passes and the server
// would cut beside its twin: each refuses, and the twin, its rows and its index stay.
// A path beside the door, judged by the documented rules alone, would reach the twin.
TEST_P(NameDoorServerCountTest, OperationsAskTheServerThatCountsTheName) {
    Target().Execute("CREATE TABLE public." + kQuotedTwin + " (a integer)");
    Target().Execute("INSERT INTO public." + kQuotedTwin + " VALUES (1), (2)");
    Target().Execute("CREATE INDEX \"" + kIndexTwin15 + "\" ON public." + kQuotedTwin + " (a)");
    const std::string twinIndex = TargetScalar("SELECT indexrelid::regclass::text FROM pg_index WHERE indrelid = "
                                               "'public." + kQuotedTwin + "'::regclass");
    const struct {
        const char* operation;
        std::function<bool(TargetOperations&)> drive;
    } rows[] = {
        {"DropTable", [](TargetOperations& o) { structVxlObject t = Table(kName16); return o.DropTable(t, true); }},
        {"TruncateTable", [](TargetOperations& o) { return o.TruncateTable(Table(kName16), "", true); }},
        {"GetRowCount", [](TargetOperations& o) { return o.GetRowCount(Table(kName16)) >= 0; }},
        {"RenameIndex",
         [](TargetOperations& o) {
             structVxlObject t = Table(kTwin15);
             return o.RenameIndex(t, kIndex16.c_str(), "nsc_renamed", true);
         }},
        {"RunStatistics",
         [](TargetOperations& o) {
             structVxlObject t = Table(kName16);
             CString result;
             return o.RunStatistics(t, 11, true, result);
         }},
        {"RenameTable",
         [](TargetOperations& o) { return o.RenameTable(Table(kName16), Table("nsc_renamed"), true); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.operation);
        EXPECT_FALSE(row.drive(*operations));
        EXPECT_NE(operations->lastError.Find(kServerCounts), -1) << operations->lastError.str();
        EXPECT_EQ(TargetScalar("SELECT count(*) FROM public." + kQuotedTwin), "2");
        EXPECT_EQ(TargetScalar("SELECT indexrelid::regclass::text FROM pg_index WHERE indrelid = 'public." +
                               kQuotedTwin + "'::regclass"),
                  twinIndex);
    }
}

// A copy's name is made from the table's parts: the table t8 of schema st8 is copied to
// st8.wc_copy_1, never to the schema swc_copy_1 that replacing "t8" in "st8.t8" names.
TEST_P(NameDoorServerCountTest, ACopyIsNamedFromTheTablesParts) {
    StoreDdl("CREATE TABLE $OBJECT$ (a integer)");
    Target().Execute("CREATE SCHEMA st8");
    Target().Execute("CREATE SCHEMA swc_copy_1");
    Target().Execute("CREATE TABLE st8.t8 (a integer)");
    Target().Execute("INSERT INTO st8.t8 VALUES (1), (2)");
    structVxlObject table = Table("t8");
    table.schema = "st8";
    table.qualifiedName = table.sqlName = table.schemaQualifiedName = "st8.t8";
    table.existsInTarget = 1;
    EXPECT_TRUE(operations->RecreateTableWithData(table, true, false)) << operations->lastError.str();
    EXPECT_EQ(TargetScalar("SELECT count(*) FROM st8.t8"), "2");
    EXPECT_EQ(TargetScalar("SELECT count(*) FROM pg_tables WHERE schemaname IN ('st8', 'swc_copy_1')"), "1");
}

INSTANTIATE_TEST_SUITE_P(PostgreSql, NameDoorServerCountTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

}  // namespace

// Table creation on both test databases from generated text, stored DDL and linked templates; on Hive through
// the stand-in QRA service and on Tabular targets through the stand-in tabular-model tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonBaseLib/Utf8Conversion.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "QraRepositoryRows.h"
#include "RawHttpPeer.h"
#include "RecordingView.h"
#include "RepositoryAccess/CVxlTemplateCom.h"
#include "ScopedVariable.h"
#include "TargetTestFixture.h"
#include "RepositoryAccess/TableAttributeRequest.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlStorage.h"

namespace {

constexpr VxlTest::KeyRange kCreateTableKeys = VxlTest::RepositoryKeys("CreateTableTest");

constexpr int kCreateTableConnection = kCreateTableKeys.Key(10);
constexpr int kCreateTableObjectKey = kCreateTableKeys.Key(11);
constexpr int kCreateTableTarget = kCreateTableKeys.Key(12);
constexpr int kCreateTableTemplate = kCreateTableKeys.Key(13);
constexpr std::uint32_t kCreateTableCreateDdl = 0x10033;

class CreateTableTest : public VxlTest::RealTargetTest {
protected:
    CreateTableTest() : RealTargetTest(kCreateTableKeys, kCreateTableConnection) {}

    void Arrange() override {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@11, 'vxl_t75', 5)");
        db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_data_type, "
                    "fc_nulls_flag, fc_default_value) VALUES "
                    "(@11, @11, 1, 'id', 'integer', 'N', NULL), "
                    "(@12, @11, 2, 'label', 'varchar(20)', 'Y', '''none'''), "
                    "(@13, @11, 3, 'amount', 'decimal(10,2)', 'Y', NULL), "
                    "(@14, @11, 4, 'note', 'varchar(200)', 'Y', NULL)");
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_fact_col WHERE fc_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_tem_header WHERE th_obj_key BETWEEN @0 AND @99");
        VxlTest::RemoveQraRows(*db, kCreateTableConnection);
        db->Execute("DROP TABLE IF EXISTS vxl_t75");
    }

    static structVxlObject Table(int dbType) {
        structVxlObject object;
        object.objKey = kCreateTableObjectKey;
        object.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
        object.connectKey = kCreateTableConnection;
        object.effectiveDbType = dbType;
        object.dbType = dbType;
        object.typeName = "Fact Table";
        object.name = "vxl_t75";
        object.qualifiedName = "vxl_t75";
        object.sqlName = "vxl_t75";
        return object;
    }

    std::string Scalar(const std::string& sql) { return db->Scalar(sql).value_or("NULL"); }
    void StoreDdl(const char* ddl) {
        ASSERT_TRUE(linked->meta->SetTableAttribute(kCreateTableObjectKey, RequestTargetText, ddl))
            << linked->meta->lastError.str();
    }
    void LinkTemplate(const std::string& name) {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@13, 'T7513', 4)");
        db->Execute("INSERT INTO vx_tem_header (th_obj_key, th_name, th_type) VALUES (@13, '" + name + "', '6')");
        ASSERT_TRUE(Orlevant::CVxlTemplateCom::SetTemplateLink(
            linked->meta.get(), kCreateTableObjectKey, static_cast<int>(Orlevant::ObjectType::FactTable),
            Orlevant::TemplateUsage::FromPacked(kCreateTableCreateDdl), kCreateTableTemplate))
            << linked->meta->lastError.str();
    }
};

constexpr const char* kGenerated = "CREATE TABLE vxl_t75 (\n  id integer NOT NULL, label varchar(20) DEFAULT 'none', "
                                   "amount decimal(10,2) \n, note varchar(200)) \n<EOS>";

TEST_P(CreateTableTest, WithoutExecuteOnlyTheStatementIsLogged) {
    structVxlObject table = Table(DbOther);
    ASSERT_TRUE(operations->CreateTable(table, false, false, false, false, 0, false)) << operations->lastError.str();
    EXPECT_EQ(operations->statementLog, CString(kGenerated) + "{VX_EOS}");
    structVxlObject probe = Table(DbOther);
    ASSERT_TRUE(operations->CheckTableExists(probe));
    EXPECT_EQ(probe.existsInTarget, 0);  // the target was not touched
}

struct StorageNamesCase {
    const char* what;
    int dbType;
    // Sets one name or list of the storage record to the hostile text.
    void (*plant)(structVxlStorage& storage, const char* text);
    // The refusal after "Fact Table vxl_t75 has ": the primary index is named as the
    // table's own name is, the lists name columns.
    const char* refusal;
};

// The closing clauses name the primary index and the index, distribution and
// organize columns of the storage record as they stand: a text that is more than a
// name there refuses the statement before it is made.
TEST_P(CreateTableTest, StorageNamesThatAreMoreThanNamesRefuseTheText) {
    const char* const hostile = "store_key) ; DROP TABLE victim --";
    const StorageNamesCase cases[] = {
        {"Teradata primary index name", DbTeradata,
         [](structVxlStorage& s, const char* text) { s.indexName = text; }, "a name that is not an identifier of "},
        {"Teradata primary index columns", DbTeradata,
         [](structVxlStorage& s, const char* text) { s.indexColumns = CString("sale_key, ") + text; },
         "a column whose name is not an identifier of "},
        {"Greenplum distribution columns", DbGreenplum,
         [](structVxlStorage& s, const char* text) { s.distributionColumns = text; },
         "a column whose name is not an identifier of "},
        {"Netezza organize columns", DbNetezza,
         [](structVxlStorage& s, const char* text) { s.organizeColumns = text; },
         "a column whose name is not an identifier of "},
    };
    for (const StorageNamesCase& c : cases) {
        SCOPED_TRACE(c.what);
        structVxlStorage storage;
        storage.indexPresent = 1;
        storage.indexName = "pi_t75";
        storage.indexColumns = "id";
        storage.distributionKind = "Hash";
        storage.distributionColumns = "id";
        storage.organizeColumns = "id, label";
        CString text;
        ASSERT_TRUE(operations->BuildCreateTableText(Table(c.dbType), storage, text, false, false, false))
            << operations->lastError.str();
        c.plant(storage, hostile);
        view.calls.clear();
        text = "stale";
        EXPECT_FALSE(operations->BuildCreateTableText(Table(c.dbType), storage, text, false, false, false));
        EXPECT_TRUE(text.IsEmpty()) << text.str();
        const CString refusal = "Fact Table vxl_t75 has " + CString(c.refusal) + DatabaseTypeName(c.dbType) + ": " +
                                hostile;
        EXPECT_EQ(operations->lastError, refusal);
        EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{refusal.str()});
    }
}

// A column's source is written after "--" when the statement carries comments: a line
// break in it would end the comment, and what followed would be the statement's text.
TEST_P(CreateTableTest, ASourceWithALineBreakRefusesTheCommentedStatement) {
    db->Execute("UPDATE vx_fact_col SET fc_src_table = 'stage', fc_src_column = 'id' WHERE fc_col_key = @11");
    CString text;
    ASSERT_TRUE(operations->BuildCreateTableText(Table(DbGreenplum), {}, text, false, false, true))
        << operations->lastError.str();
    EXPECT_NE(text.Find(" -- stage.id"), -1) << text.str();
    // The line ends stand in the repository's literals as they are.
    for (const char* source : {"'id\n, victim integer'", "'id\r) ; DROP TABLE v'"}) {
        SCOPED_TRACE(source);
        db->Execute(std::string("UPDATE vx_fact_col SET fc_src_column = ") + source + " WHERE fc_col_key = @11");
        text = "stale";
        view.calls.clear();
        EXPECT_FALSE(operations->BuildCreateTableText(Table(DbGreenplum), {}, text, false, false, true));
        EXPECT_TRUE(text.IsEmpty()) << text.str();
        EXPECT_EQ(operations->lastError.Find("Fact Table vxl_t75 has a column whose source stage.id"), 0)
            << operations->lastError.str();
        EXPECT_EQ(view.CallsOf("ShowErrorMessage").size(), 1u);
        // Without comments the source is written nowhere, and the text is made.
        EXPECT_TRUE(operations->BuildCreateTableText(Table(DbGreenplum), {}, text, false, false, false))
            << operations->lastError.str();
    }
}

// Some words of the storage record go into the closing clauses as stored, each where
// its clause takes one of a few words by the engine's documentation (Oracle's BUFFER_POOL
// { KEEP | RECYCLE | DEFAULT }, SQL Server's DATA_COMPRESSION = { NONE | ROW | PAGE },
// DB2's LOG INDEX BUILD { NULL | OFF | ON }, in any letter case): any other value would be
// text of its own in the statement, and refuses it before it is made.
TEST_P(CreateTableTest, StorageWordsAreOnesTheirClausesTake) {
    const struct {
        int dbType;
        CString structVxlStorage::*field;  // of the record itself, else of its options
        CString structVxlStorageOptions::*option;
        const char* value;
        const char* clause;  // nullptr: refused; "": made, with no BUFFER_POOL
        const char* refusal;
    } cases[] = {
        {DbOracle, &structVxlStorage::bufferPool, nullptr, "Keep", " BUFFER_POOL Keep ", ""},
        {DbOracle, &structVxlStorage::bufferPool, nullptr, "recycle", " BUFFER_POOL recycle ", ""},
        {DbOracle, &structVxlStorage::bufferPool, nullptr, "DEFAULT", " BUFFER_POOL DEFAULT ", ""},
        {DbOracle, &structVxlStorage::bufferPool, nullptr, "(None)", "", ""},
        {DbOracle, &structVxlStorage::bufferPool, nullptr, "KEEP) TABLESPACE victim_ts STORAGE (INITIAL 1", nullptr,
         "the buffer pool KEEP) TABLESPACE victim_ts STORAGE (INITIAL 1, which is none of Oracle's (KEEP, RECYCLE, "
         "DEFAULT)"},
        {DbOracle, &structVxlStorage::bufferPool, nullptr, "KEEP CELL_FLASH_CACHE KEEP", nullptr,
         "the buffer pool KEEP CELL_FLASH_CACHE KEEP, which is none of Oracle's (KEEP, RECYCLE, DEFAULT)"},
        {DbSqlServer, nullptr, &structVxlStorageOptions::dataCompression, "page", "WITH ( DATA_COMPRESSION=page ) ",
         ""},
        {DbSqlServer, nullptr, &structVxlStorageOptions::dataCompression, "PAGE ) ; DROP TABLE victim --", nullptr,
         "the data compression PAGE ) ; DROP TABLE victim --, which is none of SQL Server's (NONE, ROW, PAGE)"},
        {DbDb2, nullptr, &structVxlStorageOptions::indexBuildLog, "ON", "", ""},
        {DbDb2, nullptr, &structVxlStorageOptions::indexBuildLog, "ON; DROP TABLE victim", nullptr,
         "the index build log ON; DROP TABLE victim, which is none of DB2's (NULL, OFF, ON)"},
        // Greenplum's append-optimized storage: ORIENTATION = { ROW | COLUMN }, COMPRESSTYPE =
        // { ZLIB | ZSTD | QUICKLZ | RLE_TYPE | NONE }.
        {DbGreenplum, nullptr, &structVxlStorageOptions::orientation, "column", "\n ,ORIENTATION = column", ""},
        {DbGreenplum, nullptr, &structVxlStorageOptions::orientation, "column, appendonly=false) ; DROP TABLE v --",
         nullptr,
         "the orientation column, appendonly=false) ; DROP TABLE v --, which is none of Greenplum's (ROW, COLUMN)"},
        {DbGreenplum, nullptr, &structVxlStorageOptions::dataCompression, "zstd", "\n ,COMPRESSTYPE = zstd", ""},
        {DbGreenplum, nullptr, &structVxlStorageOptions::dataCompression, "zlib) DISTRIBUTED RANDOMLY; DROP TABLE v",
         nullptr,
         "the compression type zlib) DISTRIBUTED RANDOMLY; DROP TABLE v, which is none of Greenplum's (ZLIB, ZSTD, "
         "QUICKLZ, RLE_TYPE, NONE)"},
        // Teradata's DATABLOCKSIZE = n [BYTES | KBYTES | KILOBYTES], or {MINIMUM | MAXIMUM |
        // DEFAULT} DATABLOCKSIZE.
        {DbTeradata, &structVxlStorage::dataBlockSize, nullptr, "130560 BYTES", ", DATABLOCKSIZE = 130560 BYTES ",
         ""},
        {DbTeradata, &structVxlStorage::dataBlockSize, nullptr, "64 kbytes", ", DATABLOCKSIZE = 64 kbytes ", ""},
        {DbTeradata, &structVxlStorage::dataBlockSize, nullptr, "maximum", ", MAXIMUM DATABLOCKSIZE ", ""},
        {DbTeradata, &structVxlStorage::dataBlockSize, nullptr, "Default", ", DEFAULT DATABLOCKSIZE ", ""},
        {DbTeradata, &structVxlStorage::dataBlockSize, nullptr, "DEFAULT ,", nullptr,
         "the data block size DEFAULT ,, which is none of Teradata's (MINIMUM, MAXIMUM, DEFAULT, a number of BYTES or "
         "KBYTES)"},
        {DbTeradata, &structVxlStorage::dataBlockSize, nullptr, "65024 (id integer); DROP TABLE v; CREATE TABLE x ",
         nullptr,
         "the data block size 65024 (id integer); DROP TABLE v; CREATE TABLE x , which is none of Teradata's "
         "(MINIMUM, MAXIMUM, DEFAULT, a number of BYTES or KBYTES)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        structVxlStorage storage;
        storage.pctFree = -1;
        storage.options.append = 1;  // Greenplum writes its storage words for append-optimized tables
        (c.field != nullptr ? storage.*c.field : storage.options.*c.option) = c.value;
        CString text = "stale";
        view.calls.clear();
        const bool made = operations->BuildCreateTableText(Table(c.dbType), storage, text, false, false, false);
        if (c.clause != nullptr) {
            ASSERT_TRUE(made) << operations->lastError.str();
            if (*c.clause == '\0') {
                EXPECT_EQ(text.Find("BUFFER_POOL"), -1) << text.str();
            } else {
                EXPECT_NE(text.Find(c.clause), -1) << text.str();
            }
            continue;
        }
        EXPECT_FALSE(made);
        EXPECT_TRUE(text.IsEmpty()) << text.str();
        const std::string refusal = "Fact Table vxl_t75 has " + std::string(c.refusal) + "; nothing was changed";
        EXPECT_EQ(operations->lastError.str(), refusal);
        EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{refusal});
    }
}

// A table's filegroup or tablespace stands in the statement as one name; SQL Server's
// partition scheme comes with its column, "ps(col)", each part a name of its own.
TEST_P(CreateTableTest, StorageLocationsAreOneNameEach) {
    const struct {
        const char* what;
        int dbType;
        const char* location;
        const char* refusal;  // empty: the text is made, the location in it as written
    } cases[] = {
        {"SQL Server filegroup", DbSqlServer, "[fg sales]", ""},
        {"SQL Server partition scheme", DbSqlServer, "ps_sales ( sale_key )", ""},
        {"SQL Server scheme with a bracketed column", DbSqlServer, "ps_sales([sale key])", ""},
        {"SQL Server scheme column that is more", DbSqlServer, "ps_sales(sale_key) ; DROP TABLE victim --)",
         "Fact Table vxl_t75 has a name that is not an identifier of SQL Server: "},
        {"SQL Server scheme column that is no name", DbSqlServer, "ps_sales(sale key)",
         "Fact Table vxl_t75 has a name that is not an identifier of SQL Server: "},
        {"SQL Server dotted filegroup", DbSqlServer, "dbo.fg",
         "Fact Table vxl_t75 has a name that is not one identifier of SQL Server: "},
        {"Oracle tablespace", DbOracle, "ts_sales", ""},
        {"Oracle tablespace that is more", DbOracle, "ts_sales STORAGE (INITIAL 1)",
         "Fact Table vxl_t75 has a name that is not an identifier of Oracle: "},
        {"DB2 tablespace that is a path", DbDb2, "a.b",
         "Fact Table vxl_t75 has a name that is not one identifier of DB2: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        structVxlObject table = Table(c.dbType);
        table.tablespace = c.location;
        structVxlStorage storage;
        CString text = "stale";
        const bool made = operations->BuildCreateTableText(table, storage, text, false, false, false);
        if (*c.refusal == '\0') {
            ASSERT_TRUE(made) << operations->lastError.str();
            EXPECT_NE(text.Find(CString(" ") + c.location + " \n"), -1) << text.str();
            continue;
        }
        EXPECT_FALSE(made);
        EXPECT_TRUE(text.IsEmpty()) << text.str();
        EXPECT_EQ(operations->lastError.Find(CString(c.refusal) + c.location), 0) << operations->lastError.str();
    }
}

// A column of the distribution or primary index list one past the limit would be cut
// by the server to the name of the column beside it: refused before the text is made,
// while one at the limit is taken as before.
TEST_P(CreateTableTest, StorageColumnListsAreHeldToTheServersLimit) {
    const CString column63 = CString("dk_") + CString(std::string(60, 'c').c_str());
    structVxlStorage storage;
    storage.distributionKind = "Hash";
    storage.distributionColumns = "id, " + column63;
    CString text;
    ASSERT_TRUE(operations->BuildCreateTableText(Table(DbGreenplum), storage, text, false, false, false))
        << operations->lastError.str();
    EXPECT_NE(text.Find(column63), -1) << text.str();
    storage.distributionColumns = "id, " + column63 + "c";
    text = "stale";
    EXPECT_FALSE(operations->BuildCreateTableText(Table(DbGreenplum), storage, text, false, false, false));
    EXPECT_TRUE(text.IsEmpty()) << text.str();
    EXPECT_NE(operations->lastError.Find("has a column whose name is more than a name of Greenplum can be"), -1)
        << operations->lastError.str();
    EXPECT_NE(operations->lastError.Find("a name of 64 bytes, more than the 63"), -1) << operations->lastError.str();
}

TEST_P(CreateTableTest, GeneratedTablesAreCreatedOnceOnOtherAndCustomTypes) {
    for (const int dbType : {static_cast<int>(DbOther), static_cast<int>(DbCustom)}) {
        SCOPED_TRACE(dbType);
        structVxlObject table = Table(dbType);
        ASSERT_TRUE(operations->CreateTable(table, true, false, false, false, 0, false))
            << operations->lastError.str();
        EXPECT_EQ(table.existsInTarget, 1);
        EXPECT_EQ(view.CallsOf("SetCaption").back(), kGenerated);
        // The columns are those of the repository, with their default and NOT NULL.
        db->Execute("INSERT INTO vxl_t75 (id) VALUES (1)");
        EXPECT_EQ(Scalar("SELECT label FROM vxl_t75"), "none");
        EXPECT_THROW(db->Execute("INSERT INTO vxl_t75 (label) VALUES ('x')"), std::runtime_error);

        // An existing table is never replaced.
        structVxlObject again = Table(dbType);
        EXPECT_FALSE(operations->CreateTable(again, true, false, false, false, 0, false));
        EXPECT_EQ(operations->lastError, "Fact Table vxl_t75 already exists.");
        db->Execute("DROP TABLE vxl_t75");
    }
}

TEST_P(CreateTableTest, StoredDdlIsPreferredUnlessIgnored) {
    StoreDdl("  CREATE TABLE vxl_t75 (stored_col integer)  ");
    structVxlObject table = Table(DbOther);
    ASSERT_TRUE(operations->CreateTable(table, true, false, false, false, 0, false)) << operations->lastError.str();
    EXPECT_EQ(Scalar("SELECT COUNT(stored_col) FROM vxl_t75"), "0");
    db->Execute("DROP TABLE vxl_t75");

    operations->statementLog.Empty();
    table = Table(DbOther);
    ASSERT_TRUE(operations->CreateTable(table, false, true, false, false, 0, false));
    EXPECT_EQ(operations->statementLog, CString(kGenerated) + "{VX_EOS}");
}

TEST_P(CreateTableTest, AFailingStatementIsReportedWithItsAuditRow) {
    StoreDdl("CREATE TABLE vxl_t75 (");
    structVxlObject table = Table(DbOther);
    EXPECT_FALSE(operations->CreateTable(table, true, false, false, false, 0, false));
    EXPECT_EQ(table.existsInTarget, 0);
    EXPECT_EQ(operations->lastError.Find("Attempt to execute SQL statement has failed!\n"), 0)
        << operations->lastError.str();
    const auto rows = view.CallsOf("WriteAuditRow");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().substr(0, 2), "E|") << rows.back();
}

TEST_P(CreateTableTest, ALinkedTemplateGivesTheStatement) {
    LinkTemplate("T7513");
    CString text;
    ASSERT_TRUE(operations->BuildCreateTableText(Table(DbOther), {}, text, false, false, false));
    EXPECT_EQ(text.Left(6), "T7513:") << text.str();
    // Only the column lines never come from a template.
    ASSERT_TRUE(operations->BuildCreateTableText(Table(DbOther), {}, text, false, true, false));
    EXPECT_EQ(text.Left(6), "  id i") << text.str();

    // With execute the template's text is what runs (the stand-in's text is no SQL).
    structVxlObject table = Table(DbOther);
    EXPECT_FALSE(operations->CreateTable(table, true, false, false, false, 0, false));
    const auto captions = view.CallsOf("SetCaption");
    EXPECT_NE(std::find_if(captions.begin(), captions.end(),
                           [](const std::string& caption) { return caption.rfind("T7513:", 0) == 0; }),
              captions.end());

    // An engine failure stops creation with its text.
    db->Execute("UPDATE vx_tem_header SET th_name = 'missing' WHERE th_obj_key = @13");
    EXPECT_FALSE(operations->CreateTable(table, true, false, false, false, 0, false));
    EXPECT_NE(operations->lastError.Find("template missing not found"), -1) << operations->lastError.str();
}

// A template that renders to nothing is evaluated all the same: its empty text leaves
// the statement to the built-in generation, and the table is made.
TEST_P(CreateTableTest, ATemplateThatRendersToNothingLeavesTheBuiltInStatement) {
    LinkTemplate("T7513");
    Orlevant::Testing::RawHttpPeer engine([](Orlevant::Testing::RawHttpConnection& connection) {
        connection.Write("HTTP/1.1 204 No Content\r\n\r\n");
    });
    const VxlTest::ScopedVariable at("VXL_STANDIN_OPERATOR_MODE", "at:" + engine.Url());
    structVxlObject table = Table(DbOther);
    EXPECT_TRUE(operations->CreateTable(table, true, false, false, false, 0, false)) << operations->lastError.str();
    EXPECT_EQ(table.existsInTarget, 1);
    const std::vector<std::string> captions = view.CallsOf("SetCaption");
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.back(), kGenerated);
    db->Execute("INSERT INTO vxl_t75 (id) VALUES (1)");
    EXPECT_EQ(Scalar("SELECT label FROM vxl_t75"), "none");
}

// SQLite has no tablespaces, so these run on PostgreSQL alone.
using CreateTableOnPostgreSqlTest = CreateTableTest;

TEST_P(CreateTableOnPostgreSqlTest, ParAccelTablespaceClauseRunsOnPostgreSql) {
    structVxlObject table = Table(DbParAccel);
    table.tablespace = "pg_default";
    ASSERT_TRUE(operations->CreateTable(table, true, false, false, false, 0, false)) << operations->lastError.str();
    EXPECT_NE(view.CallsOf("SetCaption").back().find(") \nTABLESPACE pg_default \n<EOS>"), std::string::npos);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM vxl_t75"), "0");
}

// The role a Greenplum table is given (TGTOWNER=) is a name like any other: one that
// needs quotes (a blank, capitals) is written quoted, and PostgreSQL gives the table to
// that role. (Greenplum's own WITH (APPENDONLY ...) clause is none of PostgreSQL's: the
// table is made by hand and the follow-up run as logged.)
TEST_P(CreateTableOnPostgreSqlTest, AnOwnerThatIsNoPlainNameGetsTheTable) {
    // Roles belong to the cluster: one per lane and architecture.
    const std::string role = VxlTest::ClusterWideName(
        std::get<1>(GetParam()) == Orlevant::OdbcArchitecture::Bits64 ? "Vxl Owner 75" : "Vxl Owner 75 32");
    const std::string quoted = "\"" + role + "\"";
    const std::string user = Orlevant::Utf16ToUtf8(std::get<0>(GetParam()).user);
    db->Execute("DROP TABLE IF EXISTS vxl_t75");
    db->Execute("DROP ROLE IF EXISTS " + quoted);
    // The connecting user may give its tables to the role as a member of it.
    db->Execute("CREATE ROLE " + quoted + " ROLE " + user);
    structVxlObject table = Table(DbGreenplum);
    table.owner = role.c_str();
    ASSERT_TRUE(operations->CreateTable(table, false, false, false, false, 0, false)) << operations->lastError.str();
    const std::string log = operations->statementLog.str();
    const std::size_t at = log.find("ALTER TABLE vxl_t75 OWNER TO ");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string alter = log.substr(at, log.find("{VX_EOS}", at) - at);
    EXPECT_EQ(alter.substr(0, alter.find_last_not_of("; ") + 1), "ALTER TABLE vxl_t75 OWNER TO " + quoted);
    db->Execute("CREATE TABLE vxl_t75 (id integer)");
    db->Execute(alter);
    EXPECT_EQ(Scalar("SELECT tableowner FROM pg_tables WHERE tablename = 'vxl_t75'"), role);
    db->Execute("DROP TABLE vxl_t75");
    db->Execute("DROP ROLE " + quoted);
}

// A column's data type is the words of a type: it runs as the type it names on the
// server (an array, a quoted type name, a type of several words), and one that would close the
// column list and go on refuses the table before anything runs, the victim untouched.
TEST_P(CreateTableOnPostgreSqlTest, ColumnTypesAreTheWordsOfAType) {
    db->Execute("DROP TABLE IF EXISTS vxl_t75_x");
    db->Execute("DROP TABLE IF EXISTS vxl_t75_victim");
    db->Execute("CREATE TABLE vxl_t75_victim (v integer)");
    db->Execute("UPDATE vx_fact_col SET fc_data_type = 'integer[]' WHERE fc_col_key = @11");
    db->Execute("UPDATE vx_fact_col SET fc_data_type = '\"char\"' WHERE fc_col_key = @12");
    db->Execute("UPDATE vx_fact_col SET fc_data_type = 'timestamp(3) with time zone' WHERE fc_col_key = @14");
    structVxlObject table = Table(DbParAccel);
    ASSERT_TRUE(operations->CreateTable(table, true, false, false, false, 0, false)) << operations->lastError.str();
    EXPECT_EQ(Scalar("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = 'vxl_t75'::regclass "
                     "AND attname = 'id'"),
              "integer[]");
    EXPECT_EQ(Scalar("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = 'vxl_t75'::regclass "
                     "AND attname = 'label'"),
              "\"char\"");
    db->Execute("DROP TABLE vxl_t75");
    db->Execute("UPDATE vx_fact_col SET fc_data_type = 'integer); DROP TABLE vxl_t75_victim; CREATE TABLE vxl_t75_x "
                "(a integer' WHERE fc_col_key = @14");
    view.calls.clear();
    table = Table(DbParAccel);
    EXPECT_FALSE(operations->CreateTable(table, true, false, false, false, 0, false));
    const std::string refusal = "Fact Table vxl_t75 has a column note whose data type is more than the words of its "
                                "clause: integer); DROP TABLE vxl_t75_victim; CREATE TABLE vxl_t75_x (a integer; "
                                "nothing was changed";
    EXPECT_EQ(operations->lastError.str(), refusal);
    EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{refusal});
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM vxl_t75_victim"), "0");  // the victim stands
    EXPECT_EQ(Scalar("SELECT to_regclass('vxl_t75') IS NULL"), "1");
    EXPECT_EQ(Scalar("SELECT to_regclass('vxl_t75_x') IS NULL"), "1");
    db->Execute("DROP TABLE vxl_t75_victim");
}

// A column's data type and Teradata's character set are written as their clauses' words:
// a type is words, numbers and names in balanced brackets ("decimal(10,2)",
// "map<string,int>", "NUMBER(10,-2)"), a character set one plain word ("UNICODE"); anything
// more refuses the table.
TEST_P(CreateTableTest, ColumnTypesAndCharacterSetsAreTheirClausesWords) {
    const struct {
        int dbType;
        const char* dataType;
        const char* characterSet;
        const char* written;  // nullptr: refused
        const char* refusal;  // after "Fact Table vxl_t75 has a column note whose "
    } cases[] = {
        {DbTeradata, "VARCHAR(200)", "UNICODE", "note VARCHAR(200) CHARACTER SET UNICODE", nullptr},
        {DbOther, "map<string,array<int>>", "", "note map<string,array<int>>", nullptr},
        {DbOracle, "NUMBER(10,-2)", "", "note NUMBER(10,-2)", nullptr},
        {DbOracle, "NUMBER(*,0)", "", "note NUMBER(*,0)", nullptr},
        {DbSqlServer, "[dbo].[My Type]", "", "note [dbo].[My Type]", nullptr},
        {DbTeradata, "VARCHAR(200)", "LATIN NOT CASESPECIFIC, victim INTEGER", nullptr,
         "character set is more than the words of its clause: LATIN NOT CASESPECIFIC, victim INTEGER"},
        {DbTeradata, "VARCHAR(200)", "LATIN) ; DROP TABLE victim ; --", nullptr,
         "character set is more than the words of its clause: LATIN) ; DROP TABLE victim ; --"},
        {DbGreenplum, "varchar(200) DEFAULT 'x'", "", nullptr,
         "data type is more than the words of its clause: varchar(200) DEFAULT 'x'"},
        {DbGreenplum, "integer -- the rest is a comment", "", nullptr,
         "data type is more than the words of its clause: integer -- the rest is a comment"},
        {DbOracle, "NUMBER(10)) TABLESPACE victim_ts (a NUMBER", "", nullptr,
         "data type is more than the words of its clause: NUMBER(10)) TABLESPACE victim_ts (a NUMBER"},
        {DbSqlServer, "int, victim int", "", nullptr,
         "data type is more than the words of its clause: int, victim int"},
        {DbDb2, "INTEGER\n; DROP TABLE victim", "", nullptr,
         "data type is more than the words of its clause: INTEGER\n; DROP TABLE victim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataType);
        // The repository keeps a column's character set among its attributes as "CSET=<length>;<name>;".
        char length[8];
        std::snprintf(length, sizeof length, "%04d", static_cast<int>(std::strlen(c.characterSet)));
        const CString attributes = *c.characterSet == '\0' ? CString() : "CSET=" + CString(length) + ";" +
                                                                           CString(c.characterSet) + ";";
        db->Execute("UPDATE vx_fact_col SET fc_data_type = " + SqlTextLiteral(c.dataType).str() +
                    ", fc_attributes = " + SqlTextLiteral(attributes).str() + " WHERE fc_col_key = @14");
        CString text = "stale";
        view.calls.clear();
        structVxlStorage storage;
        storage.pctFree = -1;
        const bool made = operations->BuildCreateTableText(Table(c.dbType), storage, text, false, false, false);
        if (c.written != nullptr) {
            ASSERT_TRUE(made) << operations->lastError.str();
            EXPECT_NE(text.Find(c.written), -1) << text.str();
            continue;
        }
        EXPECT_FALSE(made);
        EXPECT_TRUE(text.IsEmpty()) << text.str();
        const std::string refusal = "Fact Table vxl_t75 has a column note whose " + std::string(c.refusal) +
                                    "; nothing was changed";
        EXPECT_EQ(operations->lastError.str(), refusal);
        EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{refusal});
    }
}

TEST_P(CreateTableTest, HiveTablesAreCreatedByTheQraService) {
    Orlevant::Testing::StandInQraService service{VxlTest::QraTestSecret, "qra"};
    VxlTest::StoreQraSecret(*db);
    ASSERT_TRUE(VxlTest::PointAtService(*linked->meta, kCreateTableConnection, service));
    linked->meta->qraPollInterval = std::chrono::milliseconds(1);
    Orlevant::Testing::ScriptedReply createDdl;
    createDdl.body = R"json(["CREATE TABLE h.vxl_t75 (id int)", "ALTER TABLE h.vxl_t75 SET TBLPROPERTIES ()"])json";
    service.ScriptDdl(kCreateTableObjectKey, "CREATE", createDdl);

    structVxlObject table = Table(DbHive);
    table.existsInTarget = 0;
    ASSERT_TRUE(operations->CreateTable(table, false, false, false, false, 0, false)) << operations->lastError.str();
    EXPECT_EQ(operations->statementLog,
              "CREATE TABLE h.vxl_t75 (id int){VX_EOS}ALTER TABLE h.vxl_t75 SET TBLPROPERTIES (){VX_EOS}");

    // With execute even a stored DDL text goes to the service's create job.
    StoreDdl("CREATE TABLE never_run (a int)");
    service.ScriptTask(kCreateTableObjectKey, {{"C", {{"I", "created"}}}});
    operations->statementLog.Empty();
    ASSERT_TRUE(operations->CreateTable(table, true, false, false, false, 0, false)) << operations->lastError.str();
    EXPECT_EQ(table.existsInTarget, 1);
    EXPECT_EQ(operations->statementLog, "2026-12-13 01:00:00: [I] created{VX_EOS}");
    EXPECT_NE(service.Requests().back().body.find("\"actionType\":2"), std::string::npos);
}

TEST_P(CreateTableTest, TabularTablesAreCreatedByTheTool) {
    const VxlTest::ScopedVariable comSpec{"ComSpec", std::nullopt};
    db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (@12, @10, 'model')");
    const auto tabular = [](const char* name) {
        structVxlObject object = Table(DbTabular);
        object.name = name;
        object.targetKey = kCreateTableTarget;
        object.existsInTarget = 0;
        return object;
    };
    structVxlObject logged = tabular("ok_table");
    ASSERT_TRUE(operations->CreateTable(logged, false, false, false, false, 0, false));
    EXPECT_TRUE(operations->statementLog.IsEmpty());  // nothing is logged without execute

    structVxlObject created = tabular("ok_table");
    ASSERT_TRUE(operations->CreateTable(created, true, false, false, false, 0, false)) << operations->lastError.str();
    EXPECT_EQ(created.existsInTarget, 1);
    EXPECT_NE(operations->statementLog.Find("--create-or-recreate-table ok_table"), -1)
        << operations->statementLog.str();

    structVxlObject failing = tabular("fail_table");
    EXPECT_FALSE(operations->CreateTable(failing, true, false, false, false, 0, false));
    EXPECT_EQ(failing.existsInTarget, 0);
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, CreateTableTest, VxlTest::EverySourceAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);
INSTANTIATE_TEST_SUITE_P(PostgreSql, CreateTableOnPostgreSqlTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

}  // namespace
